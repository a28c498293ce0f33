// The data file tool refuses what the reader would show wrongly, naming the
// entry; and lays out what fits exactly at the stored offsets.
#include "article/textoff.h"
#include "tools/ansi_play.h"
#include "tools/datfile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Ten small, valid entries; a test spoils one.
std::vector<content::Entry> Entries() {
    std::vector<content::Entry> e;
    for (int n = 1; n <= content::kDataEntries; ++n) {
        content::Entry entry;
        entry.number = n;
        entry.name = "entry" + std::to_string(n) + ".ans";
        if (n == content::kArticleEntry)
            entry.fields = {Bytes("Title"), Bytes("Author"), Bytes("Body\r\n")};
        else
            entry.fields = {Bytes("\x1b[1;33mart " + std::to_string(n) + "\r\n")};
        e.push_back(entry);
    }
    return e;
}

TEST(DataFileTool, LaysOutEntriesAtTheirOffsetsPaddedWithTerminators) {
    content::Layout l = content::BuildDataFile(Entries());
    ASSERT_EQ(l.error, "");
    for (int n = 2; n <= content::kDataEntries; ++n) {
        size_t start = size_t(TextOff[n - 1]) + 1;
        std::string art = "\x1b[1;33mart " + std::to_string(n) + "\r\n";
        EXPECT_EQ(
            std::string(l.file.begin() + long(start), l.file.begin() + long(start + art.size())),
            art);
        for (size_t i = start + art.size(); i < start + size_t(content::SlotSize(n)); ++i)
            ASSERT_EQ(l.file[i], 0xFA) << "padding of entry " << n << " at " << i;
    }
    std::string tail(l.file.begin() + TextOff[0] + 1, l.file.end());
    EXPECT_EQ(tail, "Title\xFA"
                    "Author\xFA"
                    "Body\r\n\xFA");
}

TEST(DataFileTool, AnEntryExactlyFillingItsSlotIsClosedByTheNextOffset) {
    std::vector<content::Entry> e = Entries();
    e[4].fields = {std::vector<uint8_t>(size_t(content::SlotSize(5)), 'x')};
    content::Layout l = content::BuildDataFile(e);
    ASSERT_EQ(l.error, "");
    EXPECT_EQ(l.file[size_t(TextOff[5])], 0xFA);
    EXPECT_EQ(l.file[size_t(TextOff[5]) - 1], 'x');
}

TEST(DataFileTool, RefusesEntriesTheReaderWouldCutShortOrThatOverflow) {
    struct Case {
        int entry;
        std::vector<std::vector<uint8_t>> fields;
        std::string expect; // in the message
    } cases[] = {
        {6,
         {Bytes("logo\xFA"
                "more")},
         "entry 6 (logo 3, entry6.ans): byte 0xFA at byte 4"},
        {2, {Bytes("site\xFF")}, "entry 2 (site listing, entry2.ans): byte 0xFF at byte 4"},
        {1, {Bytes("Ti\xFAtle"), Bytes("A"), Bytes("B\r\n")}, "byte 0xFA at byte 2 of its title"},
        {3,
         {std::vector<uint8_t>(size_t(content::SlotSize(3)) + 1, 'x')},
         "entry 3 (member listing, entry3.ans): 1321 bytes do not fit its slot of 1320 bytes"},
        {10, {std::vector<uint8_t>(1553, 'x')}, "entry 10 (logo 7, entry10.ans): 1553 bytes"},
    };
    for (const Case& c : cases) {
        std::vector<content::Entry> e = Entries();
        e[size_t(c.entry - 1)].fields = c.fields;
        content::Layout l = content::BuildDataFile(e);
        EXPECT_NE(l.error.find(c.expect), std::string::npos)
            << "wanted \"" << c.expect << "\", got \"" << l.error << "\"";
        EXPECT_TRUE(l.file.empty());
    }
    std::vector<content::Entry> missing = Entries();
    missing.erase(missing.begin() + 6);
    EXPECT_EQ(content::BuildDataFile(missing).error, "entry 7 (logo 4): missing");
}

TEST(DataFileTool, TheArticleAloneMayRunToAnyLength) {
    std::vector<content::Entry> e = Entries();
    e[0].fields[2] = std::vector<uint8_t>(40000, 'x');
    EXPECT_EQ(content::BuildDataFile(e).error, "");
}

TEST(DataFileTool, ArticleSourceMustShowAsWritten) {
    std::string ok = "Our Humble Beginning\r\nQuillon\r\n";
    struct Case {
        std::string source, expect;
    } cases[] = {
        {ok + "one\ntwo\r\n", "line 3: a line end that is not CR LF"},
        {ok + "one\r\n\ttwo\r\n", "line 4: a TAB"},
        {ok + std::string(81, 'x') + "\r\n", "line 3: 81 columns"},
        {ok + "no end", "line 3: the last line has no CR LF"},
        {std::string(32, 'T') + "\r\nA\r\nbody\r\n", "32 characters"},
        {"Title\r\n\r\nbody\r\n", "author \"\": 0 characters"},
    };
    content::Article a;
    for (const Case& c : cases) {
        std::string problem = content::ParseArticle(Bytes(c.source), a);
        EXPECT_NE(problem.find(c.expect), std::string::npos)
            << "wanted \"" << c.expect << "\", got \"" << problem << "\"";
    }
    std::string longest = ok;
    for (int i = 0; i < 200; ++i)
        longest += std::string(80, 'x') + "\r\n";
    EXPECT_EQ(content::ParseArticle(Bytes(longest), a), "") << "200 lines of 80 columns fit";
    EXPECT_NE(content::ParseArticle(Bytes(longest + "one more\r\n"), a).find("201 body lines"),
              std::string::npos);
}

TEST(AnsiPlayer, DropsTheSauceAndPlaysThroughTheDosDriver) {
    std::vector<uint8_t> ans = Bytes("\x1b[1;35mAB\x1b[0m\r\nC");
    ans.push_back(0x1A);
    std::vector<uint8_t> sauce = Bytes("SAUCE00 a title that must not show");
    ans.insert(ans.end(), sauce.begin(), sauce.end());
    std::vector<uint8_t> art = content::StripSauce(ans);
    EXPECT_EQ(art.size(), 16u);
    std::vector<uint8_t> cells = content::PlayAnsi(art, 50);
    EXPECT_EQ(cells[0], 'A');
    EXPECT_EQ(cells[1], 0x0D);
    EXPECT_EQ(cells[160], 'C');
    EXPECT_EQ(cells[161], 0x07);
    // A row that fills all 80 columns wraps at once; on the 25-row screen a
    // 26th row scrolls the first one away.
    std::vector<uint8_t> full(80, 'x');
    full.push_back('y');
    EXPECT_EQ(content::PlayAnsi(full, 50)[160], 'y');
    std::vector<uint8_t> tall;
    for (int r = 0; r < 26; ++r) {
        if (r > 0) tall.insert(tall.end(), {'\r', '\n'});
        tall.push_back(uint8_t('a' + r));
    }
    EXPECT_EQ(content::PlayAnsi(tall, 25)[0], 'b');
}

} // namespace
