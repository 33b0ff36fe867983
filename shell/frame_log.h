// frame_log.h - one line per drawn frame under KDDEBUG: where its time went.
#pragma once

#include <chrono>
#include <string>

#include "ui/geom.h"
#include "ui/renderer.h"

namespace kd::shell {

/// "frame 760x520 scale 1 damage 10,7 64x34 raster 1.20 ms upload 0.31 ms
/// present 2.05 ms drawn 8,5 70x40", or with "unchanged" in place of the
/// damage and without upload and present when the frame changed nothing and
/// was not presented; "drawn" tells what was rasterised, when anything was.
std::string frameLogLine(ui::ImagePoint size, float scale, const ui::FrameStats& stats,
                         std::chrono::nanoseconds present);

}  // namespace kd::shell
