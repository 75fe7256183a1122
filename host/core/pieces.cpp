/*
 * Bounded hand-off of a body's bytes from the offering threads to one taker, with every field
 * guarded by mutex_. offer queues while room_ allows and the total is not exceeded; take waits on
 * arrived_ for a piece, the end or stop, and each piece taken fires the on_taken hook so the
 * offering side can send more.
 */
#include "pieces.h"

namespace kernwell {

PieceQueue::PieceQueue(uint64_t total, size_t room) : total_(total), room_(room == 0 ? 1 : room) {}

uint64_t PieceQueue::received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

bool PieceQueue::offer(std::vector<uint8_t>& piece) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // received_ never exceeds total_, so the subtraction cannot wrap; an empty piece is accepted
    // but never queued.
    if (stopped_ || pieces_.size() >= room_ || piece.size() > total_ - received_) return false;
    received_ += piece.size();
    if (!piece.empty()) pieces_.push_back(std::move(piece));
    piece.clear();
  }
  arrived_.notify_all();
  return true;
}

void PieceQueue::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    pieces_.clear();
  }
  arrived_.notify_all();
}

bool PieceQueue::stopped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopped_;
}

void PieceQueue::on_taken(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  on_taken_ = std::move(hook);
}

PieceQueue::Take PieceQueue::take(std::vector<uint8_t>& out, std::chrono::milliseconds patience) {
  std::function<void()> hook;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    bool ready = arrived_.wait_for(lock, patience, [&] { return stopped_ || !pieces_.empty() || taken_ == total_; });
    if (stopped_) return Take::stopped;
    if (!pieces_.empty()) {
      out = std::move(pieces_.front());
      pieces_.pop_front();
      taken_ += out.size();
      hook = on_taken_;
    } else if (taken_ == total_) {
      return Take::end;
    } else if (!ready) {
      return Take::stalled;
    }
  }
  // Copied under the lock but called after it is released, so the hook may call back into the
  // queue without deadlocking.
  if (hook) hook();
  return Take::piece;
}

}  // namespace kernwell
