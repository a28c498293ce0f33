/*
 * Copies the decided terminal capabilities into the screen writer's shortcut switches.
 */
#include "host/terminal/output_caps.h"

OutputCaps OutputCapsOf(const term::Capabilities& c, bool plain) {
    OutputCaps caps;
    caps.repeat = c.repeat;
    caps.colourErase = c.colourErase;
    // Only scroll is masked here; the writer tests plain before repeating or erasing.
    caps.scroll = c.scroll && !plain;
    caps.plain = plain;
    return caps;
}
