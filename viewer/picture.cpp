/*
 * Turns a GIF file into an RGB image with giflib, drawing the first image in the file onto a black
 * canvas of the logical screen's size. LoadPicture reads the whole file into memory under a size
 * limit and passes the bytes to DecodeGif, which lets giflib pull them through ReadSource.
 * Failures come back as false plus a phrase without a subject, such as "is empty", and LoadPicture
 * puts the path in front. The caller's image is written only once every line has decoded.
 */
#include "viewer/picture.h"

#include <gif_lib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace viewer {

namespace {

// A read position in bytes owned by the caller, which must outlive the giflib handle that points
// here; pos never passes size.
struct Source {
    const uint8_t* data;
    size_t size, pos;
    // DecodeGif uses these to tell a byte that arrived and was refused from one that never came.
    int lastAsked = 0, lastGot = 0; // the last read giflib made
};

// The giflib read callback. A short count is how giflib learns that the data ran out: with size
// 10, pos 8 and n 5 it copies 2 bytes and returns 2. A negative n copies nothing.
int ReadSource(GifFileType* gif, GifByteType* buf, int n) {
    auto* src = static_cast<Source*>(gif->UserData);
    size_t left = src->size - src->pos;
    size_t take = n < 0 ? 0 : std::min(left, size_t(n));
    std::memcpy(buf, src->data + src->pos, take);
    src->pos += take;
    src->lastAsked = n;
    src->lastGot = int(take);
    return int(take);
}

// Lets unique_ptr close the handle on every return path of DecodeGif; the closing error is
// dropped, as the outcome is already settled by then.
struct CloseGif {
    void operator()(GifFileType* gif) const {
        int err = 0;
        DGifCloseFile(gif, &err);
    }
};

// The test on pos comes first, so it overrides whatever code giflib gave. The codes below it
// matter only while unread bytes remain.
std::string Fault(int code, const Source& src) {
    // Whatever giflib calls it, a fault once all the data is read means the
    // file was cut short.
    if (src.pos >= src.size || code == D_GIF_ERR_READ_FAILED || code == D_GIF_ERR_EOF_TOO_SOON)
        return "is cut short";
    if (code == D_GIF_ERR_NOT_GIF_FILE) return "is not a GIF picture";
    if (code == D_GIF_ERR_NOT_ENOUGH_MEM) return "is too large to decode";
    const char* what = GifErrorString(code);
    return std::string("is damaged (") + (what ? what : "unknown fault") + ")";
}

// Rows of an interlaced image come in four passes; the row each decoded line
// belongs to.
std::vector<int> InterlacedRows(int height) {
    // Entry i is the row of the i-th decoded line. For height 10 the passes give 0 8, then 4, then
    // 2 6, then 1 3 5 7 9: each row exactly once.
    std::vector<int> rows;
    rows.reserve(size_t(height));
    static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass])
            rows.push_back(y);
    return rows;
}

} // namespace

bool DecodeGif(const uint8_t* data, size_t size, Image& out, std::string& error) {
    if (size == 0) {
        error = "is empty";
        return false;
    }
    // The length test must stay first, as memcmp reads six bytes.
    if (size < 6 || (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0)) {
        error = "is not a GIF picture";
        return false;
    }
    // Declared before the handle, so it is destroyed after it: giflib keeps a pointer to it.
    Source src{data, size, 0};
    int code = 0;
    std::unique_ptr<GifFileType, CloseGif> gif(DGifOpen(&src, ReadSource, &code));
    // Without a handle the fault is in code; from here on it is read from gif->Error.
    if (!gif) {
        error = Fault(code, src);
        return false;
    }

    // -1 matches no pixel index, so nothing is transparent until a graphics control block names a
    // colour.
    int transparent = -1;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) {
            error = Fault(gif->Error, src);
            return false;
        }
        if (record == TERMINATE_RECORD_TYPE) {
            error = "holds no picture";
            return false;
        }
        if (record == EXTENSION_RECORD_TYPE) {
            int kind = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &kind, &block) == GIF_ERROR) {
                error = Fault(gif->Error, src);
                return false;
            }
            // block[0] is the length of the sub-block and its data starts at block + 1; the
            // control block needs four bytes.
            if (kind == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock gcb;
                DGifExtensionToGCB(block[0], block + 1, &gcb);
                transparent = gcb.TransparentColor;
            }
            // An extension has to be read to its end, where block becomes null, before the next
            // record can be asked for.
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) {
                    error = Fault(gif->Error, src);
                    return false;
                }
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) {
            error = "is damaged (unknown record)";
            return false;
        }
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
            // The last byte giflib reads here is the LZW minimum code size;
            // one above 8 it calls a failed read, which it is not.
            if (gif->Error == D_GIF_ERR_READ_FAILED && src.lastAsked == 1 && src.lastGot == 1 &&
                data[src.pos - 1] > 8) {
                error = "is damaged (an LZW minimum code size of " +
                        std::to_string(data[src.pos - 1]) + "; at most 8)";
                return false;
            }
            error = Fault(gif->Error, src);
            return false;
        }
        // Stops at the first image descriptor, so later frames of an animation are not read.
        break;
    }

    const GifImageDesc& desc = gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0) {
        error = "is damaged (an image of no size)";
        return false;
    }
    // A logical screen of no size is taken to be the image's own.
    int width = gif->SWidth > 0 ? gif->SWidth : desc.Left + desc.Width;
    int height = gif->SHeight > 0 ? gif->SHeight : desc.Top + desc.Height;
    // Checked before anything is allocated from these sizes. The image is tested as well as the
    // screen, since it may be the larger and its width sets the line buffer.
    if (desc.Width > kMaxSide || desc.Height > kMaxSide || width > kMaxSide || height > kMaxSide ||
        long(width) * height > kMaxPixels || long(desc.Width) * desc.Height > kMaxPixels) {
        error = "is too large (" + std::to_string(std::max(width, desc.Width)) + "x" +
                std::to_string(std::max(height, desc.Height)) + " pixels)";
        return false;
    }
    // The image's own colour table takes precedence over the global one.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0 || !map->Colors) {
        error = "is damaged (no colour table)";
        return false;
    }

    Image img;
    img.width = width;
    img.height = height;
    img.rgb.assign(size_t(width) * size_t(height) * 3, 0);
    std::vector<GifPixelType> line(size_t(desc.Width));
    std::vector<int> rows;
    if (desc.Interlace) rows = InterlacedRows(desc.Height);
    for (int i = 0; i < desc.Height; ++i) {
        if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) {
            error = Fault(gif->Error, src);
            return false;
        }
        int y = desc.Top + (desc.Interlace ? rows[size_t(i)] : i);
        // The line had to be decoded anyway to reach the next one. This cannot be a break: an
        // interlaced image of 16 rows on a screen of 10 comes as 0, 8, 4, 12, 2 and so on, so
        // visible rows follow a hidden one.
        if (y >= height) continue;
        uint8_t* row = img.rgb.data() + size_t(y) * size_t(width) * 3;
        // Columns past the right edge of the screen are cut off.
        for (int x = 0; x < desc.Width && desc.Left + x < width; ++x) {
            int index = line[size_t(x)];
            // Transparent pixels, and indices past the end of a short colour
            // table, stay black.
            if (index == transparent || index >= map->ColorCount) continue;
            const GifColorType& c = map->Colors[index];
            uint8_t* p = row + size_t(desc.Left + x) * 3;
            p[0] = c.Red;
            p[1] = c.Green;
            p[2] = c.Blue;
        }
    }
    // Reached only when all lines decoded; a picture cut short leaves out untouched.
    out = std::move(img);
    return true;
}

bool LoadPicture(const std::string& path, Image& out, std::string& error) {
    // Looked at before it is opened, as the reader looks at its content
    // file: opening a FIFO waits for a writer, a device may never end. And
    // again once open, in case the name was given to something else.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = path + ": is not a GIF picture (not a regular file)";
        return false;
    }
    // O_NONBLOCK keeps the open from waiting if the name has become a FIFO, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Holds the address of fd, not a copy, and closes it on every return below.
    std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* f) { close(*f); });
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + ": is not a GIF picture (not a regular file)";
        return false;
    }
    if (st.st_size > long(kMaxFileBytes)) {
        error = path + ": is too large to be a picture";
        return false;
    }
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        // Counted again while reading, because the file may grow after fstat; a file of exactly
        // kMaxFileBytes passes both tests.
        if (data.size() + size_t(n) > kMaxFileBytes) {
            error = path + ": is too large to be a picture";
            return false;
        }
        data.insert(data.end(), buf, buf + n);
    }
    // An empty file arrives here with size 0, which DecodeGif refuses before it touches the
    // pointer.
    if (!DecodeGif(data.data(), data.size(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

} // namespace viewer
