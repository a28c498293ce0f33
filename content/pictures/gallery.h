// The nine pictures of the issue, each painted from nothing but its seed.
#pragma once

#include "content/pictures/paint.h"

namespace pictures {

Picture ChromeStillLife(); // MRV3.DAT, 640x480, 256 colours
Picture SeahorseValley();  // MRV4.DAT, 640x480, 256 colours
Picture RingedPlanet();    // MRV5.DAT, 640x480, 16 colours
Picture MoonlitLake();     // MRV6.DAT, 640x480, 16 colours
Picture GorseHills();      // MRV7.DAT, 320x200, 256 colours
Picture BurningGold();     // MRV8.DAT, 320x200, 256 colours
Picture EveningStar();     // MRV9.DAT, 640x480, 256 colours
Picture MallowBloom();     // MRV10.DAT, 320x200, 256 colours
Picture Farewell();        // MRV11.DAT, 320x200, 256 colours

} // namespace pictures
