// The real terminal as the emulated PC's host.
#pragma once

#include "platform/free_memory.h"
#include "platform/host.h"
#include "platform/input_decoder.h"
#include "platform/screen_writer.h"

class TerminalHost : public Host {
  public:
    TerminalHost();
    // Enters the terminal's modes; false when there is no terminal.
    bool Start();

    uint64_t NowMs() override;
    void Present(const Frame& frame) override;
    bool NeedsRedraw() override { return redraw_; }
    bool WaitInput(int timeoutMs, std::vector<InputEvent>& events) override;
    void Beep() override;
    uint64_t FreeMemoryBytes() override { return AvailableMemoryBytes(); }
    int RunProgram(const std::vector<std::string>& argv) override;
    void Finish(const Frame& last) override;

  private:
    void ReadSize();
    void TakeWake();
    void ReadInput(std::vector<InputEvent>& events);
    void Send(const std::string& s);

    ScreenWriter writer_;
    InputDecoder decoder_;
    bool redraw_ = true;
    bool tooSmallShown_ = false;
    bool askedResize_ = false;
    int oldCols_ = 0, oldRows_ = 0;
    int askedCols_ = 0, askedRows_ = 0;
    int screenRows_ = 25; // rows of the frame drawn last
    uint64_t escDeadline_ = 0;
    bool beep_ = false;
    std::string out_;
};
