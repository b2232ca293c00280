// A recording device context for tests of print-time drawing: when it goes
// out of scope it fails the running test, once, listing every saved state,
// selection or object the drawing left behind.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing_gdi.h>

#include <string>
#include <utility>
#include <vector>

namespace kest::testing {

class RecordingDc {
 public:
  explicit RecordingDc(platform::testing::EscapeHandler escape = nullptr)
      : dc_(platform::testing::CreateRecordingDC(std::move(escape))) {}
  ~RecordingDc() {
    const std::vector<std::string> problems = platform::testing::FinishRecordingDC(dc_);
    if (problems.empty()) return;
    std::string text;
    for (const std::string& problem : problems) text += "\n  " + problem;
    ADD_FAILURE() << "the drawing left the device context unclean:" << text;
  }
  RecordingDc(const RecordingDc&) = delete;
  RecordingDc& operator=(const RecordingDc&) = delete;

  HDC get() const { return dc_; }
  std::vector<std::string> TakeRecord() { return platform::testing::TakeDcRecord(dc_); }

 private:
  HDC dc_;
};

}  // namespace kest::testing
