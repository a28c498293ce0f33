#include "host/web/browser_keys.h"

#include "term/cp437.h"

#include <cstring>

namespace {

struct Named {
    const char* key;
    uint8_t code; // 0: an extended key
    uint8_t scan; // its scan code
};

// The keys that have names (KeyboardEvent.key values) and that the program
// reads, with the codes the PC BIOS gives for them.
constexpr Named kNamed[] = {
    {"Escape", 27, 0},    {"Enter", 13, 0},     {"Backspace", 8, 0},   {"ArrowUp", 0, 72},
    {"ArrowDown", 0, 80}, {"ArrowLeft", 0, 75}, {"ArrowRight", 0, 77}, {"PageUp", 0, 73},
    {"PageDown", 0, 81},  {"Home", 0, 71},      {"End", 0, 79},
};

// Ctrl+L leaves the article; the program reads no other control code.
constexpr char kCtrlLetters[] = "L";

// Code page 437's letters above ASCII: the accented Latin ones (80h-9Ah,
// A0h-A5h) and the Greek ones (E0h-EBh).
bool IsLetter437(int c) {
    return (c >= 0x80 && c <= 0x9A) || (c >= 0xA0 && c <= 0xA5) || (c >= 0xE0 && c <= 0xEB);
}

bool IsAsciiLetterOrDigit(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

bool DecodeBrowserKey(std::string_view key, bool ctrl, bool alt, bool shift, InputEvent& out) {
    (void)shift; // the key's value says what Shift made of it
    if (alt || key.empty()) return false;
    for (const Named& n : kNamed) {
        if (key != n.key) continue;
        if (ctrl) return false;
        out = n.code ? InputEvent::Key(n.code) : InputEvent::Extended(n.scan);
        return true;
    }
    const uint8_t first = uint8_t(key[0]);
    if (key.size() == 1) {
        if (ctrl) {
            const char upper = char(first & ~0x20);
            if (upper < 'A' || upper > 'Z' || !std::strchr(kCtrlLetters, upper)) return false;
            out = InputEvent::Key(uint8_t(upper & 0x1F));
            return true;
        }
        if (first != ' ' && !IsAsciiLetterOrDigit(first)) return false;
        out = InputEvent::Key(first);
        return true;
    }
    if (ctrl || first < 0x80 || key.size() > 4) return false;
    for (int c = 0x80; c < 0x100; ++c) {
        if (IsLetter437(c) && key == cp437::kUtf8[c]) {
            out = InputEvent::Key(uint8_t(c));
            return true;
        }
    }
    return false;
}
