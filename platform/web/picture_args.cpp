/*
 * Checks a picture viewer command line and turns it into a request holding the file name and the
 * mode's size. Another program name gives the default result, so the caller can tell it from a
 * refusal, which carries a message. Nothing is drawn here.
 */
#include "platform/web/picture_args.h"

#include <cstdio>

namespace {

constexpr const char* kViewer = "MRV2.DAT";

struct Mode {
    const char* name;
    int width, height;
};

// The VGA modes the viewer can set.
constexpr Mode kModes[] = {
    {"320x200x256", 320, 200},
    {"640x400x256", 640, 400},
    {"640x480x16", 640, 480},
    {"640x480x256", 640, 480},
};

PictureRequest Refuse(std::string message) {
    PictureRequest r;
    r.result = PictureRequest::Result::Refused;
    r.message = std::move(message);
    return r;
}

} // namespace

PictureRequest ReadPictureRequest(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0] != kViewer) return {};
    if (argv.size() != 6 || argv[1] != "-SUPPRESS" || argv[2] != "-Q" || argv[3] != "-M")
        return Refuse("usage: MRV2.DAT -SUPPRESS -Q -M WIDTHxHEIGHTxCOLOURS FILE");
    const Mode* mode = nullptr;
    for (const Mode& m : kModes)
        if (argv[4] == m.name) mode = &m;
    if (!mode) return Refuse("MRV2.DAT: unknown mode " + argv[4]);
    // The file is opened only to test that it can be, then closed; the request carries its name,
    // not a handle.
    std::FILE* f = std::fopen(argv[5].c_str(), "rb");
    if (!f) return Refuse("MRV2.DAT: cannot open " + argv[5]);
    std::fclose(f);
    PictureRequest r;
    r.result = PictureRequest::Result::Show;
    r.file = argv[5];
    r.width = mode->width;
    r.height = mode->height;
    return r;
}
