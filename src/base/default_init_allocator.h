// An allocator whose containers leave new elements default-initialised: a
// vector of bytes that is about to be written whole can be sized without
// first being filled with zeros. Elements given a value are built as usual.
#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace parlune::base {

template <class T>
class DefaultInitAllocator : public std::allocator<T> {
 public:
  DefaultInitAllocator() = default;
  template <class U>
  DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

  template <class U>
  void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    std::construct_at(place, std::forward<Args>(args)...);
  }
};

}  // namespace parlune::base
