// presentation_order.cpp - order counts ranked within a window of pictures.
#include "kdffmpeg/presentation_order.h"

#include <algorithm>

namespace kd::kdffmpeg {
namespace {

// A new count starts above every key so far, with room below its first
// picture for the leading pictures that H.265 shows before an IDR.
constexpr int64_t kCountRoom = int64_t{1} << 32;

}  // namespace

bool PresentationOrder::Push(PacketPtr packet, bool resetsOrder) {
  const int64_t count = packet->pts;
  if (resetsOrder || !started_) {
    base_ = (started_ ? lastKey_ + kCountRoom : 0) - count;
    started_ = true;
  }
  const int64_t key = base_ + count;
  lastKey_ = std::max(lastKey_, key);
  const int64_t decoded = decoded_++;
  if (depth_ == 0) {
    packet->dts = decoded;
    packet->pts = decoded;
    return sink_(std::move(packet));
  }
  held_.push_back({std::move(packet), key, decoded});
  if (held_.size() <= kReorderWindow) return true;
  return Release();
}

bool PresentationOrder::Finish() {
  while (!held_.empty()) {
    if (!Release()) return false;
  }
  return true;
}

bool PresentationOrder::Release() {
  Held& oldest = held_.front();
  // Every picture shown up to the oldest has come: they take their places.
  for (;;) {
    Held* next = nullptr;
    for (Held& h : held_) {
      if (h.shown < 0 && h.key <= oldest.key && (next == nullptr || h.key < next->key)) next = &h;
    }
    if (next == nullptr) break;
    next->shown = shown_++;
  }
  PacketPtr packet = std::move(oldest.packet);
  packet->dts = oldest.decoded;
  // Deeper reordering than the stream declared: shown as soon as decoded.
  packet->pts = std::max(oldest.decoded, oldest.shown + depth_);
  held_.pop_front();
  return sink_(std::move(packet));
}

}  // namespace kd::kdffmpeg
