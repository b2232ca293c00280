// DrvDeviceCapabilities over the printer's stored settings, with and without
// an application's device mode, and DeviceCapabilitiesW's size protocol.
#include <gtest/gtest.h>

#include <cstring>

#include "item_table.h"
#include "le_bytes.h"
#include "stores/chunked_data.h"
#include "ui_entry_env.h"

namespace ui_entry_test {
namespace {

using DrvDeviceCapabilitiesFn = DWORD(WINAPI*)(HANDLE, PWSTR, WORD, VOID*, PDEVMODEW);

class DeviceCapabilities : public UiEntryEnv {
 protected:
  HANDLE handle = nullptr;
  void SetUp() override {
    UiEntryEnv::SetUp();
    World(kDefaultDatabase);
    handle = OpenPrinter(PRINTER_ACCESS_USE);
  }
  void TearDown() override {
    if (handle != nullptr) ClosePrinter(handle);
    UiEntryEnv::TearDown();
  }
  // Stores printer settings that offer user-defined paper sizes (5200 on).
  void OfferUserSizes() {
    ASSERT_EQ(ITEM_BuildDefaults(context, settings.data(), printer.data(), W(kPrinterName)), 1);
    Set(5200, 1);
    HANDLE admin = OpenPrinter();
    ASSERT_TRUE(PRND_WriteIndexedData(admin, printer.data(), DMA_PRINTER_SETTINGS_SIZE, PRND_PRINTER_SETTINGS));
    ClosePrinter(admin);
  }
  // A public device mode asking for a user-defined 100 x 200 mm paper.
  static std::vector<BYTE> CallerUserSize() {
    std::vector<BYTE> devmode(220, 0);
    LE_WriteWord(devmode.data() + offsetof(DEVMODEW, dmSpecVersion), 0x0401);
    LE_WriteWord(devmode.data() + offsetof(DEVMODEW, dmSize), 220);
    LE_WriteDword(devmode.data() + offsetof(DEVMODEW, dmFields), DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH);
    LE_WriteWord(devmode.data() + offsetof(DEVMODEW, dmPaperSize), 256);
    LE_WriteWord(devmode.data() + offsetof(DEVMODEW, dmPaperLength), 2000);
    LE_WriteWord(devmode.data() + offsetof(DEVMODEW, dmPaperWidth), 1000);
    return devmode;
  }
  DWORD Ask(WORD capability, VOID* output = nullptr, std::vector<BYTE>* devmode = nullptr) {
    WText name(W(kPrinterName));
    return Fn<DrvDeviceCapabilitiesFn>("DrvDeviceCapabilities")(
        handle, name.data(), capability, output,
        devmode != nullptr ? reinterpret_cast<PDEVMODEW>(devmode->data()) : nullptr);
  }
};

TEST_F(DeviceCapabilities, AnswersFromTheStoredSettingsAndRefusesUnknownQueries) {
  EXPECT_EQ(Ask(DC_SIZE), 220u);
  EXPECT_EQ(Ask(DC_EXTRA), 1348u);
  EXPECT_EQ(Ask(DC_COPIES), 999u);
  EXPECT_EQ(Ask(0x7FFF), 0xFFFFFFFFu);
  // A printer without a database answers only what needs none.
  World(kMissingDatabase);
  ClosePrinter(handle);
  handle = OpenPrinter(PRINTER_ACCESS_USE);
  EXPECT_EQ(Ask(DC_PAPERS), 0xFFFFFFFFu);
  EXPECT_EQ(Ask(DC_ORIENTATION), 90u);
}

// The caller's paper size, length and width reach the answer over the
// stored settings; a user-defined size shows where the printer offers one.
TEST_F(DeviceCapabilities, CallersPaperReachesTheAnswer) {
  OfferUserSizes();
  std::vector<BYTE> devmode = CallerUserSize();
  auto hasCallerSize = [&](std::vector<BYTE>* given) {
    const DWORD count = Ask(DC_PAPERSIZE, nullptr, given);
    EXPECT_GT(count, 0u);
    EXPECT_NE(count, 0xFFFFFFFFu);
    if (count == 0 || count == 0xFFFFFFFFu) return false;
    std::vector<POINT> sizes(count);
    EXPECT_EQ(Ask(DC_PAPERSIZE, sizes.data(), given), count);
    return std::any_of(sizes.begin(), sizes.end(), [](const POINT& p) { return p.x == 1000 && p.y == 2000; });
  };
  EXPECT_TRUE(hasCallerSize(&devmode));
  EXPECT_FALSE(hasCallerSize(nullptr));
  // A block too short for its own header is no device mode: the stored settings answer.
  std::vector<BYTE> stub(devmode.begin(), devmode.begin() + 72);
  LE_WriteWord(stub.data() + offsetof(DEVMODEW, dmSize), 40);
  EXPECT_FALSE(hasCallerSize(&stub));
  EXPECT_EQ(Ask(DC_SIZE, nullptr, &devmode), 220u);
}

// An application sizes its array from the count, then has it filled.
TEST_F(DeviceCapabilities, PapersThroughDeviceCapabilitiesW) {
  const int count = DeviceCapabilitiesW(W(kPrinterName), TEXT("LPT1:"), DC_PAPERS, nullptr, nullptr);
  ASSERT_GT(count, 0);
  std::vector<WORD> papers(static_cast<std::size_t>(count) + 1, 0xEEEE);
  EXPECT_EQ(DeviceCapabilitiesW(W(kPrinterName), TEXT("LPT1:"), DC_PAPERS, reinterpret_cast<LPWSTR>(papers.data()),
                                nullptr),
            count);
  EXPECT_NE(std::find(papers.begin(), papers.end(), DMPAPER_A4), papers.end());
  EXPECT_EQ(papers.back(), 0xEEEE) << "written past the count";
}

// A merge that fails leaves the stored settings in force and the caller's
// paper still reaches the answer. The merge's first step is the bounded copy
// of the caller's device mode, an allocation; it is found by failing the
// call's allocations one at a time, counted back from its last one: the
// first failure that leaves the reported fields as stored is the copy's
// (the allocations after it belong to the query and the merge's later
// steps, whose failures answer otherwise).
TEST_F(DeviceCapabilities, AFailedMergeAnswersFromTheStoredSettingsWithTheCallersPaper) {
  OfferUserSizes();
  std::vector<BYTE> devmode = CallerUserSize();
  LE_WriteDword(devmode.data() + offsetof(DEVMODEW, dmFields),
                DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE | DM_TTOPTION | DM_MEDIATYPE);
  LE_WriteWord(devmode.data() + offsetof(DEVMODEW, dmScale), 50);
  const DWORD stored = Ask(DC_FIELDS);
  const DWORD merged = Ask(DC_FIELDS, nullptr, &devmode);
  ASSERT_NE(stored, merged) << "the device mode must show in the fields to tell a failed merge";

  // Whether the call made fewer than n allocations: the planned failure is
  // then still ahead, and one of the next allocations meets it.
  auto planLeft = [](unsigned n) {
    bool left = false;
    for (unsigned i = 0; i < n && !left; ++i) {
      void* block = GlobalAlloc(GPTR, 8);
      left = block == nullptr;
      if (block != nullptr) GlobalFree(block);
    }
    pt::ClearFailures();
    return left;
  };
  unsigned low = 1, high = 1u << 16;  // the call's allocation count lies in [low, high)
  while (high - low > 1) {
    const unsigned middle = low + (high - low) / 2;
    pt::FailNthCall("GlobalAlloc", middle);
    Ask(DC_FIELDS, nullptr, &devmode);
    (planLeft(middle) ? high : low) = middle;
  }
  unsigned copy = 0;
  for (unsigned n = low; n > 0 && copy == 0; --n) {
    pt::FailNthCall("GlobalAlloc", n);
    const DWORD fields = Ask(DC_FIELDS, nullptr, &devmode);
    pt::ClearFailures();
    if (fields == stored) copy = n;
  }
  ASSERT_NE(copy, 0u) << "no allocation failure reached the merge";

  // The same failure, asked for the paper sizes: the caller's user size
  // is still there.
  pt::FailNthCall("GlobalAlloc", copy);
  const DWORD count = Ask(DC_PAPERSIZE, nullptr, &devmode);
  pt::ClearFailures();
  ASSERT_GT(count, 0u);
  ASSERT_NE(count, 0xFFFFFFFFu);
  std::vector<POINT> sizes(count);
  pt::FailNthCall("GlobalAlloc", copy);
  EXPECT_EQ(Ask(DC_PAPERSIZE, sizes.data(), &devmode), count);
  pt::ClearFailures();
  EXPECT_TRUE(std::any_of(sizes.begin(), sizes.end(), [](const POINT& p) { return p.x == 1000 && p.y == 2000; }));
}

}  // namespace
}  // namespace ui_entry_test
