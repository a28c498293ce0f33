// PMOUSE: the program's interface to the DOS mouse driver (INT 33h).
//
// The operations the program calls. Every one but InitMouse does nothing
// while Mouse is 0, leaving its out-parameters as they were, so callers give
// them starting values.
#pragma once

#include "pc/dos.h"

namespace program {

extern int Mouse;
extern REGPACK reg;

int InitMouse();
void SetMouseMinMaxY(int Ymin, int Ymax);
void ShowMouse();
void HideMouse();
void GetMouseStatus(int* x, int* y, int* button);
void GetTextMouseStatus(int* x, int* y, int* button);
void SetMousePosition(int x, int y);
// The wheel's notches since the last call or status read, up negative; read
// it just before the status.
void GetMouseWheel(int* notches);

} // namespace program
