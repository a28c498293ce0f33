// Typed text back to code page 437: the inverse of the glyph table.
#include "term/cp437.h"

#include <gtest/gtest.h>

#include <string>

TEST(Cp437, EveryGlyphAboveAsciiReadsBackToItsByte) {
    for (int c = 0x80; c < 0x100; ++c) {
        std::string glyph = cp437::kUtf8[c];
        uint8_t back = cp437::FromUtf8(glyph);
        // A glyph shown for two bytes reads back to the first of them.
        EXPECT_TRUE(back == c || (back >= 0x80 && back < c && glyph == cp437::kUtf8[back]))
            << "byte " << c << " (" << glyph << ") reads back as " << int(back);
    }
}

TEST(Cp437, CharactersWithoutAByteAreNone) {
    EXPECT_EQ(cp437::FromUtf8("\xe2\x82\xac"), 0) << "the euro sign";
    EXPECT_EQ(cp437::FromUtf8("A"), 0) << "ASCII stands for itself";
    EXPECT_EQ(cp437::FromUtf8("\xc3\xa9x"), 0) << "more than one character";
    EXPECT_EQ(cp437::FromCodePoint(0xE9), 130) << "é";
    EXPECT_EQ(cp437::FromCodePoint(0x2588), 219) << "the full block";
}
