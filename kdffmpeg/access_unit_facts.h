// access_unit_facts.h - what an access unit's NAL unit headers say about it.
//
// Only headers are read, from the unit's start up to its first slice, which
// comes after the parameter sets and SEI: a few hundred bytes of a unit of
// any size. A unit without a slice of its own codec is read to its end.
#pragma once

#include <cstdint>
#include <span>

#include "kdffmpeg/av_handles.h"

namespace kd::kdffmpeg {

struct AccessUnitFacts {
  bool picture = false;      ///< holds a slice of the stream's codec
  bool resetsOrder = false;  ///< an IDR (or BLA) picture: order counts start again
  /// No slice of its own, but the other codec's slices or parameter sets:
  /// the recorder changed codec in mid-stream.
  bool otherCodec = false;
};

/// Reads the Annex B `unit` of `codec` (H.264 or H.265).
AccessUnitFacts InspectAccessUnit(AVCodecID codec, std::span<const uint8_t> unit);

}  // namespace kd::kdffmpeg
