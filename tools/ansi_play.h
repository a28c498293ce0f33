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

// The largest file the tools read: far more than any part of the magazine
// (its whole content file is some 50 KB), far less than would take the
// machine's memory.
constexpr long kMaxFileBytes = 16L << 20;

// Reads a whole regular file of at most kMaxFileBytes, opened without
// waiting (a FIFO, a device or a terminal is refused, not read); throws
// std::runtime_error naming the file.
std::vector<uint8_t> ReadFile(const std::string& path);
// Writes a whole file by way of a fresh temporary file made beside it, so a
// failed run never leaves half a file behind and nothing already there
// under another name is followed or lost; the file replaced keeps its
// mode. Throws std::runtime_error.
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
