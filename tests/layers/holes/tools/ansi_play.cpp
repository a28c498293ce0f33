// A content tool reaching into a host.
#include "host/terminal/terminal_host.h"
