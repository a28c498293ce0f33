// The fixed menu tables: the toolbar titles and their columns, how many
// entries each menu has, and the entry labels, drawn exactly as stored.
#pragma once

namespace program {

// Three menus on the toolbar; a menu has room for nine entries.
constexpr int kMenus = 3;
constexpr int kMenuSlots = 9;

extern const char* TBStrings[kMenus];
extern int TBLOCX[kMenus];
extern int NumSelect[kMenus];
extern const char* SELStrings[kMenus][kMenuSlots];

} // namespace program
