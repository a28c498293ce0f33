/*
 * Runs a program in a pseudo-terminal for a test and turns what goes wrong into gtest failures.
 * The pty, the screen and the replies to the program's queries belong to testterm; the code here
 * adds the environment, the deadlines and the messages. WaitFor, StaysQuietFor and WaitExit loop
 * over Pump, which reads output and reaps the process, in slices of at most 50 ms against a steady
 * clock. The free functions at the end judge stretches of the raw output, so a caller notes the
 * output's size before the action it wants to examine.
 */
#include "tests/e2e/harness.h"

#include "tests/support/terminal/child_env.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;
using testterm::MsLeft;

// Control bytes and escapes made readable, for failure messages.
std::string Escaped(std::string_view bytes) {
    // The loop takes unsigned chars so that bytes from 0x80 up do not compare as below 0x20 where
    // char is signed; UTF-8 text thus passes unchanged, while 0x07 becomes \x07.
    std::string out;
    for (unsigned char c : bytes) {
        if (c == 0x1b)
            out += "\\e";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else
            out += char(c);
    }
    return out;
}

// A sanitizer option list with our log path added (the last setting wins).
std::string WithLogPath(const char* name, const std::string& path) {
    // Unset and empty are treated alike, so the result never starts with a colon: "a=1" becomes
    // "a=1:log_path=...", and an empty value just "log_path=...".
    const char* old = std::getenv(name);
    std::string value = old && *old ? std::string(old) + ":" : "";
    return value + "log_path=" + path;
}

} // namespace

// The numbers travel as decimal text, so wide terminals need no special case; a release keeps its
// button code and differs only in the last letter. Button 0 at column 65, row 36 gives ESC
// [<0;65;36M.
std::string SgrMouse(int b, int col, int row, bool press) {
    return "\x1b[<" + std::to_string(b) + ";" + std::to_string(col) + ";" + std::to_string(row) +
           (press ? "M" : "m");
}

TempDir::TempDir(std::string_view prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so the name can be kept only after this call.
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary folder " << pattern;
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error code keeps a failed removal from throwing out of the destructor; what cannot be
    // removed is left behind silently.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

namespace {

// The program's terminal: a clean environment (PATH, HOME and the locale
// from ours, TERM and COLORTERM as given), the sanitizers writing their
// reports into `logs`.
testterm::TerminalOptions TerminalFor(const Options& options, const TempDir& logs) {
    testterm::TerminalOptions t;
    std::vector<std::pair<std::string, std::string>> set = {{"TERM", options.term}};
    // COLORTERM is not among the names taken over from our environment below, so adding nothing
    // here leaves it unset.
    if (!options.colorterm.empty()) set.emplace_back("COLORTERM", options.colorterm);
    // The sanitizers append a process id to log_path, so the file names are not known beforehand
    // and SanitizerReport reads the whole folder.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        set.emplace_back(name, WithLogPath(name, logs.path() + "/report"));
    set.insert(set.end(), options.env.begin(), options.env.end());
    t.launch.env = ChildEnvironment({"PATH", "HOME", "LANG", "LC_ALL", "LC_CTYPE"}, set);
    t.launch.argv = options.argv;
    t.launch.cwd = options.cwd;
    t.launch.cols = options.cols;
    t.launch.rows = options.rows;
    t.utf8 = options.utf8;
    t.screen = options.screen;
    t.answersStatusRequests = options.answersStatusRequests;
    t.answersAttributes = options.answersAttributes;
    t.kittyKeyboard = options.kittyKeyboard;
    t.synchronizedUpdate = options.synchronizedUpdate;
    t.repeatColumn = options.repeatColumn;
    t.answerTimeout = kTimeout;
    return t;
}

} // namespace

// logs_ must stay declared before term_: TerminalFor needs the folder's path while term_ is being
// built. A failed start is recorded but does not throw, so the object still exists afterwards.
Terminal::Terminal(Options options) : logs_("mrv-e2e-log"), term_(TerminalFor(options, logs_)) {
    if (!term_.process().ok()) ADD_FAILURE() << term_.process().error();
}

// The order matters: the program is killed and reaped before its report is read, and the folder is
// still there because members are destroyed only after this body.
Terminal::~Terminal() {
    testterm::PtyProcess& p = term_.process();
    if (p.ok() && p.status().how == ExitStatus::How::Running) {
        p.Signal(SIGKILL);
        p.Reap(true);
    }
    if (term_.answersLost())
        ADD_FAILURE() << "the program took no input: " << term_.answersLost()
                      << " bytes of the terminal's answers not written\n"
                      << Dump();
    std::string report = SanitizerReport();
    if (!report.empty()) ADD_FAILURE() << "the program's sanitizers reported:\n" << report;
}

void Terminal::Write(std::string_view bytes) {
    // The result is the number of bytes left over, so 0 means that all were written.
    if (size_t left = term_.Write(bytes, kTimeout))
        ADD_FAILURE() << "the program takes no input: " << left << " bytes not written\n" << Dump();
}

void Terminal::Signal(int sig) {
    term_.process().Signal(sig);
}

void Terminal::Resize(int cols, int rows) {
    term_.Resize(cols, rows);
}

void Terminal::Hangup() {
    term_.process().Hangup();
}

void Terminal::Pump(std::chrono::milliseconds timeout) {
    testterm::PtyProcess& p = term_.process();
    if (p.ended()) {
        // Nothing more will come; only the end of the program is awaited.
        p.Reap();
        // With the output ended there is nothing to block on, and the callers' loops would spin.
        // The sleep is capped at 10 ms so that the exit is noticed soon; a zero timeout does not
        // sleep.
        if (p.status().how == ExitStatus::How::Running && timeout.count() > 0)
            usleep(useconds_t(std::min<int64_t>(timeout.count(), 10)) * 1000);
    } else {
        term_.Pump(timeout);
    }
    // Finished and the waits look at status() without reaping, so each round has to refresh it
    // here.
    p.Reap();
}

bool Terminal::Finished() const {
    // Both halves are needed: a program that has exited may have output still to be read, and one
    // whose output has ended may not have been reaped yet.
    return term_.process().ended() && status().how != ExitStatus::How::Running;
}

::testing::AssertionResult Terminal::WaitFor(const std::function<bool()>& condition,
                                             std::string_view what,
                                             std::chrono::milliseconds timeout) {
    // Each round tests the condition, then the end of the program, then the deadline. So the last
    // output of a program that has ended can still satisfy the wait, and a timeout of 0 still gets
    // one test.
    auto deadline = Clock::now() + timeout;
    for (;;) {
        // A terminal with synchronized updates shows a frame only once it is
        // complete; so do the tests, or what they read next may be half of
        // the frame they waited for.
        if ((!MidFrame() || Finished()) && condition()) return ::testing::AssertionSuccess();
        if (Finished())
            return ::testing::AssertionFailure()
                   << "the program ended (" << status() << ") without " << what << "\n"
                   << Dump();
        int left = MsLeft(deadline);
        if (left == 0)
            return ::testing::AssertionFailure()
                   << "waited " << timeout.count() << " ms for " << what << "\n"
                   << Dump();
        Pump(std::chrono::milliseconds(std::min(left, 50)));
    }
}

bool Terminal::MidFrame() const {
    return term_.midFrame();
}

::testing::AssertionResult Terminal::WaitForText(std::string_view text,
                                                 std::chrono::milliseconds timeout) {
    return WaitFor([&] { return Contains(text); }, "\"" + std::string(text) + "\" on the screen",
                   timeout);
}

::testing::AssertionResult Terminal::WaitForTextAt(int col, int row, std::string_view text,
                                                   std::chrono::milliseconds timeout) {
    auto wanted = [&] {
        // Count the columns the text takes (one per UTF-8 character).
        int len = 0;
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: the two bytes C3 A9
        // count as one column. The count holds only for characters one cell wide.
        for (unsigned char c : text)
            len += (c & 0xC0) != 0x80;
        return Text(col, row, len) == text;
    };
    return WaitFor(wanted,
                   "\"" + std::string(text) + "\" at column " + std::to_string(col) + ", row " +
                       std::to_string(row),
                   timeout);
}

::testing::AssertionResult Terminal::StaysQuietFor(std::chrono::milliseconds period) {
    auto deadline = Clock::now() + period;
    // Any growth counts, even bytes left over from an earlier action, so let the screen settle
    // before calling this. A period of 0 succeeds without reading.
    size_t before = Output().size();
    while (int left = MsLeft(deadline)) {
        Pump(std::chrono::milliseconds(std::min(left, 50)));
        if (Output().size() != before)
            return ::testing::AssertionFailure()
                   << "the program wrote \"" << Escaped(std::string_view(Output()).substr(before))
                   << "\" where nothing was to happen\n"
                   << Dump();
        if (status().how != ExitStatus::How::Running)
            return ::testing::AssertionFailure()
                   << "the program ended (" << status() << ") where nothing was to happen\n"
                   << Dump();
    }
    return ::testing::AssertionSuccess();
}

ExitStatus Terminal::WaitExit(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    // Running out of time is no failure here: the caller gets a status that still says Running and
    // has to check it.
    while (!Finished()) {
        int left = MsLeft(deadline);
        if (left == 0) break;
        Pump(std::chrono::milliseconds(std::min(left, 50)));
    }
    return status();
}

ExitStatus Terminal::WaitExitUnread(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    // Reaps directly because Pump would read the output. A program blocked on a full pty therefore
    // stays Running until the time is up.
    while (term_.process().Reap().how == ExitStatus::How::Running && MsLeft(deadline) > 0)
        std::this_thread::sleep_for(20ms);
    return status();
}

std::optional<bool> DecModeIn(std::string_view bytes, int mode) {
    std::optional<bool> state;
    for (size_t i = bytes.find("\x1b[?"); i != std::string_view::npos;
         i = bytes.find("\x1b[?", i + 1)) {
        size_t j = i + 3;
        while (j < bytes.size() && (std::isdigit(uint8_t(bytes[j])) || bytes[j] == ';'))
            ++j;
        // A sequence cut off at the end of the stretch, or one with another final byte such as the
        // query ESC [?2026$p, sets nothing.
        if (j >= bytes.size() || (bytes[j] != 'h' && bytes[j] != 'l')) continue;
        long n = 0;
        // k runs up to and including the final letter, which closes the last number as a semicolon
        // closes the others. In ESC [?1003;1006h, 1003 is compared at the semicolon and 1006 at
        // the h.
        for (size_t k = i + 3; k <= j; ++k) {
            if (k < j && bytes[k] != ';') {
                // The cap keeps a long run of digits from overflowing.
                n = std::min(n * 10 + (bytes[k] - '0'), 1L << 20);
                continue;
            }
            if (n == mode) state = bytes[j] == 'h';
            n = 0;
        }
    }
    return state;
}

std::optional<bool> Terminal::DecMode(int mode) const {
    return DecModeIn(Output(), mode);
}

std::string Terminal::SanitizerReport() const {
    std::string report;
    std::error_code ec;
    // If the folder cannot be opened, the error code makes this an empty range, and the report is
    // empty.
    for (const auto& entry : std::filesystem::directory_iterator(logs_.path(), ec)) {
        std::ifstream in(entry.path());
        report += std::string(std::istreambuf_iterator<char>(in), {});
    }
    return report;
}

std::string Terminal::Dump() const {
    std::ostringstream os;
    if (!term_.hasScreen()) {
        // The start is clamped so that the unsigned subtraction cannot wrap: 1000 bytes start at
        // 600, 100 bytes at 0.
        os << "no screen, " << status() << "; last bytes written: \""
           << Escaped(std::string_view(Output()).substr(Output().size() -
                                                        std::min<size_t>(Output().size(), 400)))
           << "\"\n";
        return os.str();
    }
    auto [cx, cy] = Cursor();
    os << "terminal " << cols() << "x" << rows() << ", " << status() << ", cursor at column " << cx
       << " row " << cy << (CursorVisible() ? " (shown)" : " (hidden)")
       << (AltScreen() ? ", alternate screen" : ", normal screen") << "; blank rows left out:\n";
    for (int r = 1; r <= rows(); ++r) {
        std::string row = Row(r);
        if (!row.empty()) os << std::setw(3) << r << "|" << row << "\n";
    }
    constexpr size_t kTail = 400;
    std::string_view out = Output();
    if (out.size() > kTail) out = out.substr(out.size() - kTail);
    os << "last " << out.size() << " of " << Output().size() << " bytes written: \"" << Escaped(out)
       << "\"\n";
    // Included so that a wait that failed because a sanitizer ended the program shows the cause in
    // its own message.
    std::string report = SanitizerReport();
    if (!report.empty()) os << "sanitizer report:\n" << report;
    return os.str();
}

Captured RunWithoutTerminal(const std::vector<std::string>& argv, const std::string& cwd,
                            const std::string& stdinPath, std::chrono::milliseconds timeout) {
    Captured r = testterm::RunWithoutTerminal(argv, cwd, stdinPath, timeout);
    if (!r.error.empty()) ADD_FAILURE() << r.error;
    return r;
}

void ExpectModesGivenBack(std::string_view bytes) {
    // An untouched mode yields no value and fails these comparisons, so the stretch must itself
    // contain the resets.
    EXPECT_EQ(DecModeIn(bytes, 1049), std::optional(false)) << "alternate screen (?1049)";
    EXPECT_EQ(DecModeIn(bytes, 25), std::optional(true)) << "cursor (?25)";
    EXPECT_EQ(DecModeIn(bytes, 7), std::optional(true)) << "autowrap (?7)";
    EXPECT_EQ(DecModeIn(bytes, 1003), std::optional(false)) << "any-motion mouse tracking (?1003)";
    EXPECT_EQ(DecModeIn(bytes, 1006), std::optional(false)) << "SGR mouse reports (?1006)";
    // Only an update left open fails; a stretch that never touches this mode passes.
    EXPECT_NE(DecModeIn(bytes, 2026), std::optional(true)) << "synchronized update (?2026)";
}

void ExpectModesGivenBack(const Terminal& t, size_t from) {
    // from must not exceed the output's size, or substr throws.
    ExpectModesGivenBack(std::string_view(t.Output()).substr(from));
}

void ExpectTerminalGivenBack(const Terminal& t) {
    ExpectModesGivenBack(t.Output());
    EXPECT_FALSE(t.AltScreen()) << "still on the alternate screen\n" << t.Dump();
    EXPECT_TRUE(t.CursorVisible()) << "the cursor is left hidden";
    EXPECT_EQ(t.MouseMode(), 0) << "mouse reports are left on";
}

Options UnderShell(Options program, std::string_view script, std::string shell) {
    std::string path = program.argv.empty() ? "" : program.argv[0];
    // set -m turns on job control, which a shell started with -c lacks, so the program gets a
    // process group of its own and the script goes on when it stops. Only argv[0] is carried over,
    // as $0; further arguments are dropped.
    program.argv = {std::move(shell), "-c", "set -m; " + std::string(script), path};
    return program;
}

::testing::AssertionResult StopsOn(Terminal& t, std::string* stretch, std::string_view key) {
    // Searching from here keeps the report of an earlier stop from satisfying this wait.
    const size_t from = t.Output().size();
    t.Write(key);
    const std::string report = "stopped: 148"; // 128 + SIGTSTP
    auto r = t.WaitFor([&] { return t.Output().find(report, from) != std::string::npos; },
                       "the shell's report of the stopped job");
    // Written only on success, and ends just before the report's text; stretch may be null.
    if (r && stretch) *stretch = t.Output().substr(from, t.Output().find(report, from) - from);
    return r;
}

ExitStatus PassClosingPicture(Terminal& t, std::chrono::milliseconds timeout) {
    // Call this before the handover has been read, since the mouse reset is looked for only from
    // here on.
    const size_t from = t.Output().size();
    auto handedOver = [&] {
        // The reader stops the mouse reports before the viewer starts.
        return DecModeIn(std::string_view(t.Output()).substr(from), 1003) == std::optional(false);
    };
    EXPECT_TRUE(t.WaitFor(
        [&] {
            // A program that has already ended counts as success; without this test WaitFor would
            // report its end as a failure.
            return t.status().how != ExitStatus::How::Running ||
                   t.Contains("press any key to continue") || handedOver();
        },
        "the closing picture, or the report that the viewer cannot be started", timeout));
    // The deadline starts afresh, so the whole call may take about twice the timeout.
    auto deadline = Clock::now() + timeout;
    while (t.status().how == ExitStatus::How::Running && MsLeft(deadline) > 0) {
        // The key is repeated because one typed too early may be lost; WaitExit keeps reading
        // output between keys.
        t.Write(" ");
        t.WaitExit(250ms);
    }
    return t.WaitExit(0ms);
}

} // namespace e2e
