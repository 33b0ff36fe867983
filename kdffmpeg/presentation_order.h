// presentation_order.h - display times for the pictures of a raw stream.
//
// A raw H.264/H.265 stream carries no times, only each picture's order
// count, which ranks it in display order until the next IDR starts the
// count again. Pictures are timed in frames: the decode time counts the
// pictures in decode order, the presentation time is the picture's place in
// display order plus the stream's reorder depth, so that no picture is shown
// before it is decoded and every frame time is used once. A picture's place
// is known once every picture shown before it has come, which in any stream
// an encoder writes is within kReorderWindow pictures after it; so many are
// held back. A stream that reorders nothing is passed straight on with both
// times equal, as if there were no order counts at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "kdffmpeg/av_handles.h"

namespace kd::kdffmpeg {

class PresentationOrder {
 public:
  /// Takes each picture, timed, in decode order; false to stop.
  using Sink = std::function<bool(PacketPtr)>;

  /// The most pictures (B-frames in a row) that a picture may come before
  /// the last one shown ahead of it.
  static constexpr size_t kReorderWindow = 16;

  /// `reorderDepth`: how many pictures later than its decode time a
  /// picture is shown, at most (the decoder's delay, `video_delay`).
  PresentationOrder(int reorderDepth, Sink sink)
      : depth_(reorderDepth > 0 ? reorderDepth : 0), sink_(std::move(sink)) {}

  /// The next picture in decode order; its pts holds its order count, and
  /// `resetsOrder` says that the count starts again with it. False once the
  /// sink said stop.
  bool Push(PacketPtr packet, bool resetsOrder);
  /// Hands on the pictures still held.
  bool Finish();

 private:
  struct Held {
    PacketPtr packet;
    int64_t key;      // rank over the whole stream: display order
    int64_t decoded;  // its place in decode order
    int64_t shown = -1;
  };
  bool Release();

  const int64_t depth_;
  Sink sink_;
  std::deque<Held> held_;  // in decode order
  bool started_ = false;
  int64_t base_ = 0;     // from this count's order counts to keys
  int64_t lastKey_ = 0;  // the largest key so far
  int64_t decoded_ = 0;
  int64_t shown_ = 0;  // the next place in display order
};

}  // namespace kd::kdffmpeg
