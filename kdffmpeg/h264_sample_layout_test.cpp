// h264_sample_layout_test.cpp - packets put into the MP4 layout ahead of the
// muxer make the very file the muxer makes converting them itself.
#include "kdffmpeg/h264_sample_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "kdffmpeg/mp4_writer.h"
#include "kdffmpeg/video_input.h"

namespace kd::kdffmpeg {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Packets are timed in this base by their index, one tick each.
constexpr AVRational kTimeBase = {1, 25};

std::string Media(const std::string& name) { return std::string(KD_TEST_MEDIA_DIR) + "/" + name; }

Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}

// Each packet gets pts and dts at `time` and a duration of one tick; only the packet at time 0 is
// marked as a key frame.
PacketPtr PacketOf(const Bytes& bytes, int64_t time) {
  PacketPtr packet = NewPacket();
  EXPECT_EQ(av_new_packet(packet.get(), static_cast<int>(bytes.size())), 0);
  std::copy(bytes.begin(), bytes.end(), packet->data);
  packet->pts = packet->dts = time;
  packet->duration = 1;
  if (time == 0) packet->flags |= AV_PKT_FLAG_KEY;
  return packet;
}

class H264SampleLayoutTest : public testing::Test {
 protected:
  // Opens the test recording as H.264 input and keeps its first access unit for every test to mux.
  void SetUp() override {
    auto video = VideoInput::Open(Media("video.h264"), "video.h264", 264);
    ASSERT_TRUE(video.ok()) << video.error().text();
    input_.emplace(std::move(*video));
    ASSERT_NO_FATAL_FAILURE(firstPicture_ = FirstPicture());
  }
  // Removes the folder that both muxed files of a test were written into.
  void TearDown() override { fs::remove_all(dir_); }

  // The stream's first access unit, parameter sets and all.
  Bytes FirstPicture() {
    Bytes first;
    // The callback returns false after the first packet, which stops the read; the read itself
    // must report no failure.
    EXPECT_FALSE(input_->ReadAll([&](PacketPtr packet) {
      first.assign(packet->data, packet->data + packet->size);
      return false;
    }));
    EXPECT_FALSE(first.empty());
    return first;
  }

  // The MP4 of `packets`, converted by the muxer or, with `layout`, ahead of it.
  Bytes Mux(const std::vector<Bytes>& packets, H264SampleLayout* layout, const char* name) {
    // Both runs of a case write into the same folder under different names, so the muxer's file
    // and the one converted ahead are compared whole.
    fs::create_directories(dir_);
    const fs::path path = dir_ / name;
    auto writer = Mp4Writer::Create(path.string(), name);
    EXPECT_TRUE(writer.ok());
    if (!writer) return {};
    auto track =
        writer->AddVideo(input_->Parameters(), kTimeBase, {25, 1}, {0, 1},
                         layout ? layout->ConfigurationRecord() : std::span<const uint8_t>());
    EXPECT_TRUE(track.ok());
    EXPECT_FALSE(writer->Start());
    int64_t time = 0;
    for (const Bytes& bytes : packets) {
      PacketPtr packet = PacketOf(bytes, time++);
      // With a layout each packet is rewritten before Write and the track takes the layout's
      // record; without one, the empty span leaves the parameter sets for the muxer to convert.
      if (layout) {
        EXPECT_FALSE(layout->Rewrite(packet.get()));
      }
      EXPECT_FALSE(writer->Write(*track, packet.get()));
    }
    EXPECT_FALSE(writer->Finish());
    return ReadAll(path);
  }

  std::optional<VideoInput> input_;
  Bytes firstPicture_;
  // A random suffix keeps test processes that run at once from sharing a folder.
  fs::path dir_ = fs::temp_directory_path() /
                  ("kdffmpeg-sample-layout-" + std::to_string(std::random_device()()));
};

// Random bytes with start codes of either length at every alignment.
Bytes Scrambled() {
  // A fixed seed gives the same bytes on every run.
  std::mt19937 random(7);
  Bytes bytes = {0, 0, 0, 1, 0x41};
  for (int unit = 0; unit < 40; ++unit) {
    for (int i = 0; i < 50 + unit; ++i) bytes.push_back(static_cast<uint8_t>(random()));
    // Every other unit gets an extra zero, making its code four bytes, and the unit length grows
    // by one each time, so codes fall at every offset.
    if (unit % 2 == 0) bytes.push_back(0);
    bytes.insert(bytes.end(), {0, 0, 1, 0x01});
  }
  return bytes;
}

TEST_F(H264SampleLayoutTest, WritesTheFileTheMuxerWrites) {
  const struct {
    const char* name;
    Bytes packet;
  } cases[] = {
      {"three-byte codes", {0, 0, 1, 0x41, 0xaa, 0xbb, 0, 0, 1, 0x41, 0xcc}},
      {"bytes before the first code", {0xab, 0xcd, 0, 0, 0, 1, 0x41, 0xaa}},
      {"zeros after a unit", {0, 0, 0, 1, 0x41, 0xaa, 0, 0, 0, 0, 0, 1, 0x41, 0xbb}},
      {"code in the last three bytes", {0, 0, 0, 1, 0x41, 0xaa, 0xbb, 0, 0, 1}},
      {"code in the last four bytes", {0, 0, 0, 1, 0x41, 0xaa, 0, 0, 1, 0x41}},
      {"empty unit", {0, 0, 1, 0, 0, 1, 0x41, 0xaa}},
      {"one-byte units", {0, 0, 1, 0x09, 0, 0, 1, 0x0a, 0, 0, 0, 1, 0x0b}},
      {"scrambled", Scrambled()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's packet sits between two whole pictures, so it is neither the file's first sample
    // nor its last.
    const std::vector<Bytes> packets = {firstPicture_, c.packet, firstPicture_};
    auto layout = H264SampleLayout::For(input_->Parameters());
    ASSERT_TRUE(layout.has_value());
    // The muxer's own conversion is the reference; the layout's output must match it byte for
    // byte.
    const Bytes byMuxer = Mux(packets, nullptr, "muxer.mp4");
    const Bytes ahead = Mux(packets, &*layout, "ahead.mp4");
    ASSERT_FALSE(byMuxer.empty());
    EXPECT_TRUE(ahead == byMuxer) << "sizes " << ahead.size() << " and " << byMuxer.size();
  }
}

TEST_F(H264SampleLayoutTest, LeavesOtherReferencesAndEmptiesDataWithoutUnits) {
  auto layout = H264SampleLayout::For(input_->Parameters());
  ASSERT_TRUE(layout.has_value());
  // A configuration record starts with its version, 1, where start-code parameter sets would start
  // with a zero.
  EXPECT_EQ(layout->ConfigurationRecord()[0], 1);  // a record, not start codes

  // A packet whose bytes another reference shares is rewritten in a copy.
  PacketPtr packet = PacketOf(firstPicture_, 0);
  PacketPtr other = NewPacket();
  ASSERT_EQ(av_packet_ref(other.get(), packet.get()), 0);
  ASSERT_FALSE(layout->Rewrite(packet.get()));
  EXPECT_TRUE(Bytes(other->data, other->data + other->size) == firstPicture_);
  EXPECT_NE(Bytes(packet->data, packet->data + packet->size), firstPicture_);

  // None of these holds a unit: no code, only zeros, or a lone 00 00 01 whose code lies in the
  // last three bytes, which the scan never checks.
  for (const Bytes& noUnit : {Bytes{}, Bytes{0xab, 0xcd}, Bytes{0, 0, 0, 0}, Bytes{0, 0, 1}}) {
    PacketPtr empty = PacketOf(noUnit, 1);
    ASSERT_FALSE(layout->Rewrite(empty.get()));
    EXPECT_EQ(empty->size, 0);
  }
}

TEST(H264SampleLayoutForTest, LeavesOtherCodecsAndRecordsToTheMuxer) {
  CodecParametersPtr params(avcodec_parameters_alloc());
  params->codec_type = AVMEDIA_TYPE_VIDEO;
  // HEVC is declined for its codec alone, even though its extradata holds start codes.
  params->codec_id = AV_CODEC_ID_HEVC;
  const uint8_t annexB[] = {0, 0, 0, 1, 0x40, 0x01};
  params->extradata = static_cast<uint8_t*>(av_mallocz(sizeof annexB + 64));
  std::copy(std::begin(annexB), std::end(annexB), params->extradata);
  params->extradata_size = sizeof annexB;
  EXPECT_FALSE(H264SampleLayout::For(params.get()).has_value());
  // H.264 whose extradata is a record already: the samples are lengths.
  params->codec_id = AV_CODEC_ID_H264;
  // A first byte of 1 marks a record, so the samples already carry lengths and no layout is made.
  params->extradata[0] = 1;
  EXPECT_FALSE(H264SampleLayout::For(params.get()).has_value());
}

}  // namespace
}  // namespace kd::kdffmpeg
