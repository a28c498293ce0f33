// MRV2.DAT, the magazine's picture viewer: shows one GIF picture in the
// terminal until a key or a click, then gives the terminal back as it was.
#include "viewer/arguments.h"
#include "viewer/draw.h"
#include "viewer/layout.h"
#include "viewer/picture.h"
#include "viewer/probe.h"
#include "viewer/terminal.h"
#include "term/capabilities.h"
#include "term/tty.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "MRV2.DAT: %s\n", message.c_str());
    return status;
}

} // namespace

int main(int argc, char** argv) {
    using namespace viewer;
    if (!terminal::EndWithParent()) return 1;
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

    if (!terminal::Present()) return Fail("needs a terminal on standard input and output", 1);
    if (!terminal::Open()) return Fail("cannot set the terminal's modes", 1);
    // How long a terminal may take to answer (longer over SSH) and what it
    // can do follow the terminal kit's rule, the reader's too; one that
    // never answers gets blocks.
    const ::term::Environment env = ::term::EnvironmentNow();
    const int timeoutMs = ::term::ProbeTimeoutMs(env);
    Probe probe;
    probe.sizeAsked = !::term::ReadWindowSize(1).Known();
    terminal::Ask(ModeRound(probe.sizeAsked), timeoutMs, probe);
    terminal::Begin(probe.modes, ::term::Decide(env, probe.Answers()).mouse);
    // The second round only where the rule allows it (not inside tmux or
    // GNU screen, and only after an answered first round).
    if (::term::Decide(env, probe.Answers()).drawingQuestions)
        terminal::Ask(DrawingRound(probe, !env.utf8Locale), timeoutMs, probe);
    Method method = ChooseMethod(probe, env);
    Colours colours = ChooseColours(probe, env);
    const ::term::Capabilities decided = ::term::Decide(env, probe.Answers());
    if (method == Method::Kitty) terminal::DeleteKittyImagesAtEnd();

    terminal::Event event;
    do {
        TerminalSize size = terminal::Size(probe.size);
        if (size.cellWidth == 0 && probe.cellWidth > 0) {
            size.cellWidth = probe.cellWidth;
            size.cellHeight = probe.cellHeight;
        }
        if (method == Method::Sixel) {
            size.maxImageWidth = probe.sixelMaxWidth > 0 ? probe.sixelMaxWidth : kSixelDefaultMax;
            size.maxImageHeight =
                probe.sixelMaxHeight > 0 ? probe.sixelMaxHeight : kSixelDefaultMax;
        }
        terminal::WriteDrawing(Render(screen, size, method, colours, nullptr, decided.oneByteCells,
                                      decided.linuxConsole, env.plainOutput));
        event = terminal::Wait();
    } while (event == terminal::Event::Resized);
    terminal::Close();
    return event == terminal::Event::Ended ? 0 : Fail("lost the terminal", 1);
}
