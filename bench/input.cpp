// Time to read what a terminal sends: a megabyte of typing, keys, mouse
// moves, replies and pasted UTF-8 text through the reader's decoder, cut
// into reads of 4096 bytes as the terminal host reads them.
#include "host/terminal/input_decoder.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string Stream(size_t bytes) {
    const std::vector<std::string> pieces = {
        "hello, world ",
        "\x1b[A",
        "\x1b[6~",
        "\x1bOP",
        "\x1b[1;5C",
        "\x1b[<35;40;20M",
        "\x1b[<0;12;7M\x1b[<0;12;7m",
        "\x1b[<64;3;3M",
        "\x1bP1$r0;48:2::1:2:3m\x1b\\",
        "\x1b[?64;1;2;6;9;15;18;21;22c",
        "\x1b]11;rgb:0000/0000/0000\x1b\\",
        "\x1b[97;5u",
        "caf\xc3\xa9 \xe2\x96\x88\xe2\x96\x91 ",
        "\x1bx",
    };
    std::mt19937 rng(20261224);
    std::string s;
    while (s.size() < bytes)
        s += pieces[rng() % pieces.size()];
    return s;
}

void Decode(benchmark::State& state) {
    std::string in = Stream(1 << 20);
    std::vector<InputEvent> events;
    for (auto _ : state) {
        InputDecoder d;
        uint64_t now = 0;
        for (size_t i = 0; i < in.size(); i += 4096) {
            events.clear();
            d.Feed(reinterpret_cast<const uint8_t*>(in.data()) + i,
                   std::min<size_t>(4096, in.size() - i), now++, events);
            benchmark::DoNotOptimize(events.data());
            d.TakeReplies();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(Decode)->Unit(benchmark::kMillisecond);

} // namespace
