#include "host/web/browser_keys.h"

#include "pc/keyboard.h"
#include "term/cp437.h"

namespace {

struct Named {
    const char* key;
    uint8_t code;    // 0: an extended key
    uint8_t scan;    // its scan code
    uint8_t shifted; // scan code with Shift, where it differs
};

// The keys that have names (KeyboardEvent.key values), with the codes the
// PC BIOS gives for them.
constexpr Named kNamed[] = {
    {"Escape", 27, 0, 0},
    {"Enter", 13, 0, 0},
    {"Backspace", 8, 0, 0},
    {"Tab", 9, 0, keyboard::kShiftTab},
    {"ArrowUp", 0, keyboard::kUp, 0},
    {"ArrowDown", 0, keyboard::kDown, 0},
    {"ArrowLeft", 0, keyboard::kLeft, 0},
    {"ArrowRight", 0, keyboard::kRight, 0},
    {"PageUp", 0, keyboard::kPgUp, 0},
    {"PageDown", 0, keyboard::kPgDn, 0},
    {"Home", 0, keyboard::kHome, 0},
    {"End", 0, keyboard::kEnd, 0},
    {"Insert", 0, keyboard::kIns, 0},
    {"Delete", 0, keyboard::kDel, 0},
    {"F1", 0, keyboard::kF1, keyboard::kShiftF1},
    {"F2", 0, keyboard::kF1 + 1, keyboard::kShiftF1 + 1},
    {"F3", 0, keyboard::kF1 + 2, keyboard::kShiftF1 + 2},
    {"F4", 0, keyboard::kF1 + 3, keyboard::kShiftF1 + 3},
    {"F5", 0, keyboard::kF1 + 4, keyboard::kShiftF1 + 4},
    {"F6", 0, keyboard::kF1 + 5, keyboard::kShiftF1 + 5},
    {"F7", 0, keyboard::kF1 + 6, keyboard::kShiftF1 + 6},
    {"F8", 0, keyboard::kF1 + 7, keyboard::kShiftF1 + 7},
    {"F9", 0, keyboard::kF1 + 8, keyboard::kShiftF1 + 8},
    {"F10", 0, keyboard::kF1 + 9, keyboard::kShiftF1 + 9},
};

} // namespace

bool DecodeBrowserKey(std::string_view key, bool ctrl, bool alt, bool shift, InputEvent& out) {
    for (const Named& n : kNamed) {
        if (key != n.key) continue;
        if (alt) return false;
        if (shift && n.shifted)
            out = InputEvent::Extended(n.shifted);
        else if (n.code == 0)
            out = InputEvent::Extended(n.scan);
        else
            out = InputEvent::Key(n.code);
        return true;
    }
    // Everything else that types one character: ASCII as it is, other
    // characters as their code page 437 codes, Ctrl with a letter as the
    // control code (Ctrl+L is 12).
    if (alt || key.empty() || key.size() > 4) return false;
    const uint8_t first = uint8_t(key[0]);
    if (key.size() == 1 && first >= 0x20 && first < 0x7F) {
        if (ctrl) {
            const uint8_t upper = first & ~0x20;
            if (upper < 'A' || upper > 'Z') return false;
            out = InputEvent::Key(upper & 0x1F);
        } else {
            out = InputEvent::Key(first);
        }
        return true;
    }
    if (ctrl || first < 0x80) return false;
    if (uint8_t c = cp437::FromUtf8(key)) {
        out = InputEvent::Key(c);
        return true;
    }
    return false;
}
