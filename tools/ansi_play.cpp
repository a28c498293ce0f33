#include "tools/ansi_play.h"

#include "console/console.h"
#include "pc/machine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace content {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFile(const std::string& path) {
    // Looked at before it is opened (opening a FIFO waits for a writer, a
    // device may never end) and again once open, in case the name was given
    // to something else meanwhile.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        throw std::runtime_error(path + ": cannot open for reading: " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) throw std::runtime_error(path + ": not a regular file");
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error(path + ": cannot open for reading: " + std::strerror(errno));
    std::vector<uint8_t> bytes;
    std::string problem;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "not a regular file";
    } else if (st.st_size > kMaxFileBytes) {
        problem = "larger than any part of the magazine can be (" + std::to_string(st.st_size) +
                  " bytes; at most " + std::to_string(kMaxFileBytes) + ")";
    } else {
        // One byte more than the size said: a file that grows meanwhile is
        // still read to its bound only.
        bytes.resize(size_t(st.st_size) + 1);
        size_t got = 0;
        while (got < bytes.size()) {
            ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                problem = std::string("read error: ") + std::strerror(errno);
                break;
            }
            if (n == 0) break;
            got += size_t(n);
        }
        if (problem.empty() && got > size_t(st.st_size)) problem = "changed while it was read";
        bytes.resize(got);
    }
    close(fd);
    if (!problem.empty()) throw std::runtime_error(path + ": " + problem);
    return bytes;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // A fresh file of our own beside the output, made exclusively: a name
    // planted there beforehand (a link to another file, someone's own file)
    // is neither followed nor clobbered. It takes the mode of the file it
    // replaces, else the usual one for a new file.
    fs::path out(path);
    std::string dir = out.has_parent_path() ? out.parent_path().string() : ".";
    std::string temp = dir + "/." + out.filename().string() + "-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) throw std::runtime_error(temp + ": cannot make the file: " + std::strerror(errno));
    struct stat old {};
    mode_t mode;
    if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    std::string problem;
    if (fchmod(fd, mode) != 0) problem = "cannot set its mode";
    for (size_t done = 0; problem.empty() && done < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            problem = std::string("write error: ") + std::strerror(errno);
        else
            done += size_t(n);
    }
    if (close(fd) != 0 && problem.empty()) problem = "write error";
    if (problem.empty() && std::rename(temp.c_str(), path.c_str()) != 0)
        problem = std::string("cannot replace ") + path + ": " + std::strerror(errno);
    if (!problem.empty()) {
        unlink(temp.c_str());
        throw std::runtime_error(temp + ": " + problem);
    }
}

std::vector<uint8_t> StripSauce(const std::vector<uint8_t>& bytes) {
    auto eof = std::find(bytes.begin(), bytes.end(), uint8_t(0x1A));
    return std::vector<uint8_t>(bytes.begin(), eof);
}

std::vector<uint8_t> PlayAnsi(const std::vector<uint8_t>& bytes, int rows) {
    pc::Reset();
    // The mode is set after the reset, which would otherwise undo it.
    if (rows == kScreenRows) textmode(C4350);
    for (uint8_t b : bytes)
        pc::StdoutByte(b);
    const uint8_t* video = VideoMemory();
    return std::vector<uint8_t>(video, video + kScreenBytes);
}

} // namespace content
