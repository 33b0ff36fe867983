// aac_window.h - the window an AAC-LC frame was coded with.
//
// Two encodings of the same sound can be spliced between two frames only
// where both used the same long window there: the overlapping halves of the
// transform then cancel each other's aliasing. The window is read from the
// first channel element of a raw frame (no ADTS header).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kd::kdffmpeg {

enum class WindowSequence { OnlyLong = 0, LongStart = 1, EightShort = 2, LongStop = 3 };

struct AacWindow {
  WindowSequence sequence = WindowSequence::OnlyLong;
  int shape = 0;  ///< 0 sine, 1 Kaiser-Bessel derived
  friend bool operator==(const AacWindow&, const AacWindow&) = default;
};

/// The window of the frame's first single-channel or channel-pair element,
/// stepping over fill and data elements before it; none when the frame holds
/// no such element or is cut short.
std::optional<AacWindow> ParseAacWindow(const uint8_t* frame, size_t size);

}  // namespace kd::kdffmpeg
