// The browser as the emulated PC's host: frames drawn on the page's canvas,
// keys and the mouse from the page's events, the picture viewer shown on
// the page, and waiting that gives the browser back until something happens.
#pragma once

#include "pc/host.h"

class WebHost : public Host {
  public:
    uint64_t NowMs() override;
    void Present(const Frame& frame) override;
    bool NeedsRedraw() override;
    bool WaitInput(int timeoutMs, std::vector<InputEvent>& events) override;
    void Beep() override;
    uint64_t FreeMemoryBytes() override;
    int RunProgram(const std::vector<std::string>& argv) override;
    void Finish(const Frame& last) override;

  private:
    // Shows a message as a DOS program leaves it on the 80x25 screen, and
    // waits for a key or a click.
    void ShowMessage(const std::string& text);
    bool redraw_ = false;
};
