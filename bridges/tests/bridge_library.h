// Loads a bridge the way its partner does (LoadLibraryA, entry point, thunk
// connection) and binds its exports by name.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

class BridgeLibrary {
 public:
  explicit BridgeLibrary(const char* fileName) {
    platform::testing::SetThunkConnectAnswer(nullptr);
    module_ = LoadLibraryA(fileName);
    platform::testing::TakeThunkConnectCalls();
  }
  ~BridgeLibrary() {
    if (module_ != nullptr) FreeLibrary(module_);
    platform::testing::TakeThunkConnectCalls();
  }
  BridgeLibrary(const BridgeLibrary&) = delete;
  BridgeLibrary& operator=(const BridgeLibrary&) = delete;

  HMODULE module() const { return module_; }

  // The export of that name as a function of the given type; null when absent.
  template <typename F>
  F* Bind(const char* name) const {
    return reinterpret_cast<F*>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

 private:
  HMODULE module_ = nullptr;
};
