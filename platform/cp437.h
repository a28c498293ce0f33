// Code page 437 glyphs as UTF-8.
#pragma once

namespace cp437 {
extern const char* const kUtf8[256];
} // namespace cp437
