// The viewer's command line: the options the reader passes ("-SUPPRESS",
// "-Q", "-M WIDTHxHEIGHTxCOLOURS") and one picture file.
#pragma once

#include <string>
#include <vector>

namespace viewer {

// A VGA screen mode: the picture was made for a screen of this many pixels,
// shown on a 4:3 monitor, so its pixels are as tall as 4:3 makes them.
struct Mode {
    int width = 0, height = 0, colours = 0;
    bool operator==(const Mode&) const = default;
};

// The screen modes a picture can name, as "WIDTHxHEIGHTxCOLOURS".
const std::vector<Mode>& KnownModes();

// Parses "640x480x256" (the x in either case); false when it is not one of
// KnownModes.
bool ParseMode(const std::string& text, Mode& mode);

struct Arguments {
    bool help = false;
    bool suppress = false, quiet = false; // accepted; the viewer has no banner or prompts
    bool modeGiven = false;
    Mode mode;
    std::string picture;
};

// Parses argv[1..]. Options are case-insensitive, as DOS programs took them;
// "-M" takes the mode as the next argument or joined to it ("-M320x200x256").
// On a fault returns false with a message for the user in error.
bool ParseArguments(const std::vector<std::string>& args, Arguments& out, std::string& error);

// What --help prints.
std::string Usage();

} // namespace viewer
