// Without libFuzzer: the seed pictures, each cut short at every length, and
// a fixed series of copies with bytes changed (flipped, set to 0 or 0xFF,
// and the size fields of the screen and image set to large values), so every
// run covers the same ground.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED-FOLDER\n", argv[0]);
        return 2;
    }
    std::vector<std::vector<uint8_t>> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        std::ifstream f(entry.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "no seeds in %s\n", argv[1]);
        return 1;
    }
    size_t runs = 0;
    auto run = [&](const std::vector<uint8_t>& v) {
        LLVMFuzzerTestOneInput(v.data(), v.size());
        ++runs;
    };
    std::mt19937 rng(20261223);
    for (const auto& seed : seeds) {
        for (size_t len = 0; len <= seed.size(); ++len)
            run(std::vector<uint8_t>(seed.begin(), seed.begin() + long(len)));
        for (int i = 0; i < 3000; ++i) {
            std::vector<uint8_t> v = seed;
            int changes = 1 + int(rng() % 4);
            for (int c = 0; c < changes && !v.empty(); ++c) {
                size_t at = rng() % v.size();
                switch (rng() % 4) {
                case 0:
                    v[at] ^= uint8_t(1u << (rng() % 8));
                    break;
                case 1:
                    v[at] = 0;
                    break;
                case 2:
                    v[at] = 0xFF;
                    break;
                default:
                    v[at] = uint8_t(rng());
                    break;
                }
            }
            // Now and then a huge screen (bytes 6-9) or a huge image.
            if (rng() % 8 == 0 && v.size() > 10) v[7] = v[9] = 0xFF;
            run(v);
        }
    }
    std::printf("gif replay: %zu inputs from %zu seeds\n", runs, seeds.size());
    return 0;
}
