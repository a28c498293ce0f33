// Without libFuzzer: feeds the target every file of the folders given (its
// seed corpus, and any input a long run saved as a crash), then a fixed
// series of pseudo-random inputs built from escape-sequence fragments, so
// every run covers the same ground.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void Feed(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

} // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    int files = 0;
    for (int a = 1; a < argc; ++a) {
        std::error_code ec;
        for (const fs::directory_entry& f : fs::recursive_directory_iterator(argv[a], ec)) {
            if (!f.is_regular_file()) continue;
            std::ifstream in(f.path(), std::ios::binary);
            Feed(std::string((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>()));
            ++files;
        }
        if (ec) {
            std::fprintf(stderr, "fuzz replay: cannot read %s: %s\n", argv[a],
                         ec.message().c_str());
            return 1;
        }
    }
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
        Feed(input);
    }
    std::printf("fuzz replay: %d files, 20000 inputs\n", files);
    return 0;
}
