// A value behind its own mutex, reachable only while locked: the shape of every
// slot of the shared session state.
#pragma once

#include <mutex>
#include <utility>

namespace parlune::rt {

template <class T>
class Guarded {
 public:
  // The value, held locked until this goes out of scope.
  class Lock {
   public:
    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }

   private:
    friend class Guarded;
    Lock(std::mutex& mutex, T& value) : lock_(mutex), value_(&value) {}
    std::unique_lock<std::mutex> lock_;
    T* value_;
  };

  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  Lock lock() { return Lock(mutex_, value_); }

 private:
  std::mutex mutex_;
  T value_{};
};

}  // namespace parlune::rt
