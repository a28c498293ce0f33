// What the terminal tests share: the reader started as built, and the
// screens it is waited for on.
#pragma once

#include "tests/e2e/harness.h"
#include "tests/e2e/reader.h"

#include <gtest/gtest.h>

#include <string>

namespace e2e {

// The reader started by a shell with job control, which runs `script` with
// the reader's path as $0.
inline Options UnderShell(const std::string& script) {
    return UnderShell(Reader(), script);
}

inline ::testing::AssertionResult AtTitlePrompt(Terminal& t) {
    return t.WaitForTextAt(Col(54), Row25(23), "Yer' Choice:");
}

inline ::testing::AssertionResult AtMenuScreen(Terminal& t) {
    return t.WaitForTextAt(Col(26), Row50(25), "Press ESC to QUIT");
}

inline ::testing::AssertionResult ToTheMenuScreen(Terminal& t) {
    if (auto r = AtTitlePrompt(t); !r) return r;
    t.Write("Y");
    return AtMenuScreen(t);
}

// For what must not end the reader: it still runs, on the menu screen, a
// while later (the way out would have cleared the menu screen by then).
inline ::testing::AssertionResult StillOnTheMenuScreenAfter(Terminal& t,
                                                            std::chrono::milliseconds period) {
    auto until = std::chrono::steady_clock::now() + period;
    while (std::chrono::steady_clock::now() < until && t.status().how == ExitStatus::How::Running)
        t.Pump(20ms);
    if (t.status().how != ExitStatus::How::Running)
        return ::testing::AssertionFailure() << "the reader ended (" << t.status() << ")\n"
                                             << t.Dump();
    if (t.Text(Col(26), Row50(25), 17) != "Press ESC to QUIT")
        return ::testing::AssertionFailure() << "the menu screen is gone\n" << t.Dump();
    return ::testing::AssertionSuccess();
}

} // namespace e2e
