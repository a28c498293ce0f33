// Stand-in until the driver lands: no mouse driver is installed, so InitMouse
// reports none and every other operation does nothing.
#include "mouse/PMOUSE.h"

int Mouse = 0;
REGPACK reg = {};

int InitMouse() {
    reg.r_ax = 0;
    return reg.r_ax != 0 ? 1 : 0;
}
void MouseGraphicArrow() {}
void SetMouseMinMaxX(int, int) {}
void SetMouseMinMaxY(int, int) {}
void ShowMouse() {}
void HideMouse() {}
void GetMouseStatus(int*, int*, int*) {}
void GetTextMouseStatus(int*, int*, int*) {}
void SetMousePosition(int, int) {}
void GetMouseButtonPressInfo(int*, int*, int*, int*, int*) {}
void GetMouseButtonReleaseInfo(int*, int*, int*, int*, int*) {}
void GetMouseMotionCounters(int*, int*) {}
void SetMouseMickeyRatio(int, int) {}
void SetMouseProtectPosition(int, int, int, int) {}
