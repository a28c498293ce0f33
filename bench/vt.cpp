#include "bench/vt.h"
#include "tests/e2e/child_env.h"
#include "tests/e2e/utf8.h"

#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vt {

namespace {

int MsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return int(std::max<int64_t>(left.count(), 0));
}

} // namespace

struct Hooks {
    static int TermProp(VTermProp prop, VTermValue* val, void* user) {
        if (prop == VTERM_PROP_CURSORVISIBLE)
            static_cast<Pty*>(user)->cursorVisible_ = val->boolean;
        return 1;
    }
    static void Output(const char* s, size_t len, void* user) {
        // libvterm's answers to the program's questions (device attributes).
        auto* p = static_cast<Pty*>(user);
        std::string out;
        for (size_t i = 0; i < len; ++i) {
            char c = s[i];
            bool esc = p->afterEsc_;
            p->afterEsc_ = c == '\x1b';
            if (!p->options_.answerDcs) {
                if (p->inDcs_) {
                    if (esc && c == '\\') p->inDcs_ = false;
                    continue;
                }
                if (esc && c == 'P') {
                    out.pop_back(); // the ESC
                    p->inDcs_ = true;
                    continue;
                }
            }
            out += c;
        }
        if (p->master_ >= 0 && !out.empty() && ::write(p->master_, out.data(), out.size()) < 0) {
        }
    }
};

namespace {
const VTermScreenCallbacks kCallbacks = {
    nullptr, nullptr, nullptr, Hooks::TermProp, nullptr, nullptr, nullptr, nullptr,
};
} // namespace

int CellsDiffering(const Screen& a, const Screen& b) {
    if (a.cols != b.cols || a.rows != b.rows) return std::max(a.cols * a.rows, b.cols * b.rows);
    int n = 0;
    for (size_t i = 0; i < a.cells.size(); ++i)
        n += !(a.cells[i] == b.cells[i]);
    return n;
}

Pty::Pty(Options options)
    : options_(std::move(options)), cols_(options_.cols), rows_(options_.rows) {
    if (options_.screen) {
        vt_ = vterm_new(rows_, cols_);
        vterm_set_utf8(vt_, 1);
        vterm_output_set_callback(vt_, Hooks::Output, this);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_set_callbacks(screen_, &kCallbacks, this);
        vterm_screen_reset(screen_, 1);
    }
    std::vector<std::string> env = ChildEnvironment(
        {"PATH", "HOME", "LANG", "LC_ALL", "LC_CTYPE", "USER", "LOGNAME"}, options_.env);
    std::vector<char*> envp = NullEnded(env), argv = NullEnded(options_.argv);

    winsize ws{};
    ws.ws_col = uint16_t(cols_);
    ws.ws_row = uint16_t(rows_);
    started_ = lastOutput_ = Clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) {
        std::fprintf(stderr, "forkpty: %s\n", std::strerror(errno));
        master_ = -1;
        return;
    }
    if (pid_ == 0) {
        if (chdir(options_.cwd.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

Pty::~Pty() {
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (vt_) vterm_free(vt_);
}

void Pty::Write(std::string_view bytes) {
    while (!bytes.empty() && master_ >= 0) {
        ssize_t w = ::write(master_, bytes.data(), bytes.size());
        if (w > 0) {
            bytes.remove_prefix(size_t(w));
        } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
            Pump(std::chrono::milliseconds(1));
        } else {
            return;
        }
    }
}

void Pty::Resize(int cols, int rows) {
    cols_ = cols;
    rows_ = rows;
    if (vt_) vterm_set_size(vt_, rows, cols);
    winsize ws{};
    ws.ws_col = uint16_t(cols);
    ws.ws_row = uint16_t(rows);
    ioctl(master_, TIOCSWINSZ, &ws);
}

void Pty::Feed(const char* data, size_t n) {
    const std::string& end = options_.frameEnd;
    std::string buf = held_;
    buf.append(data, n);
    held_.clear();
    size_t from = 0;
    for (;;) {
        size_t at = end.empty() ? std::string::npos : buf.find(end, from);
        if (at == std::string::npos) break;
        size_t stop = at + end.size();
        if (vt_) vterm_input_write(vt_, buf.data() + from, stop - from);
        from = stop;
        ++frames_;
        if (onFrame) onFrame();
    }
    // Hold back a tail that may be the start of a frame end.
    size_t keep = 0;
    for (size_t k = std::min(end.size() - (end.empty() ? 0 : 1), buf.size() - from); k > 0; --k)
        if (buf.compare(buf.size() - k, k, end, 0, k) == 0) {
            keep = k;
            break;
        }
    if (vt_) vterm_input_write(vt_, buf.data() + from, buf.size() - from - keep);
    held_ = buf.substr(buf.size() - keep);
}

bool Pty::Pump(std::chrono::milliseconds timeout) {
    if (master_ < 0 || eof_) return false;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, int(timeout.count())) <= 0) return true;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            bytes_ += uint64_t(n);
            lastOutput_ = Clock::now();
            if (onOutput) onOutput(std::string_view(buf, size_t(n)));
            Feed(buf, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno != EAGAIN) eof_ = true;
        break;
    }
    return !eof_;
}

bool Pty::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        int left = MsLeft(deadline);
        if (left == 0 || !Pump(std::chrono::milliseconds(std::min(left, 20)))) return condition();
    }
}

bool Pty::WaitQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
    auto start = Clock::now(), deadline = start + timeout;
    while (MsLeft(deadline) > 0) {
        if (Clock::now() - std::max(lastOutput_, start) >= quiet) return true;
        if (!Pump(std::chrono::milliseconds(5))) return true;
    }
    return false;
}

int Pty::WaitExit(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (!exited_) {
        Pump(std::chrono::milliseconds(eof_ ? 0 : 10));
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            exited_ = true;
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            break;
        }
        if (MsLeft(deadline) == 0) break;
        if (eof_) usleep(5000);
    }
    return status_;
}

std::string Pty::Text(int col, int row, int len) const {
    std::string s;
    if (!vt_) return s;
    for (int c = col; c < col + len; ++c) {
        VTermScreenCell cell;
        if (!vterm_screen_get_cell(screen_, VTermPos{row - 1, c - 1}, &cell)) continue;
        uint32_t ch = cell.chars[0];
        AppendUtf8(s, ch == 0 || ch == uint32_t(-1) ? ' ' : ch);
    }
    return s;
}

Screen Pty::Snapshot(bool asRgb) const {
    Screen s;
    s.cols = cols_;
    s.rows = rows_;
    if (!vt_) return s;
    s.cells.resize(size_t(cols_) * size_t(rows_));
    auto colour = [&](VTermColor c, bool fg) {
        Colour out;
        if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return out;
        if (asRgb) vterm_screen_convert_color_to_rgb(screen_, &c);
        if (VTERM_COLOR_IS_INDEXED(&c)) {
            out.kind = Colour::Index;
            out.value = c.indexed.idx;
        } else {
            out.kind = Colour::Rgb;
            out.value = uint32_t(c.rgb.red) << 16 | uint32_t(c.rgb.green) << 8 | c.rgb.blue;
        }
        return out;
    };
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c) {
            VTermScreenCell vc;
            Cell& cell = s.cells[size_t(r * cols_ + c)];
            if (!vterm_screen_get_cell(screen_, VTermPos{r, c}, &vc)) continue;
            cell.ch = vc.chars[0] == 0 || vc.chars[0] == uint32_t(-1) ? ' ' : vc.chars[0];
            cell.fg = colour(vc.fg, true);
            cell.bg = colour(vc.bg, false);
            cell.bold = vc.attrs.bold;
            cell.reverse = vc.attrs.reverse;
        }
    VTermPos pos;
    VTermState* state = vterm_obtain_state(vt_);
    vterm_state_get_cursorpos(state, &pos);
    VTermValue pen;
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &pen);
    s.penFg = colour(pen.color, true);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &pen);
    s.penBg = colour(pen.color, false);
    s.cursorVisible = cursorVisible_;
    s.cursorCol = pos.col;
    s.cursorRow = pos.row;
    return s;
}

std::string RoomForTerminals(int count) {
    rlimit rl{};
    getrlimit(RLIMIT_NOFILE, &rl);
    rlim_t want = rlim_t(count) * 2 + 64;
    if (rl.rlim_cur < want) {
        rl.rlim_cur = std::min(want, rl.rlim_max);
        setrlimit(RLIMIT_NOFILE, &rl);
        getrlimit(RLIMIT_NOFILE, &rl);
    }
    if (rl.rlim_cur < want)
        return "open files are limited to " + std::to_string(rl.rlim_cur) + " (" +
               std::to_string(want) + " needed; raise the hard limit with ulimit -Hn)";
    long max = 0, used = 0;
    std::ifstream("/proc/sys/kernel/pty/max") >> max;
    std::ifstream("/proc/sys/kernel/pty/nr") >> used;
    if (max > 0 && max - used < count)
        return "only " + std::to_string(max - used) + " of " + std::to_string(max) +
               " pseudo-terminals are free (" + std::to_string(count) +
               " needed; raise /proc/sys/kernel/pty/max)";
    return "";
}

double CpuSeconds(pid_t pid) {
    // The scheduler's own count in nanoseconds, where the kernel keeps it;
    // the clock ticks of stat are 10 ms coarse.
    {
        std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
        unsigned long long ns = 0;
        if (sched >> ns && ns > 0) return double(ns) / 1e9;
    }
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = s.rfind(')');
    if (close == std::string::npos) return -1;
    long utime = 0, stime = 0;
    if (std::sscanf(s.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld",
                    &utime, &stime) != 2)
        return -1;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

namespace {
long KibField(const std::string& path, const char* field) {
    std::ifstream in(path);
    std::string line;
    size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::atol(line.c_str() + n + 1);
    return -1;
}
} // namespace

long StatusKib(pid_t pid, const char* field) {
    return KibField("/proc/" + std::to_string(pid) + "/status", field);
}

long PssKib(pid_t pid) {
    return KibField("/proc/" + std::to_string(pid) + "/smaps_rollup", "Pss");
}

} // namespace vt
