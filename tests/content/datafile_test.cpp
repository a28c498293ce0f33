// MRV1.DAT as built: every entry where TextOff says, closed by 0xFA, and read
// back by the reader's rules it is exactly its source. The readers here
// follow those rules on their own, byte by byte.
#include "program/article/textoff.h"
#include "program/menu/tables.h"
#include "tools/ansi_play.h"
#include "tools/datfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>

using namespace program;

namespace {

std::vector<std::string> Sources() {
    std::vector<std::string> out;
    std::stringstream list(MRV_DATA_SOURCES);
    for (std::string path; std::getline(list, path, '|');)
        out.push_back(path);
    return out;
}

const std::vector<uint8_t>& DataFile() {
    static const std::vector<uint8_t> file = content::ReadFile(MRV_DATA_FILE);
    return file;
}

// One field from `pos` on: up to 0xFA, 0xFF or the end of the file, which
// the reader cannot tell apart. `pos` ends after the terminator.
std::vector<uint8_t> ReadField(const std::vector<uint8_t>& file, size_t& pos) {
    std::vector<uint8_t> field;
    while (pos < file.size()) {
        uint8_t b = file[pos++];
        if (b == 0xFA || b == 0xFF) break;
        field.push_back(b);
    }
    return field;
}

std::string Str(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

// Each listing and logo fits its own slot with the 0xFA that closes it,
// every entry has a slot apart from the others, and only the article, last
// in the file, runs to the file's end.
TEST(DataFile, EveryEntryFitsItsSlot) {
    std::vector<std::string> sources = Sources();
    ASSERT_EQ(sources.size(), size_t(content::kDataEntries));
    std::vector<long> offsets(TextOff, TextOff + content::kDataEntries);
    std::sort(offsets.begin(), offsets.end());
    EXPECT_EQ(std::adjacent_find(offsets.begin(), offsets.end()), offsets.end())
        << "two entries share a stored offset";
    for (int n = 1; n <= content::kDataEntries; ++n) {
        SCOPED_TRACE("entry " + std::to_string(n) + " (" + content::EntryKind(n) + ")");
        if (n == content::kArticleEntry) {
            EXPECT_EQ(EntrySlotEnd(n), -1) << "the article is not last in the file";
            continue;
        }
        ASSERT_GT(EntrySlotEnd(n), TextOff[n - 1]) << "no slot of its own";
        // The slot ends before the next stored offset, which holds the
        // closing 0xFA.
        size_t size = content::StripSauce(content::ReadFile(sources[size_t(n - 1)])).size();
        EXPECT_LE(long(size), content::SlotSize(n))
            << "its " << size << " bytes do not fit its slot of " << content::SlotSize(n);
    }
    for (int n = content::kDataEntries + 1; n <= kTextOffEntries; ++n)
        EXPECT_EQ(TextOff[n - 1], 0) << "entry " << n << " has no place in the data file";
}

TEST(DataFile, EveryStoredOffsetHoldsTheTerminatorOfTheEntryBefore) {
    const std::vector<uint8_t>& file = DataFile();
    for (int n = 1; n <= content::kDataEntries; ++n) {
        ASSERT_LT(size_t(TextOff[n - 1]), file.size()) << "entry " << n;
        EXPECT_EQ(file[size_t(TextOff[n - 1])], 0xFA)
            << "offset " << TextOff[n - 1] << " of entry " << n;
    }
}

TEST(DataFile, ListingsAndLogosReadBackAsTheirSourcesWithoutSauce) {
    const std::vector<uint8_t>& file = DataFile();
    std::vector<std::string> sources = Sources();
    ASSERT_EQ(sources.size(), size_t(content::kDataEntries));
    for (int n = 2; n <= content::kDataEntries; ++n) {
        std::vector<uint8_t> source = content::ReadFile(sources[size_t(n - 1)]);
        std::vector<uint8_t> art = content::StripSauce(source);
        EXPECT_LT(art.size(), source.size()) << sources[size_t(n - 1)] << " has no SAUCE record";
        size_t pos = size_t(TextOff[n - 1]) + 1;
        std::vector<uint8_t> entry = ReadField(file, pos);
        EXPECT_EQ(entry.size(), art.size())
            << "entry " << n << " (" << content::EntryKind(n) << ") reads back " << entry.size()
            << " bytes of its " << art.size();
        EXPECT_TRUE(entry == art) << "entry " << n << " differs from " << sources[size_t(n - 1)];
        EXPECT_EQ(file[pos - 1], 0xFA) << "entry " << n << " is not closed by 0xFA";
    }
}

TEST(DataFile, ArticleReadsBackAsTitleAuthorAndBody) {
    const std::vector<uint8_t>& file = DataFile();
    content::Article source;
    ASSERT_EQ(content::ParseArticle(content::ReadFile(Sources()[0]), source), "");
    size_t pos = size_t(TextOff[0]) + 1;
    EXPECT_EQ(Str(ReadField(file, pos)), source.title);
    EXPECT_EQ(Str(ReadField(file, pos)), source.author);
    EXPECT_TRUE(ReadField(file, pos) == source.body) << "the body differs from its source";
    EXPECT_EQ(pos, file.size()) << "the article's 0xFA is not the last byte of the file";
    EXPECT_EQ(source.title, SELStrings[0][0]) << "the article's title is its menu label";
}

TEST(DataFile, ArticleIsAFullStoryThatFitsTheViewer) {
    content::Article a;
    ASSERT_EQ(content::ParseArticle(content::ReadFile(Sources()[0]), a), "");
    int lines = 0;
    for (size_t i = 0; i + 1 < a.body.size(); ++i)
        lines += a.body[i] == '\r' && a.body[i + 1] == '\n';
    EXPECT_GE(lines, 120);
    EXPECT_LE(lines, 200);
    EXPECT_LE(a.author.size(), 31u);
}

// The logos and listings play on the 80x25 screen: nothing may scroll it
// (the same bytes on a 50-row screen must leave rows 26-50 untouched) and no
// cell may blink.
TEST(DataFile, LogosAndListingsFitTheTwentyFiveRowScreen) {
    std::vector<std::string> sources = Sources();
    for (int n = 2; n <= content::kDataEntries; ++n) {
        std::vector<uint8_t> art = content::StripSauce(content::ReadFile(sources[size_t(n - 1)]));
        std::vector<uint8_t> tall = content::PlayAnsi(art, 50);
        std::vector<uint8_t> shown = content::PlayAnsi(art, 25);
        const int page = 25 * content::kRowBytes;
        bool scrolled = false;
        for (int i = page; i < content::kScreenBytes; i += 2)
            scrolled |= tall[size_t(i)] != ' ' || tall[size_t(i) + 1] != 0x07;
        EXPECT_FALSE(scrolled) << content::EntryKind(n) << " runs past row 25";
        EXPECT_TRUE(std::equal(shown.begin(), shown.begin() + page, tall.begin()))
            << content::EntryKind(n) << " scrolls the 25-row screen";
        for (int i = 1; i < page; i += 2)
            EXPECT_EQ(shown[size_t(i)] & 0x80, 0)
                << content::EntryKind(n) << ": a blinking cell at row "
                << i / content::kRowBytes + 1;
    }
}

// Phone numbers of the listings and the article are all in the range kept
// for fiction.
TEST(DataFile, PhoneNumbersAreFictional) {
    std::regex phone(R"(\b\d{3}-\d{4}\b)");
    for (const std::string& path : Sources()) {
        std::string text = Str(content::StripSauce(content::ReadFile(path)));
        for (auto m = std::sregex_iterator(text.begin(), text.end(), phone);
             m != std::sregex_iterator(); ++m)
            EXPECT_EQ(m->str().substr(0, 6), "555-01") << path << " lists " << m->str();
    }
}

} // namespace
