// The terminal's modes while the reader runs, and giving them back: on a
// normal exit, on Ctrl+C, SIGTERM, SIGHUP, a crash and every other signal
// that ends the reader (term::EndingSignals), and across Ctrl+Z, also while
// the picture viewer has the terminal.
#pragma once

namespace tty {

// Saves the terminal's state, installs the signal handlers, and enters the
// reader's modes: raw input (signals kept, so Ctrl+C and Ctrl+Z work), the
// alternate screen, G0 the ASCII set, no autowrap, mouse reports unless
// mouseReports is false. Returns false when standard input or output is
// not a terminal.
bool Enter(bool mouseReports = true);

// Gives the terminal back as it was, leaving the alternate screen.
void Leave();

// Gives the terminal to a child program as the shell had it (raw mode,
// mouse reports and the alternate screen off); Resume takes it back, modes
// and screen, as Enter did.
void Suspend();
void Resume();

// True while the reader's modes are on the terminal: not stopped, not
// handed to a child, not left. Only then may frames be written.
bool Holding();

// What the terminal is given back with, besides the modes it had:
// the cursor style it answered when asked (DECSCUSR 0-6; -1: its default),
// and the window size to ask for again (0, 0: none).
void SetCursorStyle(int style);
void SetSizeToGiveBack(int cols, int rows);
// The kitty keyboard protocol's "disambiguate" flag, pushed while the
// reader holds the terminal and popped whenever it lets go.
void SetKittyKeyboard(bool on);

// A file descriptor that becomes readable when a signal wants the host's
// attention (resize, continue after Ctrl+Z); Drain reads it empty and says
// what happened.
int WakeFd();
struct Wake {
    bool resized = false;
    bool continued = false;
};
Wake Drain();

// Writes all of it to the terminal; false when the terminal took nothing
// for term::kStallMs and the rest was dropped.
bool Write(const char* data, unsigned long size);

} // namespace tty
