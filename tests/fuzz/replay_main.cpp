// Without libFuzzer: feeds the target a fixed series of pseudo-random inputs
// built from escape-sequence fragments, so every run covers the same ground.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main() {
    static const char* fragments[] = {"\x1b", "[",   "<",   "?",  "=",    ";",    "0",    "1",  "7",
                                      "25",   "255", "999", "m",  "H",    "J",    "K",    "h",  "l",
                                      "s",    "u",   "A",   "~",  "M",    "m",    "O",    "\"", "'",
                                      "\r",   "\n",  "\t",  "\b", "\xfa", "\xc3", "\xa9", "x"};
    std::mt19937 rng(20261223);
    for (int run = 0; run < 20000; ++run) {
        std::string input;
        int parts = int(rng() % 64);
        for (int i = 0; i < parts; ++i) {
            if (rng() % 4 == 0)
                input += char(rng() % 256);
            else
                input += fragments[rng() % (sizeof fragments / sizeof *fragments)];
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
    std::puts("fuzz replay: 20000 inputs");
    return 0;
}
