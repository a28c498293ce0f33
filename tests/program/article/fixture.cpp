/*
 * Builds article entries as byte strings and puts them in temporary files, handed back open for
 * the caller to close.
 */
#include "tests/program/article/fixture.h"

#include "program/article/textoff.h"

using namespace program;

namespace fixture {

std::string Entry(const std::string& title, const std::string& author, const std::string& body) {
    return title + "\xFA" + author + "\xFA" + body + "\xFA";
}

std::string Lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += "line " + std::to_string(i) + "\r\n";
    return s;
}

std::FILE* Raw(const std::string& bytes) {
    std::FILE* f = std::tmpfile();
    // The caller gets the null and must check it.
    if (!f) return nullptr;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Reading after writing needs a reposition first.
    std::rewind(f);
    return f;
}

std::FILE* WithArticle(const std::string& entry) {
    return Raw(std::string(size_t(TextOff[0] + 1), 'X') + entry);
}

} // namespace fixture
