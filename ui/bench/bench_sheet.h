// The sheet the page-engine benchmarks work on: the real data manager, one
// printer of the default database with its defaults and paper list, the
// sheet's records over them and a page window inside a frame, its items
// given by the benchmark. Everything is released when it goes.
#pragma once

#include <platform/testing.h>
#include <winspool.h>

#include <prsht.h>

#include <vector>

#include "bench/bench_driver.h"
#include "dm_client.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "page_engine/change_messages.h"
#include "page_engine/item_bindings.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/page_lists.h"
#include "page_engine/slot_table.h"
#include "paper/paper_list.h"
#include "utilities.h"

namespace ui_bench {

class SheetBenchWorld {
 public:
  // Loads the data manager (its copy named dataManager), opens the printer
  // and its model (the default database unless pszDatabase names another),
  // and builds the defaults and the paper list.
  explicit SheetBenchWorld(const char16_t* dataManager, LPCWSTR pszDatabase = nullptr) {
    driver_ = BENCH_LoadDataManager(dataManager, &loaded_);
    platform::testing::ConfigureSpooler(
        pszDatabase == nullptr
            ? BENCH_DefaultWorld(TEXT("Bench Printer"))
            : platform::testing::OnePrinterWorld(TEXT("Bench Printer"), TEXT("Bench Driver"), pszDatabase));
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    OpenPrinterW(const_cast<LPWSTR>(TEXT("Bench Printer")), &printer_, &access);
    failure_ = "the data manager or the printer";
    if (!loaded_ || printer_ == nullptr) return;
    model_ = DDD_OpenModelContext(printer_);
    failure_ = "the default database or the resource file";
    if (model_ == nullptr || UTIL_ResourceModule() == nullptr) return;
    ITEM_BuildDefaults(model_, settings_.data(), printerSettings_.data(), TEXT("Bench Printer"));
    failure_ = "the paper list";
    if (PAPER_BuildPaperList(printer_, model_, printerSettings_.data()) == 0) return;
    failure_ = nullptr;
  }

  ~SheetBenchWorld() {
    if (frame_ != nullptr) DestroyWindow(frame_);
    if (state_.pSlotTable != nullptr) PG_FreeSlotTable(state_.pSlotTable);
    PG_FreePageTitles(&state_);
    PG_FreeChangeMessages(&state_.pChangeMessages);
    if (data_ != nullptr) PG_FreeSheetData(&data_);
    if (model_ != nullptr) DDD_CloseModelContext(model_);
    if (printer_ != nullptr) ClosePrinter(printer_);
    if (loaded_) DMAC_UnloadDataManager();
    UTIL_UnloadResourceModule();
    FreeLibrary(driver_);
  }

  SheetBenchWorld(const SheetBenchWorld&) = delete;
  SheetBenchWorld& operator=(const SheetBenchWorld&) = delete;

  // The sheet's records over the defaults and page window nWindow of the
  // items, nHeight pixels high, in its frame. FALSE when the model did not
  // open or a record or window could not be made.
  BOOL MakePage(const CtrlInfo* pItems, WORD cItems, INT nWindow, INT nHeight) {
    if (!MakeSheetData(nWindow)) return FALSE;
    info_ = WndInfo{pItems, cItems, 0, nullptr, nullptr, 0};
    entry_ = WndInfoEntry{static_cast<DWORD>(nWindow), &info_, nullptr};
    const WndInfoEntry* list[] = {&entry_};
    state_.pSlotTable = PG_CreateSlotTable(list, 1);
    frame_ = CreateWindowExW(0, TEXT("#32770"), TEXT("Sheet"), WS_POPUP, 0, 0, 600, nHeight, nullptr, nullptr,
                             nullptr, nullptr);
    page_ = CreateWindowExW(0, TEXT("#32770"), TEXT("Page"), WS_CHILD, 0, 0, 600, nHeight, frame_, nullptr,
                            nullptr, nullptr);
    if (data_ == nullptr || state_.pSlotTable == nullptr || page_ == nullptr) return FALSE;
    failure_ = nullptr;
    return TRUE;
  }

  // The sheet's records over the defaults and the page of pEntry made from
  // its own template of the resource file, as a sheet makes it: the slots
  // hold the page and the windows it opens, the page's dialog procedure
  // receives WM_INITDIALOG with its PROPSHEETPAGEW record. FALSE when the
  // model did not open or a record or window could not be made.
  BOOL MakeTemplatePage(const WndInfoEntry* pEntry, INT nWidth, INT nHeight) {
    if (pEntry == nullptr || !MakeSheetData(static_cast<INT>(pEntry->dwWindow))) return FALSE;
    const WndInfoEntry* list[] = {pEntry};
    INT slotCount = 0;
    const WndInfoEntry** slots = PG_ExpandPageEntries(list, 1, &slotCount);
    if (data_ == nullptr || slots == nullptr) return FALSE;
    state_.pSlotTable = PG_CreateSlotTable(slots, slotCount);
    GlobalFree(slots);
    INT pageCount = 0;
    PROPSHEETPAGEW* pages = PG_BuildPropSheetPages(list, &state_, 1, &pageCount);
    if (state_.pSlotTable == nullptr || pages == nullptr || pageCount != 1) {
      if (pages != nullptr) GlobalFree(pages);
      return FALSE;
    }
    record_ = pages[0];
    GlobalFree(pages);
    record_.hInstance = UTIL_ResourceModule();
    record_.lParam = reinterpret_cast<LPARAM>(data_);
    frame_ = CreateWindowExW(0, TEXT("#32770"), TEXT("Sheet"), WS_POPUP, 0, 0, nWidth, nHeight, nullptr, nullptr,
                             nullptr, nullptr);
    if (frame_ == nullptr) return FALSE;
    page_ = CreateDialogParamW(record_.hInstance, record_.pszTemplate, frame_, record_.pfnDlgProc,
                               reinterpret_cast<LPARAM>(&record_));
    if (page_ == nullptr) return FALSE;
    dialogPage_ = true;
    failure_ = nullptr;
    return TRUE;
  }

  // WM_INITDIALOG and PSN_SETACTIVE of the page, as the frame sends them.
  void OpenPage() {
    PROPSHEETPAGEW record{};
    record.dwSize = sizeof(record);
    record.lParam = reinterpret_cast<LPARAM>(data_);
    Send(WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&record));
    Notify(static_cast<UINT>(PSN_SETACTIVE));
  }

  void Notify(UINT uCode) {
    PSHNOTIFY notify{};
    notify.hdr.hwndFrom = frame_;
    notify.hdr.code = uCode;
    Send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
  }

  // A page made from its template answers through its dialog procedure.
  INT_PTR Send(UINT uMessage, WPARAM wParam, LPARAM lParam) {
    if (dialogPage_) {
      SendMessageW(page_, uMessage, wParam, lParam);
      return GetWindowLongPtrW(page_, DWLP_MSGRESULT);
    }
    return PG_RunDispatchStub(page_, uMessage, wParam, lParam, window_, PG_TYPE_PAGE, nullptr, 0);
  }

  // A context of the page for uMessage.
  ControlContext Context(UINT uMessage) const {
    ControlContext context{};
    PG_InitControlContext(&context, page_, frame_, window_, uMessage, PG_TYPE_PAGE);
    return context;
  }

  const char* failure() const { return failure_; }
  HANDLE printer() const { return printer_; }
  ModelContext* model() const { return model_; }
  LPVOID settings() { return settings_.data(); }
  LPVOID printerSettings() { return printerSettings_.data(); }
  SheetState& state() { return state_; }
  SheetData* data() const { return data_; }
  HWND frame() const { return frame_; }
  HWND page() const { return page_; }

 private:
  // The sheet state of the printer and its model and the SheetData over the
  // defaults, for page window nWindow; the failure is set until the page
  // is made.
  BOOL MakeSheetData(INT nWindow) {
    if (failure_ != nullptr) return FALSE;
    failure_ = "the sheet records or the page";
    window_ = nWindow;
    state_.hPrinter = printer_;
    state_.pModelContext = model_;
    state_.dwPermission = 1;
    state_.nSheetKind = PG_SHEET_DEVICE;
    PG_LoadModelFeatures(&state_, model_->main);
    SettingsSet opened{settings_.data(), printerSettings_.data(), 0, nullptr};
    data_ = PG_CreateSheetData(nullptr, &state_, &opened, nullptr);
    return TRUE;
  }

  const char* failure_ = nullptr;
  HMODULE driver_ = nullptr;
  bool loaded_ = false;
  HANDLE printer_ = nullptr;
  ModelContext* model_ = nullptr;
  std::vector<BYTE> settings_ = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printerSettings_ = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
  SheetState state_{};
  SheetData* data_ = nullptr;
  WndInfo info_{};
  WndInfoEntry entry_{};
  INT window_ = 0;
  PROPSHEETPAGEW record_{};
  bool dialogPage_ = false;
  HWND frame_ = nullptr;
  HWND page_ = nullptr;
};

}  // namespace ui_bench
