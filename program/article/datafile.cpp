#include "program/article/datafile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace program {

const char* datafile1 = "MRV1.DAT";
FILE* dfp;
int article;

FILE* OpenRegularFile(const char* path) {
    // Looked at before it is opened, since opening a FIFO waits for a writer
    // and opening a device can do things; looked at again once open, in case
    // the name was given to something else between the two.
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    FILE* f = fdopen(fd, "rb");
    if (!f) close(fd);
    return f;
}

} // namespace program
