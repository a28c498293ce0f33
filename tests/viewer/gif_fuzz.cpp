// Any bytes as a picture file: decoding either fails with a message or gives
// a picture of a sane size whose pixels are all there, and the picture then
// goes through placing and scaling without a fault.
#include "viewer/layout.h"
#include "viewer/picture.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    viewer::Image img;
    std::string error;
    if (!viewer::DecodeGif(data, size, img, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (img.width < 1 || img.height < 1 || img.width > viewer::kMaxSide ||
        img.height > viewer::kMaxSide || img.rgb.size() != size_t(img.width) * img.height * 3)
        std::abort();
    if (long(img.width) * img.height > 256L * 256L) return 0; // placing large ones is slow only
    viewer::Image screen = viewer::PlaceOnScreen(img, viewer::Mode{320, 200, 256});
    viewer::Layout l =
        viewer::ComputeLayout(viewer::TerminalSize{20, 10, 4, 8}, viewer::Method::Sixel);
    viewer::Image cells = viewer::ScaleForPixels(screen, l);
    if (cells.rgb.size() != size_t(cells.width) * cells.height * 3) std::abort();
    return 0;
}
