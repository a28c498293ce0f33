// Any content file through the article loader. The first byte says where the
// rest lies: even, it is the article's entry at its place in the file; odd,
// the file ends before that place and the stream refuses the position, as a
// memory stream does, which is the loader's failure path. Whatever the
// bytes, the load stays inside its buffers, lastline is 1 to 200 (0 and all
// blank on failure), nothing is stored where the viewer never shows it, and
// the rows after lastline are blank.
#include "program/article/article.h"
#include "program/article/datafile.h"
#include "program/article/textoff.h"
#include "pc/machine.h"
#include "program/shell/PMAIN.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace program;

namespace {

bool Blank(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != ' ') return false;
    return true;
}

bool HoldsTerminator(const char* p, size_t n) {
    return std::memchr(p, 0xFA, n) || std::memchr(p, 0xFF, n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool reset = (pc::Reset(), InitGlobals(), true);
    (void)reset;
    if (size == 0) return 0;
    const size_t at = size_t(TextOff[0] + 1);
    std::vector<char> file(at, 'X');
    if (data[0] & 1)
        file.resize(at - 1);
    else
        file.insert(file.end(), data + 1, data + size);
    dfp = fmemopen(file.data(), file.size(), "rb");
    if (!dfp) return 0;
    article = 1;
    int result = ReadInArticle();
    std::fclose(dfp);
    dfp = nullptr;
    if (result != ((data[0] & 1) ? -1 : 1)) std::abort();
    if (result == -1 && lastline != 0) std::abort();
    if (result == 1 && (lastline < 1 || lastline > kArticleLines)) std::abort();
    if (HoldsTerminator(Title, kFieldWidth) || HoldsTerminator(Author, kFieldWidth)) std::abort();
    for (int y = 0; y < kArticleLines; ++y) {
        if (Buffer[y][kLineWidth - 1] != ' ') std::abort();
        if (HoldsTerminator(Buffer[y], kLineWidth)) std::abort();
        if (y >= lastline && !Blank(Buffer[y], kLineWidth)) std::abort();
    }
    return 0;
}
