// Terminal bytes in, DOS keys and mouse reports out, on a virtual clock.
#include "host/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Read {
    uint64_t at; // ms
    std::string bytes;
};

std::string Describe(const std::vector<InputEvent>& events) {
    std::string out;
    for (const InputEvent& e : events) {
        if (!out.empty()) out += ' ';
        if (e.kind == InputEvent::Kind::MouseReport)
            out += "M(" + std::to_string(e.col) + "," + std::to_string(e.row) + "," +
                   std::to_string(e.buttons) +
                   (e.wheel ? ",wheel " + std::to_string(e.wheel) : "") + ")";
        else if (e.extended)
            out += "0," + std::to_string(e.scan);
        else
            out += std::to_string(e.code);
    }
    return out;
}

// Keys as getch would return them, mouse reports as "M(col,row,buttons)";
// after the last read the clock runs on until every wait is over.
// The emulated screen on the terminal: its top-left cell and rows.
struct Screen {
    int x = 0, y = 0, rows = 50;
};

std::string Decode(const std::vector<Read>& reads, int escTimeoutMs = InputDecoder::kEscTimeoutMs,
                   Screen screen = {}) {
    InputDecoder d(escTimeoutMs);
    d.SetScreen(screen.x, screen.y, screen.rows);
    std::vector<InputEvent> events;
    uint64_t now = 0;
    for (const Read& r : reads) {
        // The host settles what is due before it reads again.
        if (d.DeadlineMs() && d.DeadlineMs() <= r.at) d.Timeout(d.DeadlineMs(), events);
        now = r.at;
        d.Feed(r.bytes, now, events);
    }
    d.Timeout(now + InputDecoder::kSequenceTimeoutMs, events);
    EXPECT_FALSE(d.Pending()) << "still waiting after every wait ran out";
    return Describe(events);
}

// All in one read.
std::string Decode(const std::string& bytes) {
    return Decode(std::vector<Read>{{0, bytes}});
}

struct Case {
    const char* name;
    std::vector<Read> reads;
    const char* keys;
};

void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.reads), c.keys) << c.name;
}

TEST(InputDecoder, KeysInEveryFormTerminalsSend) {
    Check({
        {"Up, Down, Right, Left (CSI)", {{0, "\x1b[A\x1b[B\x1b[C\x1b[D"}}, "0,72 0,80 0,77 0,75"},
        {"cursor keys (SS3)", {{0, "\x1bOA\x1bOB\x1bOC\x1bOD"}}, "0,72 0,80 0,77 0,75"},
        {"PgUp, PgDn", {{0, "\x1b[5~\x1b[6~"}}, "0,73 0,81"},
        {"Home: xterm, application, tmux, rxvt",
         {{0, "\x1b[H\x1bOH\x1b[1~\x1b[7~"}},
         "0,71 0,71 0,71 0,71"},
        {"End: xterm, application, tmux, rxvt",
         {{0, "\x1b[F\x1bOF\x1b[4~\x1b[8~"}},
         "0,79 0,79 0,79 0,79"},
        {"Ins, Del", {{0, "\x1b[2~\x1b[3~"}}, "0,82 0,83"},
        {"F1-F4 (SS3), F5, F10", {{0, "\x1bOP\x1bOS\x1b[15~\x1b[21~"}}, "0,59 0,62 0,63 0,68"},
        {"modifiers are dropped", {{0, "\x1b[1;2A\x1b[1;5C"}}, "0,72 0,77"},
        {"Esc, Enter, Space, Ctrl+L", {{0, "\x1b"}, {100, "\r \x0c"}}, "27 13 32 12"},
        {"Backspace is 8", {{0, "\x7f"}}, "8"},
        {"letters", {{0, "yN"}}, "121 78"},
        // Esc twice is two Escs: in one read (tmux within its escape-time,
        // urxvt's Alt+Esc), 20 ms apart, or after the wait; so a double Esc
        // leaves the article and then the magazine.
        {"Esc, Esc in one read", {{0, "\x1b\x1b"}}, "27 27"},
        {"Esc, Esc 20 ms apart", {{0, "\x1b"}, {20, "\x1b"}}, "27 27"},
        {"Esc, then Esc after the wait", {{0, "\x1b"}, {100, "\x1b"}}, "27 27"},
        {"four Escs in one read", {{0, "\x1b\x1b\x1b\x1b"}}, "27 27 27 27"},
        {"UTF-8 typed text becomes code page 437", {{0, "\xc3\xa9\xe2\x96\x88"}}, "130 219"},
        {"UTF-8 split over reads", {{0, "\xc3"}, {1, "\xa9"}}, "130"},
        {"characters outside code page 437 are dropped", {{0, "\xe2\x82\xac!"}}, "33"},
        // A lone 0 would make the key typed next read as an extended code.
        {"NUL (Ctrl+Space, Ctrl+@) is the PC's Ctrl+2, a whole key",
         {{0, std::string("\0O\0", 3)}, {100, "\x1b"}},
         "0,3 79 0,3 27"},
    });
}

// ESC and a key is that key with Alt: the enhanced keyboard's extended code
// where it has one, else nothing; never Esc.
TEST(InputDecoder, AltKeysAreNeverEsc) {
    Check({
        {"Alt+letter", {{0, "\x1bx\x1bQ"}}, "0,45 0,16"},
        {"Alt+1, Alt+0, Alt+-, Alt+=",
         {{0, "\x1b"
              "1\x1b"
              "0\x1b-\x1b="}},
         "0,120 0,129 0,130 0,131"},
        {"Alt+Shift+1 is Alt+1", {{0, "\x1b!"}}, "0,120"},
        {"Alt+; Alt+, Alt+/ Alt+`", {{0, "\x1b;\x1b,\x1b/\x1b`"}}, "0,39 0,51 0,53 0,41"},
        {"Alt+Enter (also tmux's quick Esc, Enter)", {{0, "\x1b\r"}}, "0,28"},
        {"Alt+Backspace", {{0, "\x1b\x7f"}}, "0,14"},
        {"Alt+Tab", {{0, "\x1b\t"}}, "0,165"},
        {"Alt+Space has no code", {{0, "\x1b "}}, ""},
        {"Alt with text outside ASCII has no code", {{0, "\x1b\xc3\xa9z"}}, "122"},
        {"Alt with a control key has no code", {{0, "\x1b\x0c"}}, ""},
        {"ESC then a key before the wait runs out", {{0, "\x1b"}, {30, "1"}}, "0,120"},
        {"ESC then a key after the wait is Esc and the key", {{0, "\x1b"}, {80, "1"}}, "27 49"},
        {"ESC P typed is Alt+Shift+P", {{0, "\x1bP"}}, "0,25"},
        {"ESC ] typed is Alt+]", {{0, "\x1b]"}}, "0,27"},
        {"rxvt's Alt with a cursor key is the key", {{0, "\x1b\x1b[A\x1b\x1bOB"}}, "0,72 0,80"},
    });
}

// Every key with a scan code, against the IBM PC keyboard's set 1 make
// codes (the code each key sends as it goes down, which the BIOS hands on
// as the extended code of Alt with a letter or punctuation, of F1-F10 and
// of the cursor block), and the BIOS's own codes where it has them: Alt
// with a digit row key 78h-83h, F11 85h, F12 86h. Written here key by key,
// in ESC-prefixed Alt and in the kitty keyboard protocol's Alt form.
TEST(InputDecoder, EveryKeyHasItsScanCode) {
    const std::pair<char, int> alt[] = {
        {'q', 0x10}, {'w', 0x11},  {'e', 0x12}, {'r', 0x13},  {'t', 0x14}, {'y', 0x15}, {'u', 0x16},
        {'i', 0x17}, {'o', 0x18},  {'p', 0x19}, {'[', 0x1A},  {']', 0x1B}, {'a', 0x1E}, {'s', 0x1F},
        {'d', 0x20}, {'f', 0x21},  {'g', 0x22}, {'h', 0x23},  {'j', 0x24}, {'k', 0x25}, {'l', 0x26},
        {';', 0x27}, {'\'', 0x28}, {'`', 0x29}, {'\\', 0x2B}, {'z', 0x2C}, {'x', 0x2D}, {'c', 0x2E},
        {'v', 0x2F}, {'b', 0x30},  {'n', 0x31}, {'m', 0x32},  {',', 0x33}, {'.', 0x34}, {'/', 0x35},
        {'1', 0x78}, {'2', 0x79},  {'3', 0x7A}, {'4', 0x7B},  {'5', 0x7C}, {'6', 0x7D}, {'7', 0x7E},
        {'8', 0x7F}, {'9', 0x80},  {'0', 0x81}, {'-', 0x82},  {'=', 0x83},
    };
    for (auto [key, code] : alt) {
        std::string want = "0," + std::to_string(code);
        // '[' after ESC begins a sequence: Alt+[ comes only in the kitty form.
        if (key != '[') EXPECT_EQ(Decode(std::string("\x1b") + key), want) << "Alt+" << key;
        EXPECT_EQ(Decode("\x1b[" + std::to_string(int(key)) + ";3u"), want) << "kitty Alt+" << key;
    }
    const std::pair<const char*, int> keys[] = {
        {"\x1bOP", 0x3B},   {"\x1bOQ", 0x3C},   {"\x1bOR", 0x3D},   {"\x1bOS", 0x3E},
        {"\x1b[15~", 0x3F}, {"\x1b[17~", 0x40}, {"\x1b[18~", 0x41}, {"\x1b[19~", 0x42},
        {"\x1b[20~", 0x43}, {"\x1b[21~", 0x44}, {"\x1b[23~", 0x85}, {"\x1b[24~", 0x86},
        {"\x1b[11~", 0x3B}, {"\x1b[14~", 0x3E}, {"\x1b[H", 0x47},   {"\x1b[A", 0x48},
        {"\x1b[5~", 0x49},  {"\x1b[D", 0x4B},   {"\x1b[C", 0x4D},   {"\x1b[F", 0x4F},
        {"\x1b[B", 0x50},   {"\x1b[6~", 0x51},  {"\x1b[2~", 0x52},  {"\x1b[3~", 0x53},
        {"\x1b[Z", 0x0F},
    };
    for (auto [bytes, code] : keys)
        EXPECT_EQ(Decode(bytes), "0," + std::to_string(code)) << bytes + 1;
}

TEST(InputDecoder, TerminalRepliesAreSwallowedWhole) {
    Check({
        {"OSC ended by ST", {{0, "\x1b]11;rgb:0000/0000/0000\x1b\\x"}}, "120"},
        {"OSC ended by BEL", {{0, "\x1b]11;rgb:ffff/ffff/ffff\ax"}}, "120"},
        {"DCS", {{0, "\x1bP1$r0;48:2::1:2:3m\x1b\\x"}}, "120"},
        {"APC (kitty graphics)", {{0, "\x1b_Gi=31;OK\x1b\\x"}}, "120"},
        {"PM and SOS", {{0, "\x1b^private\x1b\\\x1bXstart\x1b\\x"}}, "120"},
        {"a string cancelled by CAN", {{0, "\x1b]0;title\x18x"}}, "120"},
        {"a string cut by a new sequence", {{0, "\x1b]0;tit\x1b[A"}}, "0,72"},
        {"CSI replies and unknown keys", {{0, "\x1b[?64;1c\x1b[12;40R\x1b[I\x1b[99~\x1b[?0u"}}, ""},
        {"a string split over reads", {{0, "\x1bP1$r2 "}, {300, "q\x1b"}, {600, "\\x"}}, "120"},
        // Measured: the sixel geometry answers of konsole, foot and mlterm.
        {"CSI ? ... S answers",
         {{0, "\x1b[?2;0;16384;16384S\x1b[?2;0;720;900S\x1b[?1;3;0Sx"}},
         "120"},
        {"any reply with a private marker", {{0, "\x1b[=1;2c\x1b[>0;95;0c\x1b[?1049;2$y"}}, ""},
        {"window reports", {{0, "\x1b[6;20;10t\x1b[8;50;80t"}}, ""},
    });
}

// The reader asks the terminal after frames, so an answer can follow an Esc
// typed at once, in the same read or within the escape time.
TEST(InputDecoder, AnEscJustBeforeAReplyIsStillEsc) {
    Check({
        {"in one read", {{0, "\x1b\x1b[?62;22c"}}, "27"},
        {"apart", {{0, "\x1b"}, {5, "\x1b[?62;22c"}}, "27"},
        {"a cursor report", {{0, "\x1b\x1b[12;40R"}}, "27"},
    });
}

TEST(InputDecoder, ASequenceBegunWaitsLongForItsRest) {
    Check({
        {"ESC and [ apart", {{0, "\x1b"}, {40, "[A"}}, "0,72"},
        {"a mouse report split 60 ms apart", {{0, "\x1b[<0;12"}, {60, ";7M"}}, "M(11,6,1)"},
        {"an arrow split 900 ms apart", {{0, "\x1b["}, {900, "B"}}, "0,80"},
        {"one that never completes is dropped, not Esc", {{0, "\x1b[<0;12"}}, ""},
        {"what comes after the long wait is typed", {{0, "\x1bO"}, {1100, "y"}}, "121"},
        {"a malformed one is dropped, the key after it kept", {{0, "\x1b[1\rx"}}, "13 120"},
    });
}

TEST(InputDecoder, OverLongSequencesAreDroppedInLinearTime) {
    // A megabyte that never ends would be quadratic if rescanned per read.
    std::string params;
    for (int i = 0; i < 500000; ++i)
        params += "1;";
    std::vector<Read> reads;
    reads.push_back({0, "\x1b["});
    for (size_t i = 0; i < params.size(); i += 4096)
        reads.push_back({0, params.substr(i, 4096)});
    reads.push_back({0, "mx"});
    EXPECT_EQ(Decode(reads), "120") << "an over-long CSI";
    EXPECT_EQ(Decode("\x1b]" + params + "\ay"), "121") << "an over-long string";
    // Just under the limit is still a key.
    std::string mods(InputDecoder::kMaxSequence - 1, '0');
    EXPECT_EQ(Decode("\x1b[" + mods + "1A"), "0,72");
}

TEST(InputDecoder, LongerEscWaitOverSsh) {
    std::vector<Read> reads = {{0, "\x1b"}, {120, "1"}};
    EXPECT_EQ(Decode(reads, InputDecoder::kEscTimeoutMs), "27 49");
    EXPECT_EQ(Decode(reads, InputDecoder::kEscTimeoutSshMs), "0,120");
}

TEST(InputDecoder, LoneEscWaitsForTheRestOfASequence) {
    InputDecoder d;
    std::vector<InputEvent> events;
    d.Feed("\x1b", 0, events);
    EXPECT_TRUE(events.empty()) << "Esc must not be taken before the wait runs out";
    EXPECT_EQ(d.DeadlineMs(), uint64_t(InputDecoder::kEscTimeoutMs));
    d.Timeout(InputDecoder::kEscTimeoutMs - 1, events);
    EXPECT_TRUE(events.empty()) << "Esc taken before its time: " << Describe(events);
    d.Timeout(InputDecoder::kEscTimeoutMs, events);
    EXPECT_EQ(Describe(events), "27");
    EXPECT_FALSE(d.Pending());
}

// rxvt's keys with Shift, Ctrl or both on the editing block end in "$",
// "^" and "@", and its cursor keys with Shift or Ctrl are "ESC [ a".."d"
// and "ESC O a".."d": the keys without their modifiers, as for xterm's
// forms, and never the key typed next.
TEST(InputDecoder, RxvtKeys) {
    Check({
        {"Shift+Home, then n at the title prompt", {{0, "\x1b[7$"}, {300, "n"}}, "0,71 110"},
        {"Shift+End, Shift+Del, Shift+F12", {{0, "\x1b[8$\x1b[3$\x1b[24$"}}, "0,79 0,83 0,134"},
        {"Ctrl+PgUp, Ctrl+PgDn", {{0, "\x1b[5^\x1b[6^"}}, "0,73 0,81"},
        {"Ctrl+Shift+Ins, Ctrl+Shift+F1", {{0, "\x1b[2@\x1b[11@"}}, "0,82 0,59"},
        {"Shift+arrows", {{0, "\x1b[a\x1b[b\x1b[c\x1b[d"}}, "0,72 0,80 0,77 0,75"},
        {"Ctrl+arrows", {{0, "\x1bOa\x1bOb\x1bOc\x1bOd"}}, "0,72 0,80 0,77 0,75"},
        {"a letter right after", {{0, "\x1b[3$y\x1b[5^N"}}, "0,83 121 0,73 78"},
    });
}

// The kitty keyboard protocol sends the keypad as keys of its own: on a PC
// the keypad's Enter is Enter and, with Num Lock off, its arrows are the
// arrows. Key releases (its event type 3) are never presses.
TEST(InputDecoder, KittyKeypadAndReleases) {
    Check({
        {"keypad Enter", {{0, "\x1b[57414u"}}, "13"},
        {"keypad arrows",
         {{0, "\x1b[57417u\x1b[57418u\x1b[57419u\x1b[57420u"}},
         "0,75 0,77 0,72 0,80"},
        {"keypad PgUp, PgDn, Home, End, Ins, Del",
         {{0, "\x1b[57421u\x1b[57422u\x1b[57423u\x1b[57424u\x1b[57425u\x1b[57426u"}},
         "0,73 0,81 0,71 0,79 0,82 0,83"},
        {"the keypad's 5 with Num Lock off is no key", {{0, "\x1b[57427u"}}, ""},
        {"keypad digits and point (Num Lock on)", {{0, "\x1b[57400;129u\x1b[57409;129u"}}, "49 46"},
        {"keypad / * - +", {{0, "\x1b[57410u\x1b[57411u\x1b[57412u\x1b[57413u"}}, "47 42 45 43"},
        {"keypad Enter with Alt", {{0, "\x1b[57414;3u"}}, "0,28"},
        {"a keypad release", {{0, "\x1b[57414;1:3u\x1b[57420;1:3u"}}, ""},
        {"arrow and PgDn releases", {{0, "\x1b[1;1:3A\x1b[6;1:3~\x1b[1;1:3B"}}, ""},
        {"a repeat is a press", {{0, "\x1b[1;1:2B\x1b[6;1:2~"}}, "0,80 0,81"},
    });
}

TEST(InputDecoder, KittyKeyboardForms) {
    Check({
        {"Esc", {{0, "\x1b[27u"}}, "27"},
        {"Alt+Esc", {{0, "\x1b[27;3u"}}, "0,1"},
        {"Alt+1, Alt+x", {{0, "\x1b[49;3u\x1b[120;3u"}}, "0,120 0,45"},
        {"Ctrl+A, Ctrl+C, Ctrl+L", {{0, "\x1b[97;5u\x1b[99;5u\x1b[108;5u"}}, "1 3 12"},
        {"Alt+Enter, Shift+Tab, Ctrl+Enter",
         {{0, "\x1b[13;3u\x1b[9;2u\x1b[13;5u"}},
         "0,28 0,15 10"},
        {"Enter, Tab, Backspace with no modifier", {{0, "\x1b[13u\x1b[9u\x1b[127u"}}, "13 9 8"},
        {"Num Lock does not change a key", {{0, "\x1b[97;129u"}}, "97"},
        {"a release is not a key", {{0, "\x1b[97;5:3u"}}, ""},
        {"alternate keys are skipped", {{0, "\x1b[97:65;3u"}}, "0,30"},
        {"a character beyond ASCII", {{0, "\x1b[233u"}}, "130"},
        {"the protocol's own function keys (F13, left Shift)", {{0, "\x1b[57376u\x1b[57441u"}}, ""},
        {"Ctrl+@ is the PC's Ctrl+2, a whole key", {{0, "\x1b[64;5uO"}}, "0,3 79"},
    });
}

TEST(InputDecoder, RepliesToTheHostsQuestionsAreKept) {
    InputDecoder d;
    std::vector<InputEvent> events;
    d.Feed("\x1bP1$r48:2:1:2:3m\x1b\\\x1bP1$r2 q\x1b\\"
           "k\x1b[?0u\x1b[?62;c",
           0, events);
    EXPECT_EQ(Describe(events), "107") << "a key among the replies is still a key";
    std::vector<term::Reply> r = d.TakeReplies();
    ASSERT_EQ(r.size(), 4u);
    using Kind = term::Reply::Kind;
    EXPECT_TRUE(r[0].kind == Kind::StatusString && r[0].body == "1$r48:2:1:2:3m") << r[0].body;
    EXPECT_TRUE(r[1].kind == Kind::StatusString && r[1].body == "1$r2 q") << r[1].body;
    EXPECT_TRUE(r[2].kind == Kind::KittyKeyboard && r[2].body == "?0") << r[2].body;
    EXPECT_TRUE(r[3].kind == Kind::PrimaryAttributes && r[3].body == "?62;") << r[3].body;
    EXPECT_TRUE(d.TakeReplies().empty());
}

TEST(InputDecoder, CursorPositionsAreRepliesButRowOneIsF3) {
    struct ReplyCase {
        const char* bytes;
        const char* keys;
        const char* reply; // the cursor position kept, or null
    } cases[] = {
        {"\x1b[2;3R", "", "2;3"},
        {"\x1b[2;2R", "", "2;2"},
        {"\x1b[1;3R", "0,61", nullptr}, // Alt+F3 in xterm
        {"\x1bOR", "0,61", nullptr},    // F3
    };
    for (const ReplyCase& c : cases) {
        InputDecoder d;
        std::vector<InputEvent> events;
        d.Feed(c.bytes, 0, events);
        EXPECT_EQ(Describe(events), c.keys) << c.bytes + 1;
        std::vector<term::Reply> r = d.TakeReplies();
        if (c.reply) {
            ASSERT_EQ(r.size(), 1u) << c.bytes + 1;
            EXPECT_TRUE(r[0].kind == term::Reply::Kind::CursorPosition) << c.bytes + 1;
            EXPECT_EQ(r[0].body, c.reply);
        } else {
            EXPECT_TRUE(r.empty()) << c.bytes + 1;
        }
    }
}

TEST(InputDecoder, SgrMouseReports) {
    Check({
        {"move, no button", {{0, "\x1b[<35;11;3M"}}, "M(10,2,0)"},
        {"left press and release in one read",
         {{0, "\x1b[<0;5;6M\x1b[<0;5;6m"}},
         "M(4,5,1) M(4,5,0)"},
        {"right and middle",
         {{0, "\x1b[<2;1;1M\x1b[<1;1;1M\x1b[<2;1;1m"}},
         "M(0,0,2) M(0,0,6) M(0,0,4)"},
        {"drag with left held", {{0, "\x1b[<0;1;1M\x1b[<32;2;1M"}}, "M(0,0,1) M(1,0,1)"},
        {"the wheel turns a notch up or down and changes no button",
         {{0, "\x1b[<64;3;3M\x1b[<65;3;3M\x1b[<0;3;3M\x1b[<65;3;3M"}},
         "M(2,2,0,wheel -1) M(2,2,0,wheel 1) M(2,2,1) M(2,2,1,wheel 1)"},
        {"the sideways wheel turns nothing",
         {{0, "\x1b[<66;3;3M\x1b[<67;3;3M"}},
         "M(2,2,0) M(2,2,0)"},
        {"buttons 8-11 press nothing", {{0, "\x1b[<128;3;3M\x1b[<130;3;3M"}}, "M(2,2,0) M(2,2,0)"},
        // urxvt reports a plain move as 32, the left button's code.
        {"urxvt's plain motion holds no button",
         {{0, "\x1b[<32;11;3M\x1b[<32;12;3M"}},
         "M(10,2,0) M(11,2,0)"},
        {"urxvt's drag: held from press to release",
         {{0, "\x1b[<0;5;6M\x1b[<32;6;6M\x1b[<0;6;6m\x1b[<32;7;6M"}},
         "M(4,5,1) M(5,5,1) M(5,5,0) M(6,5,0)"},
        {"a move without a button mends a lost release",
         {{0, "\x1b[<0;1;1M\x1b[<35;2;1M"}},
         "M(0,0,1) M(1,0,0)"},
        {"a move presses nothing, whatever button it names", {{0, "\x1b[<34;4;4M"}}, "M(3,3,0)"},
        {"a report split over reads", {{0, "\x1b[<0;12"}, {1, ";7M"}}, "M(11,6,1)"},
        {"malformed reports are dropped", {{0, "\x1b[<0;0;0M\x1b[<5M"}}, ""},
        {"an X10 report is swallowed", {{0, "\x1b[M !!x"}}, "120"},
    });
}

// On a terminal larger than the emulated screen, the screen is centred: a
// press outside it is no press (to its release), and the pointer stays at
// the edge.
TEST(InputDecoder, APressOutsideTheScreenIsNoPress) {
    Screen centred{10, 5, 50}; // 100x60
    struct PressCase {
        const char* name;
        std::string bytes;
        const char* events;
    } cases[] = {
        {"below the screen", "\x1b[<0;50;58M\x1b[<0;50;58m", "M(39,49,0) M(39,49,0)"},
        {"beside and above it", "\x1b[<0;5;20M\x1b[<0;5;20m\x1b[<2;30;2M",
         "M(0,14,0) M(0,14,0) M(19,0,0)"},
        {"pressed outside, moved in, released inside", "\x1b[<0;5;10M\x1b[<32;20;10M\x1b[<0;20;10m",
         "M(0,4,0) M(9,4,0) M(9,4,0)"},
        {"pressed inside, moved out: still held", "\x1b[<0;20;10M\x1b[<32;5;10M\x1b[<0;5;10m",
         "M(9,4,1) M(0,4,1) M(0,4,0)"},
        {"inside", "\x1b[<0;11;6M", "M(0,0,1)"},
    };
    for (const PressCase& c : cases)
        EXPECT_EQ(Decode({{0, c.bytes}}, InputDecoder::kEscTimeoutMs, centred), c.events) << c.name;
}

// The key tables of docs/INPUT.md, row by row: each row is decoded here in
// bytes a terminal sends for it, and every DOS key the row writes out (`8`,
// `0,72`) comes out of its bytes. A row added to the tables, or one whose
// keys change, fails until it is walked here.
TEST(InputDecoder, EveryRowOfTheKeyTablesInInputMd) {
    struct Row {
        const char* token; // the row's first cell
        std::string bytes;
        const char* keys;
    };
    const Row rows[] = {
        {"Char 20-7E", " ~aZ", "32 126 97 90"},
        {"Char 7F (Backspace)", "\x7f", "8"},
        {"Char 00 (Ctrl+Space, Ctrl+@)", std::string("\0", 1), "0,3"},
        {"Char other control code", "\r\t\x0c", "13 9 12"},
        {"Char above 7F", "\xc3\xa9\xe2\x82\xac", "130"},
        {"Esc", "\x1b", "27"},
        {"Alt+letter, digit, punctuation",
         "\x1bq\x1b[93;3u\x1b"
         "a\x1b`\x1b\\\x1b/\x1b"
         "1\x1b"
         "0\x1b-\x1b=\x1bQ",
         "0,16 0,27 0,30 0,41 0,43 0,53 0,120 0,129 0,130 0,131 0,16"},
        {"Alt+Enter, Alt+Backspace, Alt+Tab", "\x1b\r\x1b\x7f\x1b\t", "0,28 0,14 0,165"},
        {"Alt+Space, Alt with another control code or with a character beyond ASCII",
         "\x1b \x1b\x0c\x1b\xc3\xa9", ""},
        {"`CSI A`/`B`/`C`/`D`, `SS3 A`...`D`", "\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOD",
         "0,72 0,80 0,77 0,75 0,72 0,75"},
        {"`CSI a`...`d` (rxvt Shift+arrows), `SS3 a`...`d` (rxvt Ctrl+arrows)",
         "\x1b[a\x1b[d\x1bOb\x1bOc", "0,72 0,75 0,80 0,77"},
        {"`CSI H`, `CSI F`, `SS3 H`, `SS3 F`", "\x1b[H\x1b[F\x1bOH\x1bOF", "0,71 0,79 0,71 0,79"},
        {"`SS3 P`...`S`, `CSI 1;Pm P`...`S`", "\x1bOP\x1bOS\x1b[1;2P\x1b[1;5S",
         "0,59 0,62 0,59 0,62"},
        {"`CSI Pn ~`",
         "\x1b[1~\x1b[7~\x1b[2~\x1b[3~\x1b[4~\x1b[8~\x1b[5~\x1b[6~\x1b[11~\x1b[15~\x1b[17~"
         "\x1b[21~\x1b[23~\x1b[24~\x1b[9~",
         "0,71 0,71 0,82 0,83 0,79 0,79 0,73 0,81 0,59 0,63 0,64 0,68 0,133 0,134"},
        {"`CSI Pn $`, `CSI Pn ^`, `CSI Pn @` (rxvt: Shift, Ctrl, Ctrl+Shift)",
         "\x1b[3$\x1b[5^\x1b[24@", "0,83 0,73 0,134"},
        {"`CSI Z`", "\x1b[Z", "0,15"},
        {"`CSI 1;Pm A` and every modified form", "\x1b[1;2A\x1b[1;5C\x1b[5;3~", "0,72 0,77 0,73"},
        {"`CSI ...;Pm:3 X` (any final)", "\x1b[1;1:3A\x1b[6;1:3~\x1b[97;5:3u\x1b[1;1:2B", "0,80"},
        {"`CSI code;mods u` (kitty keyboard protocol)", "\x1b[97u", "97"},
        {"`CSI I`, `CSI O` (focus), any other CSI or SS3", "\x1b[I\x1b[O\x1b[99X\x1bOz", ""},
        {"X10Mouse", "\x1b[M !!", ""},
        {"Unfinished", "\x1b[1;", ""},
        {"a reply (section 4)", "\x1b[?62;4c", ""},
        // The kitty keyboard protocol's codes.
        {"27", "\x1b[27u\x1b[27;3u", "27 0,1"},
        {"13, 9, 127, 8", "\x1b[13u\x1b[9u\x1b[127u\x1b[8u\x1b[13;3u\x1b[9;2u\x1b[13;5u",
         "13 9 8 8 0,28 0,15 10"},
        {"32-126", "\x1b[97;2u\x1b[97;3u\x1b[97;5u\x1b[64;5u", "65 0,30 1 0,3"},
        {"128-57343", "\x1b[233u\x1b[8364u", "130"},
        {"57399-57408, 57409 (keypad digits, point: Num Lock on)",
         "\x1b[57399;129u\x1b[57408;129u\x1b[57409;129u", "48 57 46"},
        {"57410-57413, 57415, 57416 (keypad / * - + = ,)",
         "\x1b[57410u\x1b[57411u\x1b[57412u\x1b[57413u\x1b[57415u\x1b[57416u", "47 42 45 43 61 44"},
        {"57414 (keypad Enter)", "\x1b[57414u\x1b[57414;3u", "13 0,28"},
        {"57417-57426 (keypad Left, Right, Up, Down, PgUp, PgDn, Home, End, Ins, Del: Num Lock "
         "off)",
         "\x1b[57417u\x1b[57418u\x1b[57419u\x1b[57420u\x1b[57421u\x1b[57422u\x1b[57423u"
         "\x1b[57424u\x1b[57425u\x1b[57426u",
         "0,75 0,77 0,72 0,80 0,73 0,81 0,71 0,79 0,82 0,83"},
        {"57427 (keypad 5, Num Lock off)", "\x1b[57427u", ""},
        {"other codes from 57344 (the protocol's own function and modifier keys)",
         "\x1b[57376u\x1b[57441u", ""},
    };

    // The rows of the tables of "### Keys": first cell -> the DOS keys the
    // second writes out in backquotes.
    std::ifstream doc(MRV_INPUT_DOC);
    ASSERT_TRUE(doc) << MRV_INPUT_DOC;
    std::map<std::string, std::set<std::string>> table;
    std::string line;
    bool inKeys = false;
    const std::regex key("`([0-9]+(,[0-9]+)?)`");
    while (std::getline(doc, line)) {
        if (line.rfind("### ", 0) == 0) inKeys = line == "### Keys";
        if (!inKeys || line.rfind("| ", 0) != 0 || line.rfind("| token |", 0) == 0 ||
            line.rfind("| code |", 0) == 0)
            continue;
        size_t cut = line.find(" | ");
        ASSERT_NE(cut, std::string::npos) << line;
        std::string keysCell = line.substr(cut + 3);
        std::set<std::string>& keys = table[line.substr(2, cut - 2)];
        for (std::sregex_iterator m(keysCell.begin(), keysCell.end(), key), end; m != end; ++m)
            keys.insert((*m)[1]);
    }
    ASSERT_GE(table.size(), 30u) << "the key tables were not found in " << MRV_INPUT_DOC;

    std::set<std::string> walked;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.token);
        auto at = table.find(r.token);
        if (at == table.end()) {
            ADD_FAILURE() << "no such row in the key tables of docs/INPUT.md";
            continue;
        }
        walked.insert(r.token);
        EXPECT_EQ(Decode(r.bytes), r.keys);
        std::istringstream out(r.keys);
        std::set<std::string> produced;
        for (std::string k; out >> k;)
            produced.insert(k);
        for (const std::string& k : at->second)
            EXPECT_TRUE(produced.count(k)) << "the row says `" << k << "`; its bytes give none";
    }
    for (const auto& [token, keys] : table)
        EXPECT_TRUE(walked.count(token)) << "row \"" << token << "\" is walked by no bytes here";
}

} // namespace
