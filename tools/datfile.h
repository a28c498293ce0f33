// Laying out MRV1.DAT: the article, the two listings and the seven logos,
// each at the offset TextOff gives it.
#pragma once

#include "article/article.h"

#include <cstdint>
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
constexpr int kLineColumns = kLineWidth - 1;

// Splits the source and checks that it shows as written: title and author of
// 1 to 31 characters, at most 200 body lines of at most 80 columns, all
// ended by CR LF, and no TAB (the reader steps TAB five columns). Returns an
// empty string or what is wrong, with the line number.
std::string ParseArticle(const std::vector<uint8_t>& source, Article& article);

} // namespace content
