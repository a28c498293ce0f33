#include "host/terminal/terminal_probe.h"

#include "term/capabilities.h"
#include "term/tty.h"

std::string ProbeQuestions(bool askColour, bool askUtf8, bool askSize) {
    std::string q;
    if (askColour) q += term::ColourReadBackQuestion();
    q += "\x1bP$q q\x1b\\"; // DECSCUSR, the cursor style
    q += "\x1b[?u";         // kitty keyboard flags
    q += term::kSyncUpdateQuestion;
    // The screen is cleared before the first frame, and the UTF-8 and
    // repeat questions erase their row themselves for a terminal that
    // never answers.
    if (askUtf8) q += term::kUtf8Question;
    q += term::kRepeatQuestion;
    if (askSize) q += term::kAskSize;
    q += "\x1b[c"; // primary device attributes: the end
    return q;
}
