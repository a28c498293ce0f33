// How much memory this machine still has free for a program to allocate.
#pragma once

#include <cstdint>

// The kernel's estimate of memory available for new allocations without
// swapping (MemAvailable), or the free RAM when that is not known; 0 when
// neither can be read. Measured at most once a second.
uint64_t AvailableMemoryBytes();
