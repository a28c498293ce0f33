#include "host/terminal/terminal_probe.h"

#include <cstdlib>
#include <vector>

namespace {

// The colour asked back: unlikely to be anyone's default.
constexpr int kProbeRgb[3] = {1, 2, 3};

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts(1);
    for (char c : s) {
        if (c == sep)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

bool IsNumber(const std::string& s, int value) {
    if (s.empty() || s.size() > 3) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return std::atoi(s.c_str()) == value;
}

bool IsRgb(const std::string* v, size_t n) {
    if (n != 3) return false;
    for (size_t i = 0; i < 3; ++i)
        if (!IsNumber(v[i], kProbeRgb[i])) return false;
    return true;
}

// Valid DECRQSS answers begin "1$r"; "0$r" is a request the terminal did
// not know.
bool Valid(const std::string& dcs, std::string& rest) {
    if (dcs.compare(0, 3, "1$r") != 0) return false;
    rest = dcs.substr(3);
    return true;
}

} // namespace

std::string ProbeQuestions(bool askColour, bool askUtf8) {
    std::string q;
    if (askColour) {
        q += "\x1b[48;2;" + std::to_string(kProbeRgb[0]) + ";" + std::to_string(kProbeRgb[1]) +
             ";" + std::to_string(kProbeRgb[2]) + "m";
        q += "\x1bP$qm\x1b\\";
        q += "\x1b[0m";
    }
    q += "\x1bP$q q\x1b\\"; // DECSCUSR, the cursor style
    q += "\x1b[?u";         // kitty keyboard flags
    if (askUtf8) {
        // Row 2, so that the answer is never "CSI 1 ; n R", which is also
        // F3 with a modifier. The screen is cleared before the first frame,
        // and the row is erased here for a terminal that never answers.
        q += "\x1b[2;1H\xC3\xA9\x1b[6n\x1b[2;1H\x1b[2K";
    }
    q += "\x1b[c";          // primary device attributes: the end
    return q;
}

// The background comes back as "48:2::r:g:b", "48:2:r:g:b" or
// "48;2;r;g;b" among other attributes; a terminal of 256 colours answers
// "48;5;n" instead.
bool ConfirmsTrueColour(const std::string& dcs) {
    std::string sgr;
    if (!Valid(dcs, sgr) || sgr.empty() || sgr.back() != 'm') return false;
    sgr.pop_back();
    std::vector<std::string> params = Split(sgr, ';');
    for (size_t i = 0; i < params.size(); ++i) {
        std::vector<std::string> sub = Split(params[i], ':');
        if (sub[0] != "48") continue;
        if (sub.size() > 1) {
            // Colons: 48:2:[colour space:]r:g:b
            if (sub[1] != "2") continue;
            size_t first = sub.size() == 6 ? 3 : 2;
            if (IsRgb(sub.data() + first, sub.size() - first)) return true;
        } else if (i + 4 < params.size() && params[i + 1] == "2" &&
                   IsRgb(params.data() + i + 2, 3)) {
            return true;
        }
    }
    return false;
}

int CursorStyleIn(const std::string& dcs) {
    std::string s;
    if (!Valid(dcs, s) || s.size() < 3 || s.compare(s.size() - 2, 2, " q") != 0) return -1;
    s.resize(s.size() - 2);
    // DECSCUSR styles: 0 the terminal's default to 6 a steady bar.
    if (s.size() != 1 || s[0] < '0' || s[0] > '6') return -1;
    return s[0] - '0';
}

Charset CharsetIn(const std::string& cpr) {
    std::vector<std::string> rc = Split(cpr, ';');
    if (rc.size() != 2 || !IsNumber(rc[0], 2)) return Charset::Unknown;
    if (IsNumber(rc[1], 2)) return Charset::Utf8;
    if (IsNumber(rc[1], 3)) return Charset::EightBit;
    return Charset::Unknown;
}
