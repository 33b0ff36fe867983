// media_check.h - test helpers that look at media files with the host's
// ffprobe and ffmpeg, so that tests judge MP4 output by the reference tools.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/error.h"

namespace kd::kdffmpeg::testing {

/// ffprobe's entries of one stream ("v:0", "a:0"), e.g. "codec_name",
/// "codec_tag_string", "nb_frames", "avg_frame_rate", "duration",
/// "display_aspect_ratio", "profile", "sample_rate", "channels"; empty when
/// the file has no such stream.
using StreamInfo = std::map<std::string, std::string>;
base::Result<StreamInfo> ProbeStream(const std::string& path, const std::string& stream);

/// The number of streams of a kind ("video", "audio") in the file.
base::Result<int> CountStreams(const std::string& path, const std::string& kind);

/// The checksum of each decoded video frame, in order (`ffmpeg -f framemd5`).
/// `inputFormat` forces the demuxer for raw streams ("h264", "hevc"), or "".
base::Result<std::vector<std::string>> VideoFrameMd5(const std::string& path,
                                                     const std::string& inputFormat = "");

/// What ffmpeg warns of while it decodes the first video stream to the end
/// (non-monotonic times, broken pictures); empty when all is well.
base::Result<std::string> DecodeWarnings(const std::string& path);

/// The first audio stream decoded to mono 16-bit samples at its own rate.
/// `inputOptions` describe a raw input ("-f alaw -ar 8000 -ac 1"), or "".
base::Result<std::vector<int16_t>> DecodeAudio(const std::string& path,
                                               const std::string& inputOptions = "");

/// The pts and duration of each packet of a stream ("a:0"), in its time base.
struct PacketTime {
  int64_t pts = 0;
  int64_t duration = 0;
  friend bool operator==(const PacketTime&, const PacketTime&) = default;
};
base::Result<std::vector<PacketTime>> PacketTimes(const std::string& path,
                                                  const std::string& stream);

/// The presentation times (seconds) of the white flashes in the first video
/// stream: each run of frames whose average luma is above 200 counts once,
/// at its first frame.
base::Result<std::vector<double>> FlashTimes(const std::string& path);

/// The times (seconds from the first sample) at which a beep starts: the
/// sound rises above `level` (of full scale) after at least 0.2 s below it.
std::vector<double> BeepTimes(const std::vector<int16_t>& samples, int sampleRate, double level);

/// How late the sound is (seconds; negative: early) at each flash of the
/// MP4's picture: from the flash to its beep, a 1 kHz tone at half of full
/// scale. Fails unless every flash has its beep.
base::Result<std::vector<double>> SoundLateBy(const std::string& path);

/// The share of the signal's power at `frequency` (0 to 1).
double ToneShare(const std::vector<int16_t>& samples, int sampleRate, double frequency);

}  // namespace kd::kdffmpeg::testing
