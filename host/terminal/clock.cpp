/*
 * Folds the system's monotonic clock into whole milliseconds, dropping the remainder.
 */
#include "host/terminal/clock.h"

#include <time.h>

uint64_t MonotonicMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}
