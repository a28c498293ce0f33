// Loading the article: the title and author fields, the body laid into lines
// of 80 columns, lastline, and content files that are damaged or cut short.
#include "program/article/article.h"
#include "program/article/datafile.h"
#include "program/article/textoff.h"
#include "pc/machine.h"
#include "tests/program/article/fixture.h"
#include "tests/support/program_test.h"
#include "tests/support/table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

using namespace program;

namespace {

std::string Padded(const std::string& s, size_t width) {
    return s + std::string(width - s.size(), ' ');
}

std::string Row(int i) {
    return std::string(Buffer[i], kLineWidth);
}

std::string Printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

class Loader : public ProgramTest<> {
  protected:
    // Loads from a content file, which stays open in dfp.
    int Load(std::FILE* file) {
        dfp = file;
        return ReadInArticle();
    }
};

// What a load leaves: the fields, lastline, and the first rows of Buffer;
// every row after those must be blank.
struct Case {
    const char* what;
    std::string entry; // from the byte after the stored offset on
    std::string title, author;
    int lastline;
    std::vector<std::string> rows;
};

std::string Repeat(char c, int n) {
    return std::string(size_t(n), c);
}

std::string Digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += char('0' + i % 10);
    return s;
}

TEST_F(Loader, LaysTheBodyIntoLinesByItsRules) {
    const std::string d80 = Digits(80), d81 = Digits(81), d75 = Digits(75), d76 = Digits(76);
    const std::vector<Case> cases = {
        {"an empty body is one blank line", fixture::Entry("T", "A", ""), "T", "A", 1, {""}},
        {"a body without a line end is one line",
         fixture::Entry("T", "A", "abc"),
         "T",
         "A",
         1,
         {"abc"}},
        // Mended: the open last line used to be stored but not counted
        // (lastline 1), so "def" never showed.
        {"a last line without a line end counts",
         fixture::Entry("T", "A", "abc\r\ndef"),
         "T",
         "A",
         2,
         {"abc", "def"}},
        {"lines ended by CR LF",
         fixture::Entry("T", "A", "abc\r\ndef\r\n"),
         "T",
         "A",
         2,
         {"abc", "def"}},
        {"an empty line between two",
         fixture::Entry("T", "A", "abc\r\n\r\ndef\r\n"),
         "T",
         "A",
         3,
         {"abc", "", "def"}},
        {"CR alone overwrites the line from its start",
         fixture::Entry("T", "A", "abcdef\rXY"),
         "T",
         "A",
         1,
         {"XYcdef"}},
        {"LF alone goes on where the line ended",
         fixture::Entry("T", "A", "ab\ncd\r\n"),
         "T",
         "A",
         2,
         {"ab", "  cd"}},
        {"80 characters and CR LF take one line",
         fixture::Entry("T", "A", d80 + "\r\nz\r\n"),
         "T",
         "A",
         2,
         {d80, "z"}},
        // Mended: the 81st character used to go into position 81, where the
        // viewer never shows it, and the CR LF then made an empty line.
        {"the 81st character starts the next line",
         fixture::Entry("T", "A", d81 + "\r\nz\r\n"),
         "T",
         "A",
         3,
         {d80, "0", "z"}},
        {"a long line goes on over the next lines",
         fixture::Entry("T", "A", Digits(170)),
         "T",
         "A",
         3,
         {d80, d80, "0123456789"}},
        {"TAB steps five columns over blanks",
         fixture::Entry("T", "A", "\tx\r\n"),
         "T",
         "A",
         1,
         {"     x"}},
        // Mended: the character after the TAB used to land in position 81.
        {"TAB at 75 reaches the last column; the next character wraps",
         fixture::Entry("T", "A", d75 + "\tx\r\n"),
         "T",
         "A",
         2,
         {d75, "x"}},
        {"TAB at 75 and CR LF take one line",
         fixture::Entry("T", "A", d75 + "\t\r\nz\r\n"),
         "T",
         "A",
         2,
         {d75, "z"}},
        {"TAB at 76 wraps to the next line",
         fixture::Entry("T", "A", d76 + "\tx\r\n"),
         "T",
         "A",
         2,
         {d76, "x"}},
        {"control characters and 0x1A are text",
         fixture::Entry("T", "A", std::string("\x01\x1A\x00\x07\x1B[0m", 8) + "\r\n"),
         "T",
         "A",
         1,
         {std::string("\x01\x1A\x00\x07\x1B[0m", 8)}},
        {"0xFF ends the body",
         fixture::Entry("T", "A", "abc\r\nde\xFFghi\r\n"),
         "T",
         "A",
         2,
         {"abc", "de"}},
        {"a title of 31 bytes is kept whole",
         fixture::Entry(Digits(31), "A", "x"),
         Digits(31),
         "A",
         1,
         {"x"}},
        {"a title of 40 bytes keeps 31 and the author still reads",
         fixture::Entry(Digits(40), "Quillon", "x"),
         Digits(31),
         "Quillon",
         1,
         {"x"}},
        {"an empty title leaves it blank",
         fixture::Entry("", "Quillon", "x"),
         "",
         "Quillon",
         1,
         {"x"}},
        {"0xFF ends the title and the author follows it",
         "Ti\xFFQuillon\xFA"
         "body\xFA",
         "Ti",
         "Quillon",
         1,
         {"body"}},
        {"title and author keep bytes above 0x7F",
         fixture::Entry("\xB0\xDB\x80", "\xE1", "x"),
         "\xB0\xDB\x80",
         "\xE1",
         1,
         {"x"}},
        {"a file cut in the body",
         "T\xFA"
         "A\xFA"
         "abc\r\nde",
         "T",
         "A",
         2,
         {"abc", "de"}},
        {"a file cut in the author",
         "T\xFA"
         "Quil",
         "T",
         "Quil",
         1,
         {""}},
        {"a file cut in the title", "Tit", "Tit", "", 1, {""}},
        {"a file that ends at the article's offset", "", "", "", 1, {""}},
    };
    ForEachCase(cases, [&](const Case& c) {
        ASSERT_EQ(Load(fixture::WithArticle(c.entry)), 1);
        EXPECT_EQ(std::string(Title, kFieldWidth), Padded(c.title, kFieldWidth))
            << "title reads '" << Printable(std::string(Title, kFieldWidth)) << "'";
        EXPECT_EQ(std::string(Author, kFieldWidth), Padded(c.author, kFieldWidth))
            << "author reads '" << Printable(std::string(Author, kFieldWidth)) << "'";
        EXPECT_EQ(lastline, c.lastline);
        for (int i = 0; i < kArticleLines; ++i) {
            std::string want = size_t(i) < c.rows.size() ? c.rows[size_t(i)] : "";
            EXPECT_EQ(Row(i), Padded(want, kLineWidth))
                << "row " << i << " reads '" << Printable(Row(i)) << "'";
        }
        std::fclose(dfp);
        dfp = nullptr;
    });
}

TEST_F(Loader, KeepsAtMost200Lines) {
    struct Limit {
        const char* what;
        std::string body;
        int lastline;
        std::string row199;
        size_t bodyRead; // bytes of the body read, the terminator included
    };
    const std::string line200 = "line 200";
    const std::vector<Limit> cases = {
        {"200 lines", fixture::Lines(200), 200, line200, fixture::Lines(200).size()},
        {"201 lines", fixture::Lines(201), 200, line200, fixture::Lines(200).size()},
        {"199 lines and one without a line end", fixture::Lines(199) + line200, 200, line200,
         fixture::Lines(199).size() + line200.size() + 1},
        {"199 lines and one of 81 characters", fixture::Lines(199) + Digits(81), 200, Digits(80),
         fixture::Lines(199).size() + 81},
        {"200 lines through TAB wraps", Repeat('\t', 17 * 200) + "never", 200, "", 17 * 200},
    };
    for (const Limit& c : cases) {
        SCOPED_TRACE(c.what);
        std::string entry = fixture::Entry("T", "A", c.body);
        ASSERT_EQ(Load(fixture::WithArticle(entry)), 1);
        EXPECT_EQ(lastline, c.lastline);
        EXPECT_EQ(Row(199), Padded(c.row199, kLineWidth));
        // The load stops at the byte that completed the 200th line.
        long bodyStart = TextOff[0] + 1 + 4; // after "T", 0xFA, "A", 0xFA
        EXPECT_EQ(std::ftell(dfp) - bodyStart, long(c.bodyRead)) << "bytes of the body read";
        std::fclose(dfp);
        dfp = nullptr;
    }
}

// A field or a body that never meets its terminator is read no further than
// the viewer can show: a title or an author for what a whole body may take,
// a body until its 200 lines are full, or for what 200 full lines take when
// CR keeps it on one line. A content file of zeros, however large, loads at once.
TEST_F(Loader, StopsWhereTheViewerCanShowNoMore) {
    struct Limit {
        const char* what;
        std::string entry;
        std::string title, author, row0;
        int lastline;
        long readAtMost; // bytes of the entry read
    };
    const long kFieldRead = 200 * 83; // a field that never ends: what 200 lines may take
    const std::string zeros(100000, '\0');
    std::string overwrites;
    while (overwrites.size() < 100000)
        overwrites += "x\r";
    const std::vector<Limit> cases = {
        // The rest of a long field is skipped to its end, however long.
        {"a title of 100 bytes; the author follows its end",
         Digits(100) + "\xFAQuillon\xFA"
                       "body\xFA",
         Digits(31), "Quillon", "body", 1, 101 + 8 + 5},
        {"an author of 5000 bytes; the body follows its end",
         "T\xFA" + Digits(5000) +
             "\xFA"
             "body\xFA",
         "T", Digits(31), "body", 1, 2 + 5001 + 5},
        {"a body that only goes back over its first line", fixture::Entry("T", "A", overwrites),
         "T", "A", "x", 1, 4 + 200 * 83},
        // A field ends after as much as a whole body may take; the 81st zero
        // of the 200th line is the one that fills it.
        {"nothing but zeros", zeros, std::string(31, '\0'), std::string(31, '\0'),
         std::string(80, '\0'), 200, 2 * kFieldRead + 200 * 80 + 1},
    };
    for (const Limit& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Load(fixture::WithArticle(c.entry)), 1);
        EXPECT_EQ(std::string(Title, kFieldWidth), Padded(c.title, kFieldWidth));
        EXPECT_EQ(std::string(Author, kFieldWidth), Padded(c.author, kFieldWidth));
        EXPECT_EQ(Row(0), Padded(c.row0, kLineWidth));
        EXPECT_EQ(lastline, c.lastline);
        EXPECT_LE(std::ftell(dfp) - (TextOff[0] + 1), c.readAtMost) << "bytes of the entry read";
        std::fclose(dfp);
        dfp = nullptr;
    }
    // 4 GiB of zeros, as a sparse file: no byte is stored, all read as 0.
    std::FILE* sparse = std::tmpfile();
    ASSERT_NE(sparse, nullptr);
    ASSERT_EQ(ftruncate(fileno(sparse), 4LL << 30), 0);
    ASSERT_EQ(Load(sparse), 1);
    EXPECT_EQ(lastline, 200);
    EXPECT_LE(std::ftell(dfp), TextOff[0] + 1 + 2 * kFieldRead + 200 * 80 + 1) << "bytes read";
    std::fclose(dfp);
    dfp = nullptr;
}

TEST_F(Loader, ReadsFromTheByteAfterTheStoredOffset) {
    // Entry 4 has the offset 0: its first byte is the file's second.
    article = 4;
    ASSERT_EQ(Load(fixture::Raw("XTitle\xFA"
                                "Author\xFA"
                                "body\xFA")),
              1);
    EXPECT_EQ(std::string(Title, 5), "Title");
    std::fclose(dfp);
    dfp = nullptr;
}

TEST_F(Loader, EntriesPastTheEndOfTheFileLoadBlank) {
    for (const std::string& file :
         {std::string(), std::string("short"), std::string(size_t(TextOff[0]), 'X')}) {
        SCOPED_TRACE("a file of " + std::to_string(file.size()) + " bytes");
        ASSERT_EQ(Load(fixture::Raw(file)), 1);
        EXPECT_EQ(std::string(Title, kFieldWidth), Padded("", kFieldWidth));
        EXPECT_EQ(std::string(Author, kFieldWidth), Padded("", kFieldWidth));
        EXPECT_EQ(lastline, 1);
        EXPECT_EQ(Row(0), Padded("", kLineWidth));
        std::fclose(dfp);
        dfp = nullptr;
    }
}

TEST_F(Loader, EveryLoadPositionsAfreshAndStartsFromBlankBuffers) {
    std::FILE* longer = fixture::WithArticle(
        fixture::Entry(Digits(31), Digits(31), fixture::Lines(150) + Digits(80)));
    ASSERT_EQ(Load(longer), 1);
    ASSERT_EQ(lastline, 151);
    // The stream stands somewhere else and has met its end: the next load
    // must not care.
    std::fseek(dfp, 0, SEEK_END);
    std::fgetc(dfp);
    ASSERT_EQ(ReadInArticle(), 1);
    EXPECT_EQ(lastline, 151) << "a second load of the same file";
    std::fclose(dfp);

    ASSERT_EQ(Load(fixture::WithArticle(fixture::Entry("Short", "Me", "one\r\n"))), 1);
    EXPECT_EQ(std::string(Title, kFieldWidth), Padded("Short", kFieldWidth));
    EXPECT_EQ(std::string(Author, kFieldWidth), Padded("Me", kFieldWidth));
    EXPECT_EQ(lastline, 1);
    for (int i = 1; i < kArticleLines; ++i)
        ASSERT_EQ(Row(i), Padded("", kLineWidth)) << "row " << i << " kept '" << Row(i) << "'";
    std::fclose(dfp);
    dfp = nullptr;
}

TEST_F(Loader, ClearBufferBlanksEverything) {
    ASSERT_EQ(Load(fixture::WithArticle(fixture::Entry("T", "A", fixture::Lines(20)))), 1);
    std::fclose(dfp);
    dfp = nullptr;
    ClearBuffer();
    EXPECT_EQ(lastline, 0);
    EXPECT_EQ(std::string(Title, kFieldWidth), Padded("", kFieldWidth));
    EXPECT_EQ(std::string(Author, kFieldWidth), Padded("", kFieldWidth));
    for (int i = 0; i < kArticleLines; ++i)
        ASSERT_EQ(Row(i), Padded("", kLineWidth)) << "row " << i;
}

} // namespace
