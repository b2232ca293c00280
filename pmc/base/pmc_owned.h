// Owning pointers for kestpmc's objects from outside the library: each lives
// on the library's own heap and goes only through its own destroy.
#pragma once

#include <memory>

struct CPmcDestroyer {
  template <class T>
  void operator()(T* object) const {
    object->destroy();
  }
};

template <class T>
using CPmcOwned = std::unique_ptr<T, CPmcDestroyer>;
