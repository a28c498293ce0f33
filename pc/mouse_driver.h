// The mouse driver behind interrupt 33h, fed by the terminal's mouse
// reports, and the interrupt call that reaches it.
//
// It has the functions the program calls (reset, show and hide, status,
// position, vertical range) and keeps what a DOS mouse driver keeps for
// them: the pointer in pixels (8 per text cell), the show level, the ranges
// and the buttons. Registers in and out are the driver's own: function
// number in AX, results where the driver puts them; any other function
// comes back with the registers as they went in.
//
// The terminal's mouse is absolute: each report puts the pointer on the
// top-left pixel of the reported cell, clamped to the ranges. SetMousePosition
// moves the pointer until the terminal reports the mouse somewhere else.
#pragma once

#include <cstdint>

#include "pc/dos.h"

namespace pc::mouse {

constexpr int kMouseInterrupt = 0x33;

// Driver function numbers (AX).
constexpr uint16_t kReset = 0x00;
constexpr uint16_t kShowPointer = 0x01;
constexpr uint16_t kHidePointer = 0x02;
constexpr uint16_t kGetStatus = 0x03;
constexpr uint16_t kSetPosition = 0x04;
constexpr uint16_t kVerticalRange = 0x08;
// This driver's own: the wheel's notches in BX (up negative), those turned
// since the last call of it or of the status call (function 3), which
// forgets the older ones. A program that reads the wheel reads it just
// before the status; one that never does finds no turns saved up for it.
constexpr uint16_t kWheel = 0x11;

// What the reset reports: AX FFFFh for "driver here", and the buttons the
// terminal can report (left, middle, right).
constexpr uint16_t kDriverPresent = 0xFFFF;
constexpr uint16_t kButtonCount = 3;

constexpr int kPixelsPerCell = 8;
struct Driver {
    int x = 0, y = 0; // the pointer, pixels
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    int showLevel = -1; // the pointer is drawn at 0 only
    int buttons = 0;    // bit 0 left, bit 1 right, bit 2 middle
    // A button change that no status read has reported yet; the next change
    // waits in the queue until one has, so a click whose press and release
    // come in one read is never lost.
    bool changeUnread = false;
    // The pointer has moved since the last status read. A button change
    // that comes while the program polls waits until a status read has seen
    // the pointer where it went; one reported somewhere else than the
    // pointer is taken in two steps: the pointer goes there first.
    bool moveUnread = false;
    int wheel = 0; // notches since the last function 3 or 11h call
    // The terminal's mouse as last reported, pixels, unclamped.
    bool mouseSeen = false;
    int mouseX = 0, mouseY = 0;
};

const Driver& State();

// The driver as it is when DOS has just loaded it: reset, nothing pressed,
// no report seen.
void PowerOn();

} // namespace pc::mouse
