// Bytes written to the terminal on the menu screen: a highlight move by the
// Down arrow and by the pointer, and each menu switch with its erase and its
// whole opening animation; with the frames each takes and the virtual
// milliseconds of pauses.
//
//   bench_menu_bytes
//
// Runs the real menu code on a host of its own: a virtual clock, and every
// frame turned into terminal output by the real screen writer on a 100x52
// terminal, as the reader writes it.
#include "pc/keyboard.h"
#include "program/menu/menu.h"
#include "program/mouse/PMOUSE.h"
#include "host/terminal/screen_writer.h"
#include "console/console.h"
#include "pc/machine.h"
#include "pc/sync.h"
#include "program/shell/PMAIN.h"
#include "tests/support/menu_screen.h"

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

using namespace program;

namespace {

class CountingHost : public Host {
  public:
    explicit CountingHost(ColourDepth depth) : writer_(depth) { writer_.SetTerminalSize(100, 52); }

    uint64_t NowMs() override { return now; }
    void Present(const Frame& frame) override {
        out_.clear();
        writer_.Render(frame, out_);
        bytes += out_.size();
        ++frames;
        lastFrameAt = now;
    }
    bool WaitInput(int timeoutMs, std::vector<InputEvent>& events) override {
        if (!queued.empty()) {
            events.push_back(queued.front());
            queued.pop_front();
            return true;
        }
        now += uint64_t(timeoutMs > 0 ? timeoutMs : 0);
        return false;
    }
    int RunProgram(const std::vector<std::string>&) override { return -1; }
    void Finish(const Frame&) override {}

    uint64_t now = 0;
    uint64_t bytes = 0;
    int frames = 0;
    uint64_t lastFrameAt = 0;
    std::deque<InputEvent> queued;

  private:
    ScreenWriter writer_;
    std::string out_;
};

struct Figure {
    uint64_t bytes = 0;
    int frames = 0;
    uint64_t ms = 0; // from the input to the last frame, virtual
};

// Passes of the menu loop for a virtual second after the input, which is
// more than any switch takes.
Figure Measure(CountingHost& host, MenuLoop& loop, const InputEvent& in) {
    uint64_t bytes = host.bytes;
    int frames = host.frames;
    uint64_t start = host.now;
    host.queued.push_back(in);
    while (host.now < start + 1000)
        MenuPass(loop);
    return {host.bytes - bytes, host.frames - frames, host.lastFrameAt - start};
}

InputEvent MouseAt(int col, int row) {
    InputEvent e;
    e.kind = InputEvent::Kind::MouseReport;
    e.col = col - 1;
    e.row = row - 1;
    return e;
}

void Run(ColourDepth depth, const char* name) {
    CountingHost host(depth);
    pc::Reset();
    InitGlobals();
    pc::SetHost(&host);
    EnterMenuScreen();
    MenuLoop loop;
    GetTextMouseStatus(&loop.mx, &loop.my, &loop.button);
    loop.oldmx = loop.mx;
    loop.oldmy = loop.my;
    for (int i = 0; i < 50; ++i)
        MenuPass(loop); // the first screen is out

    Figure down = Measure(host, loop, InputEvent::Extended(keyboard::kDown));
    // Column 29: the panel beside the labels.
    Figure point = Measure(host, loop, MouseAt(29, 38));
    Measure(host, loop, MouseAt(2, 3));
    std::printf("%-10s highlight by Down %5llu bytes in %d frame(s); by the pointer %5llu bytes in "
                "%d frame(s)\n",
                name, (unsigned long long)down.bytes, down.frames, (unsigned long long)point.bytes,
                point.frames);
    const char* names[3] = {"Information", "Logos", "Feature VGA Art"};
    for (int i = 0; i < 3; ++i) {
        Figure sw = Measure(host, loop, InputEvent::Extended(keyboard::kRight));
        std::printf("%-10s switch to %-16s %6llu bytes in %2d frames over %llu ms\n", name,
                    names[currentmenu - 1], (unsigned long long)sw.bytes, sw.frames,
                    (unsigned long long)sw.ms);
    }
    pc::SetHost(nullptr);
}

} // namespace

int main() {
    Run(ColourDepth::True, "truecolor");
    Run(ColourDepth::Indexed256, "256");
    Run(ColourDepth::Ansi16, "16");
    return 0;
}
