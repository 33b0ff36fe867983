// frame_log.cpp - one line per drawn frame under KDDEBUG.
#include "shell/frame_log.h"

#include <cstdio>

namespace kd::shell {
namespace {

// Fractional milliseconds: 1200us gives 1.2, printed "1.20".
double ms(std::chrono::nanoseconds d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

// Lines longer than the 192-byte buffer are truncated by snprintf. Damage prints as origin and
// size, so {10,7}-{74,41} becomes "10,7 64x34".
std::string frameLogLine(ui::ImagePoint size, float scale, const ui::FrameStats& stats,
                         std::chrono::nanoseconds present) {
  char buf[192];
  if (!stats.Changed) {
    std::snprintf(buf, sizeof(buf), "frame %dx%d scale %g unchanged raster %.2f ms", size.X, size.Y,
                  double(scale), ms(stats.Raster));
  } else {
    const ui::ImageRect& d = stats.Damage;
    std::snprintf(buf, sizeof(buf),
                  "frame %dx%d scale %g damage %d,%d %dx%d raster %.2f ms upload %.2f ms present "
                  "%.2f ms",
                  size.X, size.Y, double(scale), d.Min.X, d.Min.Y, d.Dx(), d.Dy(), ms(stats.Raster),
                  ms(stats.Upload), ms(present));
  }
  // The buffer is copied out here so it can be reused for the optional drawn part.
  std::string line = buf;
  // Appended only for a non-empty drawn rectangle.
  if (const ui::ImageRect& r = stats.Drawn; !r.Empty()) {
    std::snprintf(buf, sizeof(buf), " drawn %d,%d %dx%d", r.Min.X, r.Min.Y, r.Dx(), r.Dy());
    line += buf;
  }
  return line;
}

}  // namespace kd::shell
