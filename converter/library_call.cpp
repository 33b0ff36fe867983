// library_call.cpp - each path's library arguments.
#include "converter/library_call.h"

#include "converter/bv_parse.h"
#include "converter/library.h"

namespace kd::converter {

// Any header video codec other than kBVVideoH265 maps to H.264; a sample rate of zero or below
// becomes 8000, and a nonzero channels flag means stereo. For example, a rate of 0 and a flag of 0
// give 8000 Hz mono. The header's audio codec passes through unchanged only when an audio path is
// present, else the library gets kLibraryNoAudio.
LibraryCall bvLibraryCall(std::string_view videoPath, int32_t headVideoCodec, double frameRate,
                          std::string_view audioPath, int32_t headAudioCodec,
                          int32_t headSampleRate, int32_t headChannelsFlag,
                          const CallTarget& target) {
  const bool audio = !audioPath.empty();
  return LibraryCall{.videoPath = videoPath,
                     .videoCodec = headVideoCodec == kBVVideoH265 ? kLibraryH265 : kLibraryH264,
                     .frameRate = frameRate,
                     .audioPath = audioPath,
                     .audioCodec = audio ? headAudioCodec : kLibraryNoAudio,
                     .sampleRate = headSampleRate > 0 ? headSampleRate : kDefaultSampleRate,
                     .channels = headChannelsFlag != 0 ? kStereo : kMono,
                     .enhance = target.enhance,
                     .aspect = target.aspect,
                     .outputPath = target.outputPath};
}

// The codec is passed as given, with no mapping, so the caller must supply the library's own
// numbers.
LibraryCall xmeyeLibraryCall(std::string_view videoPath, int codec, double frameRate,
                             std::string_view audioPath, const CallTarget& target) {
  return LibraryCall{.videoPath = videoPath,
                     .videoCodec = codec,
                     .frameRate = frameRate,
                     .audioPath = audioPath,
                     .audioCodec = kLibraryALaw,
                     .sampleRate = kDefaultSampleRate,
                     .channels = kMono,
                     .enhance = target.enhance,
                     .aspect = target.aspect,
                     .outputPath = target.outputPath};
}

// Video codec 0 tells the library to read the recording itself as the video, at the fixed 25 fps
// gap rate; a false muLaw selects A-law (1).
LibraryCall tdvrLibraryCall(std::string_view recording, std::string_view audioPath, bool muLaw,
                            const CallTarget& target) {
  return LibraryCall{.videoPath = recording,
                     .videoCodec = kLibraryProgramStream,
                     .frameRate = kProgramStreamFrameRate,
                     .audioPath = audioPath,
                     .audioCodec = muLaw ? kLibraryMuLaw : kLibraryALaw,
                     .sampleRate = kDefaultSampleRate,
                     .channels = kMono,
                     .enhance = target.enhance,
                     .aspect = target.aspect,
                     .outputPath = target.outputPath};
}

base::Error callLibrary(const LibraryCall& call) {
  // The fields go out in kdConvert's parameter order; the string_views must stay valid until the
  // call returns.
  return kdConvert(call.videoPath, call.videoCodec, call.frameRate, call.audioPath, call.audioCodec,
                   call.sampleRate, call.channels, call.enhance, call.aspect, call.outputPath);
}

}  // namespace kd::converter
