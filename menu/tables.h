// The fixed menu tables: the toolbar titles and their columns, how many
// entries each menu has, and the entry labels, drawn exactly as stored.
#pragma once

extern const char* TBStrings[3];
extern int TBLOCX[3];
extern int NumSelect[3];
extern const char* SELStrings[3][9];
