// audio_encoder.cpp - one pass or chunks in parallel, by what the filters allow.
#include "kdffmpeg/audio_encoder.h"

#include <algorithm>
#include <cstdint>

namespace kd::kdffmpeg {
namespace {

// Carries the opened encoder's settings into an unopened context through AVCodecParameters;
// time_base is copied by hand because codec parameters do not hold it.
base::Result<CodecContextPtr> CopyParameters(const AVCodecContext* encoder) {
  CodecParametersPtr parameters(avcodec_parameters_alloc());
  CodecContextPtr copy(avcodec_alloc_context3(nullptr));
  if (!parameters || !copy) return base::Error::Fail("out of memory");
  if (avcodec_parameters_from_context(parameters.get(), encoder) < 0 ||
      avcodec_parameters_to_context(copy.get(), parameters.get()) < 0) {
    return base::Error::Fail("out of memory");
  }
  copy->time_base = encoder->time_base;
  return copy;
}

// The raw file, or a failure naming it as the user knows it.
base::Result<FilePtr> OpenAudioFile(const std::string& hostPath, const std::string& shownName) {
  auto file = OpenForReading(hostPath);
  if (!file) {
    return base::Error::Fail("cannot open " + shownName + ": " + file.error().text());
  }
  return file;
}

}  // namespace

base::Result<std::unique_ptr<AudioEncoder>> AudioEncoder::Open(
    const std::string& hostPath, const std::string& shownName, const AudioSettings& settings,
    const std::optional<AudioChunking>& chunking) {
  if (auto err = ValidateAudioSettings(settings)) return err;
  auto encoder = std::make_unique<AudioEncoder>(PrivateTag{});
  encoder->hostPath_ = hostPath;
  encoder->shownName_ = shownName;
  encoder->settings_ = settings;
  auto file = OpenAudioFile(hostPath, shownName);
  if (!file) return file.error();
  encoder->file_ = std::move(*file);
  // One byte is read to tell whether the file is empty. EOF without a read error gives a null
  // encoder, and ungetc puts the byte back so decoding starts at the file's start.
  const int first = std::fgetc(encoder->file_.get());
  if (first == EOF) {
    if (std::ferror(encoder->file_.get())) {
      return base::Error::Fail("cannot read " + shownName);
    }
    return std::unique_ptr<AudioEncoder>();
  }
  std::ungetc(first, encoder->file_.get());
  // Opened here, before any run, so that codec and filter failures surface from Open.
  auto opened = AudioChunkEncoder::Open(settings);
  if (!opened) return opened.error();
  encoder->first_ = std::move(*opened);
  // A copy is kept because first_ is moved away in the chunked run, while Encoder() must still
  // answer.
  auto parameters = CopyParameters(encoder->first_->Encoder());
  if (!parameters) return parameters.error();
  encoder->parameters_ = std::move(*parameters);
  // Encoder() reads parameters_, so this must come after the copy above.
  encoder->chunking_ = chunking.value_or(
      AudioChunking{DefaultAudioWorkers(settings.sampleRate, settings.channels),
                    DefaultChunkFrames(settings.sampleRate, encoder->Encoder()->frame_size)});
  return encoder;
}

base::Error AudioEncoder::Run(const PacketSink& sink, int64_t skipSamples) {
  // A negative skip counts as none.
  const int64_t skip = std::max<int64_t>(0, skipSamples);
  // The chunks depend on the recording alone, so the file does too: with
  // one worker they are encoded one after another.
  if (!first_->FiltersSpanTheStream()) {
    // Each chunk opens the file anew through the callback, so the shared handle is closed and the
    // first encoder passes to the chunked run.
    ChunkedAudioInput input{settings_, shownName_,
                            [this] { return OpenAudioFile(hostPath_, shownName_); }, skip,
                            Encoder()->frame_size};
    file_.reset();
    return EncodeInChunks(input, chunking_, std::move(first_), sink);
  }
  // G.711 takes one byte per sample per channel, so skipping 8000 stereo samples seeks 16000
  // bytes.
  if (SeekTo(file_.get(),
             static_cast<uint64_t>(skip) * static_cast<uint64_t>(settings_.channels))) {
    return base::Error::Fail("cannot read " + shownName_);
  }
  // INT64_MAX lets the single pass read to the file's end, with times from 0; whether it ended
  // early is not needed here.
  auto ended = first_->Encode(file_.get(), shownName_, INT64_MAX, 0, sink);
  if (!ended) return ended.error();
  return {};
}

}  // namespace kd::kdffmpeg
