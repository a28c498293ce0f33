// The smoke test's eyes (tests/terminals/run.sh):
//   look text LOG ROWS COLS   what the bytes of LOG show, one line a row, read
//                             through libvterm as the terminal would read them
//   look find LOG ROWS COLS TEXT
//                             the first cell (row, column, from 1) where TEXT
//                             stands on that screen; fails when nowhere
//   look winsize              rows, columns and pixel size of the terminal on
//                             standard input
//   look bands PPM            the horizontal bands of a screenshot that hold
//                             anything but its background colour: the lines of
//                             text on a shell's screen ("y0 y1 x0" a band,
//                             x0 its leftmost ink), 4 pixels in from the sides
//   look same A B X Y W H     whether two screenshots agree in that rectangle
//   look which X Y W H REF... -- SHOT...
//                             for each SHOT a line "SHOT N D": the REF nearest
//                             to it in that rectangle (1 the first) and the
//                             pixels they differ in; N is 0 where D is more
//                             than an eighth of the fewest pixels two REFs
//                             differ in (a terminal whose glyphs blend into
//                             what was drawn before them, mlterm, differs
//                             from itself in a few pixels)
//   look picture PPM          how a screenshot looks: its distinct colours, how
//                             dark the surround of a centred picture is, and
//                             its most common colour
#include <vterm.h>

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fputs("usage: look text LOG ROWS COLS | find LOG ROWS COLS TEXT | winsize | bands PPM | same A B X Y W H | "
               "which X Y W H REF... -- SHOT... | picture PPM\n",
               stderr);
    return 2;
}

// In one read: screenshots are megabytes, and the test build is unoptimised.
std::string ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(in ? size_t(in.tellg()) : 0, '\0');
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

void PutUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// What the bytes of the log leave on a rows x cols screen, cell by cell.
std::vector<std::vector<uint32_t>> Replay(const char* path, int rows, int cols) {
    std::string bytes = ReadAll(path);
    // script(1) opens its log with a line of its own.
    if (bytes.rfind("Script started", 0) == 0) bytes.erase(0, bytes.find('\n') + 1);
    VTerm* vt = vterm_new(rows, cols);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vt, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen);
    std::vector<std::vector<uint32_t>> cells(size_t(rows), std::vector<uint32_t>(size_t(cols), 0));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
            cells[size_t(r)][size_t(c)] = cell.chars[0] ? cell.chars[0] : ' ';
        }
    vterm_free(vt);
    return cells;
}

int Text(const char* path, int rows, int cols) {
    std::string out;
    for (const auto& row : Replay(path, rows, cols)) {
        std::string line;
        for (uint32_t c : row)
            PutUtf8(line, c);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + "\n";
    }
    std::fputs(out.c_str(), stdout);
    return 0;
}

// TEXT is plain ASCII: the labels of the menus.
int Find(const char* path, int rows, int cols, const std::string& text) {
    auto cells = Replay(path, rows, cols);
    for (size_t r = 0; r < cells.size(); ++r)
        for (size_t c = 0; c + text.size() <= cells[r].size(); ++c) {
            size_t i = 0;
            while (i < text.size() && cells[r][c + i] == uint32_t(static_cast<unsigned char>(text[i])))
                ++i;
            if (i == text.size()) {
                std::printf("%zu %zu\n", r + 1, c + 1);
                return 0;
            }
        }
    return 1;
}

int WinSize() {
    winsize ws{};
    if (ioctl(0, TIOCGWINSZ, &ws) != 0) return 1;
    std::printf("%d %d %d %d\n", ws.ws_row, ws.ws_col, ws.ws_xpixel, ws.ws_ypixel);
    return 0;
}

struct Ppm {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    unsigned Pixel(int x, int y) const {
        const unsigned char* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
    }
};

// A binary PPM (P6, maxval 255), as ImageMagick writes it.
bool ReadPpm(const char* path, Ppm& img) {
    std::string bytes = ReadAll(path);
    size_t at = 0;
    auto token = [&]() {
        while (at < bytes.size()) {
            if (bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
            } else if (std::isspace(static_cast<unsigned char>(bytes[at]))) {
                ++at;
            } else {
                break;
            }
        }
        size_t start = at;
        while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at])))
            ++at;
        return bytes.substr(start, at - start);
    };
    if (token() != "P6") return false;
    img.width = std::atoi(token().c_str());
    img.height = std::atoi(token().c_str());
    if (token() != "255" || img.width <= 0 || img.height <= 0) return false;
    ++at;
    size_t size = size_t(img.width) * size_t(img.height) * 3;
    if (bytes.size() < at + size) return false;
    img.rgb.assign(bytes.begin() + long(at), bytes.begin() + long(at + size));
    return true;
}

unsigned MostCommon(const Ppm& img) {
    std::map<unsigned, long> count;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            ++count[img.Pixel(x, y)];
    return std::max_element(count.begin(), count.end(),
                            [](auto& a, auto& b) { return a.second < b.second; })
        ->first;
}

// The outer pixels of a window are the terminal's border, where some
// terminals leave traces of what was drawn next to it (mlterm, after a
// sixel image); the bands are read inside it.
constexpr int kEdge = 4;

int Bands(const char* path) {
    Ppm img;
    if (!ReadPpm(path, img)) return 2;
    unsigned background = MostCommon(img);
    int start = -1, left = img.width;
    for (int y = 0; y <= img.height; ++y) {
        int first = -1;
        for (int x = kEdge; y < img.height && x < img.width - kEdge && first < 0; ++x)
            if (img.Pixel(x, y) != background) first = x;
        if (first >= 0) {
            if (start < 0) start = y;
            left = std::min(left, first);
        } else if (start >= 0) {
            std::printf("%d %d %d\n", start, y - 1, left);
            start = -1;
            left = img.width;
        }
    }
    return 0;
}

bool Agree(const Ppm& one, const Ppm& two, int x0, int y0, int w, int h) {
    // Shots of one window: a row at a time.
    if (one.width == two.width && one.height == two.height) {
        x0 = std::clamp(x0, 0, one.width);
        y0 = std::clamp(y0, 0, one.height);
        int x1 = std::clamp(x0 + w, x0, one.width), y1 = std::clamp(y0 + h, y0, one.height);
        for (int y = y0; y < y1; ++y) {
            size_t at = (size_t(y) * size_t(one.width) + size_t(x0)) * 3;
            if (std::memcmp(&one.rgb[at], &two.rgb[at], size_t(x1 - x0) * 3) != 0) return false;
        }
        return true;
    }
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            bool inOne = x < one.width && y < one.height, inTwo = x < two.width && y < two.height;
            if (inOne != inTwo || (inOne && one.Pixel(x, y) != two.Pixel(x, y))) return false;
        }
    return true;
}

int Same(const char* a, const char* b, int x0, int y0, int w, int h) {
    Ppm one, two;
    if (!ReadPpm(a, one) || !ReadPpm(b, two)) return 2;
    return Agree(one, two, x0, y0, w, h) ? 0 : 1;
}

// Pixels two screenshots of one size differ in within the rectangle.
long Differing(const Ppm& one, const Ppm& two, int x0, int y0, int w, int h) {
    if (one.width != two.width || one.height != two.height) return long(w) * h;
    long n = 0;
    for (int y = std::max(0, y0); y < std::min(one.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(one.width, x0 + w); ++x)
            n += one.Pixel(x, y) != two.Pixel(x, y);
    return n;
}

// Which of the whole states a screenshot shows, if any.
int Which(const std::vector<std::string>& a) {
    const int x0 = std::atoi(a[1].c_str()), y0 = std::atoi(a[2].c_str()),
              w = std::atoi(a[3].c_str()), h = std::atoi(a[4].c_str());
    auto split = std::find(a.begin() + 5, a.end(), "--");
    if (split == a.end()) return Usage();
    std::vector<Ppm> refs;
    for (auto it = a.begin() + 5; it != split; ++it) {
        refs.emplace_back();
        if (!ReadPpm(it->c_str(), refs.back())) return 2;
    }
    long apart = long(w) * h;
    for (size_t i = 0; i < refs.size(); ++i)
        for (size_t j = i + 1; j < refs.size(); ++j)
            apart = std::min(apart, Differing(refs[i], refs[j], x0, y0, w, h));
    for (auto it = split + 1; it != a.end(); ++it) {
        Ppm shot;
        size_t nearest = 0;
        long best = long(w) * h;
        if (ReadPpm(it->c_str(), shot)) {
            for (size_t i = 0; i < refs.size() && best > 0; ++i)
                if (Agree(shot, refs[i], x0, y0, w, h)) best = 0, nearest = i + 1;
            for (size_t i = 0; i < refs.size() && best > 0; ++i)
                if (long d = Differing(shot, refs[i], x0, y0, w, h); d < best) best = d, nearest = i + 1;
        }
        std::printf("%s %zu %ld\n", it->c_str(), best * 8 <= apart ? nearest : 0, best);
    }
    return 0;
}

// Distinct colours over the whole shot, its most common colour, and the
// brightest channel in the top and bottom eighth (where a picture centred
// on a black screen leaves black), away from the edges, where a terminal
// may have a border.
int Picture(const char* path) {
    Ppm img;
    if (!ReadPpm(path, img)) return 2;
    std::set<unsigned> colours;
    int surround = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            unsigned p = img.Pixel(x, y);
            colours.insert(p);
            bool inner = x >= img.width / 8 && x < img.width - img.width / 8;
            int edge = img.height / 32;
            if (inner && ((y >= edge && y < img.height / 8) ||
                          (y >= img.height - img.height / 8 && y < img.height - edge)))
                surround = std::max({surround, int(p >> 16), int((p >> 8) & 255), int(p & 255)});
        }
    std::printf("colours %zu surround %d background %06x\n", colours.size(), surround, MostCommon(img));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 4 && a[0] == "text") return Text(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (a.size() == 5 && a[0] == "find")
        return Find(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), a[4]);
    if (a.size() == 1 && a[0] == "winsize") return WinSize();
    if (a.size() == 2 && a[0] == "bands") return Bands(argv[2]);
    if (a.size() == 7 && a[0] == "same")
        return Same(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]),
                    std::atoi(argv[7]));
    if (a.size() == 2 && a[0] == "picture") return Picture(argv[2]);
    if (a.size() >= 7 && a[0] == "which") return Which(a);
    return Usage();
}
