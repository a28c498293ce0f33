// The program may include the console calls.
#include "console/console.h"
#include "pc/machine.h"
