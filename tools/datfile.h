// Laying out MRV1.DAT: the article, the two listings and the seven logos,
// each at the offset TextOff gives it.
#pragma once

#include "program/article/article.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace content {

// The entries of the Information and Logos menus; the Feature VGA Art
// entries are picture files of their own.
constexpr int kDataEntries = 10;
constexpr int kArticleEntry = 1;

constexpr uint8_t kFieldEnd = 0xFA;  // ends a field; also what pads the slots
constexpr uint8_t kEndOfFile = 0xFF; // reads the same as the end of the file

// One entry: its fields, in order. The reader ends a field at 0xFA, so the
// fields are joined by 0xFA; the article has three (title, author, body),
// a listing or logo one.
struct Entry {
    int number = 0;   // 1-based entry number, as TextOff counts
    std::string name; // for messages: what it is and where it came from
    std::vector<std::vector<uint8_t>> fields;
};

// Where entry `number` may stand: from the byte after its stored offset up
// to, not including, the next stored offset in file order. The last entry
// has no limit (-1).
long SlotStart(int number);
long SlotSize(int number);

// What a menu entry is, for messages: "article", "site listing", "logo 3".
std::string EntryKind(int number);

struct Layout {
    std::vector<uint8_t> file;
    std::string error; // empty when the file was laid out
};

// Lays out entries 1 to kDataEntries, each given exactly once. Every stored
// offset holds 0xFA, each entry runs from the byte after its offset and is
// closed by 0xFA, and the rest of its slot is 0xFA too. Fails, naming the
// entry, when a field holds 0xFA or 0xFF or an entry does not fit its slot.
Layout BuildDataFile(const std::vector<Entry>& entries);

// The article's source: its title on the first line, its author on the
// second, and the body after them, every line ended by CR LF.
struct Article {
    std::string title, author;
    std::vector<uint8_t> body;
};

// What the reader keeps of the title and author (kFieldWidth) and of the
// body (kArticleLines), and what the viewer shows of a line.
constexpr int kLineColumns = program::kLineWidth - 1;

// Splits the source and checks that it shows as written: title and author of
// 1 to 31 characters, at most 200 body lines of at most 80 columns, all
// ended by CR LF, and no TAB (the reader steps TAB five columns). Returns an
// empty string or what is wrong, with the line number; `at`, when given,
// receives the index of the source byte where the fault lies.
std::string ParseArticle(const std::vector<uint8_t>& source, Article& article,
                         size_t* at = nullptr);

// Entry `number` from its source file's bytes: the article's source split
// and checked as ParseArticle does, a listing or logo without its SAUCE
// record. Returns "" or what is wrong with the article, naming the entry.
std::string EntryFromSource(int number, const std::string& name, const std::vector<uint8_t>& source,
                            Entry& entry);

// A magazine taken apart into a folder, and put together again
// (docs/DATFILE.md): the article as UTF-8 text, each listing and logo as an
// .ANS file with a SAUCE record, and offsets.txt, which names each entry's
// stored offset and file.
struct Part {
    std::string name; // the file's name in the folder
    std::vector<uint8_t> bytes;
};

// Who made a listing or logo, for its SAUCE record.
struct Credit {
    std::string author, group;
};

struct Parts {
    std::vector<Part> files;
    std::string error; // empty when the file was taken apart
};

// The folder's file for an entry: article.txt, sites.ans, members.ans,
// logo1.ans ... logo7.ans.
std::string PartName(int number);

// Takes a data file apart. `credits` holds entries 2 to kDataEntries (index
// number - 2), `date` is the SAUCE date, CCYYMMDD. Fails, naming the offset,
// on anything that packing the parts again would not give back byte for
// byte: a stored offset that does not hold 0xFA, an entry cut short by 0xFF
// or by the end of the file, padding other than 0xFA, bytes after the
// article, an article the reader would not show as written, a byte 0x1A
// (which ends the art for an ANSI viewer) in a listing or logo.
Parts TakeApart(const std::vector<uint8_t>& file, const std::vector<Credit>& credits,
                const std::string& date);

// Packs the parts of a folder again, reading each file by name through
// `read` (which throws std::runtime_error when it cannot). The entries in
// offsets.txt must be stored where the reader looks for them.
Layout PackParts(const std::function<std::vector<uint8_t>(const std::string&)>& read);

// A SAUCE record for an 80-column ANSI piece of `lines` lines in the IBM VGA
// font, iCE colours off; `artBytes` is the size of the art before it.
std::vector<uint8_t> SauceRecord(const std::string& title, const Credit& credit,
                                 const std::string& date, size_t artBytes, int lines);

// The article's source bytes (CR LF line ends) as UTF-8 text with LF line
// ends and back; the way back fails, naming line and column, on a character
// code page 437 has not.
std::string ArticleToUtf8(const std::vector<uint8_t>& source);
std::string ArticleFromUtf8(const std::string& text, std::vector<uint8_t>& source);

} // namespace content
