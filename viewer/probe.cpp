#include "viewer/probe.h"

#include "term/input_tokenizer.h"
#include "term/probe_round.h"
#include "term/replies.h"

#include <cstdlib>
#include <optional>
#include <cstring>

namespace viewer {

using Position = ::term::ProbeRound::Position;

::term::ProbeRound ModeRound(bool askSize) {
    ::term::ProbeRound round;
    for (int mode : {25, 1049, 1000, 1002, 1003, 1006})
        round.Ask("\x1b[?" + std::to_string(mode) + "$p");
    if (askSize) round.Ask(Position::Size);
    return round;
}

::term::ProbeRound DrawingRound(const Probe& first, bool askUtf8) {
    ::term::ProbeRound round;
    // Kitty graphics: a query for a 1x1 image, answered "OK" where supported.
    round.Ask("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\");
    // Set a 24-bit background and read the SGR state back; reset after.
    round.Ask(::term::ColourReadBackQuestion());
    // The size of a cell in pixels: CSI 6 ; height ; width t.
    round.Ask("\x1b[16t");
    // The largest sixel image, CSI ? 2 ; 0 ; width ; height S, from a
    // terminal that has sixel (others may complain of the sequence).
    if (first.sixel) round.Ask("\x1b[?2;1S");
    if (askUtf8) round.Ask(Position::Utf8);
    return round;
}

namespace {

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

// The bytes are cut into tokens by the terminal kit's tokenizer and read
// by its reader of replies; what is no reply (a key) is passed over, and a
// reply still coming is read once it is whole.
bool ParseProbeReplies(std::string_view bytes, const ::term::ProbeRound& asked, Probe& probe) {
    ::term::InputTokenizer tokenizer;
    std::vector<::term::Token> tokens;
    tokenizer.Feed(bytes, 0, tokens);
    // Read from the start each time: the round's own count of the cursor
    // position reports starts again with it.
    ::term::ProbeRound round = asked;
    using Kind = ::term::Reply::Kind;
    for (const ::term::Token& t : tokens) {
        ::term::Reply r = ::term::ReadReply(t);
        const std::optional<Position> answers = round.Read(r);
        const std::vector<int>& n = r.numbers;
        switch (r.kind) {
        case Kind::PrimaryAttributes:
            // The first number is the terminal's class; attribute 4 is sixel.
            for (size_t k = 1; k < n.size(); ++k)
                if (n[k] == 4) probe.sixel = true;
            probe.answered = true;
            break;
        case Kind::Mode:
            ModeReport(n[0], n[1], probe.modes);
            break;
        case Kind::GraphicsAttributes:
            // XTSMGRAPHICS: item 2 (sixel geometry), status 0 (success).
            if (n.size() == 4 && n[0] == 2 && n[1] == 0 && n[2] > 0 && n[3] > 0) {
                probe.sixelMaxWidth = n[2];
                probe.sixelMaxHeight = n[3];
            }
            break;
        case Kind::CursorPosition:
            if (answers == Position::Size)
                probe.size = ::term::SizeFromPosition(r.body);
            else if (answers == Position::Utf8)
                probe.charset = ::term::CharsetIn(r.body);
            break;
        case Kind::WindowReport:
            // XTWINOPS 16: CSI 6 ; height ; width t, the cell in pixels.
            if (n.size() == 3 && n[0] == 6 && n[1] > 0 && n[2] > 0 && n[1] < 1000 && n[2] < 1000) {
                probe.cellHeight = n[1];
                probe.cellWidth = n[2];
            }
            break;
        case Kind::KittyGraphics:
            if (r.ok && r.body.find("i=31") != std::string::npos) probe.kitty = true;
            break;
        case Kind::StatusString:
            // DECRPSS with the SGR state read back.
            if (probe.colour == ::term::ReadBack::None) probe.colour = ::term::ReadBackIn(r.body);
            break;
        default:
            break;
        }
    }
    return round.Ended();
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

Method ChooseMethod(const Probe& probe, const ::term::Environment& env) {
    switch (::term::Decide(env, probe.Answers()).pictures) {
    case ::term::Pictures::Kitty:
        return Method::Kitty;
    case ::term::Pictures::Sixel:
        return Method::Sixel;
    case ::term::Pictures::Blocks:
        break;
    }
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
