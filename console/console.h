// The console and video services the program is written against: the text
// modes, the window, colours, formatted output into video memory, the
// cursor, the millisecond delay and the keyboard, as a DOS C library gave
// them; and standard output, which reaches the same screen through the ANSI
// console driver.
#pragma once

#include <cstdint>

void textmode(int mode);
void clrscr();
void window(int left, int top, int right, int bottom);
void gotoxy(int x, int y);
void textcolor(int color);
void textbackground(int color);
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void _setcursortype(int type);
void delay(unsigned ms);
int kbhit();
int getch();

// Free memory as the C library's heap reports it: farcoreleft the bytes
// still free for allocation, coreleft those of the default heap. The program
// has one heap, so both give the same count, read from the machine.
unsigned long farcoreleft();
unsigned long coreleft();

// Runs a program and waits for its end (mode P_WAIT). path is the program
// file as named, taken in the current folder when it names no folder, never
// looked up along the search path; arg0 is the program's own name and must
// be that same name; the arguments end with a null pointer. The environment
// and the current folder are passed on. Returns the program's exit status,
// or -1 when it could not be started.
constexpr int P_WAIT = 0;
int spawnl(int mode, const char* path, const char* arg0, ...);

// Standard output, as printf and fputc on a DOS console: "\n" goes out as
// CR LF, escape sequences are the ANSI driver's.
int dosprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int dosputc(int c);
// Standard output stopped on purpose: an escape sequence the ANSI driver is
// in the middle of is dropped, so what is written next is not read as part
// of it. The bytes of the sequence already written change nothing.
void dosdropsequence();

// Colour text video memory, segment B800h offset 0: cell (x, y) is the
// 16-bit word at ((y - 1) * 80 + (x - 1)) * 2, character low, attribute high.
uint8_t* VideoMemory();

// Text modes as textmode takes them.
constexpr int C80 = 3;
constexpr int C4350 = 64;

// Cursor types for _setcursortype.
constexpr int _NOCURSOR = 0;
constexpr int _SOLIDCURSOR = 1;
constexpr int _NORMALCURSOR = 2;

// Text colours.
constexpr int BLACK = 0, BLUE = 1, GREEN = 2, CYAN = 3, RED = 4, MAGENTA = 5, BROWN = 6;
constexpr int LIGHTGRAY = 7, DARKGRAY = 8, LIGHTBLUE = 9, LIGHTGREEN = 10, LIGHTCYAN = 11;
constexpr int LIGHTRED = 12, LIGHTMAGENTA = 13, YELLOW = 14, WHITE = 15;
constexpr int BLINK = 128;
