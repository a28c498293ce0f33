// The browser's KeyboardEvent.key values as the codes getch returns.
#include "host/web/browser_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* key;
    bool ctrl, alt, shift;
    const char* codes; // as getch returns them, "" when the key is left to the browser
};

std::string Decode(const Case& c) {
    InputEvent e;
    if (!DecodeBrowserKey(c.key, c.ctrl, c.alt, c.shift, e)) return "";
    return e.extended ? "0," + std::to_string(e.scan) : std::to_string(e.code);
}

TEST(BrowserKeys, TheProgramsKeysGiveTheCodesOfThePcKeyboard) {
    const Case cases[] = {
        {"ArrowUp", false, false, false, "0,72"},
        {"ArrowDown", false, false, false, "0,80"},
        {"ArrowLeft", false, false, false, "0,75"},
        {"ArrowRight", false, false, false, "0,77"},
        {"PageUp", false, false, false, "0,73"},
        {"PageDown", false, false, false, "0,81"},
        {"Home", false, false, false, "0,71"},
        {"End", false, false, false, "0,79"},
        {"Escape", false, false, false, "27"},
        {"Enter", false, false, false, "13"},
        {" ", false, false, false, "32"},
        {"Backspace", false, false, false, "8"},
        {"l", true, false, false, "12"},
        {"L", true, false, true, "12"},
        {"y", false, false, false, "121"},
        {"Y", false, false, true, "89"},
        {"N", false, false, true, "78"},
        {"7", false, false, false, "55"},
        {"ArrowUp", false, false, true, "0,72"},
        {"\xC3\xA9", false, false, false, "130"}, // e acute
        {"\xC3\x91", false, false, true, "165"},  // N tilde
        {"\xCE\xA9", false, false, true, "234"},  // Omega
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c), c.codes) << "key \"" << c.key << "\" ctrl " << c.ctrl << " alt "
                                      << c.alt << " shift " << c.shift;
}

// The browser's own keys, and keys the program does not read, stay the
// browser's: the page must not keep them.
TEST(BrowserKeys, TheBrowsersOwnKeysAreLeftToTheBrowser) {
    const Case cases[] = {
        {"F5", false, false, false, ""},  // reload
        {"r", true, false, false, ""},    // reload
        {"R", true, false, true, ""},     // reload past the cache
        {"w", true, false, false, ""},    // close the tab
        {"t", true, false, false, ""},    // new tab
        {"n", true, false, false, ""},    // new window
        {"Tab", true, false, false, ""},  // next tab
        {"f", true, false, false, ""},    // find
        {"p", true, false, false, ""},    // print
        {"c", true, false, false, ""},    // copy
        {"v", true, false, false, ""},    // paste
        {"a", true, false, false, ""},    // select all
        {"I", true, false, true, ""},     // developer tools
        {"Tab", false, false, false, ""}, // focus to the next control
        {"Tab", false, false, true, ""},  // focus to the previous one
        {"F1", false, false, false, ""},  // help
        {"F3", false, false, false, ""},  // find again
        {"F6", false, false, false, ""},  // the address bar
        {"F7", false, false, false, ""},  // caret browsing
        {"F10", false, false, false, ""},
        {"F12", false, false, false, ""},
        {"Home", true, false, false, ""},
        {"x", false, true, false, ""},
        {"ArrowLeft", false, true, false, ""}, // back
        {"Shift", false, false, true, ""},
        {"Control", true, false, false, ""},
        {"Alt", false, true, false, ""},
        {"Dead", false, false, false, ""},
        {"Unidentified", false, false, false, ""},
        {"Insert", false, false, false, ""},
        {"Delete", false, false, false, ""},
        {"1", true, false, false, ""},
        {"/", false, false, false, ""}, // quick find
        {"'", false, false, false, ""}, // quick find in links
        {"~", false, false, true, ""},
        {"\xC2\xA3", false, false, true, ""}, // a pound sign is no letter
        {"\xE2\x82\xAC", false, false, false, ""},
        {"", false, false, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c), c.codes)
            << "key \"" << c.key << "\" ctrl " << c.ctrl << " alt " << c.alt << " shift " << c.shift
            << " was kept for the program";
}

} // namespace
