// The monotonic millisecond clock.
#pragma once

#include <cstdint>

uint64_t MonotonicMs();
