/*
 * Carries bytes both ways between the program's pseudo-terminal and the optional libvterm screen.
 * Pump reads chunks and gives them to Take, which counts them, may keep them, and passes them
 * through the frame cutter to Show. Feeding the screen can make libvterm answer, and Answer then
 * edits that text to fit the options and writes it back to the program, all inside the same Pump.
 */
#include "tests/support/terminal/terminal.h"

#include <algorithm>

namespace testterm {

// options_ must stay the first member declared: the others are built from it, after the parameter
// has been moved from.
Terminal::Terminal(TerminalOptions options)
    : options_(std::move(options)),
      screen_(options_.screen ? std::make_unique<VtScreen>(options_.launch.cols,
                                                           options_.launch.rows, options_.utf8)
                              : nullptr),
      process_(options_.launch), frames_(options_.frameEnd) {
    if (screen_) screen_->onAnswer = [this](std::string_view a) { Answer(a); };
}

void Terminal::Answer(std::string_view answer) {
    std::string out = options_.answersStatusRequests ? std::string(answer) : dcs_.Filter(answer);
    if (!options_.answersAttributes) {
        // libvterm's answer to the primary device attributes: "CSI ? ... c".
        for (size_t at = out.find("\x1b[?"); at != std::string::npos; at = out.find("\x1b[?", at)) {
            // For "ESC [ ? 62;22c" the scan stops at the c and the whole answer is erased; "ESC [
            // ? 2026;0$y" stops at the $ and is kept.
            size_t end = out.find_first_not_of("0123456789;", at + 3);
            if (end == std::string::npos || out[end] != 'c') {
                ++at;
                continue;
            }
            out.erase(at, end + 1 - at);
        }
    }
    static constexpr std::string_view kNotKnown = "\x1b[?2026;0$y";
    if (options_.synchronizedUpdate && out.find(kNotKnown) != std::string::npos)
        out.replace(out.find(kNotKnown), kNotKnown.size(), "\x1b[?2026;2$y");
    static constexpr std::string_view kRepeatsAny = "\x1b[2;9R";
    if (options_.repeatColumn != 9 && out.find(kRepeatsAny) != std::string::npos)
        out.replace(out.find(kRepeatsAny), kRepeatsAny.size(),
                    "\x1b[2;" + std::to_string(options_.repeatColumn) + "R");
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
    // Answered before the chunk reaches libvterm, so this reply precedes the device attributes
    // asked for in the same chunk.
    if (options_.kittyKeyboard && chunk.find("\x1b[?u") != std::string_view::npos)
        process_.WriteAll("\x1b[?0u", options_.answerTimeout);
    frames_.Take(
        chunk, [this](std::string_view bytes) { Show(bytes); },
        [this] {
            if (onFrame) onFrame();
        });
}

bool Terminal::Pump(std::chrono::milliseconds timeout) {
    bool read = false;
    bool more = process_.Read(timeout, [&](std::string_view chunk) {
        read = true;
        Take(chunk);
    });
    // Only a wait that passed with nothing read counts as quiet; a poll with timeout 0 ends no
    // frame.
    if (!read && more && timeout.count() > 0)
        frames_.Quiet([this] {
            if (onFrame) onFrame();
        });
    // Held bytes must reach the screen before the flush below.
    if (!more) frames_.Finish([this](std::string_view bytes) { Show(bytes); });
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
