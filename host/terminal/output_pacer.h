// How much of the reader's output the terminal has really taken, and the
// one frame kept while it is behind. After a frame the terminal is asked
// for its primary device attributes (every terminal answers them, in the
// order asked), and the answer says the terminal has read everything
// written before the question. While more than kWindowBytes are not known
// to be read, no frame is written: the newest one waits, and goes out as
// the difference from what the terminal has once an answer comes. Between
// the reader and a slow or stalled client (sshd holds megabytes for one),
// only the newest screen is sent, and the reader never waits on a write.
//
// A terminal is asked only once it has answered the start's questions; one
// that answers nothing gets every frame as it comes.
#pragma once

#include "pc/host.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class OutputPacer {
  public:
    static constexpr std::string_view kQuestion = "\x1b[c";
    // Bytes written that the terminal may not have read before frames wait.
    static constexpr size_t kWindowBytes = 8192;
    // A question goes after a frame once this much has gone out since the
    // last one: small frames (a key's highlight) mostly go without it.
    static constexpr size_t kAskBytes = 2048;
    // While frames wait with no answer for this long, the question is asked
    // again: an answer lost (read by the shell during a stop) then costs a
    // wait, never the screen.
    static constexpr uint64_t kAskAgainMs = 1000;

    // The terminal has answered a question: from now on it is asked.
    void Answering() { answering_ = true; }
    bool answering() const { return answering_; }

    // True while frames wait for the terminal to catch up.
    bool Behind() const { return answering_ && sent_ - read_ > kWindowBytes; }

    // Offers a frame: true when it goes out now; otherwise it is kept (a
    // copy), in place of any frame kept before.
    bool Offer(const Frame& frame);
    // The frame kept, once the terminal has caught up; nullptr otherwise.
    // What it returns stays valid until the next Offer or Take.
    const Frame* TakeKept();
    bool Keeping() const { return keeping_; }
    // True while a question asked has not been answered.
    bool Waiting() const { return !marks_.empty(); }

    // Counts bytes about to be written, and adds the question after them
    // when one is due.
    void Writing(std::string& out, uint64_t nowMs);
    // An answer came: what was written before its question is read.
    void Answered();
    // The question again when one is due (see kAskAgainMs); empty if not.
    std::string AskAgain(uint64_t nowMs);
    // When AskAgain is next due (0: nothing to ask).
    uint64_t DeadlineMs() const;
    // The terminal was another's meanwhile (stopped, lent to a child): its
    // answers may have gone elsewhere, and everything is drawn anew.
    void Forget();

  private:
    bool answering_ = false;
    uint64_t sent_ = 0, read_ = 0, asked_ = 0; // byte counts
    uint64_t askedAtMs_ = 0;
    std::deque<uint64_t> marks_; // the byte count at each unanswered question
    bool keeping_ = false;
    Frame kept_;
    std::vector<uint16_t> cells_;
};
