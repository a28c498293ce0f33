// The PC keyboard's BIOS scan codes, as getch hands out an extended key:
// first 0, then one of these. The enhanced (101-key) keyboard's codes.
#pragma once

#include <cstdint>

namespace keyboard {

constexpr uint8_t kAltEsc = 1;
constexpr uint8_t kCtrl2 = 3; // Ctrl+2, Ctrl+@: the whole key a NUL is
constexpr uint8_t kAltBackspace = 14;
constexpr uint8_t kShiftTab = 15;
constexpr uint8_t kAltQ = 16; // the top letter row, Alt+Q to Alt+]
constexpr uint8_t kAltEnter = 28;
constexpr uint8_t kAltA = 30;         // the middle row, Alt+A to Alt+`
constexpr uint8_t kAltBackslash = 43; // the bottom row, Alt+\ to Alt+/
constexpr uint8_t kF1 = 59;           // F1 to F10: 59 to 68
constexpr uint8_t kHome = 71;
constexpr uint8_t kUp = 72;
constexpr uint8_t kPgUp = 73;
constexpr uint8_t kLeft = 75;
constexpr uint8_t kRight = 77;
constexpr uint8_t kKeypadPlus = 78;
constexpr uint8_t kEnd = 79;
constexpr uint8_t kDown = 80;
constexpr uint8_t kPgDn = 81;
constexpr uint8_t kIns = 82;
constexpr uint8_t kDel = 83;
constexpr uint8_t kShiftF1 = 84; // Shift+F1 to Shift+F10: 84 to 93
constexpr uint8_t kAlt1 = 120;   // the digit row, Alt+1 to Alt+0, then Alt+- and Alt+=
constexpr uint8_t kF11 = 133;
constexpr uint8_t kF12 = 134;
constexpr uint8_t kAltTab = 165;

} // namespace keyboard
