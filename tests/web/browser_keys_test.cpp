// The browser's KeyboardEvent.key values as the codes getch returns.
#include "host/web/browser_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of a test table: what the browser reports for a keystroke and the text Decode must make
// of it. A row can expect a refusal as well as a code, so both tests share this type.
struct Case {
    const char* key;
    bool ctrl, alt, shift;
    const char* codes; // as getch returns them, "" when the key is left to the browser
};

// Flattens the result to text, so that one string comparison covers refusal, plain code and
// extended key. An extended key reads as getch delivers it, a 0 and then the scan code: ArrowUp
// gives "0,72", Escape "27".
std::string Decode(const Case& c) {
    InputEvent e;
    if (!DecodeBrowserKey(c.key, c.ctrl, c.alt, c.shift, e)) return "";
    return e.extended ? "0," + std::to_string(e.scan) : std::to_string(e.code);
}

TEST(BrowserKeys, GiveTheCodesOfThePcKeyboard) {
    // Case is already in the key string, so "y" is 121 and "Y" 89, while Ctrl turns "l" and "L"
    // alike into 12. Shift changes Tab and F1 but not ArrowUp. Characters beyond ASCII arrive as
    // UTF-8 and leave as code page 437 bytes: C3 A9 becomes 130.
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
        {"l", true, false, false, "12"},
        {"L", true, false, true, "12"},
        {"y", false, false, false, "121"},
        {"Y", false, false, true, "89"},
        {"N", false, false, true, "78"},
        {"Backspace", false, false, false, "8"},
        {"Tab", false, false, false, "9"},
        {"Tab", false, false, true, "0,15"},
        {"F1", false, false, false, "0,59"},
        {"F10", false, false, false, "0,68"},
        {"F1", false, false, true, "0,84"},
        {"ArrowUp", false, false, true, "0,72"},
        {"\xC3\xA9", false, false, false, "130"},
        {"\xC2\xA3", false, false, true, "156"},
        {"~", false, false, true, "126"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c), c.codes) << "key \"" << c.key << "\" ctrl " << c.ctrl << " alt "
                                      << c.alt << " shift " << c.shift;
}

TEST(BrowserKeys, LeaveOtherKeysToTheBrowser) {
    // Names of modifiers and dead keys, Alt combinations, a Ctrl with a digit, a character code
    // page 437 lacks (the euro sign) and an empty string must be refused.
    const Case cases[] = {
        {"Shift", false, false, true, ""},
        {"Control", true, false, false, ""},
        {"Alt", false, true, false, ""},
        {"Dead", false, false, false, ""},
        {"Unidentified", false, false, false, ""},
        {"F12", false, false, false, ""},
        {"x", false, true, false, ""},
        {"ArrowUp", false, true, false, ""},
        {"1", true, false, false, ""},
        {"\xE2\x82\xAC", false, false, false, ""},
        {"", false, false, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c), c.codes) << "key \"" << c.key << "\" was taken for the program";
}

} // namespace
