// What the document-event tests share: the printer of the default database
// (or a variant) with a stored device mode of the test's choice, kestui's
// DrvDocumentEvent on the printer's handle, device modes of both kinds, the
// margin stores seeded, and a recording device context that answers the
// renderer's two margin escapes.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <winddiui.h>

#include <array>
#include <functional>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "escape_protocol.h"
#include "gdi/recording_dc.h"
#include "item_table.h"
#include "le_bytes.h"
#include "pclxl_decoder.h"
#include "settings/event_settings_block.h"
#include "stores/margin_store.h"
#include "ui_entry_env.h"

namespace ui_entry_test {

using DrvDocumentEventFn = int(WINAPI*)(HANDLE, HDC, int, ULONG, PVOID, ULONG, PVOID);

// The default database with greyscale as its colour default.
inline constexpr const char16_t* kGreyVariant = u"F:\\UIGREY.DDD";

inline constexpr WORD kSetUserMargins = 387;
inline constexpr WORD kSetPerUserMargins = 463;

// A device context for the events that only pass it on.
inline HDC Dc() {
  return reinterpret_cast<HDC>(static_cast<ULONG_PTR>(0x2000));
}

// The bytes of a spooled job, after the decoder's job check (a failing check
// fails the test).
inline std::vector<std::uint8_t> CheckedJobBytes(const pt::SpoolerJob& job) {
  std::vector<std::uint8_t> bytes;
  for (const std::vector<BYTE>& piece : job.pieces) bytes.insert(bytes.end(), piece.begin(), piece.end());
  const pclxl::JobCheck check = pclxl::CheckJob(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
  EXPECT_TRUE(check.ok) << check.error << " at " << check.offset;
  return bytes;
}

using MarginRows = std::vector<std::pair<WORD, std::array<LONG, 4>>>;

class DocumentEvents : public UiEntryEnv {
 protected:
  HANDLE handle = nullptr;
  unsigned baseUses = 0;

  void SetUp() override {
    UiEntryEnv::SetUp();
    Install(kDefaultDatabase);
    LoadUi();
    baseUses = pt::ModuleUseCount(u"kestui.dll");
  }
  void TearDown() override {
    pt::ClearFailures();
    if (handle != nullptr) ClosePrinter(handle);
    handle = nullptr;
    UiEntryEnv::TearDown();
  }

  // The printer of a database, with a stored device mode when one is given.
  void Install(const char16_t* database, const std::vector<BYTE>& stored = {}) {
    if (handle != nullptr) ClosePrinter(handle);
    pt::SpoolerDescription world = Describe(database);
    world.printers[0].defaultDevMode = stored;
    pt::ConfigureSpooler(world);
    handle = OpenPrinter(PRINTER_ACCESS_USE);
  }

  // kestui's references made by records (the test's own load excluded).
  unsigned ModuleUses() { return pt::ModuleUseCount(u"kestui.dll") - baseUses; }


  int Event(int event, ULONG cbIn, PVOID in, ULONG cbOut, PVOID out, HDC hdc) {
    return Fn<DrvDocumentEventFn>("DrvDocumentEvent")(handle, hdc, event, cbIn, in, cbOut, out);
  }

  // CREATEDCPRE with the application's device mode (null: none); the block
  // handed out, or null.
  PDEVMODEW CreatePre(const std::vector<BYTE>* devmode, int* result) {
    DOCEVENT_CREATEDCPRE pre{nullptr, const_cast<LPWSTR>(W(kPrinterName)),
                             devmode != nullptr ? reinterpret_cast<PDEVMODEW>(const_cast<BYTE*>(devmode->data()))
                                                : nullptr,
                             FALSE};
    PDEVMODEW block = nullptr;
    *result = Event(DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof block, &block, nullptr);
    return block;
  }

  // The model's defaults with settings written over them, whole.
  std::vector<BYTE> SettingsWith(std::initializer_list<std::pair<WORD, DWORD>> overrides) {
    EXPECT_EQ(ITEM_BuildDefaults(context, settings.data(), printer.data(), W(kPrinterName)), 1);
    for (const auto& [id, value] : overrides) Set(id, value);
    return settings;
  }

  // The driver's own 1,568-byte device mode over the model's defaults.
  std::vector<BYTE> OwnDevmode(std::initializer_list<std::pair<WORD, DWORD>> overrides = {}) {
    std::vector<BYTE> all = SettingsWith(overrides);
    return std::vector<BYTE>(all.begin(), all.begin() + DMA_DEVMODE_SIZE);
  }

  // A public device mode as any application passes it: 220 bytes, the paper.
  static std::vector<BYTE> ForeignDevmode(WORD paper) {
    std::vector<BYTE> devmode(sizeof(DEVMODEW), 0);
    LE_WriteWord(devmode.data() + offsetof(DEVMODEW, dmSpecVersion), 0x0401);
    LE_WriteWord(devmode.data() + offsetof(DEVMODEW, dmSize), sizeof(DEVMODEW));
    LE_WriteDword(devmode.data() + offsetof(DEVMODEW, dmFields), DM_PAPERSIZE);
    LE_WriteWord(devmode.data() + offsetof(DEVMODEW, dmPaperSize), paper);
    return devmode;
  }

  // A settings block as kestui hands it out, over the model's defaults.
  std::vector<BYTE> OwnBlock() {
    kest_test::EventSettingsSpec spec;
    spec.printerName = W(kPrinterName);
    std::vector<BYTE> block = kest_test::BuildEventSettingsBlock(context, spec);
    EXPECT_EQ(block.size(), PDEV_EVENT_BLOCK_SIZE);
    return block;
  }

  // The printer's "PaperMarginArray", quadruples in the stores' order.
  void SeedPrinterMargins(const MarginRows& rows) {
    if (rows.empty()) return;
    HANDLE admin = OpenPrinter();
    MarginSet* set = USTORE_LoadMarginSet(admin);
    ASSERT_NE(set, nullptr);
    for (const auto& [paper, stored] : rows) {
      LONG values[4] = {stored[0], stored[1], stored[2], stored[3]};
      ASSERT_EQ(USTORE_SetMarginEntry(set, paper, values), USTORE_MARGIN_OK);
    }
    EXPECT_EQ(USTORE_SaveMarginSet(admin, set), USTORE_MARGIN_OK);
    USTORE_FreeMarginSet(set);
    ClosePrinter(admin);
  }

  // The user's own margins under the model's registry base.
  void SeedUserMargins(const MarginRows& rows) {
    LPWSTR base = nullptr;
    ASSERT_EQ(DDD_GetRegistryPath(context->main, 0, &base), DDD_OK);
    HANDLE admin = OpenPrinter();
    for (const auto& [paper, stored] : rows) {
      LONG values[4] = {stored[0], stored[1], stored[2], stored[3]};
      EXPECT_EQ(USTORE_WriteUserMarginsStored(admin, context, paper, values, base), USTORE_MARGIN_OK);
    }
    ClosePrinter(admin);
    DDD_FreeMemory(base);
  }

  // The renderer's side of STARTPAGE: 0x5002 hands out `settingsOut` and
  // answers `getAnswer`; 0x5010's inputs are kept in `sent`, answered with
  // `setAnswer`.
  static platform::testing::EscapeHandler MarginEscapes(const std::vector<BYTE>& settingsOut,
                                                        std::vector<std::vector<BYTE>>* sent, int getAnswer,
                                                        int setAnswer) {
    return [&settingsOut, sent, getAnswer, setAnswer](int code, const std::vector<BYTE>& input, BYTE* output,
                                                       int outputSize) {
      if (code == static_cast<int>(DRVESC_GET_SETTINGS)) {
        if (output == nullptr || outputSize != static_cast<int>(settingsOut.size())) return -1;
        std::memcpy(output, settingsOut.data(), settingsOut.size());
        return getAnswer;
      }
      if (code == static_cast<int>(DRVESC_SET_PAGE_MARGINS)) {
        sent->push_back(input);
        return setAnswer;
      }
      return 0;
    };
  }
};

}  // namespace ui_entry_test
