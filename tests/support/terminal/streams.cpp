/*
 * Passes bytes through small state machines that carry an unfinished sequence from one call to the
 * next. The frame cutter either searches for its end marker, holding back a possible start of one,
 * or shows each read at once and tracks whether an update is open. The answer filter goes byte by
 * byte and drops whole DCS strings.
 */
#include "tests/support/terminal/streams.h"

#include <algorithm>

namespace testterm {

namespace {

constexpr std::string_view kBeginUpdate = "\x1b[?2026h", kEndUpdate = "\x1b[?2026l";

} // namespace

void FrameCutter::TakeRead(std::string_view chunk, const Show& show,
                           const std::function<void()>& frame) {
    if (chunk.empty()) return;
    show(chunk);
    // The last begin or end in the read decides; one split over the reads
    // is found in the tail kept from the read before.
    std::string seen = tail_;
    seen.append(chunk);
    size_t begun = seen.rfind(kBeginUpdate), ended = seen.rfind(kEndUpdate);
    // With neither sequence in sight, open_ keeps its value from the earlier reads.
    if (begun != std::string::npos || ended != std::string::npos)
        open_ = begun != std::string::npos && (ended == std::string::npos || begun > ended);
    // Keeps at most 7 bytes, one less than a whole sequence: "ESC [ ? 2 0" joins a following "2 6
    // h", yet a sequence already counted is not found again.
    tail_ = seen.substr(seen.size() - std::min(seen.size(), kBeginUpdate.size() - 1));
    full_ = chunk.size() >= kFullRead;
    if (open_ || full_) return;
    ++frames_;
    if (frame) frame();
}

void FrameCutter::Take(std::string_view chunk, const Show& show,
                       const std::function<void()>& frame) {
    if (end_.empty()) {
        TakeRead(chunk, show, frame);
        return;
    }
    std::string buf = std::move(held_);
    buf.append(chunk);
    held_.clear();
    std::string_view all = buf;
    size_t from = 0;
    for (size_t at; (at = all.find(end_, from)) != std::string_view::npos;) {
        size_t stop = at + end_.size();
        show(all.substr(from, stop - from));
        from = stop;
        ++frames_;
        if (frame) frame();
    }
    // Hold back a tail that may be the start of a marker.
    size_t keep = 0;
    // Tries the longest tail first, and never reaches back before `from`, whose bytes are already
    // shown. With "E ESC [" left over and a marker starting "ESC [", k = 2 matches: "E" is shown
    // and two bytes wait.
    for (size_t k = std::min(end_.size() - 1, all.size() - from); k > 0; --k)
        if (all.substr(all.size() - k) == std::string_view(end_).substr(0, k)) {
            keep = k;
            break;
        }
    if (all.size() - keep > from) show(all.substr(from, all.size() - from - keep));
    held_ = std::string(all.substr(all.size() - keep));
}

void FrameCutter::Quiet(const std::function<void()>& frame) {
    if (!full_) return;
    // Cleared first, so that a second quiet spell does not count the same frame again.
    full_ = false;
    if (open_) return;
    ++frames_;
    if (frame) frame();
}

void FrameCutter::Finish(const Show& show) {
    if (!held_.empty()) show(held_);
    held_.clear();
}

std::string DcsHolder::Filter(std::string_view answer) {
    std::string out;
    for (char c : answer) {
        if (inDcs_) {
            // Inside a string escPending_ only means that the last byte was ESC; outside it stands
            // for an ESC not yet passed on.
            if (escPending_ && c == '\\') inDcs_ = false;
            escPending_ = c == '\x1b';
            continue;
        }
        if (escPending_) {
            escPending_ = false;
            if (c == 'P') {
                inDcs_ = true;
                continue;
            }
            // The held ESC started no DCS string, so it goes out ahead of this byte. If this byte
            // is an ESC too, it is held in its turn.
            out += '\x1b';
        }
        if (c == '\x1b')
            escPending_ = true; // held until the next byte says what it starts
        else
            out += c;
    }
    return out;
}

} // namespace testterm
