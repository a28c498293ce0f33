// The magazine's content file, MRV1.DAT: its name, its stream and the number
// of the entry being read. Where each entry starts is TextOff.
#pragma once

#include <cstdio>

namespace program {

extern const char* datafile1;
extern FILE* dfp;
extern int article;

// Opens `path` for binary reading when it is a regular file, as the content
// file must be; anything else (a folder, a FIFO, a device, a link to one)
// gives null as a missing file does, without waiting for a writer and
// without reading a byte.
FILE* OpenRegularFile(const char* path);

} // namespace program
