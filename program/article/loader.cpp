// The article's buffers and loading them from the content file.
//
// One forward pass over the entry, a byte at a time, laying the body out
// into lines of 80 columns as it goes. The end of the file and a stored 0xFF
// read alike, so a damaged or cut file simply ends the field in hand. Nothing
// is read past what the viewer can show: a field or a body that never meets
// its terminator (a file of zeros, however large) ends at its limit.
#include "program/article/article.h"

#include "program/article/datafile.h"
#include "program/article/textoff.h"
#include "program/menu/menu.h"
#include "program/mouse/PMOUSE.h"
#include "console/console.h"
#include "program/shell/PMAIN.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace program {

char Buffer[kArticleLines][kLineWidth];
char Title[kFieldWidth];
char Author[kFieldWidth];
int lastline;

namespace {

constexpr unsigned char kFieldEnd = 0xFA;
constexpr unsigned char kEndOfFile = 0xFF;
constexpr unsigned char kCR = 13, kLF = 10, kTab = 9;
constexpr int kTabStep = 5;
// The body is read for 83 bytes a line at most, one more than a full line
// of 80 characters and its CR LF take: a body that has not filled its 200
// lines by then keeps going back over a line with CR, which completes none.
constexpr long kBodyLimit = long(kArticleLines) * (kLineWidth + 2);
// A title or author longer than the whole body may be is no field but a
// damaged file (a file of zeros): the next field starts after that much.
constexpr long kFieldLimit = kBodyLimit;

// One byte of the entry; the end of the file, or a read error, reads as
// 0xFF.
unsigned char NextByte() {
    int c = std::fgetc(dfp);
    return c == EOF ? kEndOfFile : (unsigned char)c;
}

bool EndsField(unsigned char ch) {
    return ch == kFieldEnd || ch == kEndOfFile;
}

// Title or author: the first 31 bytes are kept, the rest up to the field's
// end is read and dropped, so the next field starts in the right place,
// however long this one is; but never past the entry's slot nor further
// than kFieldLimit.
void ReadField(char* field) {
    long limit = kFieldLimit;
    if (long end = EntrySlotEnd(article); end >= 0) limit = std::min(limit, end - std::ftell(dfp));
    int x = 0;
    for (long read = 0; read < limit; ++read) {
        unsigned char ch = NextByte();
        if (EndsField(ch)) break;
        if (x < kFieldWidth) field[x++] = char(ch);
    }
}

// The body. A character that would land in position 81 starts the next line
// instead, so no character is stored where the viewer never shows it, and a
// last line without a line end still counts once it holds a character.
void ReadBody() {
    int x = 0, y = 0;
    bool open = false; // the current line holds a character
    for (long read = 0; read < kBodyLimit; ++read) {
        unsigned char ch = NextByte();
        if (EndsField(ch)) break;
        if (ch == kCR) {
            x = 0;
        } else if (ch == kLF) {
            ++y;
            open = false;
        } else if (ch == kTab) {
            x += kTabStep;
            if (x > kShownColumns) {
                x = 0;
                ++y;
                open = false;
            }
        } else {
            if (x >= kShownColumns) {
                x = 0;
                ++y;
                open = false;
                if (y == kArticleLines) break;
            }
            Buffer[y][x++] = char(ch);
            open = true;
        }
        if (y == kArticleLines) break;
    }
    lastline = open ? y + 1 : y;
    if (lastline == 0) lastline = 1;
}

// Positions dfp at the byte after the entry's stored offset. Without an
// open content file the entry cannot be found, and the stream is not
// touched.
bool LocateArticle() {
    if (!dfp) return false;
    long offset = TextOff[article - 1] + 1;
    return std::fseek(dfp, offset, SEEK_SET) == 0;
}

void ReportArticleNotFound() {
    HideMouse();
    DrawMainMenu();
    gotoxy(1, 1);
    ErrorLabel();
    cprintf("cannot find article!\n");
    textcolor(kAfterErrorColour);
    ShowMouse();
}

} // namespace

void ClearBuffer() {
    std::memset(Buffer, ' ', sizeof Buffer);
    std::memset(Title, ' ', sizeof Title);
    std::memset(Author, ' ', sizeof Author);
    lastline = 0;
}

int ReadInArticle() {
    ClearBuffer();
    if (!LocateArticle()) {
        ReportArticleNotFound();
        return -1;
    }
    ReadField(Title);
    ReadField(Author);
    ReadBody();
    NormalText();
    return 1;
}

} // namespace program
