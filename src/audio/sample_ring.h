// A lock-free single-producer single-consumer ring of mono samples: the only
// channel between a device's capture callback and the stream's reader. It
// never grows and never blocks; when full, new samples are dropped. The reader
// may ask to be woken once the ring holds a given number of samples.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "base/doorbell.h"

namespace parlune::audio {

class SampleRingState {
 public:
  explicit SampleRingState(std::size_t capacity)
      : slots_(std::make_unique<float[]>(capacity + 1)), size_(capacity + 1) {}

  std::size_t capacity() const { return size_ - 1; }

  // Producer side.
  bool push(float value) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    const std::size_t next = head + 1 == size_ ? 0 : head + 1;
    if (next == tail_.load(std::memory_order_acquire)) {
      dropped_.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
    slots_[head] = value;
    head_.store(next, std::memory_order_release);
    return true;
  }

  // Consumer side: takes up to `max` samples into `out`, returns how many.
  std::size_t pop(float* out, std::size_t max) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    const std::size_t head = head_.load(std::memory_order_acquire);
    const std::size_t stored = head >= tail ? head - tail : size_ - tail + head;
    const std::size_t taken = std::min(max, stored);
    // At most two contiguous runs: up to the end of the slots, then from the start.
    const std::size_t first = std::min(taken, size_ - tail);
    std::copy_n(slots_.get() + tail, first, out);
    std::copy_n(slots_.get(), taken - first, out + first);
    const std::size_t next = tail + taken;
    tail_.store(next >= size_ ? next - size_ : next, std::memory_order_release);
    return taken;
  }

  // Samples the producer could not store because the ring was full.
  std::uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

  // Consumer side: `bell` is pressed once the ring holds `samples` (at once
  // when it does already). The bell must outlive the producer's pushes.
  void wake_at(std::size_t samples, base::Doorbell& bell) {
    bell_.store(&bell, std::memory_order_relaxed);
    // Both sides touch the request by read-modify-writes, so one of them sees
    // the other: this the producer's samples, or the producer this request.
    wake_at_.exchange(samples, std::memory_order_acq_rel);
    if (stored() >= samples) press_once();
  }

  // Producer side, after a block of pushes.
  void wake_if_due() {
    const std::size_t wanted = wake_at_.fetch_add(0, std::memory_order_acq_rel);
    if (wanted != 0 && stored() >= wanted) press_once();
  }

 private:
  std::size_t stored() const {
    const std::size_t tail = tail_.load(std::memory_order_acquire);
    const std::size_t head = head_.load(std::memory_order_acquire);
    return head >= tail ? head - tail : size_ - tail + head;
  }

  // The one side that takes the request presses the bell.
  void press_once() {
    if (wake_at_.exchange(0, std::memory_order_acq_rel) != 0) bell_.load(std::memory_order_relaxed)->press();
  }

  std::unique_ptr<float[]> slots_;  // one slot stays free to tell full from empty
  std::size_t size_;
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
  std::atomic<std::uint64_t> dropped_{0};
  std::atomic<std::size_t> wake_at_{0};  // 0: no wake asked for
  std::atomic<base::Doorbell*> bell_{nullptr};
};

// The write side, held by the capture callback.
class SampleRingWriter {
 public:
  explicit SampleRingWriter(std::shared_ptr<SampleRingState> state) : state_(std::move(state)) {}
  bool push(float value) { return state_->push(value); }
  void wake_reader_if_due() { state_->wake_if_due(); }

 private:
  std::shared_ptr<SampleRingState> state_;
};

// The read side, held by the stream's owner.
class SampleRingReader {
 public:
  explicit SampleRingReader(std::shared_ptr<SampleRingState> state) : state_(std::move(state)) {}
  std::size_t pop(float* out, std::size_t max) { return state_->pop(out, max); }
  std::size_t capacity() const { return state_->capacity(); }
  std::uint64_t dropped() const { return state_->dropped(); }
  void wake_at(std::size_t samples, base::Doorbell& bell) { state_->wake_at(samples, bell); }

 private:
  std::shared_ptr<SampleRingState> state_;
};

inline std::pair<SampleRingWriter, SampleRingReader> make_sample_ring(std::size_t capacity) {
  auto state = std::make_shared<SampleRingState>(capacity);
  return {SampleRingWriter(state), SampleRingReader(state)};
}

}  // namespace parlune::audio
