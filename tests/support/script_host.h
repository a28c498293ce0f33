// A host for tests: input queued at virtual times, a virtual clock that
// delay advances at once, and a record of every frame and started program.
#pragma once

#include "pc/host.h"

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

// Thrown when the program waits for input that the script will never give.
struct ScriptEnd : std::runtime_error {
    ScriptEnd() : std::runtime_error("the program waits for input the script does not have") {}
};

struct Shot {
    std::vector<uint16_t> cells;
    int rows = 25;
    int cursorX = 1, cursorY = 1, cursorShape = 2;
    bool pointerShown = false;
    int pointerCol = 0, pointerRow = 0;
    bool blinkOn = true;
    uint64_t at = 0;

    uint16_t Cell(int x, int y) const { return cells[size_t((y - 1) * 80 + (x - 1))]; }
    uint8_t Char(int x, int y) const { return uint8_t(Cell(x, y) & 0xFF); }
    uint8_t Attr(int x, int y) const { return uint8_t(Cell(x, y) >> 8); }
    // Row y (1-based) as text, trailing blanks dropped.
    std::string Row(int y) const;
    // Columns x0..x1 of row y, as stored.
    std::string Text(int x0, int x1, int y) const;
};

Shot TakeShot(const Frame& f, uint64_t at);

class ScriptHost : public Host {
  public:
    // Input, delivered when the virtual clock reaches `at` (default: at once).
    void Key(uint8_t code, uint64_t at = 0);
    void Keys(const std::string& text, uint64_t at = 0);
    void Extended(uint8_t scan, uint64_t at = 0);
    // A mouse report. Like xterm, the scripted terminal reports the
    // pointer's moves: a button change somewhere new comes after a move
    // there, unless reportsMotion is false (mlterm, cool-retro-term).
    void Mouse(int col, int row, int buttons, uint64_t at = 0);
    // The wheel turned where the mouse was last reported: notches up
    // (negative) or down.
    void Wheel(int notches, uint64_t at = 0);

    uint64_t NowMs() override { return now; }
    void Present(const Frame& frame) override;
    bool WaitInput(int timeoutMs, std::vector<InputEvent>& events) override;
    void Beep() override { ++beeps; }
    bool HasMouse() override { return hasMouse; }
    uint64_t FreeMemoryBytes() override { return freeMemory; }
    // Records argv; a program that starts (programResult not -1) runs for
    // programRunMs on the virtual clock and takes the input due meanwhile,
    // as a viewer that has the terminal does.
    int RunProgram(const std::vector<std::string>& argv) override;
    void Finish(const Frame& last) override;

    uint64_t now = 0;
    // How long the program may wait with nothing left to deliver before the
    // script ends the run.
    uint64_t idleLimitMs = 60000;
    std::vector<Shot> frames;
    std::vector<std::vector<std::string>> programs;
    int programResult = 0; // -1: the program cannot be started
    uint64_t programRunMs = 0;
    uint64_t freeMemory = 412160;
    int beeps = 0;
    bool hasMouse = true; // false: the PC has no mouse driver
    bool reportsMotion = true;
    bool finished = false;
    Shot last;

  private:
    int mouseCol_ = -1, mouseRow_ = -1, mouseButtons_ = 0; // the last report scripted
    struct Timed {
        uint64_t at;
        InputEvent event;
    };
    void Queue(const InputEvent& e, uint64_t at);
    std::deque<Timed> script_;
    uint64_t lastDelivery_ = 0;
};

// Runs the whole program on the host, from a freshly booted PC and the
// program's load values. Returns main's status; a run the script ends with
// ScriptEnd returns -1.
int RunProgram(ScriptHost& host);

// Puts every global of the program back to its start-up value (closing the
// content file a run left open), and the mouse driver to its power-on state.
void ResetProgramState();
