// What a terminal can do, decided once for both programs from its
// environment and its answers: colour depth, UTF-8 or one byte a cell,
// whether mouse reporting may be on, which frames go out as synchronized
// updates, which output shortcuts the screen writer takes, how the viewer
// draws, how long to wait for answers. A pure
// rule that tests drive with tables; docs/PROBE.md has it as a table, with
// the questions each program asks and the answers read here.
#pragma once

#include <string>
#include <string_view>

namespace term {

// What the environment says, read once at the start.
struct Environment {
    std::string term;      // TERM
    std::string colorterm; // COLORTERM
    bool tmux = false;     // TMUX set: inside tmux
    bool screen = false;   // STY set: inside GNU screen
    bool ssh = false;      // SSH_CONNECTION set: answers take a round trip
    bool utf8Locale = true;
    // MRV_PLAIN_OUTPUT=1: draw without output shortcuts, so that the smoke
    // test can compare a screen with the same cells written plainly.
    bool plainOutput = false;
    // TERM's terminfo entry, where the caller read it (the reader's host;
    // the viewer erases nothing): found, and its flag "bce".
    bool entryKnown = false, entryBce = false;
};
// Inside GNU screen: STY set, or TERM begins with "screen" outside tmux
// (which names itself screen too), as over SSH from a window of screen.
bool InsideScreen(const Environment& env);
Environment EnvironmentNow();

// The colour the probe sets and reads back (DECRQSS of SGR), unlikely to
// be anyone's default.
constexpr int kProbeRgb[3] = {1, 2, 3};
// Sets a 24-bit background, asks the SGR state back, resets it.
std::string ColourReadBackQuestion();

// How a terminal answered the read-back, from a DECRQSS answer body (as
// between "ESC P" and "ESC \"): "1$r...48:2::1:2:3m", "...48:2:1:2:3m" and
// "...48;2;1;2;3m" keep 24 bits; "...48;5;16m" or "48:5:16" were made one
// of 256 colours (mlterm). None for any other answer, or one that is not a
// read-back of SGR.
enum class ReadBack { None, Indexed256, True };
ReadBack ReadBackIn(std::string_view dcs);

// The cursor style in a DECRQSS answer to "$q q" ("1$r2 q": 2), -1 where
// the body is not one.
int CursorStyleIn(std::string_view dcs);

// Whether the terminal repeats the glyph before REP (CSI n b): written on
// row 2 from column 1, a box-drawing line (U+2500) repeated twice, then an
// ASCII X repeated four times, the cursor's position asked, the row erased
// again. Where the box line is one cell wide, the column is 3, plus 2 if the
// box line was repeated, plus 4 if the X was: always odd. A terminal that
// draws the line two cells wide answers an even column.
constexpr std::string_view kRepeatQuestion =
    "\x1b[2;1H\xE2\x94\x80\x1b[2bX\x1b[4b\x1b[6n\x1b[2;1H\x1b[2K";
// Which glyphs REP may follow: none, only ASCII (tmux 3.3a, which drops
// the repeat of any other), or any.
enum class Repeat { None, Ascii, Any };
// A cursor position report's parameters after kRepeatQuestion: column 9
// Any, 7 Ascii; a box line repeated but no X (5), none (3), or anything
// else, None.
Repeat RepeatIn(std::string_view cpr);

// Whether the terminal scrolls inside a region set with DECSTBM by index
// (LF at the region's bottom) and reverse index (RI, ESC M, at its top):
// the region rows 2-3, from row 2 RI, LF, LF, RI, RI, the cursor's
// position asked, the region reset and both rows erased. Where the region
// holds, RI at its top and LF at its bottom scroll and the cursor ends on
// row 2; where it does not, on row 1; where RI is not carried out, on row
// 3.
constexpr std::string_view kScrollQuestion =
    "\x1b[2;3r\x1b[2;1H\x1bM\n\n\x1bM\x1bM\x1b[6n\x1b[r\x1b[2;1H\x1b[2K\x1b[3;1H\x1b[2K";
// A cursor position report's parameters after kScrollQuestion: "2;1" says
// the region scrolls both ways.
bool ScrollIn(std::string_view cpr);

// Writes one two-byte UTF-8 character at the start of row 2 (so that the
// answer is never "CSI 1 ; n R", which is also F3 with a modifier), asks
// where the cursor went, and erases the row again.
constexpr std::string_view kUtf8Question = "\x1b[2;1H\xC3\xA9\x1b[6n\x1b[2;1H\x1b[2K";
// A cursor position report's parameters ("row;col") after kUtf8Question:
// column 2 says the terminal took both bytes as one character, column 3
// that it shows one byte a cell. Unknown for anything else.
enum class Charset { Unknown, Utf8, EightBit };
Charset CharsetIn(std::string_view cpr);

// Asks whether the terminal carries out synchronized updates (DECRQM of
// mode 2026); the answer is "CSI ? 2026 ; value $ y" (DECRPM).
constexpr std::string_view kSyncUpdateQuestion = "\x1b[?2026$p";
constexpr int kSyncUpdateMode = 2026;

// What the terminal answered to the questions (what was not asked or not
// answered stays at its default).
struct Answers {
    bool attributes = false; // primary device attributes came: all answers are in
    ReadBack colour = ReadBack::None;
    Charset charset = Charset::Unknown;
    // DECRPM's value for mode 2026: 1 set, 2 reset (both: carried out),
    // 0 not known, 3 and 4 permanently set or reset; 0 also without an
    // answer.
    int syncUpdate = 0;
    Repeat repeat = Repeat::None; // from the answer to kRepeatQuestion
    bool scroll = false;          // from the answer to kScrollQuestion
    bool sixel = false;           // attribute 4 in the device attributes
    bool kittyGraphics = false;   // the kitty graphics query answered OK
};

enum class ColourDepth { True, Indexed256, Ansi16 };

// Which frames go out inside CSI ? 2026 h ... CSI ? 2026 l, so that the
// terminal shows them only whole (docs/TERMINAL-OUTPUT.md says why these):
// none where the terminal does not say it holds such an update back; over
// SSH every frame, as the way there may cut the stream anywhere; else
// only a frame too large to reach the terminal in one read.
enum class SyncFrames { None, Large, Every };

// How the picture viewer draws.
enum class Pictures { Blocks, Sixel, Kitty };

struct Capabilities {
    ColourDepth depth = ColourDepth::Ansi16;
    bool oneByteCells = false; // write code page 437 bytes, not UTF-8
    bool mouse = true;         // mouse reports may be turned on
    SyncFrames sync = SyncFrames::None;
    // The screen writer's shortcuts: REP after which glyphs, and whether
    // ECH, EL and ED fill with the current background.
    Repeat repeat = Repeat::None;
    bool colourErase = false;
    // And whether a region scrolls by LF and RI (DECSTBM).
    bool scroll = false;
    // The viewer: whether it may ask its second round (on its own screen),
    // and how it draws.
    bool drawingQuestions = false;
    Pictures pictures = Pictures::Blocks;
    // The Linux console (TERM=linux): SGR 90-97 turn intensity on there and
    // 30-37 do not turn it off, so a bright foreground is SGR 1 and a dark
    // one SGR 22; and its font has of the block glyphs only the half and
    // full blocks and the shades.
    bool linuxConsole = false;
};

// Before any answer: what the environment says (for the reader's first
// frame and to know whether to ask).
ColourDepth DepthFromEnvironment(const Environment& env);
// The rule, with every answer in.
Capabilities Decide(const Environment& env, const Answers& answers);

// How long the start waits for the answers at most: a terminal that
// answers nothing costs this once.
constexpr int kProbeTimeoutMs = 300;
constexpr int kProbeTimeoutSshMs = 1000;
int ProbeTimeoutMs(const Environment& env);
// How long a lone ESC waits for the byte after it: longer over SSH, where
// the bytes of one key can come apart.
int EscTimeoutMs(const Environment& env);

} // namespace term
