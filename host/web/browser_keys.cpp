#include "host/web/browser_keys.h"

#include "pc/keyboard.h"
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
    {"Escape", 27, 0},
    {"Enter", 13, 0},
    {"Backspace", 8, 0},
    {"ArrowUp", 0, keyboard::kUp},
    {"ArrowDown", 0, keyboard::kDown},
    {"ArrowLeft", 0, keyboard::kLeft},
    {"ArrowRight", 0, keyboard::kRight},
    {"PageUp", 0, keyboard::kPgUp},
    {"PageDown", 0, keyboard::kPgDn},
    {"Home", 0, keyboard::kHome},
    {"End", 0, keyboard::kEnd},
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
    if (ctrl || first < 0x80) return false;
    const uint8_t c = cp437::FromUtf8(key);
    if (!IsLetter437(c)) return false;
    out = InputEvent::Key(c);
    return true;
}
