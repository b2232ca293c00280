// What the property-sheet tests share: the printer of the default database
// (or a variant) opened, a stand-in for the common property sheet that keeps
// the pages a sheet callback adds (and may refuse one), and the counters of
// everything a sheet makes.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_comctl.h>
#include <platform/testing_kernel.h>
#include <platform/testing_pixels.h>
#include <platform/testing_shell.h>
#include <platform/testing_user.h>
#include <prsht.h>

#include <string>
#include <vector>

#include "sheets/sheets.h"
#include "stores/user_store.h"
#include "upgrade/settings_upgrade.h"
#include "ui_entry_env.h"
#include "utilities.h"

namespace ui_entry_test {

// Where the pictures of the sheets go, for a person to look at.
inline std::string SheetPicture(const char* name) { return std::string(KEST_UI_PICTURES) + "/" + name; }

// Shows the page of an open sheet that holds control `id`, as a user clicks
// its tab; null when no page holds it.
inline HWND ShowPageHolding(HWND sheet, int id) {
  const auto shown = pt::ReadPropertySheet(sheet);
  for (std::size_t i = 0; shown && i < shown->pages.size(); ++i) {
    if (!pt::ClickSheetTab(sheet, static_cast<int>(i))) return nullptr;
    HWND candidate = pt::ReadPropertySheet(sheet)->pages[i].window;
    if (GetDlgItem(candidate, id) != nullptr) return candidate;
  }
  return nullptr;
}

// Heap blocks, GDI objects, windows, handles and compstui's load count.
struct SheetCounters {
  std::size_t heap = 0;
  std::size_t gdi = 0;
  std::size_t windows = 0;
  std::size_t handles = 0;
  unsigned compstui = 0;
  static SheetCounters Now() {
    return SheetCounters{pt::LiveHeapBlockCount(), pt::LiveGdiObjectCount(), pt::LiveWindowCount(),
                         pt::LiveHandleCount(), pt::ModuleUseCount(u"compstui.dll")};
  }
  bool operator==(const SheetCounters&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SheetCounters& c) {
  return out << "heap " << c.heap << ", gdi " << c.gdi << ", windows " << c.windows << ", handles " << c.handles
             << ", compstui " << c.compstui;
}

// A stand-in for the common property sheet's side of a sheet callback: it
// keeps the pages added, refuses the page numbered `refuseAt` (1-based, 0
// none), and records the results set.
struct FakeCompstui {
  std::vector<HPROPSHEETPAGE> pages;
  unsigned refuseAt = 0;
  unsigned offered = 0;
  static FakeCompstui* current;

  static LONG_PTR CALLBACK Function(HANDLE, UINT function, LPARAM lParam1, LPARAM) {
    if (function != CPSFUNC_ADD_HPROPSHEETPAGE || current == nullptr) return 0;
    ++current->offered;
    if (current->offered == current->refuseAt) return 0;
    current->pages.push_back(reinterpret_cast<HPROPSHEETPAGE>(lParam1));
    return lParam1;
  }

  PROPSHEETUI_INFO Info(LPARAM lParamInit) {
    current = this;
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.Version = PROPSHEETUI_INFO_VERSION;
    info.Flags = PSUIINFO_UNICODE;
    info.hComPropSheet = reinterpret_cast<HANDLE>(0x5EE7);
    info.pfnComPropSheet = &Function;
    info.lParamInit = lParamInit;
    return info;
  }

  // The pages never shown are the sheet's to destroy, as compstui does.
  void DestroyPages() {
    for (HPROPSHEETPAGE page : pages) DestroyPropertySheetPage(page);
    pages.clear();
  }
};
inline FakeCompstui* FakeCompstui::current = nullptr;

class PropertySheetsEnv : public UiEntryEnv {
 protected:
  HANDLE handle = nullptr;
  std::vector<HWND> windows;
  std::vector<BYTE> output = std::vector<BYTE>(UIDRV_SHEET_DEVMODE_SIZE, 0);

  void SetUp() override {
    UiEntryEnv::SetUp();
    pt::ResetMessageBoxes();
    pt::ResetLaunches();
    pt::ResetModals();
    UsePrinterOf(kDefaultDatabase);
  }

  void TearDown() override {
    pt::ClearFailures();
    pt::ClearBadPointers();
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u) << "a scripted box was not shown";
    EXPECT_EQ(pt::PendingModals(), 0u) << "a scripted sheet was not shown";
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) DestroyWindow(*it);
    windows.clear();
    if (handle != nullptr) ClosePrinter(handle);
    handle = nullptr;
    pt::ResetMessageBoxes();
    pt::ResetLaunches();
    pt::ResetModals();
    pt::SetWindowsVersion(pt::WindowsVersion::XP);
    UiEntryEnv::TearDown();
  }

  // The printer of a database, opened with all access, and the model's
  // context. A sheet made and freed once leaves the caches that live as
  // long as the process (resource file, record index) filled.
  void UsePrinterOf(const char16_t* database) {
    if (handle != nullptr) ClosePrinter(handle);
    World(database);
    handle = OpenPrinter();
    ASSERT_NE(handle, nullptr);
    Open(database);
    // An installed printer has its identifier, which names its per-user store.
    BYTE id[USTORE_PRNID_SIZE] = {};
    ASSERT_TRUE(USTORE_MakePrnId(handle, id) && USTORE_StorePrnId(handle, id));
    ASSERT_NE(UTIL_ResourceModule(), nullptr);
    UIDRV_FreeSheet(UIDRV_CreateSheet(handle, nullptr, 0));
  }

  DOCUMENTPROPERTYHEADER DocumentHeader(DWORD fMode, PDEVMODEW pIn = nullptr) {
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = handle;
    header.pszPrinterName = const_cast<LPWSTR>(W(kPrinterName));
    header.pdmIn = pIn;
    header.pdmOut = reinterpret_cast<PDEVMODEW>(output.data());
    header.fMode = fMode;
    return header;
  }

  // A window tree as the printer folder or an application makes it: the
  // top window, a frame with the title below it and the sheet's owner.
  HWND OwnerUnder(const char16_t* title) {
    HWND top = CreateWindowExW(0, TEXT("static"), TEXT("Printers and Faxes"), WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                               nullptr, nullptr, nullptr);
    HWND frame = CreateWindowExW(0, TEXT("static"), W(title), WS_POPUP, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    HWND owner = CreateWindowExW(0, TEXT("static"), TEXT("page"), WS_CHILD, 0, 0, 10, 10, frame, nullptr, nullptr,
                                 nullptr);
    windows.insert(windows.end(), {top, frame, owner});
    return owner;
  }

  // A setting of a block read as a number.
  INT Number(WORD id, LPVOID pSettings, LPVOID pPrinterSettings) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    if (DMAC_GetValue(id, pSettings, pPrinterSettings, &type, &size, &value) != DMA_OK) return -1;
    return type == DMA_TYPE_BYTE ? static_cast<INT>(value & 0xFF) : static_cast<INT>(value);
  }

  // The printer's stored settings with one numeric printer setting changed.
  void StorePrinterSetting(WORD id, DWORD value) {
    std::vector<BYTE> stored(DMA_PRINTER_SETTINGS_SIZE, 0);
    ASSERT_TRUE(UPG_LoadPrinterSettings(handle, stored.data(), context));
    std::vector<BYTE> block(DMA_SETTINGS_BUFFER_SIZE, 0);
    WORD type = 0;
    INT size = 0;
    ULONG_PTR current = 0;
    ASSERT_EQ(DMAC_GetValue(id, block.data(), stored.data(), &type, &size, &current), DMA_OK) << id;
    ASSERT_EQ(DMAC_SetValue(id, block.data(), stored.data(), type, size, &value), DMA_OK) << id;
    ASSERT_TRUE(UPG_SavePrinterSettings(handle, stored.data(), context, TRUE));
  }

  WText TextSetting(WORD id, LPVOID pSettings, LPVOID pPrinterSettings) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    if (DMAC_GetValue(id, pSettings, pPrinterSettings, &type, &size, &value) != DMA_OK || value == 0) return WText();
    return WText(reinterpret_cast<LPCWSTR>(value));
  }
};

}  // namespace ui_entry_test
