// Frames to terminal output: only what changed since the last frame, cursor
// moves only where needed, colours only where they change, and wrapped in a
// synchronized update where the terminal could otherwise show half of one
// (docs/TERMINAL-OUTPUT.md).
#pragma once

#include "host/terminal/output_caps.h"
#include "term/capabilities.h"
#include "term/cp437.h"
#include "pc/host.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The colour depth as the terminal kit decides it (term/capabilities.h).
using term::ColourDepth;

// SGR parameters for a VGA colour (0-15) as foreground or background. With
// boldBright (the Linux console) a foreground of 16 colours is SGR 1 or 22
// with 30-37, never 90-97.
std::string ColourSgr(int color, bool background, ColourDepth depth, bool boldBright = false);

class ScreenWriter {
  public:
    explicit ScreenWriter(ColourDepth depth);
    // A new colour depth; the next frame draws everything.
    void SetDepth(ColourDepth depth);
    ColourDepth depth() const { return depth_; }
    // Cells as one byte each, for a terminal that does not decode UTF-8;
    // the next frame draws everything.
    void SetEightBit(bool on);
    bool eightBit() const { return glyphs_ != cp437::kUtf8; }
    // Bright foregrounds by SGR 1 and dark ones by SGR 22 (the Linux
    // console); the next frame draws everything.
    void SetBoldBright(bool on);
    bool boldBright() const { return boldBright_; }

    // The shortcuts the terminal carries out (repeat after which glyphs,
    // erase in colour), or none at all; the next frame draws everything.
    void SetCaps(const OutputCaps& caps);
    const OutputCaps& caps() const { return caps_; }

    // Which frames go out as synchronized updates (term::Decide says).
    void SetSyncFrames(term::SyncFrames sync) { sync_ = sync; }
    // The largest write that reaches the terminal in one read through a
    // Linux pseudo-terminal, so that it cannot show part of it
    // (docs/TERMINAL-OUTPUT.md).
    static constexpr size_t kOneReadBytes = 1792;

    // The terminal's size; a change makes the next frame a full redraw.
    void SetTerminalSize(int cols, int rows);
    // The most cells the writer models and draws: of a terminal that claims
    // more (any client can claim 65535 x 65535), the screen and its
    // surround take this much of the top left corner, and the rest stays as
    // the clear left it, so that memory and time stay bounded.
    static constexpr int kMaxCols = 2000, kMaxRows = 1000;
    // The next frame draws everything (the terminal was cleared or handed
    // back).
    void Invalidate() { valid_ = false; }

    // Output for this frame, appended to out, which goes to the terminal in
    // one write: its whole size decides whether the frame is wrapped. Rows
    // that moved up or down go out as a scroll of a region where the
    // terminal carries it out and that is shorter.
    void Render(const Frame& frame, std::string& out);

    // Output that turns the terminal into the too-small notice.
    void RenderTooSmall(int needCols, int needRows, std::string& out);

    // The part of a frame that stays on the terminal's normal screen at
    // exit: rows above the cursor, and the cursor row up to the cursor;
    // nothing when a row would not fit the terminal's width.
    std::string RenderHistory(const Frame& frame) const;

    // Where the emulated screen stands on the terminal (0-based cells).
    int originX() const { return (cols_ - 80) / 2; }
    int originY(int screenRows) const { return (rows_ - screenRows) / 2; }

    // The terminal's size as claimed.
    int cols() const { return claimedCols_; }
    int rows() const { return claimedRows_; }
    bool Fits(int screenRows) const { return cols_ >= 80 && rows_ >= screenRows; }

    // Counters for the benchmarks: cells written or erased, and cells passed
    // over as they were.
    uint64_t cellsWritten = 0;
    uint64_t cellsSkipped = 0;

  private:
    // A cell as the terminal shows it: glyph byte and the colours after blink
    // and the pointer. The byte 0 is kept as the space it is drawn as.
    // Erased cells are blank in the background colour; some terminals (tmux)
    // keep no foreground for them, which shows only in the colour of a
    // cursor standing on one. The background kUnknownColour matches no cell
    // (a terminal cleared in its own default colours).
    struct Drawn {
        uint8_t ch = ' ';
        uint8_t fg = 7, bg = 0;
        bool erased = false;
        bool operator==(const Drawn& o) const { return ch == o.ch && fg == o.fg && bg == o.bg; }
    };
    static constexpr uint8_t kUnknownColour = 0xFF;
    static Drawn Look(uint16_t cell, bool blinkOn, bool pointer);
    // What shows of a cell: a blank only its background, a full block only
    // its foreground; the other colour is free to be whatever saves bytes.
    static bool Shows(const Drawn& have, const Drawn& want);
    // The colours to write want in from the current ones (curFg, curBg, -1
    // where not known): a colour that does not show stays as it is, or
    // becomes hint (>= 0) where a sequence is sent anyway and the next cell
    // needs that colour (a blank's foreground, a full block's background).
    static void PenFor(const Drawn& want, int curFg, int curBg, int hint, int& fg, int& bg);
    // Rows top..bottom of the screen (0-based, both included) moved by
    // count rows, up or down.
    struct Scroll {
        int top = 0, bottom = 0, count = 1;
        bool up = true;
    };
    bool FindScroll(const Frame& frame, Scroll& found) const;
    void SendScroll(const Scroll& s, std::string& out);
    // The frame's output, after scroll where given, without the wrapper.
    void RenderBody(const Frame& frame, std::string& out, const Scroll* scroll);
    void Clear(std::string& out);
    // Wraps what was appended to out from begin in a synchronized update,
    // where sync_ asks for it.
    void Wrap(std::string& out, size_t begin) const;
    // cursorCol: the column of the visible cursor on this row, else -1.
    void DrawRow(int row, int cursorCol, std::string& out);
    struct RowDraw;
    void DrawRowPlain(int row, std::string& out);
    // Whether a run of ch may go out as ch and REP.
    bool Repeats(uint8_t ch) const;
    // The shortest way to take the terminal's cursor from one cell to
    // another (0-based; from -1 where it is not known).
    static std::string MoveSequence(int fromCol, int fromRow, int col, int row);
    void MoveTo(int col, int row, std::string& out);
    size_t ColoursCost(int fromFg, int fromBg, int fg, int bg) const;
    // fgFree, bgFree: that colour does not show in what is written next
    // (a blank's foreground, a full block's background), so PickFreeColours
    // may change it.
    void SetColours(int fg, int bg, std::string& out, bool fgFree = false, bool bgFree = false);
    // exact: in both colours as given (the cell under the cursor), else the
    // colour that does not show is free.
    void Put(const Drawn& d, std::string& out, bool exact);
    // The free colours of the colour changes sent since startAt, chosen
    // together so that the changes take the fewest bytes; out and shown_
    // are brought in line.
    void PickFreeColours(std::string& out, int startFg, int startBg);
    // Each colour change while the rows are drawn: where it stands in out
    // and how long it is, and the colours it must set (-1: free).
    struct PenChange {
        size_t at = 0, length = 0;
        int8_t fg = -1, bg = -1;
    };
    bool recording_ = false;
    std::vector<PenChange> changes_;
    // Cells of shown_ written or erased, each with the change whose colours
    // it was drawn in.
    std::vector<std::pair<uint32_t, uint32_t>> painted_;
    void Painted(size_t cell) {
        if (recording_) painted_.push_back({uint32_t(cell), uint32_t(changes_.size() - 1)});
    }
    // Writes want at the cursor in the colours PenFor gives; returns what
    // the cell now shows.
    Drawn PutShowing(const Drawn& want, int hint, std::string& out);

    ColourDepth depth_;
    bool boldBright_ = false;
    OutputCaps caps_;
    term::SyncFrames sync_ = term::SyncFrames::None;
    const char* const* glyphs_ = cp437::kUtf8; // what each code page 437 byte is sent as
    std::string fgSgr_[16], bgSgr_[8];         // the colours' SGR parameters, made once
    int cols_ = 80, rows_ = 25;                // the part drawn: at most kMaxCols x kMaxRows
    int claimedCols_ = 80, claimedRows_ = 25;
    bool valid_ = false;
    int screenRows_ = 0, originX_ = 0, originY_ = 0;
    std::vector<Drawn> shown_; // every cell of the terminal, row by row
    std::vector<Drawn> want_;  // the row being drawn, as it should look
    // The screen's cells as the last frame drew them, its blink phase and
    // the terminal row its pointer stood on (-1 none): a row of the same
    // cells again, with the pointer neither on it then nor now and not the
    // cursor's row (whose cell is always written), is still as the terminal
    // shows it. Empty after a clear.
    std::vector<uint16_t> drawnCells_;
    bool drawnBlinkOn_ = true;
    int drawnPointerRow_ = -1;
    int curFg_ = -1, curBg_ = -1;
    int termX_ = -1, termY_ = -1; // where the terminal's cursor is, -1 unknown
    int cursorShape_ = -1;
    int cursorVisible_ = -1; // -1: not known, so the next frame says it
};
