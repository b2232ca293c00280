// CreatePropertySheetPageW and DestroyPropertySheetPage: the page keeps its
// own copy of the caller's record, which is what its dialog procedure later
// receives with WM_INITDIALOG and its callback with every PSPCB_ message.
#include "sheet_pages.h"

#include <windows.h>

#include <cstring>

#include "../failure_injection.h"

namespace platform::comctl {

std::shared_ptr<SheetPage> LookupPage(HPROPSHEETPAGE page) {
  return LookupHandleAs<SheetPage>(reinterpret_cast<HANDLE>(page));
}

}  // namespace platform::comctl

using platform::comctl::SheetPage;

extern "C" {

HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer) {
  if (platform::ShouldFail("CreatePropertySheetPageW")) return nullptr;
  const PROPSHEETPAGEW* in = constPropSheetPagePointer;
  // The first version of the record is the least a caller can hand in.
  if (in == nullptr || in->dwSize < PROPSHEETPAGEW_V1_SIZE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if ((in->dwFlags & PSP_DLGINDIRECT) != 0 ? in->pResource == nullptr : in->pszTemplate == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto page = std::make_shared<SheetPage>();
  // Fields of later versions than the caller's stay zero; bytes behind the
  // record (a caller's own data) are copied with it.
  const std::size_t size = std::max<std::size_t>(in->dwSize, sizeof(PROPSHEETPAGEW));
  page->bytes.assign((size + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR), 0);
  std::memcpy(page->bytes.data(), in, in->dwSize);
  HPROPSHEETPAGE handle = reinterpret_cast<HPROPSHEETPAGE>(platform::InsertHandle(page));
  PROPSHEETPAGEW* record = page->Record();
  if ((record->dwFlags & PSP_USECALLBACK) != 0 && record->pfnCallback != nullptr) {
    record->pfnCallback(nullptr, PSPCB_ADDREF, record);
  }
  return handle;
}

BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE hPage) {
  std::shared_ptr<SheetPage> page = platform::comctl::LookupPage(hPage);
  if (!page) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  PROPSHEETPAGEW* record = page->Record();
  if ((record->dwFlags & PSP_USECALLBACK) != 0 && record->pfnCallback != nullptr) {
    record->pfnCallback(nullptr, PSPCB_RELEASE, record);
  }
  platform::RemoveHandle(reinterpret_cast<HANDLE>(hPage));
  return TRUE;
}

}  // extern "C"
