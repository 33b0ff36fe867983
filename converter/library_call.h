// library_call.h - the ten arguments of one conversion-library call, built
// in one place from what each path found.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/error.h"

namespace kd::converter {

// The library's codec numbers.
inline constexpr int kLibraryH264 = 264;
inline constexpr int kLibraryH265 = 265;
inline constexpr int kLibraryProgramStream = 0;  // the video path is the recording itself
inline constexpr int kLibraryMuLaw = 0;
inline constexpr int kLibraryALaw = 1;
inline constexpr int kLibraryNoAudio = -1;

inline constexpr int kDefaultSampleRate = 8000;
inline constexpr int kMono = 1;
inline constexpr int kStereo = 2;
/// Program streams carry their own times; the rate only fills their gaps.
inline constexpr double kProgramStreamFrameRate = 25.0;

struct LibraryCall {
  std::string_view videoPath;
  int videoCodec = kLibraryH264;
  double frameRate = 0;
  std::string_view audioPath;  // empty: none
  int audioCodec = kLibraryNoAudio;
  int sampleRate = kDefaultSampleRate;
  int channels = kMono;
  bool enhance = false;
  std::string_view aspect;  // empty: picture unchanged
  std::string_view outputPath;
};

/// What the user chose and where the MP4 goes, the same for every path.
struct CallTarget {
  std::string_view aspect;
  bool enhance = false;
  std::string_view outputPath;
};

/// A BV file's streams: the header's codecs and audio parameters. An empty
/// audio path means the header announced no usable audio.
LibraryCall bvLibraryCall(std::string_view videoPath, int32_t headVideoCodec, double frameRate,
                          std::string_view audioPath, int32_t headAudioCodec,
                          int32_t headSampleRate, int32_t headChannelsFlag,
                          const CallTarget& target);
/// An XMeye stream's split: `codec` 264 or 265, always A-law 8 kHz mono.
LibraryCall xmeyeLibraryCall(std::string_view videoPath, int codec, double frameRate,
                             std::string_view audioPath, const CallTarget& target);
/// A program stream: the recording for the video, its extracted audio.
LibraryCall tdvrLibraryCall(std::string_view recording, std::string_view audioPath, bool muLaw,
                            const CallTarget& target);

/// Makes the call (see kdConvert).
base::Error callLibrary(const LibraryCall& call);

}  // namespace kd::converter
