#include "tests/support/terminal/terminal.h"

#include <algorithm>

namespace testterm {

Terminal::Terminal(TerminalOptions options)
    : options_(std::move(options)),
      screen_(options_.screen ? std::make_unique<VtScreen>(options_.launch.cols,
                                                           options_.launch.rows, options_.utf8)
                              : nullptr),
      process_(options_.launch) {
    if (screen_) screen_->onAnswer = [this](std::string_view a) { Answer(a); };
}

void Terminal::Answer(std::string_view answer) {
    std::string out;
    for (char c : answer) {
        bool esc = afterEsc_;
        afterEsc_ = c == '\x1b';
        if (!options_.answersStatusRequests) {
            if (inDcs_) {
                if (esc && c == '\\') inDcs_ = false;
                continue;
            }
            if (esc && c == 'P') {
                out.pop_back(); // the ESC
                inDcs_ = true;
                continue;
            }
        }
        out += c;
    }
    // Written while libvterm reads: no reading meanwhile.
    answersLost_ += process_.WriteAll(out, options_.answerTimeout);
}

void Terminal::Show(std::string_view bytes) {
    if (screen_) screen_->Feed(bytes);
}

void Terminal::Take(std::string_view chunk) {
    bytes_ += chunk.size();
    if (options_.keepOutput) output_.append(chunk);
    if (onOutput) onOutput(chunk);
    if (options_.kittyKeyboard && chunk.find("\x1b[?u") != std::string_view::npos)
        process_.WriteAll("\x1b[?0u", options_.answerTimeout);
    const std::string& end = options_.frameEnd;
    if (end.empty()) {
        Show(chunk);
        return;
    }
    std::string buf = held_;
    buf.append(chunk);
    held_.clear();
    size_t from = 0;
    for (size_t at; (at = buf.find(end, from)) != std::string::npos;) {
        size_t stop = at + end.size();
        Show(std::string_view(buf).substr(from, stop - from));
        from = stop;
        ++frames_;
        if (onFrame) onFrame();
    }
    // Hold back a tail that may be the start of a frame end.
    size_t keep = 0;
    for (size_t k = std::min(end.size() - 1, buf.size() - from); k > 0; --k)
        if (buf.compare(buf.size() - k, k, end, 0, k) == 0) {
            keep = k;
            break;
        }
    Show(std::string_view(buf).substr(from, buf.size() - from - keep));
    held_ = buf.substr(buf.size() - keep);
}

bool Terminal::Pump(std::chrono::milliseconds timeout) {
    bool more = process_.Read(timeout, [this](std::string_view chunk) { Take(chunk); });
    if (screen_) screen_->Flush();
    return more;
}

size_t Terminal::Write(std::string_view bytes, std::chrono::milliseconds timeout) {
    return process_.WriteAll(bytes, timeout, [this] { Pump(); });
}

void Terminal::Resize(int cols, int rows) {
    if (screen_) screen_->Resize(cols, rows);
    process_.Resize(cols, rows);
}

} // namespace testterm
