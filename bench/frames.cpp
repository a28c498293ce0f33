// Bytes written to the terminal per frame: a full redraw of the 80x50 menu
// screen and a one-cell change, in each colour depth, and the time to build
// them.
#include "host/terminal/screen_writer.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A busy screen: every cell a different character and colour pair.
std::vector<uint16_t> BusyScreen() {
    std::vector<uint16_t> cells(80 * 50);
    for (int i = 0; i < 80 * 50; ++i)
        cells[size_t(i)] = uint16_t((0xB0 + i % 40) | ((i * 7) % 128) << 8);
    return cells;
}

void FullRedraw(benchmark::State& state) {
    auto depth = ColourDepth(state.range(0));
    std::vector<uint16_t> cells = BusyScreen();
    Frame f;
    f.cells = cells.data();
    f.rows = 50;
    ScreenWriter w(depth);
    w.SetTerminalSize(80, 50);
    std::string out;
    for (auto _ : state) {
        out.clear();
        w.Invalidate();
        w.Render(f, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_frame"] = double(out.size());
    state.counters["cells_per_frame"] = double(w.cellsWritten) / double(state.iterations());
}

void OneCellChange(benchmark::State& state) {
    auto depth = ColourDepth(state.range(0));
    std::vector<uint16_t> cells = BusyScreen();
    Frame f;
    f.cells = cells.data();
    f.rows = 50;
    f.cursorShape = 0;
    ScreenWriter w(depth);
    w.SetTerminalSize(80, 50);
    std::string out;
    w.Render(f, out);
    w.cellsWritten = 0;
    size_t bytes = 0;
    int i = 0;
    for (auto _ : state) {
        cells[size_t(1000 + i % 2)] ^= 0x0100;
        ++i;
        out.clear();
        w.Render(f, out);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_frame"] = double(bytes);
    state.counters["cells_per_frame"] = double(w.cellsWritten) / double(state.iterations());
}

} // namespace

BENCHMARK(FullRedraw)
    ->Arg(int(ColourDepth::True))
    ->Arg(int(ColourDepth::Indexed256))
    ->Arg(int(ColourDepth::Ansi16));
BENCHMARK(OneCellChange)
    ->Arg(int(ColourDepth::True))
    ->Arg(int(ColourDepth::Indexed256))
    ->Arg(int(ColourDepth::Ansi16));
