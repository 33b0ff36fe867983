// detect_fuzz.cpp - recognition over any first bytes, under every extension
// rule: the input's first byte picks the path.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "converter/detect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static constexpr std::string_view kPaths[] = {"a.h264", "b.H265",   "c.264", "d/e.265",
                                                "f.bv",   "g.h264/h", "noext"};
  std::span<const uint8_t> bytes(data, size);
  std::string_view path = kPaths[0];
  if (!bytes.empty()) {
    path = kPaths[bytes[0] % std::size(kPaths)];
    bytes = bytes.subspan(1);
  }
  const std::string kind = kd::converter::detectKind(
      bytes.first(std::min(bytes.size(), kd::converter::kDetectBytes)), path);
  if (kind != "bv" && kind != "xmeye" && kind != "tdvr" && kind != "unknown") __builtin_trap();
  return 0;
}
