// A body of bytes that arrives in pieces, one request each and in order,
// while a worker takes them as they come: the host never holds more of it
// than a few pieces.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace kernwell {

class PieceQueue {
 public:
  /// A body of `total` bytes, of which at most `room` pieces wait at once.
  PieceQueue(uint64_t total, size_t room);

  uint64_t total() const { return total_; }
  /// The bytes handed in so far (the next piece starts there).
  uint64_t received() const;

  /// The requests' side: takes `piece` (leaving it empty) when there is room
  /// and it fits within the total; false when the queue is full, stopped, or
  /// the piece would run past the total (nothing is taken then).
  bool offer(std::vector<uint8_t>& piece);

  /// No more pieces are given or taken (the page let go, the command is
  /// answered): the pieces waiting are dropped and the taker wakes.
  void stop();
  bool stopped() const;

  /// Runs on the taker's thread each time a piece is taken, making room.
  void on_taken(std::function<void()> hook);

  enum class Take {
    piece,    // `out` holds the next piece
    end,      // every byte has been taken
    stopped,  // stopped before the end
    stalled,  // no piece came within the patience given
  };
  /// The taker's side: the next piece in order, waiting at most `patience`
  /// for one to come.
  Take take(std::vector<uint8_t>& out, std::chrono::milliseconds patience);

 private:
  const uint64_t total_;
  const size_t room_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::vector<uint8_t>> pieces_;
  uint64_t received_ = 0;
  uint64_t taken_ = 0;
  bool stopped_ = false;
  std::function<void()> on_taken_;
};

}  // namespace kernwell
