// The mouse driver behind interrupt 33h, fed by the terminal's mouse
// reports, and the interrupt call that reaches it.
//
// It keeps what a DOS mouse driver keeps: the pointer in pixels (8 per text
// cell), the show level, the ranges, the buttons with their press and
// release counters, the motion counters, the mickey ratio, the conditional
// hide area and the graphics pointer shape. Registers in and out are the
// driver's own: function number in AX, results where the driver puts them.
//
// The terminal's mouse is absolute: each report puts the pointer on the
// top-left pixel of the reported cell, clamped to the ranges. SetMousePosition
// moves the pointer until the terminal reports the mouse somewhere else.
#pragma once

#include <cstdint>

#include "pc/dos.h"

namespace mouse {

constexpr int kMouseInterrupt = 0x33;

// Driver function numbers (AX).
constexpr uint16_t kReset = 0x00;
constexpr uint16_t kShowPointer = 0x01;
constexpr uint16_t kHidePointer = 0x02;
constexpr uint16_t kGetStatus = 0x03;
constexpr uint16_t kSetPosition = 0x04;
constexpr uint16_t kPressData = 0x05;
constexpr uint16_t kReleaseData = 0x06;
constexpr uint16_t kHorizontalRange = 0x07;
constexpr uint16_t kVerticalRange = 0x08;
constexpr uint16_t kGraphicsPointer = 0x09;
constexpr uint16_t kMotionCounters = 0x0B;
constexpr uint16_t kMickeyRatio = 0x0F;
constexpr uint16_t kConditionalHide = 0x10;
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
// Mickeys per 8 pixels after a reset, horizontal and vertical.
constexpr int kDefaultRatioX = 8;
constexpr int kDefaultRatioY = 16;

struct ButtonLog {
    uint16_t count = 0; // since the last function 5 (or 6) call for this button
    int x = 0, y = 0;   // pointer at the last press (or release)
};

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
    ButtonLog presses[3], releases[3]; // by button number: 0 left, 1 right, 2 middle
    int mickeysX = 0, mickeysY = 0;    // since the last function 0Bh call
    int wheel = 0;                     // notches since the last function 3 or 11h call
    int ratioX = kDefaultRatioX, ratioY = kDefaultRatioY;
    bool hideArea = false; // conditional hide area armed
    int areaX1 = 0, areaY1 = 0, areaX2 = 0, areaY2 = 0;
    int16_t hotX = 0, hotY = 0; // graphics pointer hot spot
    uint16_t shape[32] = {};    // screen masks rows 0-15, then cursor masks
    // The terminal's mouse as last reported, pixels, unclamped: where the
    // motion counters measure from.
    bool mouseSeen = false;
    int mouseX = 0, mouseY = 0;
};

const Driver& State();

// The driver as it is when DOS has just loaded it: reset, nothing pressed,
// no report seen.
void PowerOn();

} // namespace mouse
