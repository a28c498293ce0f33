// The menu tables. The box of a menu is sized from its longest label, so the
// credits below decide how wide the Logos and Feature VGA Art boxes open.
//
// A picture label starts with its resolution and a 0xFA middle dot; the
// literal is split after "\xFA" so the 'b' of "by" is not read as a hex digit.
#include "program/menu/tables.h"

namespace program {

const char* TBStrings[kMenus] = {"Information", "Logos", "Feature VGA Art"};
int TBLOCX[kMenus] = {20, 36, 45};
int NumSelect[kMenus] = {3, 7, 8};

const char* SELStrings[kMenus][kMenuSlots] = {
    {"Our Humble Beginning", "Site Listing", "Member Listing", "", "", "", "", "", ""},
    {"by Krait [Opal]", "by Orrin [Velvet Vault]", "by Cinder [Apiary]", "by Thessaly [Sable Wire]",
     "by Noxel [Glim]", "by Lumo [Fernhaze]", "by Wintermoth", "", ""},
    {" 640x480x256 \xFA"
     "by Tallow [Opal]",
     " 640x480x256 \xFA"
     "by Jink [Rue]",
     "640x480x16 \xFA"
     "by Paragon [Opal/Rue/Apiary]",
     " 640x480x16  \xFA"
     "by Velleity [Glim]",
     " 320x200x256 \xFA"
     "by Gorse [Fernhaze]",
     " 320x200x256 \xFA"
     "by Pyrites [Apiary]",
     " 640x480x256 \xFA"
     "by Vesper [Sable Wire]",
     " 320x200x256 \xFA"
     "by Mallow [Opal]",
     ""},
};

} // namespace program
