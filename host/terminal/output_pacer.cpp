#include "host/terminal/output_pacer.h"

bool OutputPacer::Offer(const Frame& frame) {
    if (!Behind()) {
        keeping_ = false; // this one is newer
        return true;
    }
    kept_ = frame;
    cells_.assign(frame.cells, frame.cells + size_t(frame.rows) * 80);
    kept_.cells = cells_.data();
    keeping_ = true;
    return false;
}

const Frame* OutputPacer::TakeKept() {
    if (!keeping_ || Behind()) return nullptr;
    keeping_ = false;
    return &kept_;
}

void OutputPacer::Writing(std::string& out, uint64_t nowMs) {
    sent_ += out.size();
    if (!answering_ || sent_ - asked_ < kAskBytes) return;
    out += kQuestion;
    sent_ += kQuestion.size();
    asked_ = sent_;
    askedAtMs_ = nowMs;
    marks_.push_back(sent_);
}

void OutputPacer::Answered() {
    // An answer to no question of ours (one asked before Forget) says
    // nothing about what is read now.
    if (marks_.empty()) return;
    read_ = marks_.front();
    marks_.pop_front();
}

uint64_t OutputPacer::DeadlineMs() const {
    return Behind() ? askedAtMs_ + kAskAgainMs : 0;
}

// The bytes of a question asked again are counted like any others: its
// answer says all written before it is read.
std::string OutputPacer::AskAgain(uint64_t nowMs) {
    if (!Behind() || nowMs < askedAtMs_ + kAskAgainMs) return {};
    std::string out;
    asked_ = sent_ - kAskBytes; // due now
    Writing(out, nowMs);
    return out;
}

void OutputPacer::Forget() {
    read_ = asked_ = sent_;
    marks_.clear();
}
