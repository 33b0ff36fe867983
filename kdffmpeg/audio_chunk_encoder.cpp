// audio_chunk_encoder.cpp - G.711 to AAC-LC through libavcodec, filtered
// through libavfilter when asked.
#include "kdffmpeg/audio_chunk_encoder.h"

#include <algorithm>
#include <cmath>

#include "kdffmpeg/av_error.h"
#include "kdffmpeg/conversion.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace kd::kdffmpeg {
namespace {

// G.711 has one byte per sample and channel.
constexpr int64_t kReadSamples = 4096;
// Speech in the telephone band needs little; the encoder caps what 8 kHz allows.
constexpr int64_t kBitRatePerChannel = 32000;
// Telephone band, then FFT denoising of the steady background hiss.
constexpr int kSpeechLowHz = 200;
constexpr int kSpeechHighHz = 3400;
constexpr const char* kDenoise = "afftdn=nr=12:nf=-40";

base::Error CodecFailure(const char* what, int rc) {
  return base::Error::Fail(std::string("audio ") + what + " failed: " + AvErrorText(rc));
}

// The graph from a source of `sourceArgs` through the chain's text to a sink.
base::Error BuildGraph(const FilterLibrary& av, AVFilterGraph* graph, const std::string& sourceArgs,
                       const std::string& chain, AVFilterContext** sourceOut,
                       AVFilterContext** sinkOut) {
  if (int rc = av.avfilter_graph_create_filter(sourceOut, av.avfilter_get_by_name("abuffer"), "in",
                                               sourceArgs.c_str(), nullptr, graph);
      rc < 0) {
    return CodecFailure("filter source", rc);
  }
  if (int rc = av.avfilter_graph_create_filter(sinkOut, av.avfilter_get_by_name("abuffersink"),
                                               "out", nullptr, nullptr, graph);
      rc < 0) {
    return CodecFailure("filter sink", rc);
  }
  AVFilterContext* source = *sourceOut;
  AVFilterContext* sink = *sinkOut;
  const FilterInOutDeleter freeInOut{av.avfilter_inout_free};
  FilterInOutPtr outputs(av.avfilter_inout_alloc(), freeInOut);
  FilterInOutPtr inputs(av.avfilter_inout_alloc(), freeInOut);
  if (!outputs || !inputs) return base::Error::Fail("out of memory");
  outputs->name = av_strdup("in");
  outputs->filter_ctx = source;
  inputs->name = av_strdup("out");
  inputs->filter_ctx = sink;
  AVFilterInOut* outputsRaw = outputs.release();
  AVFilterInOut* inputsRaw = inputs.release();
  const int rc =
      av.avfilter_graph_parse_ptr(graph, chain.c_str(), &inputsRaw, &outputsRaw, nullptr);
  // The parser consumes what it links and hands back the rest.
  outputs.reset(outputsRaw);
  inputs.reset(inputsRaw);
  if (rc < 0) return CodecFailure("filter setup", rc);
  if (int configured = av.avfilter_graph_config(graph, nullptr); configured < 0) {
    return CodecFailure("filter setup", configured);
  }
  return {};
}

// The denoiser hands each sample out a window's hop late and keeps its last
// hop. The hop depends on the rate, so it is measured: a click sent through
// the denoiser alone comes out where its delay puts it.
base::Result<int64_t> DenoiserDelay(const FilterLibrary& av, int sampleRate) {
  FilterGraphPtr graph(av.avfilter_graph_alloc(), {av.avfilter_graph_free});
  if (!graph) return base::Error::Fail("out of memory");
  graph->nb_threads = 1;
  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
  const std::string rate = std::to_string(sampleRate);
  const std::string sourceArgs =
      "time_base=1/" + rate + ":sample_rate=" + rate + ":sample_fmt=flt:channel_layout=mono";
  if (auto err = BuildGraph(av, graph.get(), sourceArgs,
                            std::string(kDenoise) + ",aformat=sample_fmts=flt", &source, &sink)) {
    return err;
  }

  // Half a second with a click at a tenth of a second: the delay is a few
  // hundredths.
  const int clickAt = sampleRate / 10;
  FramePtr click = NewFrame();
  if (!click) return base::Error::Fail("out of memory");
  click->format = AV_SAMPLE_FMT_FLT;
  click->sample_rate = sampleRate;
  click->nb_samples = sampleRate / 2;
  click->pts = 0;
  av_channel_layout_default(&click->ch_layout, 1);
  if (int rc = av_frame_get_buffer(click.get(), 0); rc < 0) return CodecFailure("buffer", rc);
  auto* samples = reinterpret_cast<float*>(click->data[0]);
  std::fill(samples, samples + click->nb_samples, 0.0f);
  samples[clickAt] = 0.9f;
  if (int rc = av.av_buffersrc_add_frame(source, click.get()); rc < 0) {
    return CodecFailure("filter", rc);
  }
  if (int rc = av.av_buffersrc_add_frame(source, nullptr); rc < 0) {
    return CodecFailure("filter", rc);
  }

  FramePtr out = NewFrame();
  if (!out) return base::Error::Fail("out of memory");
  int64_t position = 0;
  int64_t loudest = clickAt;
  float loudestLevel = 0;
  for (;;) {
    const int rc = av.av_buffersink_get_frame(sink, out.get());
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
    if (rc < 0) return CodecFailure("filter", rc);
    const auto* got = reinterpret_cast<const float*>(out->data[0]);
    for (int i = 0; i < out->nb_samples; ++i) {
      if (std::fabs(got[i]) > loudestLevel) {
        loudestLevel = std::fabs(got[i]);
        loudest = position + i;
      }
    }
    position += out->nb_samples;
    av_frame_unref(out.get());
  }
  return std::max<int64_t>(0, loudest - clickAt);
}

// Telephone band, then the denoiser with its delay taken back: silence
// pushes the last samples out, and the same span is cut from the start.
base::Result<std::string> EnhanceFilters(const FilterLibrary& av, int sampleRate) {
  std::string chain = "highpass=f=" + std::to_string(kSpeechLowHz) + ",";
  // A low-pass at or above the Nyquist frequency would not be a filter at all.
  if (kSpeechHighHz < sampleRate / 2) chain += "lowpass=f=" + std::to_string(kSpeechHighHz) + ",";
  auto delay = DenoiserDelay(av, sampleRate);
  if (!delay) return delay.error();
  if (*delay == 0) return chain + kDenoise + ",";
  const std::string samples = std::to_string(*delay);
  return chain + "apad=pad_len=" + samples + "," + kDenoise + ",atrim=start_sample=" + samples +
         ",asetpts=PTS-STARTPTS,";
}

// AAC knows a fixed set of rates; another rate is resampled to the nearest
// one above it (or the highest), so that an odd rate in a header still plays.
int AacRate(const AVCodec* encoder, int rate) {
  int above = 0;
  int highest = 0;
  for (const int* r = encoder->supported_samplerates; r != nullptr && *r != 0; ++r) {
    if (*r == rate) return rate;
    if (*r > rate && (above == 0 || *r < above)) above = *r;
    highest = std::max(highest, *r);
  }
  if (above != 0) return above;
  return highest != 0 ? highest : rate;
}

}  // namespace

base::Result<std::unique_ptr<AudioChunkEncoder>> AudioChunkEncoder::Open(
    const AudioSettings& settings) {
  auto encoder = std::make_unique<AudioChunkEncoder>(PrivateTag{});
  encoder->channels_ = settings.channels;
  if (auto err = encoder->OpenCodecs(settings)) return err;
  if (auto err = encoder->BuildFilters(settings)) return err;
  return encoder;
}

base::Error AudioChunkEncoder::OpenCodecs(const AudioSettings& settings) {
  const AVCodec* decoder = avcodec_find_decoder(
      settings.codec == kAudioALaw ? AV_CODEC_ID_PCM_ALAW : AV_CODEC_ID_PCM_MULAW);
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (decoder == nullptr || encoder == nullptr) {
    return base::Error::Fail("the G.711 decoder or the AAC encoder is missing");
  }
  decoder_.reset(avcodec_alloc_context3(decoder));
  encoder_.reset(avcodec_alloc_context3(encoder));
  if (!decoder_ || !encoder_) return base::Error::Fail("out of memory");

  decoder_->sample_rate = settings.sampleRate;
  av_channel_layout_default(&decoder_->ch_layout, settings.channels);
  if (int rc = avcodec_open2(decoder_.get(), decoder, nullptr); rc < 0) {
    return CodecFailure("decoder", rc);
  }

  encoder_->sample_rate = AacRate(encoder, settings.sampleRate);
  encoder_->sample_fmt = AV_SAMPLE_FMT_FLTP;
  av_channel_layout_default(&encoder_->ch_layout, settings.channels);
  encoder_->bit_rate = kBitRatePerChannel * settings.channels;
  encoder_->profile = FF_PROFILE_AAC_LOW;
  encoder_->time_base = {1, encoder_->sample_rate};
  // MP4 keeps the decoder configuration in the sample entry.
  encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // The fast coder is several times quicker than the default search and
  // sounds the same on narrow-band speech.
  av_opt_set(encoder_->priv_data, "aac_coder", "fast", 0);
  if (int rc = avcodec_open2(encoder_.get(), encoder, nullptr); rc < 0) {
    return CodecFailure("encoder", rc);
  }
  return {};
}

base::Error AudioChunkEncoder::BuildFilters(const AudioSettings& settings) {
  if (!settings.enhance && encoder_->sample_rate == settings.sampleRate) {
    framer_ = std::make_unique<SampleFramer>(encoder_.get());
    return {};
  }
  auto loaded = FilterLibrary::Load();
  if (!loaded) return loaded.error();
  filters_ = std::move(*loaded);
  const FilterLibrary& av = *filters_;
  graph_ = FilterGraphPtr(av.avfilter_graph_alloc(), {av.avfilter_graph_free});
  if (!graph_) return base::Error::Fail("out of memory");
  // The encoder is the only consumer; threads buy nothing for 8 kHz speech.
  graph_->nb_threads = 1;

  char layout[64];
  av_channel_layout_describe(&decoder_->ch_layout, layout, sizeof layout);
  const std::string sourceArgs = "time_base=1/" + std::to_string(settings.sampleRate) +
                                 ":sample_rate=" + std::to_string(settings.sampleRate) +
                                 ":sample_fmt=" + av_get_sample_fmt_name(decoder_->sample_fmt) +
                                 ":channel_layout=" + layout;
  std::string chain;
  if (settings.enhance) {
    auto enhance = EnhanceFilters(av, settings.sampleRate);
    if (!enhance) return enhance.error();
    chain = *enhance;
  }
  if (encoder_->sample_rate != settings.sampleRate) {
    chain += "aresample=" + std::to_string(encoder_->sample_rate) + ",";
  }
  chain += "aformat=sample_fmts=fltp";
  if (auto err = BuildGraph(av, graph_.get(), sourceArgs, chain, &source_, &sink_)) return err;
  av.av_buffersink_set_frame_size(sink_, static_cast<unsigned>(encoder_->frame_size));
  return {};
}

base::Result<bool> AudioChunkEncoder::Encode(std::FILE* file, const std::string& shownName,
                                             int64_t samples, int64_t firstSample,
                                             const PacketSink& sink) {
  packetSink_ = &sink;
  firstSample_ = firstSample;
  PacketPtr packet = NewPacket();
  if (!packet) return base::Error::Fail("out of memory");
  int64_t position = 0;
  bool fileEnded = false;
  while (!stopped_ && position < samples) {
    const size_t wanted =
        static_cast<size_t>(std::min(kReadSamples, samples - position)) * channels_;
    if (int rc = av_new_packet(packet.get(), static_cast<int>(wanted)); rc < 0) {
      return CodecFailure("buffer", rc);
    }
    size_t got = std::fread(packet->data, 1, wanted, file);
    if (got < wanted) {
      if (std::ferror(file)) return base::Error::Fail("cannot read " + shownName);
      fileEnded = true;
    }
    got -= got % static_cast<size_t>(channels_);  // a cut-off last sample
    if (got > 0) {
      av_shrink_packet(packet.get(), static_cast<int>(got));
      packet->pts = packet->dts = position;
      position += static_cast<int64_t>(got) / channels_;
      if (auto err = Decode(packet.get())) return err;
    }
    av_packet_unref(packet.get());
    if (fileEnded) break;
  }
  if (stopped_) return false;
  // Flush decoder, filters or framing, and encoder in turn.
  if (auto err = Decode(nullptr)) return err;
  if (framer_) {
    if (auto err = framer_->Flush([this](AVFrame* frame) { return Encode(frame); })) return err;
  } else {
    if (int rc = filters_->av_buffersrc_add_frame(source_, nullptr); rc < 0) {
      return CodecFailure("filter", rc);
    }
    if (auto err = Filter()) return err;
  }
  if (stopped_) return false;
  if (auto err = Encode(nullptr)) return err;
  return fileEnded && !stopped_;
}

base::Error AudioChunkEncoder::Decode(AVPacket* packet) {
  if (int rc = avcodec_send_packet(decoder_.get(), packet); rc < 0) {
    return CodecFailure("decoding", rc);
  }
  FramePtr frame = NewFrame();
  if (!frame) return base::Error::Fail("out of memory");
  for (;;) {
    const int rc = avcodec_receive_frame(decoder_.get(), frame.get());
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
    if (rc < 0) return CodecFailure("decoding", rc);
    if (framer_) {
      // A stop leaves the rest of the decoded samples unencoded.
      if (auto err = framer_->Add(frame.get(), [this](AVFrame* framed) {
            return stopped_ ? base::Error() : Encode(framed);
          })) {
        return err;
      }
      continue;
    }
    if (int add = filters_->av_buffersrc_add_frame(source_, frame.get()); add < 0) {
      return CodecFailure("filter", add);
    }
    if (auto err = Filter()) return err;
  }
}

// Encodes what the graph has ready.
base::Error AudioChunkEncoder::Filter() {
  FramePtr frame = NewFrame();
  if (!frame) return base::Error::Fail("out of memory");
  for (;;) {
    const int rc = filters_->av_buffersink_get_frame(sink_, frame.get());
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
    if (rc < 0) return CodecFailure("filter", rc);
    if (auto err = Encode(frame.get())) return err;
    av_frame_unref(frame.get());
    if (stopped_) return {};
  }
}

base::Error AudioChunkEncoder::Encode(AVFrame* frame) {
  const int rc = avcodec_send_frame(encoder_.get(), frame);
  if (rc < 0) return CodecFailure("encoding", rc);
  for (;;) {
    PacketPtr packet = NewPacket();
    if (!packet) return base::Error::Fail("out of memory");
    const int got = avcodec_receive_packet(encoder_.get(), packet.get());
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return {};
    if (got < 0) return CodecFailure("encoding", got);
    packet->pts += firstSample_;
    packet->dts += firstSample_;
    if (!(*packetSink_)(std::move(packet))) {
      stopped_ = true;
      return {};
    }
  }
}

}  // namespace kd::kdffmpeg
