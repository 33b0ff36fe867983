// first_picture.h - whether a written MP4's video can be played at all.
//
// A stream whose parameter sets are cut or garbled still copies into an MP4
// without complaint, yet no player opens it. Before such a file is called
// done, its video track is read back as a player would: the sample entry's
// parameter sets must give the picture size, and the first picture must
// decode, and so must the last key frame's.
#pragma once

#include <string>

#include "base/error.h"

namespace kd::kdffmpeg {

/// Pictures beyond 8K (8192 x 4320) are never decoded: a garbled size must
/// not make the decoder allocate without bound.
inline constexpr int kMaxPictureWidth = 8192;
inline constexpr int kMaxPictureHeight = 4320;
inline constexpr int kMaxPicturePixels = kMaxPictureWidth * kMaxPictureHeight;

/// A failure, naming `shownName`, for pictures of more than kMaxPicturePixels.
base::Error CheckPictureSize(const std::string& shownName, int width, int height);

/// Checks the MP4 at `hostPath`: its first picture and the picture of its
/// last key frame must decode, so that a stream garbled towards its end is
/// not called done either. The failure names `shownName`, the video it was
/// made from ("the video stream").
base::Error CheckFirstPicture(const std::string& hostPath, const std::string& shownName);

}  // namespace kd::kdffmpeg
