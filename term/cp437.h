// Code page 437 glyphs as UTF-8, and as single bytes for a terminal that
// takes ISO 8859-1.
#pragma once

namespace cp437 {
extern const char* const kUtf8[256];
// One byte each: the Latin-1 byte of the same character where there is one,
// else an ASCII stand-in (box drawing as + - |, shades and blocks as #).
// Never a control byte.
extern const char* const kLatin1[256];
} // namespace cp437
