// The version dialog: its item table, the notes, the two fonts and the
// version block.
#include "dialogs/version_dialog.h"

#include <string>

#include "config_file.h"
#include "illustrations/picture_engine.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "page_engine/button_actions.h"
#include "page_engine/item_routing.h"
#include "page_engine/owner_window.h"
#include "page_engine/setting_values.h"
#include "page_engine/window_lifecycle.h"
#include "utilities.h"

namespace {

using WText = std::basic_string<WCHAR>;

constexpr INT kVersionWindow = 8;
constexpr DWORD kVersionHelpTopic = 9999;
constexpr DWORD kDocumentHelpTopic = 10000;
constexpr INT kTextChars = 256;
constexpr INT kFaceChars = LF_FACESIZE;
// Character sets the dialog font may have that the version fonts do not take.
constexpr BYTE kKeptCharsets[] = {128, 129, 134, 136};
constexpr BYTE kShiftJisCharset = 128;
// A 2.6 database shows only its build.
constexpr WORD kBuildOnlyMajor = 2;
constexpr WORD kBuildOnlyMinor = 6;

constexpr ItemSetting kDocumentButton[] = {{ABOUT_SET_DOCUMENT_BUTTON, 0}};
constexpr LaunchTextData kModelDocument = {PG_NONE};
constexpr ButtonActionData kOpenDocument = {PG_ACTION_OPEN_DOCUMENT, &kModelDocument};
constexpr HelpPair kVersionHelp[] = {{ABOUT_DOCUMENT_BUTTON, static_cast<INT>(kDocumentHelpTopic)}, {0, 0}};

constexpr CtrlInfo kVersionItems[] = {
    {ABOUT_DOCUMENT_BUTTON, 1, kDocumentButton, PG_KIND_BUTTON, nullptr, &kOpenDocument, PG_NONE, PG_NONE,
     nullptr},
    {ABOUT_PICTURE, 0, nullptr, PG_KIND_NONE, &ILL_HandleFixedPicture, nullptr, PG_NONE, PG_NONE, nullptr},
};

// Slots 1, 18 and 20 of the engine's message table: WM_INITDIALOG,
// WM_PAINT and WM_DESTROY.
constexpr WindowCallback kVersionCallbacks[] = {
    {1, &ABOUT_OnInitDialog}, {18, &ABOUT_OnPaint}, {20, &ABOUT_OnDestroy}};

// The two fonts: the dialog is modal, so one pair serves the process; made
// at the first paint and deleted when the dialog goes.
HFONT g_titleFont = nullptr;
HFONT g_bodyFont = nullptr;

// Loads a text of the resource file; empty when it does not load.
WText LoadText(INT nId, INT cchMax) {
  WText text(static_cast<size_t>(cchMax) + 1, 0);
  const INT length = LoadStringW(UTIL_ResourceModule(), static_cast<UINT>(nId), text.data(), cchMax + 1);
  text.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return text;
}

// A string property of the model database (index 0); empty when missing.
WText PropertyText(ModelContext* pModel, WORD wProperty) {
  LPWSTR text = nullptr;
  if (pModel == nullptr || DDD_GetPropertyString(pModel->main, wProperty, 0, &text) != DDD_OK ||
      text == nullptr)
    return WText();
  WText copy(text);
  DDD_FreeMemory(text);
  return copy;
}

BOOL IsKeptCharset(BYTE bCharset) {
  for (BYTE kept : kKeptCharsets)
    if (kept == bCharset) return TRUE;
  return FALSE;
}

// The window that owns the sheet the dialog was opened from: the dialog's
// owner is a page, whose own record names the sheet's owner.
HWND SheetOwnerOf(HWND hWindow) {
  const SheetData* data = PG_GetDialogUserData(hWindow);
  HWND owner = data != nullptr ? data->hOwner : nullptr;
  const SheetData* ownerData = owner != nullptr ? PG_GetDialogUserData(owner) : nullptr;
  return ownerData != nullptr ? ownerData->hOwner : owner;
}

// One version font: the template with the dialog's character set, the
// height of nPoints at the device's resolution, the weight, then the
// resource overrides.
HFONT MakeVersionFont(HWND hWindow, INT nPixelsPerInch, INT nPoints, LONG nWeight, INT nFaceId, INT nSizeId) {
  LOGFONTW font{};
  font.lfHeight = 12;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = 0;
  lstrcpynW(font.lfFaceName, TEXT("Arial"), LF_FACESIZE);
  ABOUT_TakeDialogCharset(hWindow, &font);
  font.lfHeight = -MulDiv(nPoints, nPixelsPerInch, 72);
  font.lfWeight = nWeight;
  ABOUT_ApplyFontTexts(&font, nFaceId, nSizeId, nPixelsPerInch);
  return CreateFontIndirectW(&font);
}

// A control's rectangle in its dialog's client coordinates.
RECT RectInDialog(HWND hWindow, HWND hControl) {
  RECT rect{};
  GetWindowRect(hControl, &rect);
  MapWindowPoints(nullptr, hWindow, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The title and the version block take the faces and sizes the resource
// file names, which the template's rectangles need not hold: a text that
// needs more lines than its control has makes the control as tall as the
// text, and what lies below it, and the dialog, move down by as much.
void GrowToText(HWND hWindow, INT nControlId, HFONT hFont) {
  HWND control = GetDlgItem(hWindow, nControlId);
  const INT length = control != nullptr ? GetWindowTextLengthW(control) : 0;
  if (length <= 0 || hFont == nullptr) return;
  WText text(static_cast<size_t>(length) + 1, 0);
  GetWindowTextW(control, text.data(), length + 1);
  const RECT box = RectInDialog(hWindow, control);
  RECT needed{0, 0, box.right - box.left, 0};
  HDC dc = GetDC(control);
  if (dc == nullptr) return;
  HGDIOBJ previous = SelectObject(dc, hFont);
  // As a left-aligned static draws its text.
  DrawTextW(dc, text.c_str(), length, &needed, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS);
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  const INT grow = (needed.bottom - needed.top) - (box.bottom - box.top);
  if (grow <= 0) return;
  constexpr UINT kKeep = SWP_NOZORDER | SWP_NOACTIVATE;
  for (HWND child = GetWindow(hWindow, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const RECT rect = RectInDialog(hWindow, child);
    if (child != control && rect.top >= box.bottom)
      SetWindowPos(child, nullptr, rect.left, rect.top + grow, 0, 0, kKeep | SWP_NOSIZE);
  }
  SetWindowPos(control, nullptr, 0, 0, box.right - box.left, box.bottom - box.top + grow, kKeep | SWP_NOMOVE);
  RECT frame{};
  GetWindowRect(hWindow, &frame);
  SetWindowPos(hWindow, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + grow,
               kKeep | SWP_NOMOVE);
}

}  // namespace

const WndInfo ABOUT_WindowInfo = {
    kVersionItems,     static_cast<WORD>(sizeof(kVersionItems) / sizeof(kVersionItems[0])),
    kVersionHelpTopic, kVersionHelp,
    nullptr,           0};
const WindowRecord ABOUT_WindowRecord = {
    ABOUT_TEMPLATE, &PG_Window8Proc, kVersionWindow, PG_NONE, 0, nullptr, 0};

INT_PTR CALLBACK PG_Window8Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, kVersionWindow, PG_TYPE_DIALOG,
                            kVersionCallbacks,
                            static_cast<INT>(sizeof(kVersionCallbacks) / sizeof(kVersionCallbacks[0])));
}

INT_PTR ABOUT_OnInitDialog(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                           PgCallRecord* pCall) {
  const INT_PTR answer = PG_OnDialogInit(hWindow, uMessage, wParam, lParam, nWindow, pCall);
  ABOUT_FillNotes(hWindow, pCall != nullptr ? pCall->pContext : nullptr);
  return answer;
}

BOOL ABOUT_FillNotes(HWND hWindow, ControlContext* pContext) {
  WText lines[3];
  ULONG_PTR first = 0;
  ULONG_PTR second = 0;
  if (pContext != nullptr && PG_GetContextSettingValue(pContext, ABOUT_SET_FIRST_NOTE_A, &first) &&
      first != 0 && PG_GetContextSettingValue(pContext, ABOUT_SET_FIRST_NOTE_B, &second) && second != 0)
    lines[0] = LoadText(ABOUT_IDS_FIRST_NOTE, ABOUT_NOTE_CHARS);
  lines[1] = LoadText(ABOUT_IDS_SECOND_NOTE, ABOUT_NOTE_CHARS);
  const SheetState* state = PG_GetSheetState(hWindow);
  ModelContext* model = state != nullptr ? state->pModelContext : nullptr;
  LPWSTR name = model != nullptr ? DDD_GetModelName(model, nullptr) : nullptr;
  LPWSTR path = model != nullptr ? CFG_GetModelConfigPath(model) : nullptr;
  LPWSTR comment = name != nullptr && path != nullptr ? CFG_ReadModelComment(name, path) : nullptr;
  if (comment != nullptr) lines[2] = comment;
  for (LPWSTR text : {name, path, comment})
    if (text != nullptr) GlobalFree(text);
  WText notes;
  for (const WText& line : lines) {
    if (line.empty()) continue;
    if (!notes.empty()) notes += TEXT("\r\n");
    notes += line;
  }
  HWND control = GetDlgItem(hWindow, ABOUT_NOTES);
  if (control == nullptr) return FALSE;
  if (notes.empty()) {
    ShowWindow(control, SW_HIDE);
    return TRUE;
  }
  if (notes.size() > static_cast<size_t>(ABOUT_NOTES_CHARS)) notes.resize(ABOUT_NOTES_CHARS);
  return SetWindowTextW(control, notes.c_str());
}

BOOL ABOUT_TakeDialogCharset(HWND hWindow, LOGFONTW* pFont) {
  if (pFont == nullptr) return FALSE;
  auto dialogFont = reinterpret_cast<HFONT>(SendMessageW(hWindow, WM_GETFONT, 0, 0));
  LOGFONTW own{};
  if (dialogFont == nullptr || GetObjectW(dialogFont, sizeof(own), &own) == 0) return FALSE;
  if (!IsKeptCharset(own.lfCharSet)) pFont->lfCharSet = own.lfCharSet;
  return TRUE;
}

void ABOUT_ApplyFontTexts(LOGFONTW* pFont, INT nFaceId, INT nSizeId, INT nPixelsPerInch) {
  if (pFont == nullptr) return;
  const WText face = LoadText(nFaceId, kFaceChars - 1);
  if (!face.empty()) lstrcpynW(pFont->lfFaceName, face.c_str(), LF_FACESIZE);
  DWORD number = 0;
  const WText size = LoadText(nSizeId, kTextChars);
  if (!size.empty() && UTIL_ParseNumber(size.c_str(), &number))
    pFont->lfHeight = -MulDiv(static_cast<INT>(number), nPixelsPerInch, 72);
  const WText charset = LoadText(ABOUT_IDS_CHARSET, kTextChars);
  if (!charset.empty() && UTIL_ParseNumber(charset.c_str(), &number) && number != kShiftJisCharset)
    pFont->lfCharSet = static_cast<BYTE>(number);
}

INT_PTR ABOUT_OnPaint(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                      PgCallRecord* pCall) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(hWindow, &paint);
  const INT perInch = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (g_titleFont == nullptr)
    g_titleFont = MakeVersionFont(hWindow, perInch, ABOUT_TITLE_POINTS, FW_BOLD, ABOUT_IDS_TITLE_FACE,
                                  ABOUT_IDS_TITLE_SIZE);
  if (g_bodyFont == nullptr)
    g_bodyFont = MakeVersionFont(hWindow, perInch, ABOUT_BODY_POINTS, FW_NORMAL, ABOUT_IDS_BODY_FACE,
                                 ABOUT_IDS_BODY_SIZE);
  if (dc != nullptr) EndPaint(hWindow, &paint);
  const SheetState* state = PG_GetSheetState(hWindow);
  ModelContext* model = state != nullptr ? state->pModelContext : nullptr;
  if (g_titleFont != nullptr) {
    SendDlgItemMessageW(hWindow, ABOUT_TITLE, WM_SETFONT, reinterpret_cast<WPARAM>(g_titleFont), TRUE);
    const WText title = PropertyText(model, ABOUT_PROP_TITLE);
    if (!title.empty()) SetDlgItemTextW(hWindow, ABOUT_TITLE, title.c_str());
    GrowToText(hWindow, ABOUT_TITLE, g_titleFont);
  }
  if (g_bodyFont == nullptr) return 0;
  SendDlgItemMessageW(hWindow, ABOUT_VERSION_TEXT, WM_SETFONT, reinterpret_cast<WPARAM>(g_bodyFont), TRUE);
  LPWSTR text = ABOUT_BuildText(hWindow, model);
  if (text != nullptr) {
    SetDlgItemTextW(hWindow, ABOUT_VERSION_TEXT, text);
    GlobalFree(text);
    GrowToText(hWindow, ABOUT_VERSION_TEXT, g_bodyFont);
  }
  // The pictures hear of the paint as every window's items do.
  return PG_OnBroadcastMessage(hWindow, uMessage, wParam, lParam, nWindow, pCall);
}

INT_PTR ABOUT_OnDestroy(HWND, UINT, WPARAM, LPARAM, INT, PgCallRecord*) {
  for (HFONT* font : {&g_titleFont, &g_bodyFont}) {
    if (*font != nullptr) DeleteObject(*font);
    *font = nullptr;
  }
  return 0;
}

namespace {

// The packed database version (major << 24 | minor << 16 | build) as a
// person reads it; a version that is only a build reads as the build.
WText ReadableVersion(DWORD dwVersion, bool fBuildOnly) {
  WCHAR text[32] = {};
  if (fBuildOnly)
    wsprintfW(text, TEXT("%u"), static_cast<UINT>(LOWORD(dwVersion)));
  else
    wsprintfW(text, TEXT("%u.%u.%u"), static_cast<UINT>(HIBYTE(HIWORD(dwVersion))),
              static_cast<UINT>(LOBYTE(HIWORD(dwVersion))), static_cast<UINT>(LOWORD(dwVersion)));
  return text;
}

// A language number ("1033") by its English name and country, or the
// number itself when the system knows no name for it.
WText LanguageName(const WText& number) {
  DWORD lcid = 0;
  WCHAR language[kTextChars] = {};
  WCHAR country[kTextChars] = {};
  if (!UTIL_ParseNumber(number.c_str(), &lcid) ||
      GetLocaleInfoW(static_cast<LCID>(lcid), LOCALE_SENGLANGUAGE, language, kTextChars) <= 0)
    return number;
  if (GetLocaleInfoW(static_cast<LCID>(lcid), LOCALE_SENGCOUNTRY, country, kTextChars) <= 0) return language;
  return WText(language) + TEXT(" (") + country + TEXT(")");
}

}  // namespace

BOOL ABOUT_FormatVersion(HWND hWindow, ModelContext* pModel, LPWSTR pszOut, INT cchOut) {
  if (pModel == nullptr || pszOut == nullptr || cchOut < 2) return FALSE;
  pszOut[0] = 0;
  const WText format = LoadText(ABOUT_IDS_VERSION_FORMAT, kTextChars);
  const WText language = LoadText(ABOUT_IDS_LANGUAGE, kTextChars);
  DddHeaderRecord* header = nullptr;
  if (format.empty() || language.empty() || DDD_ReadHeaderRecord(pModel->main, &header) != DDD_OK ||
      header == nullptr)
    return FALSE;
  DWORD version = DDD_ComposeVersion(header->wVersionA, header->wVersionB, header->wVersionC);
  const bool buildOnly = header->wVersionA == kBuildOnlyMajor && header->wVersionB == kBuildOnlyMinor;
  if (buildOnly) version &= 0xFFFF;
  ModelRecord* record = &header->head;
  DDD_FreeRecord(&record, -1);
  // The packed number and the language number are of no use to a reader;
  // the resource file's format may show their readable forms, which follow.
  const WText readable = ReadableVersion(version, buildOnly);
  const WText languageName = LanguageName(language);
  UTIL_FormatMessage(pszOut, cchOut - 1, format.c_str(), 2, 6, 6, 0, static_cast<INT>(version),
                     language.c_str(), readable.c_str(), languageName.c_str());
  const SheetState* state = PG_GetSheetState(hWindow);
  HWND owner = SheetOwnerOf(hWindow);
  if (state != nullptr &&
      UIDRV_ClassifyOwnerWindow(owner, state->pszPrinterName, state->nSheetKind) == UIDRV_OWNER_FOLDER_OTHER)
    lstrcatW(pszOut, TEXT("."));
  return TRUE;
}

LPWSTR ABOUT_BuildText(HWND hWindow, ModelContext* pModel) {
  WCHAR version[kTextChars] = {};
  const WText product = PropertyText(pModel, ABOUT_PROP_PRODUCT);
  const WText productVersion = PropertyText(pModel, ABOUT_PROP_PRODUCT_VERSION);
  const WText line = LoadText(ABOUT_IDS_VERSION_LINE, kTextChars);
  if (product.empty() || productVersion.empty() || line.empty() ||
      !ABOUT_FormatVersion(hWindow, pModel, version, kTextChars))
    return nullptr;
  const WText text = product + TEXT(" ") + version + TEXT("\n") + line + TEXT("\n\n") + productVersion;
  auto* out = static_cast<LPWSTR>(GlobalAlloc(GPTR, (text.size() + 1) * sizeof(WCHAR)));
  if (out != nullptr) lstrcpynW(out, text.c_str(), static_cast<INT>(text.size() + 1));
  return out;
}
