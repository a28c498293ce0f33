/*
 * Turns the viewer's argument list into an Arguments value, or into a message for the user.
 * ParseArguments walks the list once and hands the value of -M to ParseMode, which reads three
 * numbers and accepts them only if KnownModes lists that exact combination. Both parsers fill a
 * local copy and assign the caller's object only on success, so a failed call leaves it as it was.
 */
#include "viewer/arguments.h"

#include <algorithm>
#include <cctype>

namespace viewer {

const std::vector<Mode>& KnownModes() {
    // The VGA modes, and the VESA ones that pictures of the time were drawn in.
    static const std::vector<Mode> modes = {
        {320, 200, 256}, {320, 240, 256}, {640, 350, 16},  {640, 400, 256}, {640, 480, 16},
        {640, 480, 256}, {800, 600, 16},  {800, 600, 256}, {1024, 768, 16}, {1024, 768, 256},
    };
    return modes;
}

namespace {

std::string Upper(std::string s) {
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A run of 1 to 5 decimal digits starting at pos; advances pos.
bool Number(const std::string& s, size_t& pos, int& value) {
    // The five-digit cap keeps the value at 99999 or below, so the int cannot overflow. A sixth
    // digit stays unread, and the caller then fails because it expects an X or the end of the text
    // there.
    size_t start = pos;
    value = 0;
    while (pos < s.size() && pos - start < 5 && std::isdigit(static_cast<unsigned char>(s[pos])))
        value = value * 10 + (s[pos++] - '0');
    return pos > start;
}

} // namespace

bool ParseMode(const std::string& text, Mode& mode) {
    std::string s = Upper(text);
    size_t pos = 0;
    Mode m;
    // For "640X480X256" the first call stops at pos 3 and the X test moves pos to 4. The bounds
    // test must come before s[pos++].
    if (!Number(s, pos, m.width) || pos >= s.size() || s[pos++] != 'X') return false;
    if (!Number(s, pos, m.height) || pos >= s.size() || s[pos++] != 'X') return false;
    if (!Number(s, pos, m.colours) || pos != s.size()) return false;
    const auto& known = KnownModes();
    if (std::find(known.begin(), known.end(), m) == known.end()) return false;
    mode = m;
    return true;
}

bool ParseArguments(const std::vector<std::string>& args, Arguments& out, std::string& error) {
    Arguments a;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string opt = Upper(arg);
        if (opt == "--HELP" || opt == "-H" || opt == "-?" || opt == "/?") {
            a.help = true;
        } else if (opt == "-SUPPRESS") {
            a.suppress = true;
        } else if (opt == "-Q") {
            // This tests only the prefix, so "-MODE" is read as -M with the value "ODE" and
            // reported as an unknown mode.
            a.quiet = true;
        } else if (opt.rfind("-M", 0) == 0) {
            std::string value;
            if (opt.size() > 2) {
                // Cut from arg, not the upper-cased opt, so that an error message quotes what the
                // user typed.
                value = arg.substr(2);
            } else if (i + 1 < args.size()) {
                // The next argument is taken whatever it looks like: "-M -Q" fails on the mode
                // "-Q". A repeated -M replaces the earlier mode.
                value = args[++i];
            } else {
                error = "-M needs a screen mode, such as 640x480x256";
                return false;
            }
            if (!ParseMode(value, a.mode)) {
                error = "unknown screen mode \"" + value + "\" (known: ";
                for (const Mode& m : KnownModes())
                    error += std::to_string(m.width) + "x" + std::to_string(m.height) + "x" +
                             std::to_string(m.colours) + (&m == &KnownModes().back() ? ")" : ", ");
                return false;
            }
            a.modeGiven = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option \"" + arg + "\"";
            return false;
        } else if (!a.picture.empty()) {
            error = "one picture file only (given \"" + a.picture + "\" and \"" + arg + "\")";
            return false;
        } else {
            a.picture = arg;
        }
    }
    // Help lifts the need for a picture, but a bad option beside it has already failed in the
    // loop.
    if (!a.help && a.picture.empty()) {
        error = "no picture file given";
        return false;
    }
    out = a;
    return true;
}

std::string Usage() {
    return "Usage: MRV2.DAT [-SUPPRESS] [-Q] [-M WIDTHxHEIGHTxCOLOURS] PICTURE\n"
           "\n"
           "Shows a GIF picture in the terminal, as large as the terminal allows and\n"
           "with the 4:3 shape of the VGA screen it was made for, until a key is\n"
           "pressed or the mouse is clicked.\n"
           "\n"
           "  -M MODE    the screen mode the picture was made for, such as 320x200x256\n"
           "             (tall pixels) or 640x480x256 (square pixels); without it, the\n"
           "             smallest mode that holds the picture\n"
           "  -SUPPRESS  accepted for the magazine reader; there is no banner to suppress\n"
           "  -Q         accepted for the magazine reader; the viewer asks nothing\n"
           "  --help     this text\n"
           "\n"
           "Pixels are drawn through the kitty graphics protocol or sixel where the\n"
           "terminal has them, colour blocks otherwise (always inside tmux).\n"
           "Exit status: 0 after the picture was shown, 1 on an error, 2 for bad\n"
           "arguments.\n";
}

} // namespace viewer
