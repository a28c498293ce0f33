#include "host/web/browser_keys.h"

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
    {"Escape", 27, 0, 0},    {"Enter", 13, 0, 0},      {"Backspace", 8, 0, 0},
    {"Tab", 9, 0, 15},       {"ArrowUp", 0, 72, 0},    {"ArrowDown", 0, 80, 0},
    {"ArrowLeft", 0, 75, 0}, {"ArrowRight", 0, 77, 0}, {"PageUp", 0, 73, 0},
    {"PageDown", 0, 81, 0},  {"Home", 0, 71, 0},       {"End", 0, 79, 0},
    {"Insert", 0, 82, 0},    {"Delete", 0, 83, 0},     {"F1", 0, 59, 84},
    {"F2", 0, 60, 85},       {"F3", 0, 61, 86},        {"F4", 0, 62, 87},
    {"F5", 0, 63, 88},       {"F6", 0, 64, 89},        {"F7", 0, 65, 90},
    {"F8", 0, 66, 91},       {"F9", 0, 67, 92},        {"F10", 0, 68, 93},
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
    for (int c = 0x80; c < 0x100; ++c) {
        if (key == cp437::kUtf8[c]) {
            out = InputEvent::Key(uint8_t(c));
            return true;
        }
    }
    return false;
}
