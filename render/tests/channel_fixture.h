// A spooler with one printer, an open handle on it, and the driver's resource
// file for the channel's message boxes: what the output channel's and the page
// store's tests share.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <platform/testing.h>

#include <string>
#include <vector>

#include "one_printer.h"
#include "output/output_channel.h"
#include "xl_fixture.h"

namespace channel_test {

namespace pt = platform::testing;
using Text = std::basic_string<WCHAR>;

constexpr const WCHAR* kPrinterName = TEXT("Office Lumora");

class ChannelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    pt::ClearFailures();
    pt::ClearFreeSpaceCap();
    pt::ResetMessageBoxes();
    pt::ShortenNthWrite(0, 0);
    // The counts are taken before anything is opened, so that TearDown can compare them once all
    // of it is released.
    handlesBefore_ = pt::LiveHandleCount();
    blocksBefore_ = pt::LiveHeapBlockCount();
    printer_ = kest_test::OpenOnePrinter(kPrinterName, TEXT("ZQM5530.DDD"));
    ASSERT_NE(printer_, nullptr);
    Text document = TEXT("application job");
    Text raw = TEXT("RAW");
    // The structure takes writable strings, hence the named strings above instead of literals.
    DOC_INFO_1W doc{document.data(), nullptr, raw.data()};
    ASSERT_NE(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);

    pt::SetDriverDirectory(TEXT("C:\\Drivers\\"));
    pt::SetLibraryDirectory(KEST_LIBRARY_DIR);
    module_ = LoadLibraryExW(TEXT("C:\\Drivers\\kestres.xrs"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr);
    channel_ = OUT_CreateChannel(module_);
    ASSERT_NE(channel_, nullptr);
  }

  // Runs even when SetUp stopped at a failed ASSERT, so the printer may still be null. Everything
  // is released before the counts are compared, and a test that leaks a handle or a block, or
  // leaves a message box pending, fails here.
  void TearDown() override {
    OUT_Destroy(channel_);
    FreeLibrary(module_);
    if (printer_ != nullptr) {
      ClosePrinter(printer_);
    }
    EXPECT_EQ(pt::LiveHandleCount(), handlesBefore_);
    EXPECT_EQ(pt::LiveHeapBlockCount(), blocksBefore_);
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
    pt::ResetMessageBoxes();
    pt::ShortenNthWrite(0, 0);
    pt::ClearFailures();
    pt::ClearFreeSpaceCap();
    pt::ResetSpooler();
  }

  // The jobs of the printer, oldest first: the application's job is [0].
  static std::vector<pt::SpoolerJob> Jobs() { return pt::SpoolerJobs(kPrinterName); }
  // A missing job yields empty bytes, so a test's comparison fails instead of reading past the
  // list.
  static Bytes JobBytes(std::size_t index) {
    const auto jobs = Jobs();
    return index < jobs.size() ? Bytes(jobs[index].Bytes()) : Bytes();
  }

  // The term i / 251 keeps the pattern from repeating every 256 bytes: with seed 1, byte 0 is 1
  // but byte 256 is 2, so a block that is lost or swapped shows up.
  static Bytes Pattern(std::size_t length, unsigned seed = 1) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<BYTE>(i * 7 + i / 251 + seed);
    return bytes;
  }

  HANDLE printer_ = nullptr;
  HMODULE module_ = nullptr;
  OutputChannel* channel_ = nullptr;
  std::size_t handlesBefore_ = 0;
  std::size_t blocksBefore_ = 0;
};

}  // namespace channel_test
