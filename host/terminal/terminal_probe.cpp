#include "host/terminal/terminal_probe.h"

#include "term/capabilities.h"
#include "term/tty.h"

term::ProbeRound ReaderRound(bool askColour, bool askUtf8, bool askSize) {
    using Position = term::ProbeRound::Position;
    term::ProbeRound round;
    if (askColour) round.Ask(term::ColourReadBackQuestion());
    round.Ask("\x1bP$q q\x1b\\"); // DECSCUSR, the cursor style
    round.Ask("\x1b[?u");         // kitty keyboard flags
    round.Ask(term::kSyncUpdateQuestion);
    // The screen is cleared before the first frame, and the UTF-8, repeat
    // and scroll questions erase their rows themselves for a terminal that
    // never answers.
    if (askUtf8) round.Ask(Position::Utf8);
    round.Ask(Position::Repeat);
    round.Ask(Position::Scroll);
    if (askSize) round.Ask(Position::Size);
    return round;
}
