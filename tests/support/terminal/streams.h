// The two byte streams between a program and its test terminal, taken apart
// where a read or an answer may cut them anywhere: the program's output cut
// into frames at a marker, and libvterm's answers with the status-request
// answers held back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace testterm {

// Cuts output into frames, one read at a time. With a marker, a frame ends
// with it (the marker may come split over reads); the bytes go on to `show`
// as soon as they cannot be part of a marker, a marker with the frame it
// ends, and `frame` is called after it. Without one, as a terminal that
// carries synchronized updates out draws: a frame ends at the end of a read
// that leaves no update (CSI ? 2026 h without its CSI ? 2026 l) open, and
// every byte goes on to `show` at once. A read that filled the kernel's
// read buffer ends no frame: only there can a read end inside one write
// (docs/TERMINAL-OUTPUT.md).
class FrameCutter {
  public:
    using Show = std::function<void(std::string_view)>;
    explicit FrameCutter(std::string marker) : end_(std::move(marker)) {}

    // One read's bytes.
    void Take(std::string_view chunk, const Show& show, const std::function<void()>& frame);
    // The output has ended: what was held back as a possible start of a
    // marker goes on to `show`.
    void Finish(const Show& show);
    // Nothing more came for a while: a read that filled the kernel's buffer
    // ended with its write after all.
    void Quiet(const std::function<void()>& frame);
    uint64_t frames() const { return frames_; }
    // Without a marker: the last read ended inside a frame (an update is
    // open, or the read filled the kernel's buffer).
    bool midFrame() const { return open_ || full_; }
    // The most a pseudo-terminal's reader gets in one read (n_tty's buffer
    // of 4096 bytes keeps one free).
    static constexpr size_t kFullRead = 4095;

  private:
    void TakeRead(std::string_view chunk, const Show& show, const std::function<void()>& frame);

    std::string end_;
    std::string held_;
    uint64_t frames_ = 0;
    bool open_ = false, full_ = false;
    std::string tail_; // the last bytes read, for an update's begin or end split over reads
};

// libvterm's answers without the DCS strings (DECRQSS answers, "ESC P ...
// ESC \"), as from a terminal that does not answer status requests; the
// device attributes and everything else pass. A string may begin or end in
// a later answer than its ESC, which is held until the byte after it comes.
class DcsHolder {
  public:
    std::string Filter(std::string_view answer);

  private:
    bool inDcs_ = false, escPending_ = false;
};

} // namespace testterm
