// The data file tool refuses what the reader would show wrongly, naming the
// entry; and lays out what fits exactly at the stored offsets.
#include "program/article/textoff.h"
#include "tools/ansi_play.h"
#include "tools/datfile.h"
#include "tests/support/table.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

using namespace program;

namespace {

// The bytes are taken as they stand, with no conversion. A literal passed here ends at its first
// zero byte, because it becomes a std::string on the way.
std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Ten small, valid entries; a test spoils one.
std::vector<content::Entry> Entries() {
    // Entry n stands at index n - 1, which the tests rely on when they spoil one: e[4] is entry 5.
    // The article has three fields (title, author, body), the others a single one.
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
        // The stored offset holds the 0xFA that closes whatever comes before, so the art itself
        // starts one byte later.
        size_t start = size_t(TextOff[n - 1]) + 1;
        std::string art = "\x1b[1;33mart " + std::to_string(n) + "\r\n";
        EXPECT_EQ(
            std::string(l.file.begin() + long(start), l.file.begin() + long(start + art.size())),
            art);
        // The rest of the slot must be terminators up to, but not including, the next stored
        // offset. ASSERT stops at the first wrong byte instead of reporting the whole padding.
        for (size_t i = start + art.size(); i < start + size_t(content::SlotSize(n)); ++i)
            ASSERT_EQ(l.file[i], 0xFA) << "padding of entry " << n << " at " << i;
    }
    // The article is last, so everything from its first byte to the end of the file is compared at
    // once; a stray byte after the closing 0xFA would show up here.
    std::string tail(l.file.begin() + TextOff[0] + 1, l.file.end());
    // The literal is split after each \xFA because a hex escape takes as many hex digits as
    // follow: the A of "Author" would otherwise become part of it.
    EXPECT_EQ(tail, "Title\xFA"
                    "Author\xFA"
                    "Body\r\n\xFA");
}

TEST(DataFileTool, AnEntryExactlyFillingItsSlotIsClosedByTheNextOffset) {
    std::vector<content::Entry> e = Entries();
    // The largest size that fits: the entry leaves no padding in its slot. Its terminator is then
    // the byte at TextOff[5], the stored offset of entry 6, which follows it in the file.
    e[4].fields = {std::vector<uint8_t>(size_t(content::SlotSize(5)), 'x')};
    content::Layout l = content::BuildDataFile(e);
    ASSERT_EQ(l.error, "");
    EXPECT_EQ(l.file[size_t(TextOff[5])], 0xFA);
    EXPECT_EQ(l.file[size_t(TextOff[5]) - 1], 'x');
}

// Covers a terminator byte inside a field and an entry longer than its slot. Byte positions in the
// messages count from 0, so the 0xFA after "logo" is at byte 4. For entry 3 the size is a single
// byte over the limit: 1321 against 1320.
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
        // Replaces all fields of one entry and leaves the other nine valid, so the message can
        // only stem from the spoiled entry.
        e[size_t(c.entry - 1)].fields = c.fields;
        content::Layout l = content::BuildDataFile(e);
        EXPECT_NE(l.error.find(c.expect), std::string::npos)
            << "wanted \"" << c.expect << "\", got \"" << l.error << "\"";
        // A refusal yields no bytes at all, so a caller cannot write out a half-built file.
        EXPECT_TRUE(l.file.empty());
    }
    std::vector<content::Entry> missing = Entries();
    // Index 6 is entry 7. The entries after it keep their numbers, so the gap must be reported at
    // 7 and not at the end of the list. The message has no file name, as there is no entry to take
    // one from.
    missing.erase(missing.begin() + 6);
    EXPECT_EQ(content::BuildDataFile(missing).error, "entry 7 (logo 4): missing");
}

TEST(DataFileTool, TheArticleAloneMayRunToAnyLength) {
    std::vector<content::Entry> e = Entries();
    // Field 2 is the body. Without a slot limit its 40000 bytes are accepted, although they hold
    // no line end: the rules on article lines, tested below through ParseArticle, are not applied
    // by BuildDataFile.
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
    // An empty string from ParseArticle means success; otherwise it names the problem. The
    // expected text need only occur somewhere in it.
    for (const Case& c : cases) {
        std::string problem = content::ParseArticle(Bytes(c.source), a);
        EXPECT_NE(problem.find(c.expect), std::string::npos)
            << "wanted \"" << c.expect << "\", got \"" << problem << "\"";
    }
    std::string longest = ok;
    // Exactly at both limits: 200 body lines of 80 columns. Title and author do not count as body
    // lines, so one line more makes 201 and is refused.
    for (int i = 0; i < 200; ++i)
        longest += std::string(80, 'x') + "\r\n";
    EXPECT_EQ(content::ParseArticle(Bytes(longest), a), "") << "200 lines of 80 columns fit";
    EXPECT_NE(content::ParseArticle(Bytes(longest + "one more\r\n"), a).find("201 body lines"),
              std::string::npos);
}

// Taking a magazine apart and packing it again.

std::vector<uint8_t> PackFrom(const content::Parts& parts) {
    // PackParts asks for its parts by name through this callback, so a folder can be played from
    // memory. An unknown name throws, as opening a file that is not there would.
    content::Layout l = content::PackParts([&](const std::string& name) {
        for (const content::Part& p : parts.files)
            if (p.name == name) return p.bytes;
        throw std::runtime_error(name + ": cannot open for reading");
    });
    EXPECT_EQ(l.error, "");
    return l.file;
}

// The pointer leads into parts.files, so it is valid only while that Parts object lives and its
// list is unchanged. A name that is not found gives a null pointer, which callers assert against
// before use.
const content::Part* Find(const content::Parts& parts, const std::string& name) {
    for (const content::Part& p : parts.files)
        if (p.name == name) return &p;
    return nullptr;
}

// Returns the full width with its padding, so a comparison also checks what fills up a short
// value. The record must hold at least at + width bytes.
std::string Field(const std::vector<uint8_t>& record, size_t at, size_t width) {
    return std::string(record.begin() + long(at), record.begin() + long(at + width));
}

TEST(TakeApart, TheBuiltMagazineComesApartIntoItsSourcesAndPacksToTheSameBytes) {
    std::vector<uint8_t> file = content::ReadFile(MRV_DATA_FILE);
    // Credits start with entry 2, since the article takes none: nine for entries 2 to 10, at index
    // n - 2. Entry 8 is therefore index 6, and the others stay empty.
    std::vector<content::Credit> credits(9);
    credits[8 - 2] = {"Noxel", "Glim"}; // logo 5, entry 8
    content::Parts parts = content::TakeApart(file, credits, "19960314");
    ASSERT_EQ(parts.error, "");
    // The round trip is the main promise: unpacking and packing give back the file byte for byte,
    // padding included.
    EXPECT_EQ(PackFrom(parts), file);

    // The article: its source, with LF line ends, in UTF-8.
    std::vector<std::string> sources;
    std::string list = MRV_DATA_SOURCES;
    // Splits the list at each bar. For "a|b" the first pass takes "a" and moves to index 2; the
    // second finds no bar, takes the rest and sets the position to npos, which ends the loop.
    for (size_t at = 0; at != std::string::npos;) {
        size_t bar = list.find('|', at);
        sources.push_back(list.substr(at, bar == std::string::npos ? bar : bar - at));
        at = bar == std::string::npos ? bar : bar + 1;
    }
    ASSERT_EQ(sources.size(), 10u);
    std::vector<uint8_t> article = content::ReadFile(sources[0]);
    // Only the line ends of the expected text are changed below, not its characters. The
    // comparison therefore holds for a source in ASCII, which reads the same in code page 437 and
    // in UTF-8.
    std::string expected(article.begin(), article.end());
    for (size_t at; (at = expected.find("\r\n")) != std::string::npos;)
        expected.replace(at, 2, "\n");
    const content::Part* text = Find(parts, "article.txt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text->bytes.begin(), text->bytes.end()), expected);

    // Each listing and logo: the art of its source, then 0x1A and a SAUCE
    // record that scene viewers read.
    for (int n = 2; n <= content::kDataEntries; ++n) {
        SCOPED_TRACE(content::PartName(n));
        const content::Part* part = Find(parts, content::PartName(n));
        ASSERT_NE(part, nullptr);
        std::vector<uint8_t> art = content::StripSauce(content::ReadFile(sources[size_t(n - 1)]));
        // Added to the art are one byte for the 0x1A and 128 for the SAUCE record, which is always
        // the last 128 bytes of the part.
        ASSERT_EQ(part->bytes.size(), art.size() + 1 + 128);
        EXPECT_TRUE(std::equal(art.begin(), art.end(), part->bytes.begin()));
        EXPECT_EQ(part->bytes[art.size()], 0x1A);
        std::vector<uint8_t> sauce(part->bytes.end() - 128, part->bytes.end());
        EXPECT_EQ(Field(sauce, 0, 7), "SAUCE00");
        EXPECT_EQ(Field(sauce, 82, 8), "19960314");
        // The size is stored low byte first and counts the art alone, without the 0x1A and the
        // record. Its lowest three bytes are enough for these entries.
        EXPECT_EQ(sauce[90] | sauce[91] << 8 | sauce[92] << 16, int(art.size()));
        EXPECT_EQ(sauce[94], 1) << "character data";
        EXPECT_EQ(sauce[95], 1) << "ANSi";
        EXPECT_EQ(sauce[96] | sauce[97] << 8, 80) << "columns";
        EXPECT_GT(sauce[98] | sauce[99] << 8, 10) << "lines";
        EXPECT_EQ(sauce[105] & 1, 0) << "iCE colours";
        // With this flag bit clear, attribute bit 7 means blinking; set, it would mean a bright
        // background.
        EXPECT_EQ(Field(sauce, 106, 8), std::string("IBM VGA\0", 8));
        if (n == 8) {
            // The text fields are filled with spaces to their fixed width: the title's 18
            // characters need 17 more to make 35. The font name above is padded with a zero byte
            // instead, hence its explicit length of 8.
            EXPECT_EQ(Field(sauce, 7, 35), "Morvane #1, logo 5" + std::string(17, ' '));
            EXPECT_EQ(Field(sauce, 42, 20), "Noxel" + std::string(15, ' '));
            EXPECT_EQ(Field(sauce, 62, 20), "Glim" + std::string(16, ' '));
        }
        if (n == 2) { // a listing stands in the name of the article's author
            EXPECT_EQ(Field(sauce, 42, 20).substr(0, 7), "Quillon");
        }
    }
    const content::Part* offsets = Find(parts, "offsets.txt");
    ASSERT_NE(offsets, nullptr);
    // The line break in front ties the match to the start of a line, so the 5 cannot be the last
    // digit of another number. A line holds the entry's number, its stored offset, its file name
    // and its kind.
    EXPECT_NE(std::string(offsets->bytes.begin(), offsets->bytes.end())
                  .find("\n5 19328 logo2.ans logo 2\n"),
              std::string::npos);
}

// Each case damages a valid file in one way, and the message must begin with the offset where the
// damage is found. Nothing may be unpacked, since the parts would not pack back to the same file.
TEST(TakeApart, RefusesWhatWouldNotPackBackTheSameNamingTheOffset) {
    std::vector<uint8_t> good = content::BuildDataFile(Entries()).file;
    ASSERT_FALSE(good.empty());
    // TextOff gives the position of the 0xFA before an entry, while SlotStart gives the entry's
    // first byte. So logo2 points at a terminator, and logo3 at the art itself.
    const size_t logo2 = size_t(TextOff[4]), logo3 = size_t(content::SlotStart(6));
    const size_t sites = size_t(content::SlotStart(2)), logo4 = size_t(content::SlotStart(7));
    // "Title" and "Author" with their terminators take 6 + 7 = 13 bytes, so this is the first byte
    // of the body.
    const size_t body = size_t(content::SlotStart(1)) + 13; // after "Title", "Author"
    // The spoil function changes a copy of the good file in place; expect is the beginning of the
    // message. The padding case writes at byte 40 of its slot, well past the 14 bytes of that
    // entry's art.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        std::string expect;
    } cases[] = {
        {"a stored offset without its 0xFA", [&](auto& f) { f[logo2] = 'x'; },
         "offset 19328: 0x78 at the stored offset of entry 5 (logo 2)"},
        {"0xFF inside a logo", [&](auto& f) { f[logo3 + 2] = 0xFF; },
         "offset " + std::to_string(logo3 + 2) + ": byte 0xFF in entry 6 (logo 3)"},
        {"a byte in the padding", [&](auto& f) { f[logo4 + 40] = 'x'; },
         "offset " + std::to_string(logo4 + 40) + ": 0x78 in the padding after entry 7 (logo 4)"},
        {"0x1A inside a listing", [&](auto& f) { f[sites + 1] = 0x1A; },
         "offset " + std::to_string(sites + 1) + ": byte 0x1A in entry 2 (site listing)"},
        {"cut inside the article", [&](auto& f) { f.resize(body + 2); },
         "offset " + std::to_string(body + 2) +
             ": the file ends inside entry 1 (article), before the 0xFA after its body"},
        {"cut before an entry", [&](auto& f) { f.resize(30000); },
         "offset 30000: the file ends here, before entry 8 (logo 5) at offset 32677"},
        {"bytes after the article", [&](auto& f) { f.push_back(0xFA); },
         "offset " + std::to_string(good.size()) + ": 1 bytes after the 0xFA that closes entry 1"},
        {"an article line too long",
         [&](auto& f) {
             f.erase(f.begin() + long(body), f.end());
             // The body is replaced by one line of 81 columns. The message points to the first
             // column too many, which is 80 bytes after the start of the body.
             std::string line = std::string(81, 'x') + "\r\n\xFA";
             f.insert(f.end(), line.begin(), line.end());
         },
         "offset " + std::to_string(body + 80) + ": entry 1 (article): line 3: 81 columns"},
        {"a foreign file",
         [&](auto& f) {
             // The stored offset of entry 4 is 0, so the very first byte tells a foreign file: it
             // is 0x47, the letter G, where 0xFA belongs. The check comes before any complaint
             // about the short length.
             f.assign({'G', 'I', 'F', '8', '9', 'a'});
         },
         "offset 0: 0x47 at the stored offset of entry 4 (logo 1)"},
    };
    ForEachCase(cases, [&](const Case& c) {
        // A fresh copy for each case keeps the damage from adding up.
        std::vector<uint8_t> file = good;
        c.spoil(file);
        content::Parts parts = content::TakeApart(file, {}, "19960314");
        EXPECT_EQ(parts.error.substr(0, c.expect.size()), c.expect) << parts.error;
        EXPECT_TRUE(parts.files.empty());
    });
}

TEST(TakeApart, PackingRefusesAFolderThatDoesNotMatchTheReader) {
    content::Parts parts = content::TakeApart(content::BuildDataFile(Entries()).file, {}, "");
    ASSERT_EQ(parts.error, "");
    // Names the part to replace and its new text. The offset case is one byte off, 39509 for
    // 39508. In the code page case the offending character takes three bytes in UTF-8, but columns
    // count characters, so after "Ti" it is in column 3.
    struct Case {
        const char* what;
        std::string file, text, expect;
    } cases[] = {
        {"an offset the reader does not use", "offsets.txt", "2 39509 sites.ans site listing\n",
         "offsets.txt line 1: entry 2 (site listing) at offset 39509, but the reader looks for it "
         "at 39508"},
        {"a file outside the folder", "offsets.txt", "2 39508 ../sites.ans\n",
         "offsets.txt line 1: \"../sites.ans\" is not a file of this folder"},
        {"a character code page 437 lacks", "article.txt", "Ti\xE2\x82\xACle\nAuthor\nBody\n",
         "entry 1 (article, article.txt): line 1, column 3: \"\xE2\x82\xAC\" is not in code page "
         "437"},
        {"an article the reader cuts", "article.txt",
         "Title\nAuthor\n" + std::string(81, 'x') + "\n",
         "entry 1 (article, article.txt): line 3: 81 columns, the viewer shows 80"},
    };
    ForEachCase(cases, [&](const Case& c) {
        // Only the named part is replaced, so the other parts still match the reader's layout. The
        // message must be equal as a whole here, not just contain the expected text.
        content::Parts spoiled = parts;
        for (content::Part& p : spoiled.files)
            if (p.name == c.file) p.bytes.assign(c.text.begin(), c.text.end());
        content::Layout l = content::PackParts([&](const std::string& name) {
            const content::Part* p = Find(spoiled, name);
            if (!p) throw std::runtime_error(name + ": cannot open for reading");
            return p->bytes;
        });
        EXPECT_EQ(l.error, c.expect);
        EXPECT_TRUE(l.file.empty());
    });
}

TEST(TakeApart, TheArticleTextHoldsEveryByteTheReaderCanShow) {
    std::vector<uint8_t> all;
    // Byte 0 is left out. The values 10 and 13 occur here as a lone LF and a lone CR, which must
    // survive beside the CR LF pairs added after the loop.
    for (int b = 1; b < 256; ++b)
        all.push_back(uint8_t(b));
    all.insert(all.end(), {'\r', '\n', 'a', '\r', '\n'});
    std::string text = content::ArticleToUtf8(all);
    // CR LF becomes a plain LF in the text. The bytes must still come back exactly, so a lone LF
    // has to be told apart from a line end.
    EXPECT_EQ(text.substr(text.size() - 3), "\na\n");
    std::vector<uint8_t> back;
    EXPECT_EQ(content::ArticleFromUtf8(text, back), "");
    EXPECT_EQ(back, all);
    // A text saved with CR LF line ends reads the same.
    EXPECT_EQ(content::ArticleFromUtf8("T\r\nA\r\n", back), "");
    EXPECT_EQ(back, Bytes("T\r\nA\r\n"));
    EXPECT_EQ(content::ArticleFromUtf8("T\nA\xC3", back), "line 2, column 2: not UTF-8");
}

// The command line: a damaged file leaves no folder behind; a good one comes
// apart into a new folder and packs to the same bytes.
TEST(TakeApart, TheToolWritesTheWholeFolderOrNothing) {
    // mkdtemp writes the chosen name over the X's, so this must be an array that can be changed,
    // not a pointer to a literal.
    char pattern[] = "/tmp/mrv-mkdat-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    std::vector<uint8_t> file = content::BuildDataFile(Entries()).file;
    content::WriteFile(dir + "/good.DAT", file);
    file[size_t(TextOff[4])] = 'x';
    content::WriteFile(dir + "/bad.DAT", file);
    // Runs the tool through the shell and returns its exit status with what it wrote to stderr.
    // The arguments are not quoted, so the paths in them must be free of blanks.
    auto run = [&](const std::string& args) {
        std::string command = std::string(MRV_MKDAT) + " " + args + " 2>" + dir + "/stderr";
        int status = std::system(command.c_str());
        std::vector<uint8_t> err = content::ReadFile(dir + "/stderr");
        return std::pair{WEXITSTATUS(status), std::string(err.begin(), err.end())};
    };
    auto [badStatus, badError] = run("unpack " + dir + "/bad.DAT " + dir + "/bad");
    EXPECT_EQ(badStatus, 1);
    EXPECT_NE(badError.find("bad.DAT: offset 19328: 0x78 at the stored offset"), std::string::npos)
        << badError;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        left.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted first. The list has no
    // "bad" folder nor any temporary one: the failed run left nothing but its stderr file.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"bad.DAT", "good.DAT", "stderr"}));

    EXPECT_EQ(run("unpack " + dir + "/good.DAT " + dir + "/good").first, 0);
    EXPECT_TRUE(std::filesystem::exists(dir + "/good/offsets.txt"));
    // The same command again must refuse the folder that now exists, so unpacking never mixes new
    // parts with those already there.
    EXPECT_EQ(run("unpack " + dir + "/good.DAT " + dir + "/good").second,
              "mrv_mkdat: error: " + dir + "/good: exists already; name a new folder\n");
    EXPECT_EQ(run("pack " + dir + "/good " + dir + "/again.DAT").first, 0);
    EXPECT_EQ(content::ReadFile(dir + "/again.DAT"), content::ReadFile(dir + "/good.DAT"));
    std::filesystem::remove_all(dir);
}

// A shared folder where others can plant names, and inputs that are not
// files: the output is written through a fresh file of the tool's own (a
// link or a file planted at the old temporary name is left alone), the file
// replaced keeps its mode, and FIFOs, devices and files larger than any
// part are refused at once, not read.
TEST(TakeApart, PlantedNamesAndInputsThatAreNotFilesDoNoHarm) {
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/mrv-mkdat-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    content::WriteFile(dir + "/good.DAT", content::BuildDataFile(Entries()).file);
    auto run = [&](const std::string& args) {
        // A tool that waits on a FIFO would wait for ever: bounded here.
        std::string command =
            "timeout 20 " + std::string(MRV_MKDAT) + " " + args + " 2>" + dir + "/stderr";
        // If the time runs out, timeout itself exits with 124, so the checks for status 0 or 1
        // also tell a tool that hangs from one that answers.
        int status = std::system(command.c_str());
        std::vector<uint8_t> err = content::ReadFile(dir + "/stderr");
        return std::pair{WEXITSTATUS(status), std::string(err.begin(), err.end())};
    };
    ASSERT_EQ(run("unpack " + dir + "/good.DAT " + dir + "/parts/").first, 0)
        << "a folder named with a trailing slash";
    ASSERT_TRUE(fs::exists(dir + "/parts/offsets.txt"));

    // Someone else's file, linked from the old temporary name, and a file of
    // one's own by that name.
    content::WriteFile(dir + "/secret", Bytes("secret"));
    fs::permissions(dir + "/secret", fs::perms::owner_read | fs::perms::owner_write);
    // The link leads from the output's name with ".tmp" added to another file. Writing through it
    // would change that file, which the checks after the pack would show.
    fs::create_symlink(dir + "/secret", dir + "/OUT.DAT.tmp");
    content::WriteFile(dir + "/OUT.DAT", Bytes("old"));
    // Read and write for the owner alone: a mode that a newly made file would not usually get, so
    // its presence after the pack shows that it was carried over.
    fs::permissions(dir + "/OUT.DAT", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(run("pack " + dir + "/parts " + dir + "/OUT.DAT").first, 0);
    EXPECT_EQ(content::ReadFile(dir + "/secret"), Bytes("secret")) << "the link was followed";
    EXPECT_TRUE(fs::is_symlink(dir + "/OUT.DAT.tmp")) << "the planted name was removed";
    EXPECT_EQ(content::ReadFile(dir + "/OUT.DAT"), content::ReadFile(dir + "/good.DAT"));
    EXPECT_EQ(fs::status(dir + "/OUT.DAT").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << "the file replaced lost its mode";

    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    content::WriteFile(dir + "/huge", {});
    // Sets the length without writing the contents, one byte over the largest size accepted.
    fs::resize_file(dir + "/huge", size_t(content::kMaxFileBytes) + 1);
    struct Case {
        const char* what;
        std::string args, says;
    };
    const Case cases[] = {
        {"unpack of a device", "unpack /dev/zero " + dir + "/x", "/dev/zero: not a regular file"},
        {"unpack of a FIFO", "unpack " + dir + "/fifo " + dir + "/x", "fifo: not a regular file"},
        {"unpack of a file too large", "unpack " + dir + "/huge " + dir + "/x",
         "huge: larger than any part"},
        {"pack with a FIFO for a part", "pack " + dir + "/fifoparts " + dir + "/y.DAT",
         "logo1.ans: not a regular file"},
        {"pack with a part linked to a device", "pack " + dir + "/zeroparts " + dir + "/y.DAT",
         "logo2.ans: not a regular file"},
    };
    // Both folders start as copies of the good parts with a single part swapped, so the refusal
    // must come from that part. They have to be in place before the cases run, as the table holds
    // only their paths.
    fs::copy(dir + "/parts", dir + "/fifoparts");
    fs::remove(dir + "/fifoparts/logo1.ans");
    ASSERT_EQ(mkfifo((dir + "/fifoparts/logo1.ans").c_str(), 0600), 0);
    fs::copy(dir + "/parts", dir + "/zeroparts");
    fs::remove(dir + "/zeroparts/logo2.ans");
    // The name is a link, but what counts is the device behind it: reading /dev/zero would never
    // come to an end.
    fs::create_symlink("/dev/zero", dir + "/zeroparts/logo2.ans");
    ForEachCase(cases, [&](const Case& c) {
        auto [status, error] = run(c.args);
        EXPECT_EQ(status, 1) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // The unpack cases name x as their folder and the pack cases y.DAT as their file; a
        // refused run must create neither.
        EXPECT_FALSE(fs::exists(dir + "/x") || fs::exists(dir + "/y.DAT"));
    });
    fs::remove_all(dir);
}

TEST(AnsiPlayer, DropsTheSauceAndPlaysThroughTheDosDriver) {
    std::vector<uint8_t> ans = Bytes("\x1b[1;35mAB\x1b[0m\r\nC");
    ans.push_back(0x1A);
    // This record is much shorter than a real one of 128 bytes, and the art must still end before
    // the 0x1A. What remains is 7 bytes of colour sequence, "AB", 4 bytes of reset, CR LF and "C":
    // 16 in all.
    std::vector<uint8_t> sauce = Bytes("SAUCE00 a title that must not show");
    ans.insert(ans.end(), sauce.begin(), sauce.end());
    std::vector<uint8_t> art = content::StripSauce(ans);
    EXPECT_EQ(art.size(), 16u);
    std::vector<uint8_t> cells = content::PlayAnsi(art, 50);
    EXPECT_EQ(cells[0], 'A');
    // Bold with colour 35 gives light magenta, 0x0D; after the reset the C is back in light grey,
    // 0x07. A row is 80 cells of two bytes, so index 160 is the first cell of row 2.
    EXPECT_EQ(cells[1], 0x0D);
    EXPECT_EQ(cells[160], 'C');
    EXPECT_EQ(cells[161], 0x07);
    // A row that fills all 80 columns wraps at once; on the 25-row screen a
    // 26th row scrolls the first one away.
    std::vector<uint8_t> full(80, 'x');
    // The 81st character, which must land in the first column of row 2 without any line end in the
    // input.
    full.push_back('y');
    EXPECT_EQ(content::PlayAnsi(full, 50)[160], 'y');
    std::vector<uint8_t> tall;
    for (int r = 0; r < 26; ++r) {
        // The line end goes before each letter but the first, so none follows the last. Rows a to
        // z are then 26, one more than fit, and a single scroll leaves b on top.
        if (r > 0) tall.insert(tall.end(), {'\r', '\n'});
        tall.push_back(uint8_t('a' + r));
    }
    EXPECT_EQ(content::PlayAnsi(tall, 25)[0], 'b');
}

} // namespace
