/*
 * Defines the content file's shared state without opening the file.
 */
#include "article/datafile.h"

const char* datafile1 = "MRV1.DAT";
// Starts null, as static storage is zeroed.
FILE* dfp;
int article;
