// Playing ANSI art through the reader's own emulated console and ANSI
// driver, as the content tools and their tests need it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content {

constexpr int kColumns = 80;
constexpr int kRowBytes = kColumns * 2; // one row of a .BIN screen
constexpr int kScreenRows = 50;
constexpr int kScreenBytes = kScreenRows * kRowBytes;

// Reads a whole file; throws std::runtime_error naming the file.
std::vector<uint8_t> ReadFile(const std::string& path);
// Writes a whole file by way of a temporary next to it, so a failed run
// never leaves half a file behind; throws std::runtime_error.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// What an ANSI editor saves after the art: the end-of-file byte 0x1A, then
// the optional comment block and the SAUCE record. The reader would play all
// of it, so everything from the first 0x1A on is dropped.
std::vector<uint8_t> StripSauce(const std::vector<uint8_t>& bytes);

// Boots the emulated PC, sets the 25-row (mode 3) or 50-row (mode 64) text
// mode and sends the bytes to standard output as the reader does: each byte
// through DOS's console output into the ANSI driver. Returns the 50 rows of
// video memory, 160 bytes a row, character then attribute.
std::vector<uint8_t> PlayAnsi(const std::vector<uint8_t>& bytes, int rows);

} // namespace content
