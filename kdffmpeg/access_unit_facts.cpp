// access_unit_facts.cpp - NAL unit headers of H.264 and H.265.
#include "kdffmpeg/access_unit_facts.h"

#include <cstring>

namespace kd::kdffmpeg {
namespace {

// The byte after each 00 00 01 in turn, with the one after it (0 at the end).
class NalHeaders {
 public:
  explicit NalHeaders(std::span<const uint8_t> unit) : unit_(unit) {}

  bool Next(uint8_t& first, uint8_t& second) {
    while (from_ < unit_.size()) {
      const auto* one =
          static_cast<const uint8_t*>(std::memchr(unit_.data() + from_, 1, unit_.size() - from_));
      if (one == nullptr) break;
      const auto at = static_cast<size_t>(one - unit_.data());
      from_ = at + 1;
      if (unit_[at - 1] == 0 && unit_[at - 2] == 0 && at + 1 < unit_.size()) {
        first = unit_[at + 1];
        second = at + 2 < unit_.size() ? unit_[at + 2] : 0;
        return true;
      }
    }
    from_ = unit_.size();
    return false;
  }

 private:
  std::span<const uint8_t> unit_;
  size_t from_ = 2;  // where the next code's 01 may lie
};

AccessUnitFacts InspectH264(std::span<const uint8_t> unit) {
  AccessUnitFacts facts;
  bool hevcLike = false;
  NalHeaders headers(unit);
  uint8_t first = 0, second = 0;
  while (headers.Next(first, second)) {
    if ((first & 0x80) != 0) continue;
    const int type = first & 0x1F;
    if (type == 1 || type == 5) {
      facts.picture = true;
      facts.resetsOrder = type == 5;
      return facts;
    }
    // An H.265 header of the base layer without temporal layers; its slice,
    // VPS, SPS and PPS types read here as types H.264 streams do not carry,
    // but for type 3, which reads as an SEI (picture timing) that may stand
    // alone where a recording was cut.
    const int hevcType = first >> 1;
    const bool hevcHeader = (first & 1) == 0 && second == 1;
    if (hevcHeader && ((hevcType <= 9 && hevcType != 3) || (hevcType >= 16 && hevcType <= 21) ||
                       (hevcType >= 32 && hevcType <= 34))) {
      hevcLike = true;
    }
  }
  facts.otherCodec = hevcLike;
  return facts;
}

AccessUnitFacts InspectHevc(std::span<const uint8_t> unit) {
  AccessUnitFacts facts;
  NalHeaders headers(unit);
  uint8_t first = 0, second = 0;
  while (headers.Next(first, second)) {
    if ((first & 0x80) != 0) continue;
    // H.264 slices and sequence parameter sets have the lowest bit set,
    // which in H.265 means a layer that single-layer streams never have:
    // such a header before any slice of our own is the other codec's unit,
    // whose SEI could pass for one of our slices.
    const int h264Type = first & 0x1F;
    if ((first & 1) != 0 && (h264Type == 1 || h264Type == 5 || h264Type == 7)) {
      facts.otherCodec = true;
      return facts;
    }
    const int type = first >> 1;
    const bool baseLayer = (first & 1) == 0 && (second >> 3) == 0 && (second & 7) != 0;
    if (baseLayer && (type <= 9 || (type >= 16 && type <= 21))) {
      facts.picture = true;
      facts.resetsOrder = type >= 16 && type <= 20;
      return facts;
    }
  }
  return facts;
}

}  // namespace

AccessUnitFacts InspectAccessUnit(AVCodecID codec, std::span<const uint8_t> unit) {
  return codec == AV_CODEC_ID_HEVC ? InspectHevc(unit) : InspectH264(unit);
}

}  // namespace kd::kdffmpeg
