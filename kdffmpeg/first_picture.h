// first_picture.h - whether a written MP4's video can be played at all.
//
// A stream whose parameter sets are cut or garbled still copies into an MP4
// without complaint, yet no player opens it. Before such a file is called
// done, its video track is read back as a player would: the sample entry's
// parameter sets must give the picture size, and the first picture must
// decode.
#pragma once

#include <string>

#include "base/error.h"

namespace kd::kdffmpeg {

/// Pictures beyond 8K (8192 x 4320) are never decoded: a garbled size must
/// not make the decoder allocate without bound.
inline constexpr int kMaxPicturePixels = 8192 * 4320;

/// Checks the MP4 at `hostPath`; the failure names `shownVideoPath`, the
/// video file it was made from.
base::Error CheckFirstPicture(const std::string& hostPath, const std::string& shownVideoPath);

}  // namespace kd::kdffmpeg
