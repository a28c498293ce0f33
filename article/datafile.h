// The magazine's content file, MRV1.DAT: its name, its stream and the number
// of the entry being read. Where each entry starts is TextOff.
#pragma once

#include <cstdio>

extern const char* datafile1;
extern FILE* dfp;
extern int article;
