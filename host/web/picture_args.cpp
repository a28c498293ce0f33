#include "host/web/picture_args.h"

#include "viewer/arguments.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kViewer = "MRV2.DAT";

PictureRequest Says(std::string message, int status) {
    PictureRequest r;
    r.result = PictureRequest::Result::Refused;
    r.message = std::move(message);
    r.status = status;
    return r;
}

} // namespace

PictureRequest ReadPictureRequest(const std::vector<std::string>& argv) {
    // Started under exactly its name, as the reader starts it.
    if (argv.empty() || argv[0] != kViewer) return {};
    viewer::Arguments a;
    std::string error;
    if (!viewer::ParseArguments(std::vector<std::string>(argv.begin() + 1, argv.end()), a, error))
        return Says("MRV2.DAT: " + error + "\nTry \"MRV2.DAT --help\".", 2);
    if (a.help) return Says(viewer::Usage(), 0);
    // The viewer's first step with the file: open it. What it holds is the
    // browser's to decode.
    std::FILE* f = std::fopen(a.picture.c_str(), "rb");
    if (!f) return Says("MRV2.DAT: " + a.picture + ": " + std::strerror(errno), 1);
    std::fclose(f);
    PictureRequest r;
    r.result = PictureRequest::Result::Show;
    r.file = a.picture;
    if (a.modeGiven) {
        r.width = a.mode.width;
        r.height = a.mode.height;
    }
    return r;
}
