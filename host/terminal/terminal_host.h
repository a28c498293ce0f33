// The real terminal as the emulated PC's host.
#pragma once

#include "host/terminal/free_memory.h"
#include "pc/host.h"
#include "host/terminal/input_decoder.h"
#include "host/terminal/output_pacer.h"
#include "host/terminal/screen_writer.h"
#include "term/capabilities.h"
#include "term/probe_round.h"
#include "term/session.h"
#include "term/tty.h"

#include <string>
#include <utility>
#include <vector>

class TerminalHost : public Host {
  public:
    TerminalHost();
    // Enters the terminal's modes and asks the terminal what it can do;
    // false when there is no terminal.
    bool Start();

    uint64_t NowMs() override;
    void Present(const Frame& frame) override;
    bool NeedsRedraw() override { return redraw_; }
    bool WaitInput(int timeoutMs, std::vector<InputEvent>& events) override;
    void Beep() override;
    uint64_t FreeMemoryBytes() override { return AvailableMemoryBytes(); }
    // A program named without a folder (the picture viewer) is run from
    // `dir`, never from the current folder, which is the magazine's and
    // may be anyone's; with no such folder it cannot be started.
    void SetProgramDir(std::string dir) { programDir_ = std::move(dir); }
    int RunProgram(const std::vector<std::string>& argv) override;
    void Finish(const Frame& last) override;

  private:
    void Probe();
    void TakeReplies();
    void Apply();
    void ReadSize();
    void TakeWake();
    void ReadInput(std::vector<InputEvent>& events);
    void Send(const std::string& s);
    void Draw(const Frame& frame);
    void DrawKept();
    void UpdateSizeToGiveBack();
    void KeepModes();

    term::Environment env_;
    term::Session session_;
    bool mouse_ = true;               // mouse reports are on while the reader holds the terminal
    int cursorStyle_ = -1;            // the cursor style to give back (DECSCUSR 0-6; -1: default)
    int giveCols_ = 0, giveRows_ = 0; // the size to give back (0, 0: none)
    term::Answers answers_;
    ScreenWriter writer_;
    InputDecoder decoder_;
    OutputPacer pacer_;             // what the terminal has read, and the frame kept meanwhile
    bool kitty_ = false;            // the kitty keyboard protocol is on
    bool askedColour_ = false;      // the start asked whether 24-bit colour works
    bool askedUtf8_ = false;        // the start asked whether UTF-8 is decoded
    term::WindowSize answeredSize_; // the terminal's answer to the size question
    term::ProbeRound round_;        // the start's questions and their answers
    std::vector<InputEvent> early_; // typed while the start waited for answers
    bool redraw_ = true;
    bool tooSmallShown_ = false;
    bool askedResize_ = false;
    int oldCols_ = 0, oldRows_ = 0;
    int askedCols_ = 0, askedRows_ = 0;
    int screenRows_ = 25; // rows of the frame drawn last
    bool beep_ = false;
    bool finishing_ = false; // no frame goes out any more
    std::string out_;
    std::string programDir_;
    // Ends the reader after this long without a key or a click (0: never).
    uint64_t idleLimitMs_ = 0, lastInputMs_ = 0;
};
