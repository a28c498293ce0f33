// Bytes written to the terminal by the article viewer for one line step and
// one page step, in each colour depth.
//
//   bench_article_bytes
//
// Runs the real viewer on the magazine's MRV1.DAT against a host whose clock
// is virtual and whose frames go through the real screen writer, and counts
// the bytes of the frame that follows each step. The terminal is 100x52, as
// in the end-to-end tests; the pointer is shown, as with a mouse.
#include "program/article/article.h"
#include "pc/keyboard.h"
#include "program/article/datafile.h"
#include "program/menu/menu.h"
#include "program/mouse/PMOUSE.h"
#include "host/terminal/screen_writer.h"
#include "console/console.h"
#include "pc/machine.h"
#include "pc/sync.h"
#include "program/shell/PMAIN.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

using namespace program;

namespace {

class CountingHost : public Host {
  public:
    explicit CountingHost(ColourDepth depth) : writer_(depth) { writer_.SetTerminalSize(100, 52); }

    void Key(uint8_t code, uint64_t at, uint8_t scan = 0) {
        InputEvent e;
        e.code = code;
        e.scan = scan;
        e.extended = code == 0;
        script_.push_back({at, e});
    }

    uint64_t NowMs() override { return now_; }
    void Present(const Frame& frame) override {
        std::string out;
        writer_.Render(frame, out);
        frames.push_back({now_, frame.rows, out.size()});
    }
    bool WaitInput(int timeoutMs, std::vector<InputEvent>& events) override {
        uint64_t until = now_ + uint64_t(timeoutMs);
        if (!script_.empty() && script_.front().first < until) until = script_.front().first;
        now_ = std::max(now_, until);
        bool got = false;
        while (!script_.empty() && script_.front().first <= now_) {
            events.push_back(script_.front().second);
            script_.pop_front();
            got = true;
        }
        return got;
    }
    int RunProgram(const std::vector<std::string>&) override { return 0; }
    void Finish(const Frame&) override {}

    // Bytes of the first frame of the 80x25 viewer drawn at or after `at`.
    size_t BytesAfter(uint64_t at) const {
        for (const auto& f : frames)
            if (f.at >= at && f.rows == 25) return f.bytes;
        return 0;
    }

    struct Drawn {
        uint64_t at;
        int rows;
        size_t bytes;
    };
    std::vector<Drawn> frames;

  private:
    ScreenWriter writer_;
    uint64_t now_ = 0;
    std::deque<std::pair<uint64_t, InputEvent>> script_;
};

const char* Name(ColourDepth d) {
    switch (d) {
    case ColourDepth::True:
        return "24-bit";
    case ColourDepth::Indexed256:
        return "256   ";
    case ColourDepth::Ansi16:
        return "16    ";
    }
    return "?";
}

constexpr uint8_t kDownScan = keyboard::kDown, kPgDnScan = keyboard::kPgDn, kEsc = 27;
constexpr uint64_t kLineAt = 1000, kPageAt = 2000, kEscAt = 3000;

} // namespace

int main() {
    std::printf("article viewer, bytes to the terminal for one step (%s)\n", MRV_DATA_FILE);
    for (ColourDepth depth : {ColourDepth::True, ColourDepth::Indexed256, ColourDepth::Ansi16}) {
        CountingHost host(depth);
        pc::Reset();
        InitGlobals();
        pc::SetHost(&host);
        dfp = std::fopen(MRV_DATA_FILE, "rb");
        if (!dfp) {
            std::fprintf(stderr, "cannot open %s\n", MRV_DATA_FILE);
            return 1;
        }
        GoMenu1();
        InitVars();
        Mouse = InitMouse();
        HighRes();
        SetMouseMinMaxY(8, 392);
        ShowMouse();
        DrawMainMenu();
        host.Key(0, kLineAt, kDownScan);
        host.Key(0, kPageAt, kPgDnScan);
        host.Key(kEsc, kEscAt);
        ShowArticle();
        std::fclose(dfp);
        dfp = nullptr;
        pc::SetHost(nullptr);
        std::printf("  %s  opening %6zu   line step %5zu   page step %5zu\n", Name(depth),
                    host.BytesAfter(0), host.BytesAfter(kLineAt), host.BytesAfter(kPageAt));
    }
    return 0;
}
