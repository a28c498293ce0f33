// MRV2.DAT, the magazine's picture viewer: shows one GIF picture in the
// terminal until a key or a click, then gives the terminal back as it was.
#include "viewer/arguments.h"
#include "viewer/draw.h"
#include "viewer/layout.h"
#include "viewer/picture.h"
#include "viewer/probe.h"
#include "viewer/terminal.h"
#include "term/locale.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// How long a terminal may take to answer; one that never answers gets blocks.
constexpr int kProbeTimeoutMs = 400;

int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "MRV2.DAT: %s\n", message.c_str());
    return status;
}

} // namespace

int main(int argc, char** argv) {
    using namespace viewer;
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    Arguments a;
    std::string error;
    if (!ParseArguments(args, a, error)) return Fail(error + "\nTry \"MRV2.DAT --help\".", 2);
    if (a.help) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }
    Image picture;
    if (!LoadPicture(a.picture, picture, error)) return Fail(error, 1);
    Mode mode = a.modeGiven ? a.mode : ModeForPicture(picture);
    Image screen = PlaceOnScreen(picture, mode);
    picture = Image();

    if (!term::Present()) return Fail("needs a terminal on standard input and output", 1);
    if (!term::Open()) return Fail("cannot set the terminal's modes", 1);
    Probe probe;
    term::Ask(ModeQueries(), kProbeTimeoutMs, probe);
    term::Begin(probe.modes);
    // A terminal that never answered the first round will not the second.
    // tmux draws blocks only, and takes the kitty query for a pane title.
    // GNU screen draws blocks only too, and leaves the colour read-back on
    // the top row as cells of the outer terminal's own background.
    bool tmux = std::getenv("TMUX") != nullptr;
    bool gnuScreen = std::getenv("STY") != nullptr;
    if (probe.answered && !tmux && !gnuScreen)
        term::Ask(DrawingQueries(probe, !LocaleIsUtf8()), kProbeTimeoutMs, probe);
    Method method = ChooseMethod(probe, tmux);
    Colours colours = ChooseColours(probe, std::getenv("TERM"), std::getenv("COLORTERM"));
    if (method == Method::Kitty) term::DeleteKittyImagesAtEnd();

    term::Event event;
    do {
        TerminalSize size = term::Size();
        if (size.cellWidth == 0 && probe.cellWidth > 0) {
            size.cellWidth = probe.cellWidth;
            size.cellHeight = probe.cellHeight;
        }
        if (method == Method::Sixel) {
            size.maxImageWidth = probe.sixelMaxWidth > 0 ? probe.sixelMaxWidth : kSixelDefaultMax;
            size.maxImageHeight =
                probe.sixelMaxHeight > 0 ? probe.sixelMaxHeight : kSixelDefaultMax;
        }
        term::WriteDrawing(Render(screen, size, method, colours, nullptr, probe.eightBit));
        event = term::Wait();
    } while (event == term::Event::Resized);
    term::Close();
    return event == term::Event::Ended ? 0 : Fail("lost the terminal", 1);
}
