// A vector whose new elements are left as the heap hands them out, for
// buffers their maker writes whole before anything reads them: a page-sized
// picture or window is then not cleared first only to be painted over.
#pragma once

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace platform {

template <class T>
struct UnclearedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnclearedAllocator<U>;
  };
  UnclearedAllocator() = default;
  template <class U>
  UnclearedAllocator(const UnclearedAllocator<U>&) noexcept {}
  // A new element without a value: default-initialised, so left as it is.
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

template <class T>
using UnclearedVector = std::vector<T, UnclearedAllocator<T>>;

}  // namespace platform
