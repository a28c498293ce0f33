// Any data file through the take-apart of mrv_mkdat, and any text through the
// article's way back from UTF-8. The data file is a good one spoiled: the
// first byte picks how. Even, the rest is the body of the article in a file
// laid out as the build lays it out; odd, the rest is edits of three bytes
// each to a laid-out file: an entry, a distance from its stored offset and
// the byte to put there; or entry 0xFF and a length to cut the file to, in
// 65536ths; or entry 0xFE and a byte to add at the end (odd) or a number of
// bytes to cut from it (even).
// Whatever the bytes, taking apart either names an offset inside the file or
// gives parts that pack to the very same file, and the article's text holds
// every byte but 0x00 unchanged.
#include "program/article/textoff.h"
#include "tools/datfile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

using namespace program;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<content::Entry> Entries(const std::vector<uint8_t>& body) {
    std::vector<content::Entry> entries;
    for (int n = 1; n <= content::kDataEntries; ++n) {
        content::Entry e;
        e.number = n;
        if (n == content::kArticleEntry)
            e.fields = {Bytes("Title"), Bytes("Author"), body};
        else
            e.fields = {Bytes("\x1b[1;3" + std::to_string(n % 8) + "mart\r\n")};
        entries.push_back(e);
    }
    return entries;
}

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "datfile_fuzz: %s\n", what);
    std::abort();
}

void TakeApartAndBack(const std::vector<uint8_t>& file) {
    content::Parts parts = content::TakeApart(file, {}, "19960314");
    if (!parts.error.empty()) {
        Check(parts.error.rfind("offset ", 0) == 0, "an error that names no offset");
        long offset = std::strtol(parts.error.c_str() + 7, nullptr, 10);
        Check(offset >= 0 && size_t(offset) <= file.size(), "an offset outside the file");
        Check(parts.files.empty(), "parts beside an error");
        return;
    }
    content::Layout again = content::PackParts([&](const std::string& name) {
        for (const content::Part& p : parts.files)
            if (p.name == name) return p.bytes;
        throw std::runtime_error(name + ": missing");
    });
    Check(again.error.empty() && again.file == file, "parts that pack to another file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> rest(data + 1, data + size);

    bool zero = std::find(rest.begin(), rest.end(), uint8_t(0)) != rest.end();
    std::vector<uint8_t> back;
    if (!zero)
        Check(content::ArticleFromUtf8(content::ArticleToUtf8(rest), back).empty() && back == rest,
              "article bytes that do not come back from UTF-8");
    content::ArticleFromUtf8(std::string(rest.begin(), rest.end()), back);

    static const std::vector<uint8_t> good =
        content::BuildDataFile(Entries(Bytes("Body\r\n"))).file;
    std::vector<uint8_t> file;
    if ((data[0] & 1) == 0) {
        file = content::BuildDataFile(Entries(rest)).file;
        if (file.empty()) return 0; // a body the build refuses
    } else {
        file = good;
        for (size_t i = 0; i + 3 <= rest.size(); i += 3) {
            uint8_t entry = rest[i], a = rest[i + 1], b = rest[i + 2];
            if (entry == 0xFF) { // cut anywhere
                file.resize(file.size() * (size_t(a) << 8 | b) >> 16);
            } else if (entry == 0xFE) { // cut near the end, or add a byte
                if (a & 1)
                    file.push_back(b);
                else
                    file.resize(file.size() - std::min(file.size(), size_t(b)));
            } else {
                long at = TextOff[entry % content::kDataEntries] + int8_t(a);
                if (at >= 0 && size_t(at) < file.size()) file[size_t(at)] = b;
            }
        }
    }
    TakeApartAndBack(file);
    return 0;
}
