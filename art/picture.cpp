// VGA pictures. Until the viewer is built, a picture shows nothing.
#include "art/art.h"

#include "menu/menu.h"

int pic = 1;

void ShowAPic() {
    DrawMainMenu();
}
void ShowVGA() {}
