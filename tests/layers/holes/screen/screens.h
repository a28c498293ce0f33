// The program may include the console calls.
#include "screen/console.h"
#include "pc/machine.h"
