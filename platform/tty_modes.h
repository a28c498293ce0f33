// The terminal's modes while the reader runs, and giving them back: on a
// normal exit, on Ctrl+C, SIGTERM and SIGHUP, on a crash, and across Ctrl+Z.
#pragma once

namespace tty {

// Saves the terminal's state, installs the signal handlers, and enters the
// reader's modes: raw input (signals kept, so Ctrl+C and Ctrl+Z work), the
// alternate screen, no autowrap, mouse reports. Returns false when standard
// input or output is not a terminal.
bool Enter();

// Gives the terminal back as it was, leaving the alternate screen.
void Leave();

// Leaves raw mode and mouse reports for a child program, keeping the
// alternate screen; Resume takes the terminal back.
void Suspend();
void Resume();

// A file descriptor that becomes readable when a signal wants the host's
// attention (resize, continue after Ctrl+Z); Drain reads it empty and says
// what happened.
int WakeFd();
struct Wake {
    bool resized = false;
    bool continued = false;
};
Wake Drain();

// Writes all of s to the terminal.
void Write(const char* data, unsigned long size);

} // namespace tty
