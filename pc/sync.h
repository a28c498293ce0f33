// Where the emulated PC meets the host: sync points at which the terminal is
// brought up to date and input is collected, the millisecond clock, and the
// pacing of console output.
#pragma once

#include "pc/host.h"

namespace pc {

void SetHost(Host* host);
Host* CurrentHost();

// A poll of the program's (kbhit, the mouse status calls): draws the frame if
// it changed, takes in input, and when nothing at all happens sleeps on the
// terminal's input until input comes or the screen needs drawing again (a
// blink phase), so a polling loop costs no CPU.
void Sync();

// delay: shows the frame at once, then waits ms milliseconds, keeping every
// key that arrives meanwhile.
void Sleep(unsigned ms);

// getch with an empty keyboard buffer: waits until a key arrives.
void WaitForKey();

// Called for every byte that standard output hands to the ANSI driver:
// keeps output at the speed of a period console driver.
void PaceOutput();

// Runs a program with the terminal handed over; -1 when it could not start.
int RunProgram(const std::vector<std::string>& argv);

// The end of the program: the last frame is left on the terminal.
void Finish();

Frame CurrentFrame();

// Standard output speed of the console driver, bytes per second.
constexpr int kConsoleBytesPerSecond = 10000;
// Frames are drawn no more often than this, except by delay and in the
// polls right after input arrived (the answer to a key goes out at once).
constexpr int kFrameIntervalMs = 10;
// Longest sleep on input while a polling loop finds nothing to do; input,
// a resize or a continue after Ctrl+Z wake it sooner.
constexpr int kIdleWaitMaxMs = 1000;
// The same while a mouse button is held down.
constexpr int kHeldButtonWaitMs = 5;
// Half period of the VGA blink: 16 frames at 70 Hz.
constexpr int kBlinkHalfPeriodMs = 229;

} // namespace pc
