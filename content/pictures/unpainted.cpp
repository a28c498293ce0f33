// Placeholders for the pictures still being painted.
#include "content/pictures/gallery.h"
namespace pictures {
Picture EveningStar() { return MakePicture(8,8,16); }
Picture MallowBloom() { return MakePicture(8,8,16); }
Picture Farewell() { return MakePicture(8,8,16); }
}
