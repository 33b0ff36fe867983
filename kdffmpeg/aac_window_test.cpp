// aac_window_test.cpp - the window read from hand-made raw AAC frames.
#include "kdffmpeg/aac_window.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kd::kdffmpeg {
namespace {

// Packs (width, value) fields, most significant bit first.
std::vector<uint8_t> Bits(const std::vector<std::pair<int, unsigned>>& fields) {
  std::vector<uint8_t> bytes;
  size_t at = 0;
  for (const auto& [width, value] : fields) {
    for (int i = width - 1; i >= 0; --i, ++at) {
      if (at % 8 == 0) bytes.push_back(0);
      bytes.back() |= static_cast<uint8_t>(((value >> i) & 1u) << (7 - at % 8));
    }
  }
  return bytes;
}

using Fields = std::vector<std::pair<int, unsigned>>;
Fields Join(Fields a, const Fields& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// A single-channel element up to its window, and then some coefficients' worth.
Fields Single(unsigned sequence, unsigned shape) {
  return {{3, 0}, {4, 0}, {8, 120}, {1, 0}, {2, sequence}, {1, shape}, {8, 0xAB}};
}
Fields Pair(bool common, unsigned sequence, unsigned shape) {
  Fields f = {{3, 1}, {4, 0}, {1, common ? 1u : 0u}};
  if (!common) f.push_back({8, 99});
  return Join(f, {{1, 0}, {2, sequence}, {1, shape}, {8, 0}});
}

TEST(AacWindowTest, ReadsTheFirstChannelElementsWindow) {
  using enum WindowSequence;
  struct Case {
    const char* name;
    std::vector<uint8_t> frame;
    std::optional<AacWindow> expected;
  } cases[] = {
      {"single, long, sine", Bits(Single(0, 0)), AacWindow{OnlyLong, 0}},
      {"single, eight short, KBD", Bits(Single(2, 1)), AacWindow{EightShort, 1}},
      {"pair, common window", Bits(Pair(true, 1, 1)), AacWindow{LongStart, 1}},
      {"pair, own windows after the gain", Bits(Pair(false, 3, 0)), AacWindow{LongStop, 0}},
      {"fill element first", Bits(Join({{3, 6}, {4, 2}, {8, 0xA5}, {8, 0x5A}}, Single(2, 0))),
       AacWindow{EightShort, 0}},
      {"fill element with an escaped count",
       Bits(Join(Join({{3, 6}, {4, 15}, {8, 3}}, Fields(17, {8, 0xFF})), Single(1, 1))),
       AacWindow{LongStart, 1}},
      // An empty fill, then a data element whose byte starts at the next
      // whole byte: 23 bits in, one bit of padding.
      {"data element aligned to the byte",
       Bits(Join({{3, 6}, {4, 0}, {3, 4}, {4, 0}, {1, 1}, {8, 1}, {1, 0}, {8, 0x77}},
                 Pair(true, 0, 1))),
       AacWindow{OnlyLong, 1}},
      {"end of frame first", Bits({{3, 7}, {5, 0}}), std::nullopt},
      {"coupling element first", Bits({{3, 2}, {13, 0}}), std::nullopt},
      {"cut inside the gain", Bits({{3, 0}, {4, 0}, {1, 1}}), std::nullopt},
      {"fill longer than the frame", Bits({{3, 6}, {4, 9}, {8, 0}}), std::nullopt},
      {"empty", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseAacWindow(c.frame.data(), c.frame.size()), c.expected);
  }
}

}  // namespace
}  // namespace kd::kdffmpeg
