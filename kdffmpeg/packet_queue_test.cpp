// packet_queue_test.cpp - the batched hand-off between a producer thread and
// the muxing thread: order, bound, freeing where the packets were made, and
// closing from either side.
#include "kdffmpeg/packet_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kdffmpeg/packet_worker.h"

namespace kd::kdffmpeg {
namespace {

// Counts the packets alive, and those freed on the thread that made them.
struct Tracker {
  std::atomic<int> alive{0};
  std::atomic<int> freedByMaker{0};
  std::thread::id maker;
};

void FreeTracked(void* opaque, uint8_t* data) {
  auto* tracker = static_cast<Tracker*>(opaque);
  if (std::this_thread::get_id() == tracker->maker) ++tracker->freedByMaker;
  --tracker->alive;
  av_free(data);
}

// A packet of `size` bytes whose first byte carries `tag`.
PacketPtr TrackedPacket(Tracker& tracker, int size, uint8_t tag) {
  PacketPtr packet = NewPacket();
  auto* data = static_cast<uint8_t*>(av_malloc(static_cast<size_t>(size)));
  data[0] = tag;
  packet->buf = av_buffer_create(data, static_cast<size_t>(size), FreeTracked, &tracker, 0);
  packet->data = data;
  packet->size = size;
  ++tracker.alive;
  return packet;
}

struct BoundCase {
  PacketQueue::Bound bound;
  int packetBytes;
  size_t mostPackets;  // that may be alive at once
};

class PacketQueueBoundTest : public testing::TestWithParam<BoundCase> {};

TEST_P(PacketQueueBoundTest, HandsOverInOrderWithinTheBoundAndFreesWhereMade) {
  const BoundCase c = GetParam();
  constexpr int kPackets = 2000;
  Tracker tracker;
  PacketQueue queue(c.bound);
  std::thread producer([&] {
    tracker.maker = std::this_thread::get_id();
    for (int i = 0; i < kPackets; ++i) {
      ASSERT_TRUE(queue.Push(TrackedPacket(tracker, c.packetBytes, static_cast<uint8_t>(i))));
    }
    queue.Close();
  });
  int popped = 0;
  size_t mostAlive = 0;
  while (PacketPtr packet = queue.Pop()) {
    EXPECT_EQ(packet->data[0], static_cast<uint8_t>(popped));
    ++popped;
    mostAlive = std::max(mostAlive, static_cast<size_t>(tracker.alive.load()));
    queue.Recycle(std::move(packet));
  }
  producer.join();
  EXPECT_EQ(popped, kPackets);
  EXPECT_LE(mostAlive, c.mostPackets);
  // Only what came back after the producer's last push is freed elsewhere.
  EXPECT_GE(tracker.freedByMaker.load(), kPackets - static_cast<int>(c.mostPackets));
}

// At most three times the bound in packets, and the one the producer holds.
INSTANTIATE_TEST_SUITE_P(
    Bounds, PacketQueueBoundTest,
    testing::Values(BoundCase{{1}, 100, 4},                 // one packet at a time
                    BoundCase{{16}, 100, 49},               // by count
                    BoundCase{{256, 64 * 1024}, 8192, 25},  // by bytes: 8 packets each
                    BoundCase{{256, 1000}, 4096, 4}));      // packets above the byte bound

TEST(PacketQueueTest, ClosingWakesAProducerWaitingForRoom) {
  Tracker tracker;
  PacketQueue queue({1});
  ASSERT_TRUE(queue.Push(TrackedPacket(tracker, 10, 0)));
  std::atomic<bool> refused = false;
  // The queue is full: this push waits until the consumer closes, then fails.
  std::thread producer([&] { refused = !queue.Push(TrackedPacket(tracker, 10, 1)); });
  queue.Close();
  producer.join();
  EXPECT_TRUE(refused);
  // What was queued before the close still comes out, then the end.
  PacketPtr first = queue.Pop();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->data[0], 0);
  EXPECT_FALSE(queue.Pop());
}

TEST(PacketWorkerTest, StoppingEarlyJoinsTheProducerAndKeepsItsResult) {
  Tracker tracker;
  std::atomic<int> refusedAt = -1;
  auto worker = std::make_unique<PacketWorker>(
      PacketQueue::Bound{4}, [&](const PacketWorker::Sink& sink) -> base::Error {
        tracker.maker = std::this_thread::get_id();
        for (int i = 0;; ++i) {
          if (!sink(TrackedPacket(tracker, 10, static_cast<uint8_t>(i)))) {
            refusedAt = i;
            return base::Error::Fail("stopped");
          }
        }
      });
  PacketPtr first = worker->Next();
  ASSERT_TRUE(first);
  worker->Done(std::move(first));
  const base::Error err = worker->Join();
  EXPECT_EQ(err.text(), "stopped");
  EXPECT_GE(refusedAt.load(), 1);
  worker.reset();
  EXPECT_EQ(tracker.alive.load(), 0);
}

}  // namespace
}  // namespace kd::kdffmpeg
