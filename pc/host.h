// The seam between the emulated PC and the real machine.
//
// Two implementations: the real terminal (host/terminal/terminal_host.*) and a
// scripted host for tests (tests/support/script_host.*). The whole program
// runs unchanged on either.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Frame {
    const uint16_t* cells = nullptr; // rows x 80 cells, character low, attribute high
    int rows = 25;
    int cursorX = 1, cursorY = 1; // 1-based
    int cursorShape = 2;          // 0 hidden, 1 solid, 2 underline
    bool pointerShown = false;
    int pointerCol = 0, pointerRow = 0; // 0-based cells
    bool blinkOn = true; // phase of the VGA blink: false draws blinking text as background
};

struct InputEvent {
    enum class Kind { Key, MouseReport };
    Kind kind = Kind::Key;
    // Key: code as getch returns it; for extended keys code is 0 and scan holds
    // the scan code, which getch returns on the next call.
    uint8_t code = 0;
    uint8_t scan = 0;
    bool extended = false;
    // Mouse: cell of the emulated screen (0-based), button bits as the DOS
    // driver reports them (bit 0 left, bit 1 right, bit 2 middle).
    int col = 0, row = 0;
    int buttons = 0;
    // Notches the wheel turned with this report: up negative, down positive.
    int wheel = 0;

    // A key as getch returns it, and an extended key (0, then its scan code).
    static InputEvent Key(uint8_t code) {
        InputEvent e;
        e.code = code;
        return e;
    }
    static InputEvent Extended(uint8_t scan) {
        InputEvent e;
        e.scan = scan;
        e.extended = true;
        return e;
    }
};

class Host {
  public:
    virtual ~Host() = default;

    // Milliseconds on a monotonic clock.
    virtual uint64_t NowMs() = 0;

    // Shows a frame. Called only when something in it changed, or when the
    // host asked for a redraw (NeedsRedraw).
    virtual void Present(const Frame& frame) = 0;

    // True when the host wants the next frame drawn even if it is unchanged
    // (after a resize, after the terminal was handed back).
    virtual bool NeedsRedraw() { return false; }

    // Waits until input arrives or timeoutMs passes (0: just looks), and
    // appends what arrived to events. Returns true when something arrived.
    virtual bool WaitInput(int timeoutMs, std::vector<InputEvent>& events) = 0;

    // The speaker: one beep.
    virtual void Beep() {}

    // Whether the mouse driver is installed. A terminal that can report a
    // mouse is the normal case; one that never does is a mouse that stays
    // where it is.
    virtual bool HasMouse() { return true; }

    // Bytes of memory still free for allocation on this machine, as well as
    // the host can tell; 0 when it cannot.
    virtual uint64_t FreeMemoryBytes() { return 0; }

    // Runs a program and waits for its end; returns its exit status, or -1
    // when it could not be started. The host hands the terminal over for the
    // time the program runs.
    virtual int RunProgram(const std::vector<std::string>& argv) = 0;

    // The program's end: the host leaves the last frame where the user can
    // see it and gives the terminal back.
    virtual void Finish(const Frame& last) = 0;
};
