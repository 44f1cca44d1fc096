/*
 * Returns Video to its defaults, whose null grid stops text_output's drawing.
 */
#include "screen/reset.h"

#include "screen/video_setup.h"

namespace tvx {

void reset_screen() {
    Video = VideoState{};
}

} // namespace tvx
