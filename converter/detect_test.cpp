// Tests of recognising a recording's kind.
#include "converter/detect.h"

#include <gtest/gtest.h>

#include <string>

#include "converter/converter.h"
#include "converter/test_support.h"

namespace kd::converter {
namespace {

using fixtures::Bytes;
using namespace std::literals;

// Fills `size` bytes with 0x11, which holds no zero byte and so can never form a start code by
// accident. It copies `start` to offset 0, then `what` at `offset`, where it overwrites `start` if
// they overlap; offset plus the length of `what` must fit in `size`.
Bytes At(size_t size, size_t offset, std::string_view what, Bytes start = {}) {
  Bytes b(size, 0x11);
  std::copy(start.begin(), start.end(), b.begin());
  std::copy(what.begin(), what.end(), b.begin() + static_cast<ptrdiff_t>(offset));
  return b;
}

// The program-stream pack start that the TDST rule needs at offset 0.
const Bytes kPack = {0, 0, 1, 0xBA};

// Each case probes one boundary. TDST at 157 ends at byte 161, past the [112, 160) range. A
// 111-byte head cannot reach offset 112. FB is not among the XMeye marker bytes. The F9 code fills
// the last four of 4,096 bytes, under an .mp4 name. "264D" is one byte short of the signature. The
// start code at 97 fills the last three bytes of a 100-byte head.
TEST(DetectTest, RulesInOrder) {
  const struct {
    const char* name;
    Bytes head;
    const char* path;
    const char* kind;
  } cases[] = {
      {"empty", {}, "a.h264", "unknown"},
      {"BV magic", {0x05, 0x11, 0x15, 0x20}, "x.bin", "bv"},
      {"BV wins over XMeye codes", {0x05, 0x11, 0x15, 0x20, 0, 0, 1, 0xFC}, "x", "bv"},
      {"TDST at 156", At(200, 156, "TDST"sv, kPack), "x", "tdvr"},
      {"TDST at 112", At(116, 112, "TDST"sv, kPack), "x", "tdvr"},
      {"TDST at 157", At(200, 157, "TDST"sv, kPack), "x", "unknown"},
      {"TDST before 112", At(200, 100, "TDST"sv, kPack), "x", "unknown"},
      {"TDST beyond the bytes read", At(111, 100, "TDST"sv, kPack), "x", "unknown"},
      {"TDST without pack start", At(200, 120, "TDST"sv), "x", "unknown"},
      {"F9", At(4096, 4092, "\x00\x00\x01\xF9"sv), "movie.mp4", "xmeye"},
      {"FA", At(100, 3, "\x00\x00\x01\xFA"sv), "x", "xmeye"},
      {"FC", At(100, 0, "\x00\x00\x01\xFC"sv), "x", "xmeye"},
      {"FD", At(100, 50, "\x00\x00\x01\xFD"sv), "x", "xmeye"},
      {"FB is no frame", At(100, 50, "\x00\x00\x01\xFB"sv), "x", "unknown"},
      {"264DV", At(100, 0, "264DV"sv), "x", "xmeye"},
      {"264DV cut", At(4, 0, "264D"sv), "x", "unknown"},
      {"plain stream .H264", At(100, 20, "\x00\x00\x00\x01\x67"sv), "c:\\rec\\clip.H264", "xmeye"},
      {"plain stream .265", At(100, 20, "\x00\x00\x01\x40"sv), "clip.265", "xmeye"},
      {"start code at the very end", At(100, 97, "\x00\x00\x01"sv), "clip.h265", "xmeye"},
      {"no start code", At(100, 0, ""sv), "clip.264", "unknown"},
      {"dot in a folder only", At(100, 20, "\x00\x00\x01\x67"sv), "rec.h264/clip", "unknown"},
      {"other extension", At(100, 20, "\x00\x00\x01\x67"sv), "clip.mp4", "unknown"},
  };
  // SCOPED_TRACE attaches the case name to any failure in this iteration.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detectKind(c.head, c.path), c.kind);
  }
}

class DetectFormatTest : public testing::EngineTest {};

TEST_F(DetectFormatTest, ReadsTheFileOnce) {
  EXPECT_EQ(DetectFormat(WorkPath("missing.h264")), "unknown");
  EXPECT_EQ(DetectFormat(Write("empty.h264", {})), "unknown");
  // Only the first 4,096 bytes count.
  Bytes late(5000, 0x11);
  // A start code with a valid XMeye marker byte, but it lies past the 4,096 bytes read, so it is
  // never seen.
  late[4500] = 0, late[4501] = 0, late[4502] = 1, late[4503] = 0xFC;
  EXPECT_EQ(DetectFormat(Write("late.bin", late)), "unknown");
  // The BV fixture is written under a Cyrillic name, so opening and detection are also exercised
  // with a non-ASCII path.
  base::Result<Bytes> bv = fixtures::BVRecording({});
  ASSERT_TRUE(bv.ok());
  EXPECT_EQ(DetectFormat(Write("запись.bv", *bv)), "bv");
  // The TDST fixture is named .mpg: program-stream detection does not depend on the extension.
  base::Result<Bytes> ps = fixtures::TDSTRecording({});
  ASSERT_TRUE(ps.ok());
  EXPECT_EQ(DetectFormat(Write("rec.mpg", *ps)), "tdvr");
}

}  // namespace
}  // namespace kd::converter
