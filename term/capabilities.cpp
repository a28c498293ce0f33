#include "term/capabilities.h"

#include "term/input_tokenizer.h"
#include "term/locale.h"

#include <cstdlib>
#include <vector>

namespace term {

namespace {

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t end = s.find(sep, start);
        parts.push_back(s.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

bool IsNumber(std::string_view s, int* value = nullptr) {
    if (s.empty() || s.size() > 3) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (value) *value = v;
    return true;
}

bool Is(std::string_view s, int value) {
    int v;
    return IsNumber(s, &v) && v == value;
}

bool IsProbeRgb(const std::string_view* v, size_t n) {
    if (n != 3) return false;
    for (size_t i = 0; i < 3; ++i)
        if (!Is(v[i], kProbeRgb[i])) return false;
    return true;
}

// Valid DECRQSS answers begin "1$r"; "0$r" is a request the terminal did
// not know.
bool Valid(std::string_view dcs, std::string_view& rest) {
    if (dcs.substr(0, 3) != "1$r") return false;
    rest = dcs.substr(3);
    return true;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

} // namespace

Environment EnvironmentNow() {
    Environment e;
    const char* term = std::getenv("TERM");
    const char* colorterm = std::getenv("COLORTERM");
    e.term = term ? term : "";
    e.colorterm = colorterm ? colorterm : "";
    e.tmux = Set("TMUX");
    e.screen = Set("STY");
    e.ssh = Set("SSH_CONNECTION");
    e.utf8Locale = LocaleIsUtf8();
    const char* plain = std::getenv("MRV_PLAIN_OUTPUT");
    e.plainOutput = plain && std::string_view(plain) == "1";
    return e;
}

std::string ColourReadBackQuestion() {
    return "\x1b[48;2;" + std::to_string(kProbeRgb[0]) + ";" + std::to_string(kProbeRgb[1]) + ";" +
           std::to_string(kProbeRgb[2]) + "m\x1bP$qm\x1b\\\x1b[0m";
}

// The background comes back among the other attributes as 48:2::r:g:b
// (with an empty colour space), 48:2:r:g:b or 48;2;r;g;b; a terminal of
// 256 colours answers with the index it chose, 48;5;n or 48:5:n.
ReadBack ReadBackIn(std::string_view dcs) {
    std::string_view sgr;
    if (!Valid(dcs, sgr) || sgr.empty() || sgr.back() != 'm') return ReadBack::None;
    sgr.remove_suffix(1);
    std::vector<std::string_view> params = Split(sgr, ';');
    ReadBack found = ReadBack::None;
    for (size_t i = 0; i < params.size(); ++i) {
        std::vector<std::string_view> sub = Split(params[i], ':');
        // A foreground in semicolons: its numbers are no attributes.
        if (sub.size() == 1 && sub[0] == "38" && i + 1 < params.size())
            i += params[i + 1] == "5" ? 2 : params[i + 1] == "2" ? 4 : 0;
        if (sub[0] != "48") continue;
        if (sub.size() > 1) {
            if (sub[1] == "5" && sub.size() == 3 && IsNumber(sub[2])) {
                found = ReadBack::Indexed256;
            } else if (sub[1] == "2" && (sub.size() == 5 || sub.size() == 6)) {
                size_t first = sub.size() == 6 ? 3 : 2;
                if (IsProbeRgb(sub.data() + first, 3)) return ReadBack::True;
            }
        } else if (i + 1 < params.size() && params[i + 1] == "2") {
            if (i + 4 < params.size() && IsProbeRgb(params.data() + i + 2, 3))
                return ReadBack::True;
            i += 4;
        } else if (i + 2 < params.size() && params[i + 1] == "5" && IsNumber(params[i + 2])) {
            found = ReadBack::Indexed256;
            i += 2;
        }
    }
    return found;
}

int CursorStyleIn(std::string_view dcs) {
    std::string_view s;
    if (!Valid(dcs, s) || s.size() != 3 || s.substr(1) != " q") return -1;
    // DECSCUSR styles: 0 the terminal's default to 6 a steady bar.
    if (s[0] < '0' || s[0] > '6') return -1;
    return s[0] - '0';
}

Charset CharsetIn(std::string_view cpr) {
    std::vector<std::string_view> rc = Split(cpr, ';');
    if (rc.size() != 2 || !Is(rc[0], 2)) return Charset::Unknown;
    if (Is(rc[1], 2)) return Charset::Utf8;
    if (Is(rc[1], 3)) return Charset::EightBit;
    return Charset::Unknown;
}

Repeat RepeatIn(std::string_view cpr) {
    std::vector<std::string_view> rc = Split(cpr, ';');
    if (rc.size() != 2 || !Is(rc[0], 2)) return Repeat::None;
    if (Is(rc[1], 9)) return Repeat::Any;
    if (Is(rc[1], 7)) return Repeat::Ascii;
    return Repeat::None;
}

bool ScrollIn(std::string_view cpr) {
    std::vector<std::string_view> rc = Split(cpr, ';');
    return rc.size() == 2 && Is(rc[0], 2) && Is(rc[1], 1);
}

bool InsideScreen(const Environment& env) {
    return env.screen || (!env.tmux && StartsWith(env.term, "screen"));
}

ColourDepth DepthFromEnvironment(const Environment& env) {
    if (env.colorterm == "truecolor" || env.colorterm == "24bit") return ColourDepth::True;
    // terminfo names direct colour "-direct" (xterm-direct, kitty-direct).
    if (env.term.find("direct") != std::string::npos) return ColourDepth::True;
    if (env.term.find("256") != std::string::npos) return ColourDepth::Indexed256;
    return ColourDepth::Ansi16;
}

Capabilities Decide(const Environment& env, const Answers& answers) {
    Capabilities c;
    // An answer only adds to what the environment says: TERM=mlterm says
    // 16 colours, but mlterm reads a 24-bit colour back as one of 256.
    c.depth = DepthFromEnvironment(env);
    if (answers.colour == ReadBack::True)
        c.depth = ColourDepth::True;
    else if (answers.colour == ReadBack::Indexed256 && c.depth == ColourDepth::Ansi16)
        c.depth = ColourDepth::Indexed256;
    // A UTF-8 locale is trusted; without one the terminal's answer counts,
    // and a terminal that does not answer gets what the locale says.
    c.oneByteCells = !env.utf8Locale && answers.charset != Charset::Utf8;
    // GNU screen holds a lone Esc back while any mouse mode is on, and Esc
    // is the way out; tmux, which also names itself screen, does not.
    const bool insideScreen = InsideScreen(env);
    c.mouse = !insideScreen;
    // Only set or reset says the mode is there to be used; a terminal that
    // does not know it answers 0 or nothing.
    if (answers.syncUpdate == 1 || answers.syncUpdate == 2)
        c.sync = env.ssh ? SyncFrames::Every : SyncFrames::Large;
    // REP only as far as the terminal showed it carries it out; one byte
    // a cell was never asked (the question's glyph is UTF-8).
    c.repeat = c.oneByteCells ? Repeat::None : answers.repeat;
    // A scrolling region only where the terminal showed it scrolls one.
    c.scroll = answers.scroll;
    // No terminal answers whether it erases in colour: measured, GNU
    // screen does not, tmux and kitty do (their entries say otherwise),
    // the others as their entry's "bce"; without an entry, not.
    c.colourErase = !insideScreen &&
                    (env.tmux || env.term == "xterm-kitty" || (env.entryKnown && env.entryBce));
    // The Linux console answers nothing that tells it apart: its TERM.
    c.linuxConsole = StartsWith(env.term, "linux");
    // tmux swallows sixel and kitty images and takes the kitty query for a
    // pane title; GNU screen draws neither and leaves the colour read-back
    // on the top row in the outer terminal's background. A terminal that
    // never answered the first round will not the second.
    const bool images = !env.tmux && !insideScreen;
    c.drawingQuestions = images && answers.attributes;
    if (images && answers.kittyGraphics)
        c.pictures = Pictures::Kitty;
    else if (images && answers.sixel)
        c.pictures = Pictures::Sixel;
    return c;
}

int ProbeTimeoutMs(const Environment& env) {
    return env.ssh ? kProbeTimeoutSshMs : kProbeTimeoutMs;
}

int EscTimeoutMs(const Environment& env) {
    return env.ssh ? InputTokenizer::kEscTimeoutSshMs : InputTokenizer::kEscTimeoutMs;
}

} // namespace term
