// A device record whose output channel writes into a file on the test drive,
// and helpers that read back what reached the file.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <platform/testing.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "device_record.h"
#include "output/output_channel.h"
#include "pclxl/xl_state_cache.h"
#include "pclxl_decoder.h"

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadHostFile(const WCHAR* windowsPath) {
  std::ifstream in(platform::testing::LinuxPathOf(windowsPath), std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What was written to `windowsPath` since `*taken` bytes (read and
// advanced), decoded; a stream that does not decode fails the test.
inline pclxl::DecodeResult DecodeWrittenSince(const WCHAR* windowsPath, std::size_t* taken) {
  const Bytes all = ReadHostFile(windowsPath);
  const Bytes fresh(all.begin() + static_cast<std::ptrdiff_t>(*taken), all.end());
  *taken = all.size();
  pclxl::DecodeResult result = pclxl::Decode(fresh);
  EXPECT_TRUE(result.ok) << result.error;
  return result;
}

class XlStreamTest : public ::testing::Test {
 protected:
  static constexpr const WCHAR* kPath = TEXT("C:\\Windows\\Temp\\xlstream.bin");

  void SetUp() override {
    platform::testing::ClearFailures();
    platform::testing::ClearFreeSpaceCap();
    Reopen();
  }

  void TearDown() override {
    OUT_Destroy(channel_);
    channel_ = nullptr;
    DeleteFileW(kPath);
    platform::testing::ClearFailures();
    platform::testing::ClearFreeSpaceCap();
  }

  // A fresh record (state marked unknown, as at page start) over a fresh file.
  void Reopen() {
    if (channel_ != nullptr) {
      OUT_Destroy(channel_);
    }
    pdev_ = std::make_unique<DeviceRecord>();
    pdev_->signature = PDEV_SIGNATURE;
    pdev_->signatureTail = PDEV_SIGNATURE;
    channel_ = OUT_CreateChannel(nullptr);
    ASSERT_NE(channel_, nullptr);
    ASSERT_EQ(OUT_OpenFile(channel_, kPath, nullptr, 1), 0);
    pdev_->outputChannel = channel_;
    XL_MarkStateUnknown(pdev_.get());
    taken_ = 0;
  }

  DeviceRecord* pdev() { return pdev_.get(); }
  XlGraphicsStateCache& state() { return pdev_->xlState; }

  // Every byte written so far, the buffer flushed into the file first.
  Bytes All() {
    EXPECT_EQ(OUT_Flush(channel_), 0);
    return ReadHostFile(kPath);
  }

  // The bytes written since the previous Take.
  Bytes Take() {
    const Bytes all = All();
    Bytes out(all.begin() + static_cast<std::ptrdiff_t>(taken_), all.end());
    taken_ = all.size();
    return out;
  }

  pclxl::DecodeResult TakeDecoded() {
    pclxl::DecodeResult result = pclxl::Decode(Take());
    EXPECT_TRUE(result.ok) << result.error << " at " << result.errorOffset;
    return result;
  }

  std::vector<std::string> TakeNames() {
    std::vector<std::string> names;
    for (std::string_view n : TakeDecoded().Names()) {
      names.emplace_back(n);
    }
    return names;
  }

  std::unique_ptr<DeviceRecord> pdev_;
  OutputChannel* channel_ = nullptr;
  std::size_t taken_ = 0;
};

// The cache's bytes, padding included, for whole-record comparisons.
inline Bytes CacheBytes(const XlGraphicsStateCache& cache) {
  Bytes out(sizeof cache);
  std::memcpy(out.data(), &cache, sizeof cache);
  return out;
}
