// The console calls reaching up into the program.
#include "screen/console.h"
#include "shell/PMAIN.h"
