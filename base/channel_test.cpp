#include "base/channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace kd::base {
namespace {

// Hands `value` to a receiver that is (or soon will be) blocked; a hand-off
// TrySend only succeeds once the receiver waits, so this loops without sleeping.
template <typename T>
void TrySendUntilTaken(Channel<T>& ch, const T& value) {
  while (!ch.TrySend(value)) std::this_thread::yield();
}

TEST(ChannelTest, KeepsOrderForEveryCapacity) {
  for (size_t capacity : {0u, 1u, 8u}) {
    SCOPED_TRACE(capacity);
    Channel<int> ch(capacity);
    std::thread producer([&] {
      for (int i = 0; i < 100; ++i) ASSERT_TRUE(ch.Send(i));
      ch.Close();
    });
    std::vector<int> got;
    while (auto v = ch.Receive()) got.push_back(*v);
    producer.join();
    ASSERT_EQ(got.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(got[i], i);
  }
}

TEST(ChannelTest, NonBlockingOperationsRespectCapacity) {
  Channel<int> one(1);
  EXPECT_FALSE(one.TryReceive().has_value());
  EXPECT_TRUE(one.TrySend(1));
  EXPECT_FALSE(one.TrySend(2));  // the slot is taken
  EXPECT_EQ(one.TryReceive(), 1);
  EXPECT_FALSE(one.TryReceive().has_value());

  Channel<int> eight(8);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(eight.TrySend(i));
  EXPECT_FALSE(eight.TrySend(8));
  EXPECT_EQ(eight.TryReceive(), 0);
}

TEST(ChannelTest, HandOffTrySendNeedsAWaitingReceiver) {
  Channel<int> handOff(0);
  EXPECT_FALSE(handOff.TrySend(1));  // nobody waits: nothing is kept
  EXPECT_FALSE(handOff.TryReceive().has_value());

  std::optional<int> got;
  std::thread receiver([&] { got = handOff.Receive(); });
  TrySendUntilTaken(handOff, 7);
  receiver.join();
  EXPECT_EQ(got, 7);
  EXPECT_FALSE(handOff.TryReceive().has_value());
}

TEST(ChannelTest, CloseWakesEveryWaiterAndDrainsFirst) {
  Channel<int> empty(0);
  Channel<int> full(1);
  ASSERT_TRUE(full.TrySend(1));
  std::atomic<int> receiversDone{0}, sendersFailed{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      if (!empty.Receive()) ++receiversDone;
    });
    threads.emplace_back([&] {
      if (!full.Send(2)) ++sendersFailed;
    });
  }
  // Each waiter either blocks and is woken by Close or sees the channel closed.
  // Three senders may not have got in before Close; only the buffered value
  // and at most one refill can survive.
  empty.Close();
  full.Close();
  for (auto& t : threads) t.join();
  EXPECT_EQ(receiversDone, 4);
  EXPECT_EQ(full.Receive(), 1);  // buffered before the close: still delivered
  EXPECT_FALSE(full.Receive().has_value());
  EXPECT_EQ(sendersFailed, 4);
  EXPECT_FALSE(full.Send(3));
  EXPECT_FALSE(full.TrySend(3));
  full.Close();  // twice is harmless
}

TEST(ChannelTest, ManyProducersLoseNoValue) {
  for (size_t capacity : {0u, 1u, 8u}) {
    SCOPED_TRACE(capacity);
    Channel<int> ch(capacity);
    constexpr int kProducers = 4, kEach = 500;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
      producers.emplace_back([&, p] {
        for (int i = 0; i < kEach; ++i) ch.Send(p * kEach + i);
      });
    }
    std::vector<int> seen(kProducers * kEach, 0);
    for (int i = 0; i < kProducers * kEach; ++i) ++seen[*ch.Receive()];
    for (auto& t : producers) t.join();
    for (int count : seen) EXPECT_EQ(count, 1);
  }
}

TEST(SelectTest, TakesTheReadyCaseAndSkipsDisabledOnes) {
  Channel<int> a(1), b(1);
  ASSERT_TRUE(b.TrySend(5));
  Channel<int>::RecvCase ra(a), rb(b);
  EXPECT_EQ(TrySelect({&ra, nullptr, &rb}), 2);
  EXPECT_EQ(rb.Take(), 5);

  Channel<int>::RecvCase ra2(a), rb2(b);
  EXPECT_EQ(TrySelect({&ra2, &rb2}), -1);
  EXPECT_EQ(Select({nullptr}), -1);

  Channel<int>::SendCase sa(a, 9);
  EXPECT_EQ(Select({&sa}), 0);
  EXPECT_TRUE(sa.Sent());
  EXPECT_EQ(a.TryReceive(), 9);
}

TEST(SelectTest, UnsentValueStaysInTheCase) {
  Channel<int> out(0), in(1);
  ASSERT_TRUE(in.TrySend(1));
  Channel<int>::SendCase send(out, 42);
  Channel<int>::RecvCase recv(in);
  EXPECT_EQ(Select({&send, &recv}), 1);
  EXPECT_FALSE(send.Sent());

  std::optional<int> got;
  std::thread receiver([&] { got = out.Receive(); });
  Channel<int>::SendCase again(out, 42);
  EXPECT_EQ(Select({&again}), 0);
  receiver.join();
  EXPECT_EQ(got, 42);
}

TEST(SelectTest, WakesOnAnyOfItsChannels) {
  Channel<int> events(0);
  // Hand-offs, so the peer's steps reach the select one at a time.
  Channel<Token> tokens(0);
  Channel<std::function<void()>> funcs(0);
  std::thread peer([&] {
    funcs.Send([] {});
    tokens.Send({});
    EXPECT_EQ(events.Receive(), 3);
  });
  std::vector<int> order;
  bool delivered = false;
  while (!delivered) {
    Channel<int>::SendCase send(events, 3);
    Channel<Token>::RecvCase token(tokens);
    Channel<std::function<void()>>::RecvCase func(funcs);
    int i = Select({&send, &token, &func});
    order.push_back(i);
    if (i == 2) (*func.Take())();
    delivered = i == 0;
  }
  peer.join();
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
}

TEST(SelectTest, CompetingSelectsClaimEachValueOnce) {
  Channel<int> a(0), b(0);
  constexpr int kEach = 400;
  std::atomic<int> total{0}, count{0};
  Channel<Token> stop(0);
  auto consumer = [&] {
    for (;;) {
      Channel<int>::RecvCase ra(a), rb(b);
      Channel<Token>::RecvCase rs(stop);
      int i = Select({&ra, &rb, &rs});
      if (i == 2) return;
      auto v = i == 0 ? ra.Take() : rb.Take();
      total += *v;
      ++count;
    }
  };
  std::thread c1(consumer), c2(consumer);
  std::thread pa([&] {
    for (int i = 1; i <= kEach; ++i) a.Send(i);
  });
  std::thread pb([&] {
    for (int i = 1; i <= kEach; ++i) b.Send(i);
  });
  pa.join();
  pb.join();
  stop.Close();
  c1.join();
  c2.join();
  EXPECT_EQ(count, 2 * kEach);
  EXPECT_EQ(total, kEach * (kEach + 1));
}

TEST(SelectTest, SelectUntilGivesUpAtTheDeadlineUnlessACaseCompletes) {
  Channel<int> ch(0);
  Channel<int>::RecvCase idle(ch);
  // A deadline already passed: nothing is ready, so it returns at once.
  EXPECT_EQ(SelectUntil(std::chrono::steady_clock::now(), {&idle}), -1);

  std::thread sender([&] { ch.Send(4); });
  Channel<int>::RecvCase recv(ch);
  EXPECT_EQ(SelectUntil(std::chrono::steady_clock::now() + std::chrono::hours(1), {&recv}), 0);
  EXPECT_EQ(recv.Take(), 4);
  sender.join();
  // The timed-out wait left nothing behind: a hand-off finds no receiver.
  EXPECT_FALSE(ch.TrySend(5));
}

}  // namespace
}  // namespace kd::base
