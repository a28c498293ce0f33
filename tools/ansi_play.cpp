/*
 * Reads and writes whole files for the content tools and plays ANSI art into a copy of the
 * emulated screen. The machine PlayAnsi uses is shared, so each call resets it first and copies
 * video memory out before returning.
 */
#include "tools/ansi_play.h"

#include "screen/console.h"
#include "pc/machine.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace content {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot open for reading");
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error(path + ": read error");
    return bytes;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string temp = path + ".tmp";
    {
        // The inner block closes the stream before the rename, so the finished file is what takes
        // the old one's place.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error(temp + ": cannot open for writing");
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out.flush()) throw std::runtime_error(temp + ": write error");
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw std::runtime_error(path + ": cannot replace");
    }
}

std::vector<uint8_t> StripSauce(const std::vector<uint8_t>& bytes) {
    auto eof = std::find(bytes.begin(), bytes.end(), uint8_t(0x1A));
    return std::vector<uint8_t>(bytes.begin(), eof);
}

std::vector<uint8_t> PlayAnsi(const std::vector<uint8_t>& bytes, int rows) {
    pc::Reset();
    // The mode is set after the reset, which would otherwise undo it.
    if (rows == kScreenRows) textmode(C4350);
    for (uint8_t b : bytes)
        pc::StdoutByte(b);
    const uint8_t* video = VideoMemory();
    return std::vector<uint8_t>(video, video + kScreenBytes);
}

} // namespace content
