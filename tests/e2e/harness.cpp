#include "tests/e2e/harness.h"
#include "tests/e2e/child_env.h"
#include "tests/e2e/utf8.h"

#include <vterm.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return int(std::max<int64_t>(left.count(), 0));
}

std::string RightTrimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Control bytes and escapes made readable, for failure messages.
std::string Escaped(std::string_view bytes) {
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
    const char* old = std::getenv(name);
    std::string value = old && *old ? std::string(old) + ":" : "";
    return value + "log_path=" + path;
}

} // namespace

std::string SgrMouse(int b, int col, int row, bool press) {
    return "\x1b[<" + std::to_string(b) + ";" + std::to_string(col) + ";" + std::to_string(row) +
           (press ? "M" : "m");
}

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.r, c.g, c.b);
    return os << buf;
}

ExitStatus ExitStatus::FromWait(int waitStatus) {
    if (WIFEXITED(waitStatus)) return Exited(WEXITSTATUS(waitStatus));
    if (WIFSIGNALED(waitStatus)) return Signalled(WTERMSIG(waitStatus));
    return {};
}

std::ostream& operator<<(std::ostream& os, const ExitStatus& s) {
    switch (s.how) {
    case ExitStatus::How::Running:
        return os << "still running";
    case ExitStatus::How::Exited:
        return os << "exit status " << s.value;
    case ExitStatus::How::Signalled:
        return os << "killed by signal " << s.value << " (" << strsignal(s.value) << ")";
    }
    return os;
}

TempDir::TempDir(std::string_view prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary folder " << pattern;
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// libvterm's callbacks, which reach the terminal's private state.
struct Hooks {
    static void Output(const char* s, size_t len, void* user) {
        auto* t = static_cast<Terminal*>(user);
        if (!t->answersStatusRequests_ && len >= 2 && s[0] == '\x1b' && s[1] == 'P') return;
        t->WriteAll(s, len, false);
    }
    static int TermProp(VTermProp prop, VTermValue* val, void* user) {
        auto* t = static_cast<Terminal*>(user);
        switch (prop) {
        case VTERM_PROP_CURSORVISIBLE:
            t->cursorVisible_ = val->boolean;
            break;
        case VTERM_PROP_ALTSCREEN:
            t->altScreen_ = val->boolean;
            break;
        case VTERM_PROP_MOUSE:
            t->mouseMode_ = val->number;
            break;
        default:
            break;
        }
        return 1;
    }
    static int PushLine(int cols, const VTermScreenCell* cells, void* user) {
        std::string line;
        for (int i = 0; i < cols; ++i) {
            if (cells[i].chars[0] == 0)
                line += ' ';
            else if (cells[i].chars[0] != uint32_t(-1))
                for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cells[i].chars[k]; ++k)
                    AppendUtf8(line, cells[i].chars[k]);
        }
        static_cast<Terminal*>(user)->scrollback_.push_back(RightTrimmed(line));
        return 1;
    }
};

namespace {
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, nullptr, Hooks::TermProp, nullptr, nullptr, Hooks::PushLine, nullptr,
};
} // namespace

Terminal::Terminal(Options options)
    : logs_("mrv-e2e-log"), cols_(options.cols), rows_(options.rows),
      answersStatusRequests_(options.answersStatusRequests), kittyKeyboard_(options.kittyKeyboard) {
    vt_ = vterm_new(rows_, cols_);
    vterm_set_utf8(vt_, options.utf8 ? 1 : 0);
    vterm_output_set_callback(vt_, Hooks::Output, this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
    vterm_screen_reset(screen_, 1);

    // Everything the child needs is made before the fork.
    std::vector<std::pair<std::string, std::string>> set = {{"TERM", options.term}};
    if (!options.colorterm.empty()) set.emplace_back("COLORTERM", options.colorterm);
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        set.emplace_back(name, WithLogPath(name, logs_.path() + "/report"));
    set.insert(set.end(), options.env.begin(), options.env.end());
    std::vector<std::string> env =
        ChildEnvironment({"PATH", "HOME", "LANG", "LC_ALL", "LC_CTYPE"}, set);
    std::vector<char*> envp = NullEnded(env), argv = NullEnded(options.argv);
    if (options.argv.empty()) {
        ADD_FAILURE() << "no program to start";
        return;
    }

    winsize ws{};
    ws.ws_col = uint16_t(cols_);
    ws.ws_row = uint16_t(rows_);
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) {
        ADD_FAILURE() << "forkpty: " << std::strerror(errno);
        return;
    }
    if (pid_ == 0) {
        if (chdir(options.cwd.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

Terminal::~Terminal() {
    if (pid_ > 0 && status_.how == ExitStatus::How::Running) {
        kill(pid_, SIGKILL);
        Reap(true);
    }
    if (master_ >= 0) close(master_);
    if (vt_) vterm_free(vt_);
    std::string report = SanitizerReport();
    if (!report.empty()) ADD_FAILURE() << "the program's sanitizers reported:\n" << report;
}

void Terminal::WriteAll(const char* data, size_t n, bool mayRead) {
    auto deadline = Clock::now() + kTimeout;
    while (n > 0 && master_ >= 0) {
        if (MsLeft(deadline) == 0) {
            ADD_FAILURE() << "the program takes no input: " << n << " bytes not written\n"
                          << Dump();
            return;
        }
        ssize_t w = ::write(master_, data, n);
        if (w > 0) {
            data += w;
            n -= size_t(w);
        } else if (w < 0 && errno == EAGAIN) {
            // The program is not reading: keep what it writes flowing so
            // that neither side blocks the other (not for libvterm's answers,
            // which are written while libvterm reads).
            pollfd p{master_, POLLOUT, 0};
            poll(&p, 1, 10);
            if (mayRead) Pump();
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else {
            return; // the program is gone
        }
    }
}

void Terminal::Write(std::string_view bytes) {
    WriteAll(bytes.data(), bytes.size(), true);
}

void Terminal::Signal(int sig) {
    if (pid_ > 0 && status_.how == ExitStatus::How::Running) kill(pid_, sig);
}

void Terminal::Resize(int cols, int rows) {
    cols_ = cols;
    rows_ = rows;
    vterm_set_size(vt_, rows, cols);
    winsize ws{};
    ws.ws_col = uint16_t(cols);
    ws.ws_row = uint16_t(rows);
    ioctl(master_, TIOCSWINSZ, &ws);
}

void Terminal::Hangup() {
    if (master_ >= 0) close(master_);
    master_ = -1;
    eof_ = true;
}

void Terminal::Reap(bool block) {
    if (pid_ <= 0 || status_.how != ExitStatus::How::Running) return;
    int st = 0;
    pid_t r;
    do
        r = waitpid(pid_, &st, block ? 0 : WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == pid_) status_ = ExitStatus::FromWait(st);
}

void Terminal::Pump(std::chrono::milliseconds timeout) {
    if (eof_) {
        // Nothing more will come; only the end of the program is awaited.
        Reap(false);
        if (status_.how == ExitStatus::How::Running && timeout.count() > 0)
            usleep(useconds_t(std::min<int64_t>(timeout.count(), 10)) * 1000);
        Reap(false);
        return;
    }
    if (master_ < 0) return;
    pollfd p{master_, POLLIN, 0};
    int r = poll(&p, 1, int(timeout.count()));
    if (r > 0) {
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) {
                output_.append(buf, size_t(n));
                // kitty answers its keyboard query before the device
                // attributes that follow it.
                if (kittyKeyboard_ &&
                    std::string_view(buf, size_t(n)).find("\x1b[?u") != std::string_view::npos)
                    WriteAll("\x1b[?0u", 5, false);
                vterm_input_write(vt_, buf, size_t(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // EIO: the last holder of the pty's other side has closed it.
            if (n == 0 || (n < 0 && errno != EAGAIN)) eof_ = true;
            break;
        }
        vterm_screen_flush_damage(screen_);
    }
    Reap(false);
}

bool Terminal::Finished() const {
    return eof_ && status_.how != ExitStatus::How::Running;
}

::testing::AssertionResult Terminal::WaitFor(const std::function<bool()>& condition,
                                             std::string_view what,
                                             std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        // A terminal with synchronized updates shows a frame only once it is
        // complete; so do the tests, or what they read next may be half of
        // the frame they waited for.
        if ((!MidFrame() || Finished()) && condition()) return ::testing::AssertionSuccess();
        if (Finished())
            return ::testing::AssertionFailure()
                   << "the program ended (" << status_ << ") without " << what << "\n"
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
    size_t begun = output_.rfind("\x1b[?2026h");
    if (begun == std::string::npos) return false;
    size_t ended = output_.rfind("\x1b[?2026l");
    return ended == std::string::npos || ended < begun;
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
    size_t before = output_.size();
    while (int left = MsLeft(deadline)) {
        Pump(std::chrono::milliseconds(std::min(left, 50)));
        if (output_.size() != before)
            return ::testing::AssertionFailure()
                   << "the program wrote \"" << Escaped(std::string_view(output_).substr(before))
                   << "\" where nothing was to happen\n"
                   << Dump();
        if (status_.how != ExitStatus::How::Running)
            return ::testing::AssertionFailure()
                   << "the program ended (" << status_ << ") where nothing was to happen\n"
                   << Dump();
    }
    return ::testing::AssertionSuccess();
}

ExitStatus Terminal::WaitExit(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (!Finished()) {
        int left = MsLeft(deadline);
        if (left == 0) break;
        Pump(std::chrono::milliseconds(std::min(left, 50)));
    }
    return status_;
}

Cell Terminal::CellAt(int col, int row) const {
    Cell cell;
    if (col < 1 || col > cols_ || row < 1 || row > rows_) return cell;
    VTermScreenCell vc;
    if (!vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &vc)) return cell;
    if (vc.chars[0] != 0 && vc.chars[0] != uint32_t(-1)) {
        cell.text.clear();
        for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && vc.chars[k]; ++k)
            AppendUtf8(cell.text, vc.chars[k]);
    }
    auto colour = [&](VTermColor c, Rgb& rgb, int& index, bool& isDefault, bool fg) {
        isDefault = fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c);
        if (VTERM_COLOR_IS_INDEXED(&c)) index = c.indexed.idx;
        vterm_screen_convert_color_to_rgb(screen_, &c);
        rgb = Rgb{c.rgb.red, c.rgb.green, c.rgb.blue};
    };
    colour(vc.fg, cell.fg, cell.fgIndex, cell.fgDefault, true);
    colour(vc.bg, cell.bg, cell.bgIndex, cell.bgDefault, false);
    cell.reverse = vc.attrs.reverse;
    cell.bold = vc.attrs.bold;
    cell.blink = vc.attrs.blink;
    return cell;
}

std::string Terminal::Text(int col, int row, int len) const {
    std::string s;
    for (int c = col; c < col + len; ++c)
        s += CellAt(c, row).text;
    return s;
}

std::string Terminal::Row(int row) const {
    return RightTrimmed(Text(1, row, cols_));
}

bool Terminal::Contains(std::string_view text) const {
    return FindRow(text) != 0;
}

int Terminal::FindRow(std::string_view text) const {
    for (int r = 1; r <= rows_; ++r)
        if (Row(r).find(text) != std::string::npos) return r;
    return 0;
}

std::vector<std::string> Terminal::History() const {
    std::vector<std::string> lines = scrollback_;
    int last = rows_;
    while (last > 0 && Row(last).empty())
        --last;
    for (int r = 1; r <= last; ++r)
        lines.push_back(Row(r));
    return lines;
}

std::pair<int, int> Terminal::Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.col + 1, pos.row + 1};
}

std::optional<bool> DecModeIn(std::string_view bytes, int mode) {
    std::optional<bool> state;
    for (size_t i = bytes.find("\x1b[?"); i != std::string_view::npos;
         i = bytes.find("\x1b[?", i + 1)) {
        size_t j = i + 3;
        while (j < bytes.size() && (std::isdigit(uint8_t(bytes[j])) || bytes[j] == ';'))
            ++j;
        if (j >= bytes.size() || (bytes[j] != 'h' && bytes[j] != 'l')) continue;
        long n = 0;
        for (size_t k = i + 3; k <= j; ++k) {
            if (k < j && bytes[k] != ';') {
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
    return DecModeIn(output_, mode);
}

std::string Terminal::SanitizerReport() const {
    std::string report;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(logs_.path(), ec)) {
        std::ifstream in(entry.path());
        report += std::string(std::istreambuf_iterator<char>(in), {});
    }
    return report;
}

std::string Terminal::Dump() const {
    std::ostringstream os;
    auto [cx, cy] = Cursor();
    os << "terminal " << cols_ << "x" << rows_ << ", " << status_ << ", cursor at column " << cx
       << " row " << cy << (cursorVisible_ ? " (shown)" : " (hidden)")
       << (altScreen_ ? ", alternate screen" : ", normal screen") << "; blank rows left out:\n";
    for (int r = 1; r <= rows_; ++r) {
        std::string row = Row(r);
        if (!row.empty()) os << std::setw(3) << r << "|" << row << "\n";
    }
    constexpr size_t kTail = 400;
    std::string_view out = output_;
    if (out.size() > kTail) out = out.substr(out.size() - kTail);
    os << "last " << out.size() << " of " << output_.size() << " bytes written: \"" << Escaped(out)
       << "\"\n";
    std::string report = SanitizerReport();
    if (!report.empty()) os << "sanitizer report:\n" << report;
    return os.str();
}

Captured RunWithoutTerminal(const std::vector<std::string>& argv, const std::string& cwd,
                            const std::string& stdinPath, std::chrono::milliseconds timeout) {
    Captured result;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return result;
    }
    std::vector<std::string> args = argv;
    std::vector<char*> cargs;
    for (std::string& a : args)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // No controlling terminal at all, as under a service manager.
        setsid();
        int in = open(stdinPath.c_str(), O_RDONLY);
        if (in < 0 || chdir(cwd.c_str()) != 0) _exit(126);
        dup2(in, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in, out[0], out[1], err[0], err[1]})
            close(fd);
        execve(cargs[0], cargs.data(), environ);
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    auto deadline = Clock::now() + timeout;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0 && MsLeft(deadline) > 0) {
        if (poll(fds, 2, MsLeft(deadline)) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& p : fds)
        if (p.fd >= 0) close(p.fd);
    int st = 0;
    pid_t r = waitpid(pid, &st, WNOHANG);
    while (r == 0 && MsLeft(deadline) > 0) {
        usleep(5000);
        r = waitpid(pid, &st, WNOHANG);
    }
    if (r == pid) {
        result.status = ExitStatus::FromWait(st);
    } else {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
    }
    return result;
}

ExitStatus PassClosingPicture(Terminal& t, std::chrono::milliseconds timeout) {
    const size_t from = t.Output().size();
    auto handedOver = [&] {
        // The reader stops the mouse reports before the viewer starts.
        return DecModeIn(std::string_view(t.Output()).substr(from), 1003) == std::optional(false);
    };
    EXPECT_TRUE(t.WaitFor(
        [&] {
            return t.status().how != ExitStatus::How::Running ||
                   t.Contains("press any key to continue") || handedOver();
        },
        "the closing picture, or the report that the viewer cannot be started", timeout));
    auto deadline = Clock::now() + timeout;
    while (t.status().how == ExitStatus::How::Running && MsLeft(deadline) > 0) {
        t.Write(" ");
        t.WaitExit(250ms);
    }
    return t.WaitExit(0ms);
}

} // namespace e2e
