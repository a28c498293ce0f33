// Code page 437: the glyph table against glibc's own IBM437 conversion, and
// typed text back to the code page.
#include "term/cp437.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <string>

namespace {

// One byte of code page 437 through iconv(3) into `to`, or "" where that
// charset has no such character. The reference is glibc's conversion module,
// written apart from this program, so a table that is wrong in itself (two
// glyphs swapped) cannot pass by agreeing with itself.
class Iconv {
  public:
    explicit Iconv(const char* to) : cd_(iconv_open(to, "IBM437")) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    bool ok() const { return cd_ != iconv_t(-1); }
    std::string Convert(uint8_t byte) {
        char in[1] = {char(byte)}, out[8];
        char *inp = in, *outp = out;
        size_t inLeft = 1, outLeft = sizeof out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &inp, &inLeft, &outp, &outLeft) == size_t(-1)) return "";
        return std::string(out, size_t(outp - out));
    }

  private:
    iconv_t cd_;
};

std::string Utf8(uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | cp >> 6);
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xE0 | cp >> 12);
        s += char(0x80 | (cp >> 6 & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

TEST(Cp437, EveryPrintableByteIsTheGlyphGlibcGivesIt) {
    Iconv toUtf8("UTF-8");
    ASSERT_TRUE(toUtf8.ok()) << "glibc's IBM437 conversion is missing: " << std::strerror(errno);
    for (int c = 0x20; c < 0x100; ++c) {
        if (c == 0x7F) continue; // DEL to iconv; the house glyph on the screen (below)
        EXPECT_EQ(cp437::kUtf8[c], toUtf8.Convert(uint8_t(c))) << "byte 0x" << std::hex << c;
    }
}

// iconv reads 0x01-0x1F and 0x7F as control codes; a VGA showed them as
// the symbols of its character ROM. These are those symbols as Unicode
// names them (the Linux console's default font map shows the same), written
// here as code points; the byte 0 was a blank cell.
TEST(Cp437, TheControlBytesAreTheSymbolsAVgaShowed) {
    const uint32_t symbols[32] = {
        0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, // 00-07
        0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, // 08-0F
        0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, // 10-17
        0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, // 18-1F
    };
    for (int c = 0; c < 32; ++c)
        EXPECT_EQ(cp437::kUtf8[c], Utf8(symbols[c])) << "byte 0x" << std::hex << c;
    EXPECT_EQ(cp437::kUtf8[0x7F], Utf8(0x2302)) << "the house";
}

// A terminal in ISO 8859-1 gets the Latin-1 byte wherever glibc finds one
// for the character; elsewhere a stand-in that is no control byte.
TEST(Cp437, EightBitBytesAreLatin1WhereLatin1HasTheCharacter) {
    Iconv toLatin1("ISO-8859-1");
    ASSERT_TRUE(toLatin1.ok()) << std::strerror(errno);
    for (int c = 0x20; c < 0x100; ++c) {
        if (c == 0x7F) continue;
        ASSERT_EQ(std::strlen(cp437::kLatin1[c]), 1u) << "byte 0x" << std::hex << c;
        std::string latin1 = toLatin1.Convert(uint8_t(c));
        uint8_t sent = uint8_t(cp437::kLatin1[c][0]);
        if (!latin1.empty())
            EXPECT_EQ(cp437::kLatin1[c], latin1) << "byte 0x" << std::hex << c;
        else
            EXPECT_TRUE((sent >= 0x20 && sent < 0x7F) || sent >= 0xA0)
                << "byte 0x" << std::hex << c << " sent as 0x" << int(sent);
    }
}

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

} // namespace
