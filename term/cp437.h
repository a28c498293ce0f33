// Code page 437 glyphs as UTF-8, and as single bytes for a terminal that
// takes ISO 8859-1.
#pragma once

#include <cstdint>
#include <string_view>

namespace cp437 {
extern const char* const kUtf8[256];
// One byte each: the Latin-1 byte of the same character where there is one,
// else an ASCII stand-in (box drawing as + - |, shades and blocks as #).
// Never a control byte.
extern const char* const kLatin1[256];

// Typed text back to the code page: the byte above ASCII that shows the
// character (a code point, or one character as UTF-8), 0 where the code
// page has none. ASCII is not looked up here: it stands for itself.
uint8_t FromCodePoint(uint32_t cp);
uint8_t FromUtf8(std::string_view utf8);
} // namespace cp437
