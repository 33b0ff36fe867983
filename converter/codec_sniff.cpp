// codec_sniff.cpp - parameter-set sniffing.
#include "converter/codec_sniff.h"

#include <vector>

#include "base/file.h"
#include "converter/byte_search.h"

namespace kd::converter {

namespace {

constexpr uint8_t kStartCode[] = {0x00, 0x00, 0x01};

}  // namespace

int sniffElementaryCodec(std::span<const uint8_t> b) {
  const size_t n = b.size();
  size_t p = 0;
  for (;;) {
    const size_t s = findBytes(b, p, kStartCode);
    if (s + 3 >= n) return 0;  // no start code, or nothing follows it
    const uint8_t h = b[s + 3];
    // H.265 first, ignoring the forbidden bit: 32 VPS, 33 SPS, 34 PPS.
    const int hevcType = (h >> 1) & 0x3F;
    if (hevcType >= 32 && hevcType <= 34) return 265;
    if (h < 0x80 && ((h & 0x1F) == 7 || (h & 0x1F) == 8)) return 264;
    p = s + 3;
  }
}

int detectElementaryCodec(std::string_view path) {
  base::Result<base::File> file = base::File::Open(path);
  if (!file) return 0;
  std::vector<uint8_t> bytes(kSniffBytes);
  base::Result<size_t> got = file->ReadFull(bytes);
  if (!got || *got == 0) return 0;
  bytes.resize(*got);
  return sniffElementaryCodec(bytes);
}

}  // namespace kd::converter
