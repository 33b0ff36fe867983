// ps_convert.cpp - the program-stream path: extract the audio into a
// temporary file, detect its law, hand the recording and the audio to the
// library.
#include "converter/ps_convert.h"

#include "base/path.h"
#include "converter/buffered_writer.h"
#include "converter/library_call.h"
#include "converter/open_input.h"
#include "converter/paths.h"
#include "converter/ps_law.h"
#include "converter/ps_parse.h"
#include "converter/read_ahead.h"
#include "converter/recording_watch.h"
#include "converter/temp_files.h"

namespace kd::converter {

ExtractResult extractMPEGPSAudio(std::string_view input, std::string_view output) {
  // Opened as a regular file, then handed to the open-file form, which reads from the start.
  base::Result<base::File> in = base::File::OpenRegular(input);
  if (!in) return {0, in.error()};
  return extractMPEGPSAudio(*in, output);
}

ExtractResult extractMPEGPSAudio(base::File& input, std::string_view output) {
  base::Result<base::File> outFile = base::File::Create(output, base::CreateMode::kTruncate);
  if (!outFile) return {0, outFile.error()};
  BufferedWriter out(*outFile);
  uint64_t total = 0;
  // The total grows only after a write succeeds, so on failure it reports the bytes handed over
  // before that point.
  const auto sink = [&](std::span<const uint8_t> payload) {
    if (auto err = out.write(payload)) return err;
    total += payload.size();
    return base::Error();
  };
  // Reading starts wherever the file stands, not at byte 0; ReadAhead is told that offset.
  base::Result<uint64_t> from = input.Position();
  if (!from) return {0, from.error()};
  FileSource file(input);
  ReadAhead source(file, *from);
  AudioPayloadStream payloads(sink);
  for (;;) {
    base::Result<std::span<const uint8_t>> bytes = source.next(kIOBufferSize);
    if (!bytes) return {total, bytes.error()};
    // An empty span marks the end of the input.
    if (bytes->empty()) break;
    if (auto err = payloads.feed(*bytes)) return {total, err};
  }
  // Called once after the last feed; its error is reported together with the running total.
  if (auto err = payloads.finish()) return {total, err};
  if (auto err = out.flush()) return {total, err};
  // Data the system has not yet written can still fail here.
  if (auto err = outFile->Close()) return {total, err};
  return {total, {}};
}

std::string detectG711(std::string_view input) {
  base::Result<base::File> in = base::File::OpenRegular(input);
  // An input that cannot be opened is judged A-law, as promised for unreadable input.
  if (!in) return "pcm_alaw";
  return detectG711(*in);
}

std::string detectG711(base::File& input) {
  FileSource source(input);
  return detectG711(source);
}

base::Error tdvrConvert(std::string_view input, std::string_view output, std::string_view aspect,
                        bool enhance) {
  // An open failure is returned as is; otherwise the open-file form does the work on the same
  // handle.
  return withInput(input, [&](base::File& in) { return tdvrConvert(in, output, aspect, enhance); });
}

base::Error tdvrConvert(base::File& input, std::string_view output, std::string_view aspect,
                        bool enhance) {
  // The watch is started before any reading, and every failure during extraction is passed through
  // its explain.
  base::Result<RecordingWatch> watch = RecordingWatch::Start(input);
  if (!watch) return watch.error();
  base::Result<TempFolder> folder = TempFolder::Create(TempFolderKind::kTdvr);
  if (!folder) return folder.error();
  // The file is named "audio.alaw" even when the law turns out to be µ-law; the codec number, not
  // the name, tells the library.
  const std::string audioPath = base::JoinPath(folder->path(), "audio.alaw");
  ExtractResult extracted = extractMPEGPSAudio(input, audioPath);
  if (extracted.error) return watch->explain(extracted.error);
  // Zero bytes means no 0xC0 packet carried any payload, so there is nothing to convert.
  if (extracted.written == 0) {
    return watch->explain(base::Error::Fail("raw G.711 audio not found"));
  }
  // The law is judged on the recording itself, read again from its start.
  const bool muLaw = !input.Rewind() && detectG711(input) == "pcm_mulaw";
  // The library reads the recording again and watches it itself.
  if (auto err = watch->check()) return err;
  // muLaw is false, so the audio is treated as A-law, whenever rewinding failed. The temp folder
  // is a local, so the audio file stays while the library reads it by path.
  return callLibrary(tdvrLibraryCall(input.path(), audioPath, muLaw,
                                     {.aspect = aspect, .enhance = enhance, .outputPath = output}));
}

}  // namespace kd::converter
