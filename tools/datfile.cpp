#include "tools/datfile.h"

#include "article/textoff.h"

#include <algorithm>
#include <sstream>

namespace content {

namespace {

std::string Describe(const Entry& e) {
    std::ostringstream s;
    s << "entry " << e.number << " (" << EntryKind(e.number);
    if (!e.name.empty()) s << ", " << e.name;
    s << ")";
    return s.str();
}

std::vector<uint8_t> Join(const std::vector<std::vector<uint8_t>>& fields) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) bytes.push_back(kFieldEnd);
        bytes.insert(bytes.end(), fields[i].begin(), fields[i].end());
    }
    return bytes;
}

} // namespace

std::string EntryKind(int number) {
    if (number == kArticleEntry) return "article";
    if (number == 2) return "site listing";
    if (number == 3) return "member listing";
    if (number >= 4 && number <= kDataEntries) return "logo " + std::to_string(number - 3);
    return "no entry of the data file";
}

long SlotStart(int number) {
    return TextOff[number - 1] + 1;
}

long SlotSize(int number) {
    long end = EntrySlotEnd(number);
    return end < 0 ? -1 : end - SlotStart(number);
}

Layout BuildDataFile(const std::vector<Entry>& entries) {
    Layout out;
    std::vector<const Entry*> byNumber(kDataEntries + 1, nullptr);
    for (const Entry& e : entries) {
        if (e.number < 1 || e.number > kDataEntries) {
            out.error = Describe(e) + ": the data file holds entries 1 to " +
                        std::to_string(kDataEntries) + " only";
            return out;
        }
        if (byNumber[size_t(e.number)]) {
            out.error = Describe(e) + ": given twice";
            return out;
        }
        byNumber[size_t(e.number)] = &e;
    }
    long end = 0;
    for (int n = 1; n <= kDataEntries; ++n) {
        if (!byNumber[size_t(n)]) {
            out.error = "entry " + std::to_string(n) + " (" + EntryKind(n) + "): missing";
            return out;
        }
        const Entry& e = *byNumber[size_t(n)];
        static const char* const kFieldNames[] = {"title", "author", "body"};
        for (size_t f = 0; f < e.fields.size(); ++f) {
            const std::vector<uint8_t>& field = e.fields[f];
            auto bad = std::find_if(field.begin(), field.end(),
                                    [](uint8_t b) { return b == kFieldEnd || b == kEndOfFile; });
            if (bad != field.end()) {
                std::ostringstream s;
                s << Describe(e) << ": byte 0x" << std::hex << std::uppercase << int(*bad)
                  << std::dec << " at byte " << (bad - field.begin());
                if (e.fields.size() > 1 && f < 3) s << " of its " << kFieldNames[f];
                s << " would end the entry there for the reader";
                out.error = s.str();
                return out;
            }
        }
        long size = long(Join(e.fields).size()), slot = SlotSize(n);
        if (slot >= 0 && size > slot) {
            out.error = Describe(e) + ": " + std::to_string(size) +
                        " bytes do not fit its slot of " + std::to_string(slot) +
                        " bytes (offsets " + std::to_string(TextOff[n - 1]) + " to " +
                        std::to_string(SlotStart(n) + slot) + "), " + std::to_string(size - slot) +
                        " too many";
            return out;
        }
        end = std::max(end, SlotStart(n) + size + 1);
    }
    out.file.assign(size_t(end), kFieldEnd);
    for (int n = 1; n <= kDataEntries; ++n) {
        std::vector<uint8_t> bytes = Join(byNumber[size_t(n)]->fields);
        std::copy(bytes.begin(), bytes.end(), out.file.begin() + SlotStart(n));
    }
    return out;
}

std::string ParseArticle(const std::vector<uint8_t>& source, Article& article) {
    article = Article{};
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        uint8_t b = source[i];
        int line = int(lines.size()) + 1;
        if (b == '\r' && i + 1 < source.size() && source[i + 1] == '\n') {
            lines.emplace_back(source.begin() + long(start), source.begin() + long(i));
            start = i + 2;
            ++i;
        } else if (b == '\r' || b == '\n') {
            return "line " + std::to_string(line) + ": a line end that is not CR LF";
        } else if (b == '\t') {
            return "line " + std::to_string(line) + ": a TAB (the reader steps it five columns)";
        }
    }
    if (start != source.size())
        return "line " + std::to_string(lines.size() + 1) + ": the last line has no CR LF";
    if (lines.size() < 2) return "the title and author lines are missing";
    article.title = lines[0];
    article.author = lines[1];
    for (auto [field, text] : {std::pair{"title", &article.title}, {"author", &article.author}}) {
        if (text->empty() || text->size() > size_t(kFieldWidth))
            return std::string(field) + " \"" + *text + "\": " + std::to_string(text->size()) +
                   " characters, the reader keeps 1 to " + std::to_string(kFieldWidth);
    }
    size_t bodyLines = lines.size() - 2;
    if (bodyLines > size_t(kArticleLines))
        return std::to_string(bodyLines) + " body lines, the reader loads " +
               std::to_string(kArticleLines);
    for (size_t i = 2; i < lines.size(); ++i) {
        if (lines[i].size() > size_t(kLineColumns))
            return "line " + std::to_string(i + 1) + ": " + std::to_string(lines[i].size()) +
                   " columns, the viewer shows " + std::to_string(kLineColumns);
        article.body.insert(article.body.end(), lines[i].begin(), lines[i].end());
        article.body.push_back('\r');
        article.body.push_back('\n');
    }
    return "";
}

} // namespace content
