#include "viewer/probe.h"

#include <cstdlib>
#include <cstring>

namespace viewer {

std::string ModeQueries(bool askSize) {
    std::string q;
    for (int mode : {25, 1049, 1000, 1002, 1003, 1006})
        q += "\x1b[?" + std::to_string(mode) + "$p";
    if (askSize) q += ::term::kAskSize;
    return q + "\x1b[c";
}

std::string DrawingQueries(const Probe& first, bool askUtf8) {
    std::string q;
    // Kitty graphics: a query for a 1x1 image, answered "OK" where supported.
    q += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    // Set a 24-bit background and read the SGR state back; reset after.
    q += ::term::ColourReadBackQuestion();
    // The size of a cell in pixels: CSI 6 ; height ; width t.
    q += "\x1b[16t";
    // The largest sixel image, CSI ? 2 ; 0 ; width ; height S, from a
    // terminal that has sixel (others may complain of the sequence).
    if (first.sixel) q += "\x1b[?2;1S";
    if (askUtf8) q += ::term::kUtf8Question;
    return q + "\x1b[c";
}

namespace {

// Numbers of a parameter string "1;2;3", at most 32 of them.
int Params(std::string_view s, int* out, int max) {
    int n = 0;
    long v = -1;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            v = (v < 0 ? 0 : v) * 10 + (c - '0');
            if (v > 1000000) v = 1000000;
        } else if (c == ';') {
            if (n < max) out[n++] = int(v < 0 ? 0 : v);
            v = -1;
        } else {
            return -1;
        }
    }
    if (n < max) out[n++] = int(v < 0 ? 0 : v);
    return n;
}

void ModeReport(int mode, int value, FoundModes& m) {
    // DECRPM: 1 set, 2 reset, 3 permanently set, 4 permanently reset.
    Found f = value == 1 || value == 3   ? Found::Set
              : value == 2 || value == 4 ? Found::Reset
                                         : Found::Unknown;
    switch (mode) {
    case 25:
        m.cursor = f;
        break;
    case 1049:
        m.altScreen = f;
        break;
    case 1000:
        m.mouseClick = f;
        break;
    case 1002:
        m.mouseDrag = f;
        break;
    case 1003:
        m.mouseMove = f;
        break;
    case 1006:
        m.mouseSgr = f;
        break;
    }
}

} // namespace

bool ParseProbeReplies(std::string_view b, Probe& probe) {
    bool fence = false;
    size_t i = 0;
    while ((i = b.find('\x1b', i)) != std::string_view::npos) {
        if (i + 1 >= b.size()) break;
        char kind = b[i + 1];
        if (kind == '[') {
            // CSI: parameters up to a final byte.
            size_t j = i + 2;
            while (j < b.size() && (b[j] < 0x40 || b[j] > 0x7e) && b[j] != '\x1b')
                ++j;
            if (j >= b.size()) break;
            if (b[j] == '\x1b') {
                i = j;
                continue;
            }
            std::string_view body = b.substr(i + 2, j - i - 2);
            char final = b[j];
            int p[32];
            if (final == 'c' && !body.empty() && body[0] == '?') {
                int n = Params(body.substr(1), p, 32);
                for (int k = 1; k < n; ++k)
                    if (p[k] == 4) probe.sixel = true;
                probe.answered = fence = true;
            } else if (final == 'y' && body.size() > 2 && body[0] == '?' && body.back() == '$') {
                if (Params(body.substr(1, body.size() - 2), p, 32) == 2)
                    ModeReport(p[0], p[1], probe.modes);
            } else if (final == 'S' && !body.empty() && body[0] == '?') {
                if (Params(body.substr(1), p, 32) == 4 && p[0] == 2 && p[1] == 0 && p[2] > 0 &&
                    p[3] > 0) {
                    probe.sixelMaxWidth = p[2];
                    probe.sixelMaxHeight = p[3];
                }
            } else if (final == 'R') {
                if (probe.sizeAsked && !probe.size.Known())
                    probe.size = ::term::SizeFromPosition(body);
                else if (probe.charset == ::term::Charset::Unknown)
                    probe.charset = ::term::CharsetIn(body);
            } else if (final == 't') {
                if (Params(body, p, 32) == 3 && p[0] == 6 && p[1] > 0 && p[2] > 0 && p[1] < 1000 &&
                    p[2] < 1000) {
                    probe.cellHeight = p[1];
                    probe.cellWidth = p[2];
                }
            }
            i = j + 1;
        } else if (kind == '_' || kind == 'P') {
            // APC or DCS, up to the string terminator.
            size_t end = b.find("\x1b\\", i + 2);
            if (end == std::string_view::npos) break;
            std::string_view body = b.substr(i + 2, end - i - 2);
            if (kind == '_' && body.substr(0, 1) == "G" &&
                body.find("i=31") != std::string_view::npos &&
                body.find(";OK") != std::string_view::npos)
                probe.kitty = true;
            // DECRPSS with the SGR state read back.
            if (kind == 'P' && probe.colour == ::term::ReadBack::None)
                probe.colour = ::term::ReadBackIn(body);
            i = end + 2;
        } else {
            i += 1;
        }
    }
    return fence;
}

ModeSequences ModeChanges(const FoundModes& found, bool kittyImages, bool mouse) {
    ModeSequences m;
    if (found.altScreen != Found::Set) m.on += "\x1b[?1049h";
    m.on += ::term::kAsciiCharset;
    if (mouse) m.on += "\x1b[?1000h\x1b[?1006h";
    m.on += "\x1b[?25l";
    if (kittyImages) m.undo += "\x1b_Ga=d,d=A\x1b\\";
    m.undo += "\x1b[m\x1b[H\x1b[2J";
    // Mouse modes off, then those that were on back on.
    m.undo += "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l";
    const struct {
        Found was;
        const char* num;
    } mouseModes[] = {{found.mouseClick, "1000"},
                 {found.mouseDrag, "1002"},
                 {found.mouseMove, "1003"},
                 {found.mouseSgr, "1006"}};
    for (const auto& mode : mouseModes)
        if (mode.was == Found::Set) m.undo += std::string("\x1b[?") + mode.num + "h";
    if (found.altScreen != Found::Set) m.undo += "\x1b[?1049l";
    if (found.cursor != Found::Reset) m.undo += "\x1b[?25h";
    m.undo += ::term::kAsciiCharset;
    return m;
}

Method ChooseMethod(const Probe& probe, bool insideTmux) {
    if (insideTmux) return Method::Blocks;
    if (probe.kitty) return Method::Kitty;
    if (probe.sixel) return Method::Sixel;
    return Method::Blocks;
}

Colours ChooseColours(const Probe& probe, const ::term::Environment& env) {
    switch (::term::Decide(env, probe.Answers()).depth) {
    case ::term::ColourDepth::True:
        return Colours::Truecolor;
    case ::term::ColourDepth::Indexed256:
        return Colours::Indexed256;
    case ::term::ColourDepth::Ansi16:
        break;
    }
    return Colours::Indexed16;
}

} // namespace viewer
