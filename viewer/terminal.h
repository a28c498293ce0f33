// The real terminal while the picture is up: raw input, the alternate
// screen, no cursor, mouse button reports; and giving all of it back as it
// was found, on every way out: every signal that would end the viewer, the
// reader's death, and across a stop, after which the picture is drawn
// again. The terminal kit's session (term/session.h) holds the terminal;
// what is the viewer's own is here: its questions, its modes, the picture's
// update, and the key or click that ends it.
#pragma once

#include "viewer/layout.h"
#include "viewer/probe.h"

#include <string>

namespace viewer::terminal {

// True when standard input and output are both a terminal.
bool Present();

// The reader that started the viewer may die of anything, SIGKILL too: the
// viewer then ends as on a hang-up. False when the parent is already gone
// (the viewer was made an orphan before the death signal was set). Called
// first, before the picture is read.
bool EndWithParent();

// Raw input (signals kept, Ctrl+Z a plain key), signal handlers installed.
// False when the terminal's modes cannot be read or set.
bool Open();

// Sends queries and reads the answers into probe until the device
// attributes come or timeoutMs passes.
void Ask(const ::term::ProbeRound& round, int timeoutMs, Probe& probe);

// The terminal's size in cells and, when the kernel knows it, in pixels;
// where the kernel says 0x0, the size the terminal answered.
TerminalSize Size(const ::term::WindowSize& answered);

// The alternate screen (unless it was found on), the cursor hidden, mouse
// button reports on (unless mouse is false); and what to send to undo it,
// kept for the signal handlers.
void Begin(const FoundModes& found, bool mouse);
// Kitty images are drawn: delete them on the way out.
void DeleteKittyImagesAtEnd();

// Gives everything back as Open and Begin found it. Safe to call twice.
void Close();

void Write(const std::string& bytes);
// Writes a drawing from Render: a synchronized update that a signal arriving
// meanwhile closes before giving the terminal back.
void WriteDrawing(const std::string& bytes);

enum class Event { Ended, Resized, Failed };
// Waits for a key or a click (or a resize, or the way back from a stop,
// both Resized: draw again); then, before Ended, reads what follows of it:
// the rest of a sequence, a button's release.
Event Wait();

} // namespace viewer::terminal
