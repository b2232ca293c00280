// Helpers shared by the storage tests: plain files on the Linux side of the
// drive mapping, and a fixture that gives each test a fresh drive C:.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

namespace storage_test {

inline std::string ReadLinuxFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteLinuxFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

class FreshDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = platform::testing::ResetFileSystem();
    platform::testing::ClearFailures();
    platform::testing::ClearFreeSpaceCap();
  }
  void TearDown() override {
    platform::testing::ClearFailures();
    platform::testing::ClearFreeSpaceCap();
  }
  std::string root_;
};

}  // namespace storage_test
