// VGA pictures: the picture viewer MRV2.DAT, a program of its own, is run
// with the picture's display mode and file, and the reader waits until it
// ends. Afterwards the mouse is reset and put back where it was.
#include "program/art/art.h"

#include "program/menu/menu.h"
#include "program/mouse/PMOUSE.h"
#include "console/console.h"
#include "program/shell/PMAIN.h"

namespace program {

int pic;

namespace {

// The viewer is the file of that name in the current folder, run under that
// very name: never looked for along the search path, never through a shell.
const char* const kViewer = "MRV2.DAT";

constexpr int kPictureEntries = 8; // of the "Feature VGA Art" menu
constexpr int kPictureMenu = 3;

struct Picture {
    const char* mode;
    const char* file;
};
// By pic, from 1. Entries 3 and 4 are drawn in 16 colours, but the viewer is
// asked for the 256-colour mode all the same. The last is the closing picture.
constexpr int kPictureCount = 9;
const Picture kPictures[kPictureCount] = {
    {"640x480x256", "MRV3.DAT"}, {"640x480x256", "MRV4.DAT"},  {"640x480x256", "MRV5.DAT"},
    {"640x480x256", "MRV6.DAT"}, {"320x200x256", "MRV7.DAT"},  {"320x200x256", "MRV8.DAT"},
    {"640x480x256", "MRV9.DAT"}, {"320x200x256", "MRV10.DAT"}, {"320x200x256", "MRV11.DAT"},
};

void ReportNoViewer() {
    gotoxy(1, 1);
    ErrorLabel();
    cprintf("%s does not exist, or not enough memory!\r\n", kViewer);
    cprintf("Free Memory: %lu bytes free\r\n", farcoreleft());
    cprintf("Free Near Memory: %lu bytes free\r\n", coreleft());
    cprintf("press any key to continue\r\n");
    textcolor(kAfterErrorColour);
    getch();
}

} // namespace

void ShowAPic() {
    for (int k = 1; k <= kPictureEntries; ++k)
        if (currentmenu == kPictureMenu && currentselect == k) pic = k;
    ShowVGA();
    NormalText();
    DrawMainMenu();
}

void ShowVGA() {
    int mx = 0, my = 0, button = 0;
    int result = 0;

    HideMouse();
    GetMouseStatus(&mx, &my, &button);

    if (pic >= 1 && pic <= kPictureCount) {
        const Picture& p = kPictures[pic - 1];
        result = spawnl(P_WAIT, kViewer, kViewer, "-SUPPRESS", "-Q", "-M", p.mode, p.file,
                        static_cast<const char*>(nullptr));
    }
    // A viewer that ran and failed in its own way has said so itself.
    if (result == -1) ReportNoViewer();

    _setcursortype(_NOCURSOR);
    // The viewer may have left the driver in any state.
    InitMouse();
    SetMouseMinMaxY(kMenuMouseMinY, kMenuMouseMaxY);
    SetMousePosition(mx, my);
    ShowMouse();
}

} // namespace program
