// What the device-mode tests share: the real data manager, the default
// database (or its device-mode fixture on drive F:) with one printer of that
// model, the driver's resource file, settings built from the defaults, and an
// application's device mode to merge.
#pragma once

#include <platform/testing.h>

#include <cstring>
#include <vector>

#include "devmode/devmode.h"
#include "devmode/paper_resolve.h"
#include "item_table.h"
#include "paper_world.h"
#include "setting_names.h"

namespace devmode_test {

namespace pt = platform::testing;
using driver_env::W;
using driver_env::WText;

inline constexpr const char16_t* kExtraDatabase = u"F:\\extra\\ZQM5530P.DDD";
inline constexpr const WCHAR* kPrinterName = TEXT("Paper Lumora");

// The field bits of the public pairs.
inline constexpr DWORD kPairBits = 0x1 | 0x10 | 0x100 | 0x200 | 0x1000 | 0x4000 | 0x8000 | 0x1000000 |
                                   0x2000000 | 0x4000000;

class DevmodeWorld : public paper_test::PaperWorld {
 protected:
  std::vector<BYTE> input = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  HMODULE resources = nullptr;

  void SetUp() override {
    PaperWorld::SetUp();
    resources = LoadLibraryExW(TEXT("L:\\kestres.xrs"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(resources, nullptr);
  }

  void TearDown() override {
    if (resources != nullptr) FreeLibrary(resources);
    pt::ResetMessageBoxes();
    PaperWorld::TearDown();
  }

  // The model (and its configuration file), a printer with the slot form and
  // these forms, the defaults in the settings and printer settings, and the
  // same defaults as the application's input.
  void Defaults(const char16_t* path = u"L:\\ZQM5530P.DDD", const std::string& config = std::string(),
                const std::vector<pt::SpoolerForm>& forms = {}) {
    Open(path, config);
    World(WithSlotForm(forms), W(path));
    ASSERT_EQ(ITEM_BuildDefaults(context, settings.data(), printer.data(), kPrinterName), 1);
    input = settings;
  }

  DWORD GetOf(std::vector<BYTE>& block, WORD id) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(id, block.data(), printer.data(), &type, &size, &value), DMA_OK) << id;
    return static_cast<DWORD>(value);
  }

  // Signed 16-bit fields read back as numbers.
  INT ShortOf(std::vector<BYTE>& block, WORD id) { return static_cast<SHORT>(GetOf(block, id)); }

  void SetOf(std::vector<BYTE>& block, WORD id, DWORD value) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR current = 0;
    ASSERT_EQ(DMAC_GetValue(id, block.data(), printer.data(), &type, &size, &current), DMA_OK) << id;
    ASSERT_EQ(DMAC_SetValue(id, block.data(), printer.data(), type, size, &value), DMA_OK) << id;
  }

  void SetTextOf(std::vector<BYTE>& block, WORD id, const WCHAR* text) {
    const INT size = (lstrlenW(text) + 1) * static_cast<INT>(sizeof(WCHAR));
    ASSERT_EQ(DMAC_SetValue(id, block.data(), printer.data(), DMA_TYPE_TEXT, size, &text), DMA_OK) << id;
  }

  WText TextOf(std::vector<BYTE>& block, WORD id) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(id, block.data(), printer.data(), &type, &size, &value), DMA_OK) << id;
    return value != 0 ? WText(reinterpret_cast<LPCWSTR>(value)) : WText();
  }

  // A foreign device mode: the input with another model's name.
  void MakeForeign() { SetTextOf(input, SETID_MODEL_NAME, TEXT("Another Printer")); }

  INT Merge(WORD mode = DEVM_CHECK_SHEET) {
    return DEVM_MergeDevMode(context, settings.data(), input.data(), printer.data(), hPrinter, mode);
  }
};

}  // namespace devmode_test
