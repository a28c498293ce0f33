// Replies as xterm's control sequences define them (DA1, DA2, DECRPM,
// DECRPSS, CPR, XTWINOPS, XTSMGRAPHICS, XTGETTCAP), kitty's keyboard flags
// and its graphics answer; docs/INPUT.md lists them with what terminals
// were measured to send.
#include "term/replies.h"

namespace term {

namespace {

// Sorts finished tokens into terminal replies and everything else, and takes the replies apart.
// One test on the token's shape decides whether it is a reply at all; the reader runs that test
// itself, then narrows the kind by introducer, marker, intermediates and final byte. A reply it
// cannot name keeps a general kind with its raw body. Termcap answers stay hex-encoded in the
// reply until a capability is looked up by name.
std::vector<int> Numbers(std::string_view p) {
    std::vector<int> n;
    // FieldCount says 1 even for an empty string, so without this an absent list would read as a
    // single 0.
    if (p.empty()) return n;
    size_t fields = FieldCount(p);
    // Number scans from the start for each field, so the limit of 32 also bounds the work. An
    // empty field counts as 0: "1;;3" gives 1, 0, 3.
    for (size_t i = 0; i < fields && i < 32; ++i)
        n.push_back(Number(p, i, 0));
    return n;
}

bool IsMarkedReply(char marker) {
    return marker == '?' || marker == '>' || marker == '=';
}

// A cursor position report, "CSI row ; col R". Row 1 is also F3 with a
// modifier ("CSI 1 ; 5 R" in xterm), so only another row is a reply; the
// probes ask on row 2.
bool IsCursorPosition(const Token& t) {
    // A missing row reads as -1 and fails the last test, as row 1 does. "2;3" passes.
    return t.kind == Token::Kind::Csi && !t.marker && t.final == 'R' && t.intermediates.empty() &&
           NumericParams(t.params) && FieldCount(t.params) == 2 && Number(t.params, 0) > 1;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// All or nothing: an odd length or one bad digit voids the whole string. "436f" gives "Co", and an
// empty input gives an empty string, not nullopt.
std::optional<std::string> FromHex(std::string_view s) {
    if (s.size() % 2) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += char(hi * 16 + lo);
    }
    return out;
}

} // namespace

bool IsReply(const Token& t) {
    switch (t.kind) {
    case Token::Kind::String:
        return true;
    case Token::Kind::Csi:
        if (IsMarkedReply(t.marker)) return true;
        if (t.marker) return false; // '<': a mouse report
        // Wider than what ReadReply can name: a 'y' report without a marker, or a 't' with
        // intermediates, passes here and stays OtherReport there.
        return IsCursorPosition(t) || t.final == 't' || (t.final == 'y' && t.intermediates == "$");
    default:
        return false;
    }
}

Reply ReadReply(const Token& t) {
    Reply r;
    if (!IsReply(t)) return r;
    // The fallback is set first, and the branches below only replace it when a form fits
    // completely.
    r.kind = Reply::Kind::OtherReport;
    if (t.kind == Token::Kind::String) {
        r.body = t.body;
        std::string_view b = t.body;
        // The size test must come first, as the three leading bytes are read by index. "1$r2 q"
        // becomes a StatusString with ok true and text "2 q"; a leading 0 gives ok false.
        if (t.intro == 'P' && b.size() >= 3 && (b[0] == '0' || b[0] == '1') && b[2] == 'r' &&
            (b[1] == '$' || b[1] == '+')) {
            r.kind = b[1] == '$' ? Reply::Kind::StatusString : Reply::Kind::TermcapString;
            r.ok = b[0] == '1';
            r.text = b.substr(3);
        } else if (t.intro == '_' && !b.empty() && b[0] == 'G') {
            r.kind = Reply::Kind::KittyGraphics;
            // "Gi=31;OK" gives the text "OK". Without a ';' the text is empty and ok stays false.
            size_t semi = b.find(';');
            r.text =
                semi == std::string_view::npos ? std::string() : std::string(b.substr(semi + 1));
            r.ok = r.text == "OK";
            // The keys, "i=31" and the like, stay in body.
        }
        return r;
    }
    // The marker is put back in front of the parameters, but intermediates and the final byte are
    // not kept: "CSI ? 1 ; 2 c" leaves "?1;2".
    r.body = (t.marker ? std::string(1, t.marker) : std::string()) + t.params;
    // Such a report stays OtherReport with its body filled and its numbers empty.
    if (!NumericParams(t.params)) return r;
    r.numbers = Numbers(t.params);
    if (t.marker == '?' && t.intermediates.empty()) {
        switch (t.final) {
        case 'c':
            r.kind = Reply::Kind::PrimaryAttributes;
            break;
        case 'u':
            r.kind = Reply::Kind::KittyKeyboard;
            break;
        case 'S':
            r.kind = Reply::Kind::GraphicsAttributes;
            break;
        }
    } else if (t.marker == '?' && t.intermediates == "$" && t.final == 'y' &&
               r.numbers.size() == 2) {
        // Exactly two numbers are required, so whoever sees this kind can read both: "CSI ? 2026 ;
        // 2 $ y" gives 2026 and 2.
        r.kind = Reply::Kind::Mode;
    } else if (t.marker == '>' && t.final == 'c' && t.intermediates.empty()) {
        r.kind = Reply::Kind::SecondaryAttributes;
    } else if (!t.marker && IsCursorPosition(t)) {
        r.kind = Reply::Kind::CursorPosition;
    } else if (!t.marker && t.final == 't' && t.intermediates.empty()) {
        r.kind = Reply::Kind::WindowReport;
    }
    return r;
}

// Walks "name=value" pairs in hex, split by ';'. For the name "Co" the text "436f=323536" gives
// "256". An empty string means the capability is there without a value; nullopt means it was
// refused, is absent or cannot be decoded.
std::optional<std::string> TermcapValue(const Reply& r, std::string_view name) {
    if (r.kind != Reply::Kind::TermcapString || !r.ok) return std::nullopt;
    std::string_view rest = r.text;
    while (!rest.empty()) {
        size_t semi = rest.find(';');
        std::string_view pair = rest.substr(0, semi);
        size_t eq = pair.find('=');
        std::optional<std::string> key = FromHex(pair.substr(0, eq));
        // A pair whose name is not valid hex is passed over. The first match ends the search, even
        // if its value then fails to decode.
        if (key && *key == name) {
            if (eq == std::string_view::npos) return std::string(); // a boolean capability
            return FromHex(pair.substr(eq + 1));
        }
        // Must come before the next step: npos + 1 wraps to 0, nothing would be removed, and the
        // loop would not end.
        if (semi == std::string_view::npos) break;
        rest.remove_prefix(semi + 1);
    }
    return std::nullopt;
}

} // namespace term
