// The console calls reaching up into the program.
#include "console/console.h"
#include "program/shell/PMAIN.h"
