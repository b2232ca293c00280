// The main page's pictures: the product image, the printer picture and the
// status-link indicator, each a picture item of the illustration engine with
// a window procedure of its own in front of ILL_PictureWndProc.
#include "pages/main_page_pictures.h"

#include <prsht.h>
#include <shellapi.h>

#include "model_db/model_db.h"
#include "page_engine/item_state.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/sheet_state.h"
#include "page_parts/label_helpers.h"
#include "status_monitor/status_monitor.h"

// Serves three pictures on the main page: one that opens a document, one that starts the status
// monitor and one that shows whether the printer is linked. Each spec joins a picture source,
// either a chooser function or a fixed bitmap number, to a window procedure that takes the
// messages it needs and leaves the rest to ILL_PictureWndProc. The item handlers run on the page's
// side and the window procedures on the control's, so the latter go through GetParent to reach the
// sheet. No link state is kept here: each activation, refresh or timer tick works out the
// indicator's visibility afresh.
const PictureSpec PG_ProductImageSpec = {&ILL_ChooseModelImagePicture, 0, &PG_ProductImageProc, MAINP_PRODUCT_IMAGE,
                                         1, ILL_BACKGROUND_CAPTURED, 0};
const PictureSpec PG_StatusPictureSpec = {&ILL_ChooseOptionsPicture, 0, &PG_StatusPictureProc,
                                          ILL_MAIN_OPTIONS_PICTURE_CONTROL, 1, ILL_BACKGROUND_CAPTURED, 1};
const PictureSpec PG_StatusLinkSpec = {nullptr, MAINP_STATUS_LINK_BITMAP, &SMON_StatusLinkWndProc, 0, 1,
                                       ILL_BACKGROUND_CAPTURED, 0};

namespace {

// Visibility codes of CTL_ApplyVisibility.
constexpr WORD kShown = 0;
constexpr WORD kHidden = 6;

// Starts the status monitor for the sheet of page hPage while its printer is
// linked to it.
void LaunchMonitorIfLinked(HWND hPage) {
  // The callers pass GetParent's answer, which can be null, so the page is tested before it is
  // asked about its link.
  if (hPage == nullptr || SMON_IsLinkEnabled(hPage) == 0) return;
  SheetState* state = PG_GetSheetState(hPage);
  if (state != nullptr) SMON_LaunchStatusMonitor(state->hPrinter, hPage, TRUE);
}

bool IsAsciiLetterMatch(WCHAR c, char lower) {
  // Comparing against the two ASCII forms keeps locale rules out of it: for 'h' (0x68) the second
  // form is 0x68 - 0x61 + 0x41 = 0x48, 'H'.
  return c == static_cast<WCHAR>(lower) || c == static_cast<WCHAR>(lower - 'a' + 'A');
}

// Whether pszText starts with the ASCII prefix (letters in either case).
bool StartsWithNoCase(LPCWSTR pszText, const char* prefix) {
  for (INT i = 0; prefix[i] != 0; ++i) {
    const char p = prefix[i];
    const WCHAR c = pszText[i];
    if (c == 0) return false;
    // Letters match in either case, while ':' and '/' must match exactly.
    if (p >= 'a' && p <= 'z' ? !IsAsciiLetterMatch(c, p) : c != static_cast<WCHAR>(p)) return false;
  }
  return true;
}

}  // namespace

// ---- status link --------------------------------------------------------------

void PG_UpdateStatusLinkVisibility(HWND hPage, INT nControlId) {
  if (hPage == nullptr) return;
  // Hidden is the starting answer and a single path below changes it, so every failure ends with
  // the control hidden.
  WORD visibility = kHidden;
  if (SMON_IsLinkEnabled(hPage) != 0) {
    SheetState* state = PG_GetSheetState(hPage);
    LPBYTE data = nullptr;
    DWORD cb = 0;
    // Only a value that was read says anything: no key base, no memory or
    // a value shorter than 16 bits leave the indicator hidden.
    if (state != nullptr && SMON_ReadMonitorValue(state->hPrinter, &data, &cb, TEXT("BidiLink")) == SMON_VALUE_FOUND &&
        data != nullptr && cb >= sizeof(WORD)) {
      // The value is put together low byte first, whatever the buffer's alignment: bytes 01 00
      // give 1 and show the indicator, 00 01 give 256 and leave it hidden. Bytes after the second
      // are ignored.
      const WORD value = static_cast<WORD>(data[0] | (data[1] << 8));
      if (value == 1) visibility = kShown;
    }
    // The buffer belongs to this function after the read, also when it was too short to use.
    if (data != nullptr) GlobalFree(data);
  }
  CTL_ApplyVisibility(GetDlgItem(hPage, nControlId), visibility);
}

INT_PTR SMON_HandleStatusLinkPicture(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                     const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND page = pContext != nullptr ? PG_GetContextWindow(pContext) : nullptr;
  if (page != nullptr && pItem != nullptr) {
    const UINT code = PG_NotifyCodeOf(uMessage, lParam);
    const bool timed = !PG_HasModelFeature(PG_GetSheetState(page), MAINP_FEATURE_NO_LINK_TIMER);
    HWND control = GetDlgItem(page, pItem->nControlId);
    if (code == static_cast<UINT>(PSN_SETACTIVE)) {
      // With no callback given, the ticks arrive as WM_TIMER in SMON_StatusLinkWndProc, the
      // control's own procedure. Setting the same id on the same window again replaces the timer,
      // so repeated activations do not pile up timers.
      if (timed && control != nullptr) SetTimer(control, MAINP_STATUS_LINK_TIMER, MAINP_STATUS_LINK_PERIOD_MS, nullptr);
      // Checking at once spares the user a stale indicator until the first tick.
      PG_UpdateStatusLinkVisibility(page, pItem->nControlId);
    } else if (code == static_cast<UINT>(PSN_KILLACTIVE)) {
      if (timed && control != nullptr) KillTimer(control, MAINP_STATUS_LINK_TIMER);
    } else if (uMessage == PG_MSG_REFRESH) {
      PG_UpdateStatusLinkVisibility(page, pItem->nControlId);
    }
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

LRESULT SMON_StatusLinkWndProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem) {
  // Ticks also reach a hidden window, which is how a hidden indicator can appear again once the
  // link is back. Unlike a click, a tick is still passed on to ILL_PictureWndProc.
  if (uMessage == WM_TIMER) {
    PG_UpdateStatusLinkVisibility(GetParent(hWnd), GetDlgCtrlID(hWnd));
  } else if (uMessage == WM_LBUTTONDOWN) {
    LaunchMonitorIfLinked(GetParent(hWnd));
    return 0;
  }
  return ILL_PictureWndProc(hWnd, uMessage, wParam, lParam, pItem);
}

// ---- printer picture ------------------------------------------------------------

LRESULT PG_StatusPictureProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem) {
  if (uMessage == WM_LBUTTONDOWN) {
    LaunchMonitorIfLinked(GetParent(hWnd));
    return 0;
  }
  // Without the link the picture leads nowhere: no hand cursor.
  if (uMessage == WM_SETCURSOR && SMON_IsLinkEnabled(GetParent(hWnd)) == 0) return 0;
  return ILL_PictureWndProc(hWnd, uMessage, wParam, lParam, pItem);
}

// ---- product image --------------------------------------------------------------

BOOL PG_IsOpenableDocumentLink(LPCWSTR pszLink) {
  if (pszLink == nullptr) return FALSE;
  INT start = 0;
  if (StartsWithNoCase(pszLink, "https://")) {
    start = 8;
  } else if (StartsWithNoCase(pszLink, "http://")) {
    start = 7;
  } else {
    return FALSE;
  }
  INT length = start;
  for (; pszLink[length] != 0; ++length) {
    if (length >= MAINP_MAX_DOCUMENT_LINK) return FALSE;
    const WCHAR c = pszLink[length];
    // Spaces, controls and quotes would let the text carry more than one
    // address (or arguments) to the shell.
    if (c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
        c == '`' || c == '{' || c == '|' || c == '}')
      return FALSE;
  }
  // A host must follow the scheme.
  return length > start && pszLink[start] != '/' ? TRUE : FALSE;
}

LRESULT PG_ProductImageProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem) {
  if (uMessage != WM_LBUTTONDOWN) return ILL_PictureWndProc(hWnd, uMessage, wParam, lParam, pItem);
  ModelContext* model = PG_GetSheetModel(GetParent(hWnd));
  LPWSTR document = nullptr;
  // The address is fetched anew for each click and must pass the filter before the shell sees it;
  // a missing model, property or address makes the click do nothing.
  if (model != nullptr && model->main != nullptr &&
      DDD_GetPropertyString(model->main, MAINP_PROPERTY_DOCUMENT, 0, &document) == DDD_OK && document != nullptr &&
      PG_IsOpenableDocumentLink(document)) {
    ShellExecuteW(nullptr, TEXT("open"), document, TEXT(""), TEXT(""), SW_SHOW);
  }
  // The string is freed outside the condition because it may have been read and then refused.
  if (document != nullptr) DDD_FreeMemory(document);
  return 0;
}

INT_PTR PG_HandleProductImage(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND page = pContext != nullptr ? PG_GetContextWindow(pContext) : nullptr;
  if (uMessage == WM_INITDIALOG && page != nullptr && pItem != nullptr) {
    ModelContext* model = PG_GetSheetModel(page);
    WORD width = 0;
    WORD height = 0;
    // Only the width and height that come with the record are used, so the record is freed
    // straight after. Without one the control keeps the size its template gave it.
    BYTE* record = model != nullptr && model->main != nullptr
                       ? DDD_GetRawDataByProperty(model->main, model->companion, MAINP_PROPERTY_PRODUCT_IMAGE, &width,
                                                  &height)
                       : nullptr;
    if (record != nullptr) {
      // SWP_NOMOVE makes the zero coordinates count for nothing: the control keeps its place and
      // changes size only.
      SetWindowPos(GetDlgItem(page, pItem->nControlId), nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
      DDD_FreeMemory(record);
    }
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}
