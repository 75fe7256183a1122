#include <gtest/gtest.h>

#include <thread>

#include "pieces.h"

using namespace kernwell;
using namespace std::chrono_literals;

namespace {
std::vector<uint8_t> bytes(std::initializer_list<uint8_t> list) { return list; }
}  // namespace

TEST(PieceQueue, TakesPiecesInOrderWithinItsRoomAndTheTotal) {
  PieceQueue queue(5, 2);
  int taken = 0;
  queue.on_taken([&] { ++taken; });
  auto a = bytes({1, 2}), b = bytes({3}), c = bytes({4, 5});
  EXPECT_TRUE(queue.offer(a));
  EXPECT_TRUE(a.empty());
  EXPECT_TRUE(queue.offer(b));
  EXPECT_FALSE(queue.offer(c));  // full: nothing taken
  EXPECT_EQ(c, bytes({4, 5}));
  EXPECT_EQ(queue.received(), 3u);
  std::vector<uint8_t> out;
  EXPECT_EQ(queue.take(out, 0ms), PieceQueue::Take::piece);
  EXPECT_EQ(out, bytes({1, 2}));
  EXPECT_EQ(taken, 1);
  auto past = bytes({6, 7, 8});
  EXPECT_FALSE(queue.offer(past));  // would run past the total
  EXPECT_TRUE(queue.offer(c));
  EXPECT_EQ(queue.take(out, 0ms), PieceQueue::Take::piece);
  EXPECT_EQ(out, bytes({3}));
  EXPECT_EQ(queue.take(out, 0ms), PieceQueue::Take::piece);
  EXPECT_EQ(out, bytes({4, 5}));
  EXPECT_EQ(queue.take(out, 0ms), PieceQueue::Take::end);
  EXPECT_EQ(taken, 3);

  PieceQueue empty(0, 1);
  EXPECT_EQ(empty.take(out, 0ms), PieceQueue::Take::end);
}

TEST(PieceQueue, AStoppedOrStalledBodyEndsTheTakerWithoutTheRest) {
  PieceQueue stalled(4, 4);
  auto a = bytes({1, 2});
  ASSERT_TRUE(stalled.offer(a));
  std::vector<uint8_t> out;
  EXPECT_EQ(stalled.take(out, 0ms), PieceQueue::Take::piece);
  EXPECT_EQ(stalled.take(out, 1ms), PieceQueue::Take::stalled);  // the rest never came

  // A taker waiting on another thread wakes when the body is stopped, and
  // the pieces waiting are dropped.
  PieceQueue stopped(4, 4);
  auto b = bytes({1});
  ASSERT_TRUE(stopped.offer(b));
  ASSERT_EQ(stopped.take(out, 0ms), PieceQueue::Take::piece);
  PieceQueue::Take got = PieceQueue::Take::piece;
  std::thread taker([&] { got = stopped.take(out, 1h); });
  stopped.stop();
  taker.join();
  EXPECT_EQ(got, PieceQueue::Take::stopped);
  auto c = bytes({2});
  EXPECT_FALSE(stopped.offer(c));
  EXPECT_TRUE(stopped.stopped());

  // A piece handed in on another thread reaches a waiting taker.
  PieceQueue later(1, 1);
  std::thread giver([&] {
    auto d = bytes({9});
    later.offer(d);
  });
  EXPECT_EQ(later.take(out, 1h), PieceQueue::Take::piece);
  giver.join();
  EXPECT_EQ(out, bytes({9}));
  EXPECT_EQ(later.take(out, 1h), PieceQueue::Take::end);
}
