/*
 * Converts the magazine's data file to a folder of editable parts and back. Packing reads
 * offsets.txt, turns each listed file into an Entry and lays the entries out at the fixed offsets
 * of TextOff, filling the gaps with 0xFA. Taking apart checks those offsets, splits the entries at
 * their 0xFA bytes, writes the article as UTF-8 and gives the ANSI parts a SAUCE record. It then
 * packs its own result in memory and accepts it only if the same bytes come back, so a change to
 * either direction must be matched in the other. Problems come back as text, with an empty string
 * for success.
 */
#include "tools/datfile.h"

#include "program/article/textoff.h"
#include "term/cp437.h"
#include "tools/ansi_play.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>

using namespace program;

namespace content {

namespace {

// Names an entry for messages, as in "entry 4 (logo 1, logo1.ans)". It is also used on numbers out
// of range, which EntryKind answers with a text of its own.
std::string Describe(const Entry& e) {
    std::ostringstream s;
    s << "entry " << e.number << " (" << EntryKind(e.number);
    if (!e.name.empty()) s << ", " << e.name;
    s << ")";
    return s.str();
}

// The separator goes between fields and not after the last, so a one-field entry comes out
// unchanged. The 0xFA that closes an entry comes from the fill in BuildDataFile.
std::vector<uint8_t> Join(const std::vector<std::vector<uint8_t>>& fields) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) bytes.push_back(kFieldEnd);
        bytes.insert(bytes.end(), fields[i].begin(), fields[i].end());
    }
    return bytes;
}

} // namespace

// Takes any number, since error messages are built from bad ones too. Logos start at entry 4, so
// entry 4 is "logo 1".
std::string EntryKind(int number) {
    if (number == kArticleEntry) return "article";
    if (number == 2) return "site listing";
    if (number == 3) return "member listing";
    if (number >= 4 && number <= kDataEntries) return "logo " + std::to_string(number - 3);
    return "no entry of the data file";
}

// The stored offset is that of the 0xFA before the entry, so the entry's own bytes start one
// further on. Numbers count from 1 and the table from 0; nothing is checked here, so callers must
// pass 1 to kDataEntries.
long SlotStart(int number) {
    return TextOff[number - 1] + 1;
}

// The bytes an entry may fill before its slot ends, or -1 when the slot has no end. Callers must
// test for the negative value before using it as a length.
long SlotSize(int number) {
    long end = EntrySlotEnd(number);
    return end < 0 ? -1 : end - SlotStart(number);
}

// The entries may come in any order, but each number from 1 to kDataEntries must be there exactly
// once. On a fault the error is set and the file stays empty.
Layout BuildDataFile(const std::vector<Entry>& entries) {
    Layout out;
    // Indexed by entry number, with place 0 unused. The pointers refer to the caller's entries,
    // which outlive this call.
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
    // Entries are visited by number, which need not be their order in the file, so the end is the
    // furthest one reached and not that of the last entry visited.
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
            // Checked field by field before joining, because afterwards a stray 0xFA could not be
            // told from a separator.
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
        // The size includes the separators: fields of 5, 4 and 100 bytes take 111. A negative slot
        // means no limit.
        long size = long(Join(e.fields).size()), slot = SlotSize(n);
        if (slot >= 0 && size > slot) {
            out.error = Describe(e) + ": " + std::to_string(size) +
                        " bytes do not fit its slot of " + std::to_string(slot) +
                        " bytes (offsets " + std::to_string(TextOff[n - 1]) + " to " +
                        std::to_string(SlotStart(n) + slot) + "), " + std::to_string(size - slot) +
                        " too many";
            return out;
        }
        // One byte more than the entry, for its closing 0xFA: 10 bytes from offset 101 fill 101 to
        // 110, the 0xFA is at 111 and the end is 112.
        end = std::max(end, SlotStart(n) + size + 1);
    }
    // This one fill supplies the 0xFA at the stored offsets, the padding and the closing byte of
    // the last entry. It has to come before the entries are copied over it.
    out.file.assign(size_t(end), kFieldEnd);
    for (int n = 1; n <= kDataEntries; ++n) {
        std::vector<uint8_t> bytes = Join(byNumber[size_t(n)]->fields);
        std::copy(bytes.begin(), bytes.end(), out.file.begin() + SlotStart(n));
    }
    return out;
}

// Takes code page 437 bytes with CR LF line ends: title, author, then the body, which may have no
// lines. Returns "" or the first fault found, whose index in the source goes to at if that is
// given; at is left alone on success. After a fault the article may be partly filled.
std::string ParseArticle(const std::vector<uint8_t>& source, Article& article, size_t* at) {
    article = Article{};
    size_t where = 0;
    auto fault = [&](size_t index, std::string what) {
        where = index;
        if (at) *at = where;
        return what;
    };
    std::vector<std::string> lines;
    std::vector<size_t> starts; // where each line begins in the source
    size_t start = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        uint8_t b = source[i];
        int line = int(lines.size()) + 1;
        if (b == '\r' && i + 1 < source.size() && source[i + 1] == '\n') {
            lines.emplace_back(source.begin() + long(start), source.begin() + long(i));
            starts.push_back(start);
            start = i + 2;
            // Steps onto the LF; the loop's own increment then passes it.
            ++i;
        } else if (b == '\r' || b == '\n') {
            return fault(i, "line " + std::to_string(line) + ": a line end that is not CR LF");
        } else if (b == '\t') {
            return fault(i, "line " + std::to_string(line) +
                                ": a TAB (the reader steps it five columns)");
        }
    }
    // After a final CR LF start equals the source's size, so anything else is an unfinished line.
    // An empty source gets through here and is caught by the line count below.
    if (start != source.size())
        return fault(start,
                     "line " + std::to_string(lines.size() + 1) + ": the last line has no CR LF");
    if (lines.size() < 2) return fault(source.size(), "the title and author lines are missing");
    article.title = lines[0];
    article.author = lines[1];
    size_t line = 0;
    // The counter runs along with the two fields, so that starts[line] is where the faulty one
    // begins.
    for (auto [field, text] : {std::pair{"title", &article.title}, {"author", &article.author}}) {
        if (text->empty() || text->size() > size_t(kFieldWidth))
            return fault(starts[line], std::string(field) + " \"" + *text +
                                           "\": " + std::to_string(text->size()) +
                                           " characters, the reader keeps 1 to " +
                                           std::to_string(kFieldWidth));
        ++line;
    }
    // Title and author do not count towards the limit. The fault points at the first body line too
    // many, which is sure to exist once the limit is exceeded.
    size_t bodyLines = lines.size() - 2;
    if (bodyLines > size_t(kArticleLines))
        return fault(starts[2 + size_t(kArticleLines)], std::to_string(bodyLines) +
                                                            " body lines, the reader loads " +
                                                            std::to_string(kArticleLines));
    for (size_t i = 2; i < lines.size(); ++i) {
        // One byte is one column here, as the text is code page 437 and TABs were refused above.
        // The fault points at the first column that does not fit.
        if (lines[i].size() > size_t(kLineColumns))
            return fault(starts[i] + size_t(kLineColumns),
                         "line " + std::to_string(i + 1) + ": " + std::to_string(lines[i].size()) +
                             " columns, the viewer shows " + std::to_string(kLineColumns));
        article.body.insert(article.body.end(), lines[i].begin(), lines[i].end());
        article.body.push_back('\r');
        article.body.push_back('\n');
    }
    return "";
}

// Makes an Entry of a part's bytes. ANSI parts lose everything from the first 0x1A on and cannot
// fail; the article must already be in code page 437 and is split into its three fields, which
// drops the CR LF after title and author.
std::string EntryFromSource(int number, const std::string& name, const std::vector<uint8_t>& source,
                            Entry& entry) {
    entry = Entry{};
    entry.number = number;
    entry.name = name;
    if (number != kArticleEntry) {
        entry.fields = {StripSauce(source)};
        return "";
    }
    Article a;
    std::string problem = ParseArticle(source, a);
    if (!problem.empty()) return "entry 1 (article, " + name + "): " + problem;
    entry.fields = {std::vector<uint8_t>(a.title.begin(), a.title.end()),
                    std::vector<uint8_t>(a.author.begin(), a.author.end()), a.body};
    return "";
}

std::string PartName(int number) {
    if (number == kArticleEntry) return "article.txt";
    if (number == 2) return "sites.ans";
    if (number == 3) return "members.ans";
    return "logo" + std::to_string(number - 3) + ".ans";
}

// The reverse of ArticleFromUtf8. Only a CR directly followed by LF is a line end; any other byte,
// a lone CR or LF included, is written as its glyph.
std::string ArticleToUtf8(const std::vector<uint8_t>& source) {
    std::string text;
    for (size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n') {
            text += '\n';
            ++i;
        } else {
            text += cp437::kUtf8[source[i]];
        }
    }
    return text;
}

std::string ArticleFromUtf8(const std::string& text, std::vector<uint8_t>& source) {
    // Every glyph but that of 0x00, which shows as a blank like 0x20.
    static const std::map<std::string, uint8_t> bytes = [] {
        // Byte 0 is left out because emplace keeps the first entry for a key: with 0 included, a
        // space would be turned into 0 instead of 0x20.
        std::map<std::string, uint8_t> m;
        for (int b = 1; b < 256; ++b)
            m.emplace(cp437::kUtf8[b], uint8_t(b));
        return m;
    }();
    source.clear();
    int line = 1, column = 1;
    for (size_t i = 0; i < text.size();) {
        // Accepts LF as well as CR LF, so a text saved by either kind of editor gives the same CR
        // LF source.
        if (text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            source.push_back('\r');
            source.push_back('\n');
            i += text[i] == '\n' ? 1 : 2;
            ++line;
            column = 1;
            continue;
        }
        uint8_t lead = uint8_t(text[i]);
        // The lead byte alone gives the length: 0xC3 starts two bytes, while 0x80 to 0xBF cannot
        // start a character and give 0. Wrong continuation bytes are not looked at here; such a
        // sequence fails the lookup below.
        size_t length = lead < 0x80    ? 1
                        : lead >= 0xF0 ? 4
                        : lead >= 0xE0 ? 3
                        : lead >= 0xC0 ? 2
                                       : 0;
        // The length is tested against the end first, since substr would silently return a shorter
        // piece.
        auto found =
            length && i + length <= text.size() ? bytes.find(text.substr(i, length)) : bytes.end();
        if (found == bytes.end()) {
            std::ostringstream s;
            s << "line " << line << ", column " << column << ": ";
            if (length == 0 || i + length > text.size())
                s << "not UTF-8";
            else
                s << "\"" << text.substr(i, length) << "\" is not in code page 437";
            source.clear();
            return s.str();
        }
        source.push_back(found->second);
        i += length;
        // Columns count characters, not bytes, so the position in a message matches what an editor
        // shows.
        ++column;
    }
    return "";
}

// Appends the fields in the fixed order of the SAUCE format, without the 0x1A that precedes the
// record. The widths add up to 128 bytes, so a field must not change its width or place.
std::vector<uint8_t> SauceRecord(const std::string& title, const Credit& credit,
                                 const std::string& date, size_t artBytes, int lines) {
    std::vector<uint8_t> r;
    // Exactly width bytes whatever the text: longer text is cut, shorter is padded.
    auto text = [&](const std::string& s, size_t width, char pad) {
        for (size_t i = 0; i < width; ++i)
            r.push_back(uint8_t(i < s.size() ? s[i] : pad));
    };
    // Low byte first, as the format wants: 80 in two bytes is 0x50, 0x00.
    auto word = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            r.push_back(uint8_t(v >> (8 * i)));
    };
    text("SAUCE00", 7, ' ');
    text(title, 35, ' ');
    text(credit.author, 20, ' ');
    text(credit.group, 20, ' ');
    text(date, 8, ' ');
    word(uint32_t(artBytes), 4);
    r.push_back(1); // character data
    r.push_back(1); // ANSi
    word(80, 2);    // columns
    word(uint32_t(lines), 2);
    word(0, 2);
    word(0, 2);
    r.push_back(0);    // no comment block
    r.push_back(0x02); // iCE colours off (blinking), 8-pixel letter spacing
    // The font name is padded with zeros, unlike the space-padded texts above.
    text("IBM VGA", 22, '\0');
    return r;
}

namespace {

std::string Hex(uint8_t b) {
    char s[8];
    std::snprintf(s, sizeof s, "0x%02X", b);
    return s;
}

// The rows a piece of art fills as the reader plays it: down to the last
// one with a character or a background colour in it.
int LineCount(const std::vector<uint8_t>& art) {
    // Played in the 50-row mode, so that art longer than 25 rows does not lose its top by
    // scrolling.
    std::vector<uint8_t> cells = PlayAnsi(art, kScreenRows);
    for (int row = kScreenRows; row > 0; --row)
        for (int col = 0; col < kColumns; ++col) {
            size_t at = size_t((row - 1) * kRowBytes + col * 2);
            uint8_t ch = cells[at], attribute = cells[at + 1];
            // Bits 4 to 6 of the attribute are the background. A space with attribute 0x07 is
            // empty, one with 0x17 counts. The search goes upwards, so the first hit is the
            // answer: a cell in the 25th row gives 25, a blank screen 0.
            if ((ch != ' ' && ch != 0) || (attribute & 0x70) != 0) return row;
        }
    return 0;
}

const char* const kArticleFields[] = {"title", "author", "body"};

} // namespace

namespace {

// Why a file cannot be taken apart, at which offset; "" while it can.
struct Fault {
    long offset = 0;
    std::string what;
    // True means there is a fault, which lets callers write "if (Fault f = ...)" and pass f on.
    explicit operator bool() const { return !what.empty(); }
};

std::string EntryName(int n) {
    return "entry " + std::to_string(n) + " (" + EntryKind(n) + ")";
}

// Every stored offset lies inside the file and holds the 0xFA that the
// layout puts there.
Fault CheckStoredOffsets(const std::vector<uint8_t>& file) {
    const long size = long(file.size());
    // In file order, so that the first fault of the file is the one named.
    std::vector<int> order;
    for (int n = 1; n <= kDataEntries; ++n)
        order.push_back(n);
    std::sort(order.begin(), order.end(),
              [](int a, int b) { return TextOff[a - 1] < TextOff[b - 1]; });
    for (int n : order) {
        long offset = TextOff[n - 1];
        // Passing this test also means that the byte after the offset is at most the end of the
        // file, which SplitEntry relies on when it starts there.
        if (offset >= size)
            return {size, "the file ends here, before " + EntryName(n) + " at offset " +
                              std::to_string(offset)};
        if (file[size_t(offset)] != kFieldEnd)
            return {offset, Hex(file[size_t(offset)]) + " at the stored offset of " + EntryName(n) +
                                ", where the data file holds 0xFA"};
    }
    return {};
}

// Entry n's fields (three for the article, one for the others), from the
// byte after its stored offset; the rest of its slot must be padding, and
// nothing may follow the article, the last entry of the file.
Fault SplitEntry(const std::vector<uint8_t>& file, int n,
                 std::vector<std::vector<uint8_t>>& fields) {
    const long size = long(file.size());
    long start = SlotStart(n), slot = SlotSize(n);
    // The first position outside the entry. An entry without a slot end may run to the end of the
    // file.
    long limit = slot < 0 ? size : start + slot;
    int want = n == kArticleEntry ? 3 : 1;
    long pos = start;
    for (int f = 0; f < want; ++f) {
        long from = pos;
        while (pos < limit && file[size_t(pos)] != kFieldEnd && file[size_t(pos)] != kEndOfFile)
            ++pos;
        std::string in = want > 1 ? std::string(" the ") + kArticleFields[f] + " of " : " ";
        // The scan stopped at the field's end, at 0xFF or at the limit. Reaching the limit is
        // allowed in a bounded slot, where the entry fills it completely; without a slot end it
        // means that the closing 0xFA is missing.
        if (pos < limit && file[size_t(pos)] == kEndOfFile)
            return {pos, "byte 0xFF in" + in + EntryName(n) +
                             ", which the reader takes for the end of the file"};
        if (pos == size && slot < 0)
            return {pos, "the file ends inside " + EntryName(n) + ", before the 0xFA after its " +
                             kArticleFields[f]};
        fields.emplace_back(file.begin() + from, file.begin() + pos);
        ++pos; // the 0xFA that ends the field, or the next stored offset's
    }
    // After the last field pos is just past its 0xFA, so in the entry without a slot end it must
    // now equal the size.
    if (slot < 0 && pos < size)
        return {pos, std::to_string(size - pos) + " bytes after the 0xFA that closes " +
                         EntryName(n) + ", the last in the file"};
    for (long q = pos; q < limit; ++q)
        if (file[size_t(q)] != kFieldEnd)
            return {q, Hex(file[size_t(q)]) + " in the padding after " + EntryName(n) +
                           ", which holds 0xFA only"};
    if (n != kArticleEntry) {
        const std::vector<uint8_t>& art = fields[0];
        // Packing cuts art at its first 0x1A, so the bytes after one would be lost on the way
        // back.
        auto eof = std::find(art.begin(), art.end(), uint8_t(0x1A));
        if (eof != art.end())
            return {start + (eof - art.begin()),
                    "byte 0x1A in " + EntryName(n) + ", where an ANSI viewer ends the art"};
    }
    return {};
}

// The article's source as its text file gives it back: title, author and
// body joined by CR LF, shown by the reader as written.
Fault ArticleSource(const std::vector<std::vector<uint8_t>>& a, std::vector<uint8_t>& source,
                    Article& article) {
    const long start = SlotStart(kArticleEntry);
    long fieldStart = start;
    for (size_t f = 0; f < a.size(); ++f) {
        for (size_t i = 0; i < a[f].size(); ++i) {
            uint8_t b = a[f][i];
            // A 0 would show as a blank and come back as 0x20, and a line end inside title or
            // author would shift the lines that follow.
            if (b == 0 || (f < 2 && (b == '\r' || b == '\n')))
                return {fieldStart + long(i), Hex(b) + " in the " + kArticleFields[f] +
                                                  " of entry 1 (article), which its text file "
                                                  "cannot hold"};
        }
        // The extra one is the 0xFA between fields: after a title of 5 bytes at 1000 the author
        // starts at 1006.
        fieldStart += long(a[f].size()) + 1;
    }
    source = a[0];
    for (size_t f = 1; f < 3; ++f) {
        source.insert(source.end(), {'\r', '\n'});
        source.insert(source.end(), a[f].begin(), a[f].end());
    }
    size_t at = 0;
    std::string problem = ParseArticle(source, article, &at);
    if (problem.empty()) return {};
    // Source to file: each CR LF after title and author is one 0xFA.
    size_t title = a[0].size(), author = a[1].size();
    // Two bytes in the source stand for one in the file at both joins. With a title of 5 and an
    // author of 4, source index 7 is the author's first byte, at start + 6, and index 13 the
    // body's first, at start + 11. The min calls put a fault at either byte of a CR LF on its
    // single 0xFA.
    long offset = at < title + 2 ? start + long(std::min(at, title))
                  : at < title + author + 4
                      ? start + long(title + 1 + std::min(at - title - 2, author))
                      : start + long(at - 2);
    return {offset, "entry 1 (article): " + problem};
}

// The folder's files, offsets.txt last.
std::vector<Part> MakeParts(const std::vector<std::vector<std::vector<uint8_t>>>& fields,
                            const std::vector<uint8_t>& source, const Article& article,
                            const std::vector<Credit>& credits, const std::string& date) {
    std::vector<Part> parts;
    std::ostringstream offsets;
    offsets << "# MRV1.DAT taken apart by mrv_mkdat. Each line: an entry's number, its\n"
               "# stored offset (the 0xFA before its first byte, where the reader looks),\n"
               "# its file here and what it is. `mrv_mkdat pack` puts the file together\n"
               "# again from these files.\n";
    for (int n = 1; n <= kDataEntries; ++n) {
        offsets << n << " " << TextOff[n - 1] << " " << PartName(n) << " " << EntryKind(n) << "\n";
        std::vector<uint8_t> bytes;
        if (n == kArticleEntry) {
            std::string text = ArticleToUtf8(source);
            bytes.assign(text.begin(), text.end());
        } else {
            bytes = fields[size_t(n)][0];
            // Credits begin with entry 2, so entry 4 takes the third. A short list leaves the rest
            // blank, except that the two listings fall back on the article's author.
            Credit credit = size_t(n - 2) < credits.size() ? credits[size_t(n - 2)] : Credit{};
            if (credit.author.empty() && n <= 3) credit.author = article.author;
            // The record must be made before the 0x1A is added, as it states the size of the art
            // alone.
            std::vector<uint8_t> sauce = SauceRecord("Morvane #1, " + EntryKind(n), credit, date,
                                                     bytes.size(), LineCount(bytes));
            bytes.push_back(0x1A);
            bytes.insert(bytes.end(), sauce.begin(), sauce.end());
        }
        parts.push_back({PartName(n), std::move(bytes)});
    }
    std::string list = offsets.str();
    parts.push_back({"offsets.txt", std::vector<uint8_t>(list.begin(), list.end())});
    return parts;
}

} // namespace

Parts TakeApart(const std::vector<uint8_t>& file, const std::vector<Credit>& credits,
                const std::string& date) {
    // The files are filled in only at the very end; on a fault just the error is set.
    Parts out;
    auto fail = [&](const Fault& fault) {
        out.error = "offset " + std::to_string(fault.offset) + ": " + fault.what;
        return out;
    };
    // This has to pass before any entry is split, because SplitEntry does not check its starting
    // point.
    if (Fault f = CheckStoredOffsets(file)) return fail(f);
    std::vector<std::vector<std::vector<uint8_t>>> fields(kDataEntries + 1);
    for (int n = 1; n <= kDataEntries; ++n)
        if (Fault f = SplitEntry(file, n, fields[size_t(n)])) return fail(f);
    std::vector<uint8_t> source;
    Article article;
    if (Fault f = ArticleSource(fields[size_t(kArticleEntry)], source, article)) return fail(f);
    std::vector<Part> parts = MakeParts(fields, source, article, credits, date);

    // What packing gives back must be this very file.
    Layout again = PackParts([&](const std::string& name) {
        // Serves the parts from memory in place of a folder. PackParts catches the exception and
        // turns it into its error text.
        for (const Part& p : parts)
            if (p.name == name) return p.bytes;
        throw std::runtime_error(name + ": missing");
    });
    // A failed repack is caught here too: its file is empty, which the checked input cannot be.
    // The mismatch call is given both ends, so files of different lengths compare correctly.
    if (again.file != file) {
        auto differ = std::mismatch(file.begin(), file.end(), again.file.begin(), again.file.end());
        return fail({long(differ.first - file.begin()),
                     "the parts would not pack to the same file" +
                         (again.error.empty() ? "" : ": " + again.error)});
    }
    out.files = std::move(parts);
    return out;
}

// Asks read for offsets.txt first and then for the files it lists, in that order. An exception
// derived from std::exception, from read or from the checks below, ends up as the error text.
Layout PackParts(const std::function<std::vector<uint8_t>(const std::string&)>& read) {
    Layout out;
    try {
        std::vector<uint8_t> list = read("offsets.txt");
        std::istringstream lines(std::string(list.begin(), list.end()));
        std::vector<Entry> entries;
        int lineNumber = 0;
        for (std::string line; std::getline(lines, line);) {
            ++lineNumber;
            std::string where = "offsets.txt line " + std::to_string(lineNumber) + ": ";
            if (line.empty() || line[0] == '#') continue;
            std::istringstream words(line);
            long number = 0, offset = 0;
            std::string name;
            // Words after the file name are ignored, so the description is free text. A file name
            // cannot contain blanks.
            if (!(words >> number >> offset >> name))
                throw std::runtime_error(where + "not \"NUMBER OFFSET FILE ...\"");
            if (number < 1 || number > kDataEntries)
                throw std::runtime_error(where + "entry " + std::to_string(number) +
                                         ": the data file holds entries 1 to " +
                                         std::to_string(kDataEntries));
            int n = int(number);
            // The offset is a cross-check and moves nothing: BuildDataFile places the entry by
            // TextOff whatever the list says.
            if (offset != TextOff[n - 1])
                throw std::runtime_error(where + "entry " + std::to_string(n) + " (" +
                                         EntryKind(n) + ") at offset " + std::to_string(offset) +
                                         ", but the reader looks for it at " +
                                         std::to_string(TextOff[n - 1]));
            if (name.find('/') != std::string::npos || name == "." || name == "..")
                throw std::runtime_error(where + "\"" + name + "\" is not a file of this folder");
            std::vector<uint8_t> bytes = read(name);
            if (n == kArticleEntry) {
                // The text is a copy, so the call may clear bytes and refill it with the code page
                // 437 form that EntryFromSource needs.
                std::string problem =
                    ArticleFromUtf8(std::string(bytes.begin(), bytes.end()), bytes);
                if (!problem.empty())
                    throw std::runtime_error("entry 1 (article, " + name + "): " + problem);
            }
            Entry e;
            std::string problem = EntryFromSource(n, name, bytes, e);
            if (!problem.empty()) throw std::runtime_error(problem);
            entries.push_back(std::move(e));
        }
        // Entries listed twice or left out are found here, not while the lines are read.
        return BuildDataFile(entries);
    } catch (const std::exception& e) {
        out.error = e.what();
        return out;
    }
}

} // namespace content
