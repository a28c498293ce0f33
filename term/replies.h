// The terminal's answers to what the programs ask it, read from the
// tokens of term/input_tokenizer.h; the forms are in docs/INPUT.md.
//
// The rule both programs follow: a terminal's reply is never a key. Any
// CSI with a private marker '?', '>' or '=', the reply finals ("R" on a row
// other than 1, "t", "$ y"), and every control string (OSC, DCS, APC, PM,
// SOS) come from the terminal, not from the keyboard.
#pragma once

#include "term/input_tokenizer.h"

#include <optional>
#include <string>
#include <vector>

namespace term {

struct Reply {
    enum class Kind {
        None,                // not a reply (a key, or malformed)
        PrimaryAttributes,   // DA1    CSI ? Ps ; ... c         numbers: the attributes
        SecondaryAttributes, // DA2    CSI > Ps ; ... c         numbers
        StatusString,        // DECRPSS DCS 1 $ r text ST       text: after "1$r"
        Mode,                // DECRPM CSI ? mode ; value $ y   numbers: mode, value
        KittyKeyboard,       // CSI ? flags u                    numbers: flags
        KittyGraphics,       // APC G key=value,... ; message ST text: the message
        CursorPosition,      // CPR    CSI row ; col R (row > 1) numbers: row, col
        GraphicsAttributes,  // XTSMGRAPHICS CSI ? item ; status ; value... S
        WindowReport,        // XTWINOPS CSI Ps ; ... t          numbers
        TermcapString,       // XTGETTCAP DCS 1 + r name = value ST, hex; text: after "1+r"
        OtherReport,         // any other CSI reply or control string
    };
    Kind kind = Kind::None;
    // DECRPSS and XTGETTCAP: "1" (known) rather than "0" (a request the
    // terminal did not know); kitty graphics: the message is "OK".
    bool ok = true;
    std::vector<int> numbers;
    std::string text;
    // What the token held: a string's body, a CSI's marker and parameters.
    std::string body;
};

// True when the token came from the terminal, not from the keyboard.
bool IsReply(const Token& t);

// The reply a token is; Kind::None for a token that is no reply.
Reply ReadReply(const Token& t);

// XTGETTCAP: the value given for the capability `name` (both hex-decoded),
// if the answer holds it.
std::optional<std::string> TermcapValue(const Reply& r, std::string_view name);

} // namespace term
