// mrv_mkpicture FILE OUT: paints one picture of the gallery, named by its
// file name in the magazine folder (MRV3.DAT ... MRV11.DAT), into OUT as a
// GIF. The build runs one of these a picture, so they paint side by side.
#include "content/pictures/gallery.h"

#include <cstdio>
#include <cstring>

namespace {

struct Entry {
    const char* file;
    pictures::Picture (*paint)();
};

const Entry kGallery[] = {
    {"MRV3.DAT", pictures::ChromeStillLife}, {"MRV4.DAT", pictures::SeahorseValley},
    {"MRV5.DAT", pictures::RingedPlanet},    {"MRV6.DAT", pictures::MoonlitLake},
    {"MRV7.DAT", pictures::GorseHills},      {"MRV8.DAT", pictures::BurningGold},
    {"MRV9.DAT", pictures::EveningStar},     {"MRV10.DAT", pictures::MallowBloom},
    {"MRV11.DAT", pictures::Farewell},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mrv_mkpicture MRVn.DAT OUTPUT\n");
        return 2;
    }
    for (const Entry& e : kGallery)
        if (std::strcmp(e.file, argv[1]) == 0) {
            std::string error;
            if (!pictures::WriteGif(e.paint(), argv[2], error)) {
                std::fprintf(stderr, "mrv_mkpicture: %s\n", error.c_str());
                return 1;
            }
            return 0;
        }
    std::fprintf(stderr, "mrv_mkpicture: no picture is called %s\n", argv[1]);
    return 2;
}
