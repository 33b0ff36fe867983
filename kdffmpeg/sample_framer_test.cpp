// sample_framer_test.cpp - decoded 16-bit pieces of any size become the
// encoder's planar float frames: exact values, channels kept apart, pts
// without gaps, a shorter last frame; and libraries that cannot be loaded.
#include "kdffmpeg/sample_framer.h"

#include <gtest/gtest.h>

#include <vector>

#include "kdffmpeg/filter_library.h"
#include "kdffmpeg/shared_library.h"

namespace kd::kdffmpeg {
namespace {

// The opened encoder sets frame_size; the cases below are laid out around AAC's 1024.
CodecContextPtr OpenAacEncoder(int channels) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  CodecContextPtr encoder(avcodec_alloc_context3(codec));
  encoder->sample_rate = 8000;
  encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
  av_channel_layout_default(&encoder->ch_layout, channels);
  encoder->time_base = {1, 8000};
  EXPECT_EQ(avcodec_open2(encoder.get(), codec, nullptr), 0);
  return encoder;
}

// Sample `n` of channel `c`: distinct per channel, across the whole range.
int16_t SampleAt(int64_t n, int c) {
  // n * 7919 is never negative, so the remainder lies in 0..65535 and the result spans
  // -32768..32767; for n = 1 and c = 0 this is 7919 - 32768 = -24849.
  return static_cast<int16_t>((n * 7919 + c * 20011) % 65536 - 32768);
}

// Samples are numbered from `first`, so consecutive pieces continue one unbroken sequence that the
// checks can recompute.
FramePtr Decoded(int64_t first, int samples, int channels) {
  FramePtr frame = NewFrame();
  frame->format = AV_SAMPLE_FMT_S16;
  frame->sample_rate = 8000;
  frame->nb_samples = samples;
  av_channel_layout_default(&frame->ch_layout, channels);
  EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
  auto* data = reinterpret_cast<int16_t*>(frame->data[0]);
  for (int i = 0; i < samples; ++i) {
    for (int c = 0; c < channels; ++c) data[i * channels + c] = SampleAt(first + i, c);
  }
  return frame;
}

TEST(SampleFramerTest, PiecesOfAnySizeBecomeWholeFramesThenTheRest) {
  struct Case {
    int channels;
    std::vector<int> pieces;
  } cases[] = {
      {1, {4096, 4096, 7}},       // several frames per piece, a short rest
      {2, {1, 1023, 1024, 10}},   // pieces meeting frame edges exactly
      {2, {700, 700, 700, 948}},  // frames spanning pieces, no rest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.pieces));
    CodecContextPtr encoder = OpenAacEncoder(c.channels);
    const int frameSize = encoder->frame_size;
    SampleFramer framer(encoder.get());
    std::vector<FramePtr> frames;
    // The framer frees each frame once the sink returns, so the sink clones it to keep a
    // reference.
    const SampleFramer::FrameSink keep = [&frames](AVFrame* frame) {
      frames.emplace_back(av_frame_clone(frame));
      return base::Error();
    };
    int64_t total = 0;
    for (int piece : c.pieces) {
      // A failed base::Error tests true, so ASSERT_FALSE means success.
      ASSERT_FALSE(framer.Add(Decoded(total, piece, c.channels).get(), keep));
      total += piece;
    }
    ASSERT_FALSE(framer.Flush(keep));

    int64_t position = 0;
    for (size_t f = 0; f < frames.size(); ++f) {
      const AVFrame& frame = *frames[f];
      ASSERT_EQ(frame.format, AV_SAMPLE_FMT_FLTP);
      ASSERT_EQ(frame.ch_layout.nb_channels, c.channels);
      // Each pts equals the count of samples before it, so there are no gaps or overlaps.
      ASSERT_EQ(frame.pts, position);
      const bool last = f + 1 == frames.size();
      // Every frame but the last is full; for {4096, 4096, 7} that gives eight full frames and
      // then a 7-sample one.
      ASSERT_EQ(frame.nb_samples, last ? total - position : frameSize);
      for (int ch = 0; ch < c.channels; ++ch) {
        const auto* got = reinterpret_cast<const float*>(frame.extended_data[ch]);
        for (int i = 0; i < frame.nb_samples; ++i) {
          // Dividing by a power of two is exact, so the values must match bit for bit.
          ASSERT_EQ(got[i], SampleAt(position + i, ch) / 32768.0f) << "sample " << position + i;
        }
      }
      position += frame.nb_samples;
    }
    EXPECT_EQ(position, total);
  }
}

// The first full frame's failing send ends Add, and its text is returned as given.
TEST(SampleFramerTest, FailureOfTheEncoderStopsTheFraming) {
  CodecContextPtr encoder = OpenAacEncoder(1);
  SampleFramer framer(encoder.get());
  const auto err = framer.Add(Decoded(0, 4096, 1).get(),
                              [](AVFrame*) { return base::Error::Fail("encoder broke"); });
  EXPECT_EQ(err.text(), "encoder broke");
}

TEST(SharedLibraryTest, LoadsLibavfilterAndNamesWhatIsMissing) {
  auto filters = FilterLibrary::Load();
  ASSERT_TRUE(filters) << filters.error().text();
  EXPECT_NE((*filters)->avfilter_get_by_name("abuffersink"), nullptr);

  auto missing = SharedLibrary::Load("libkd-no-such-library.so.0");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().text().find("libkd-no-such-library.so.0"), std::string::npos)
      << missing.error().text();
  // The major version from the header picks the file name that matches the libavfilter built
  // against.
  auto library = SharedLibrary::Load("libavfilter.so." + std::to_string(LIBAVFILTER_VERSION_MAJOR));
  ASSERT_TRUE(library);
  EXPECT_FALSE((*library)->Symbol("kd_no_such_function"));
}

}  // namespace
}  // namespace kd::kdffmpeg
