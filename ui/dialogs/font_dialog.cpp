// The font dialog: its item table and the explanatory text it opens with.
#include "dialogs/font_dialog.h"

#include "page_engine/check_radio.h"
#include "page_engine/window_lifecycle.h"
#include "resource_ids.h"
#include "utilities.h"

namespace {

// Describes a dialog of two radios, a check box and two combos as a table of settings, leaving
// their behaviour to the engine. The window procedure hands messages to the engine's dispatcher
// together with one callback of its own, for WM_INITDIALOG. That callback runs the engine's
// initialisation and then joins two resource strings into one explanatory text.
constexpr INT kFontWindow = 4;
constexpr DWORD kFontHelpTopic = 3080;
constexpr WORD kFontShown = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;
constexpr ItemSetting kFontKind[] = {{292, kFontShown}};
constexpr ItemSetting kSubstitute[] = {{1335, kFontShown}};
constexpr ItemSetting kFirstFont[] = {{384, kFontShown}};
constexpr ItemSetting kSecondFont[] = {{385, kFontShown}};
constexpr INT kFontKindIds[] = {FONTD_FIRST_RADIO, FONTD_SECOND_RADIO};
constexpr RadioGroupSpec kFontKindGroup = {2, kFontKindIds};

// The setting count is fixed at 1, so pSettings must point to a setting. The null handler leaves
// the item to the behaviour of its kind.
constexpr CtrlInfo FontItem(INT nControlId, const ItemSetting* pSettings, SHORT nKind, LPCVOID pKindData,
                            INT nLabelId = PG_NONE, INT nLabelString = PG_NONE) {
  return CtrlInfo{nControlId, 1, pSettings, nKind, nullptr, pKindData, nLabelId, nLabelString, nullptr};
}

constexpr CtrlInfo kFontItems[] = {
    FontItem(FONTD_FIRST_RADIO, kFontKind, PG_KIND_RADIO, &kFontKindGroup),
    FontItem(FONTD_SECOND_RADIO, kFontKind, PG_KIND_RADIO, &kFontKindGroup),
    FontItem(FONTD_SUBSTITUTE_CHECK, kSubstitute, PG_KIND_CHECK, nullptr),
    FontItem(FONTD_FIRST_COMBO, kFirstFont, PG_KIND_COMBO, nullptr, FONTD_FIRST_COMBO_LABEL,
             IDS_KEY_DEVICE_FONT),
    FontItem(FONTD_SECOND_COMBO, kSecondFont, PG_KIND_COMBO, nullptr, FONTD_SECOND_COMBO_LABEL,
             IDS_KEY_DEVICE_FONT_SIZE),
};

// Slot 1 is WM_INITDIALOG in the engine's message table.
constexpr WindowCallback kFontCallbacks[] = {{1, &PG_FontDialogInit}};

}  // namespace

const WndInfo FONTD_WindowInfo = {
    kFontItems,     static_cast<WORD>(sizeof(kFontItems) / sizeof(kFontItems[0])),
    kFontHelpTopic, nullptr,
    nullptr,        0};
const WindowRecord FONTD_WindowRecord = {
    FONTD_TEMPLATE, &PG_Window4Proc, kFontWindow, PG_NONE, 0, nullptr, 0};

INT_PTR CALLBACK PG_Window4Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, kFontWindow, PG_TYPE_DIALOG, kFontCallbacks,
                            static_cast<INT>(sizeof(kFontCallbacks) / sizeof(kFontCallbacks[0])));
}

INT_PTR PG_FontDialogInit(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                          PgCallRecord* pCall) {
  // The engine's answer is kept and returned at the end, as it tells the dialog manager whether to
  // set the default focus.
  const INT_PTR answer = PG_OnDialogInit(hWindow, uMessage, wParam, lParam, nWindow, pCall);
  // Both buffers start zeroed, so a string that fails to load leaves an empty text.
  WCHAR text[FONTD_EXPLANATION_CHARS] = {};
  WCHAR more[FONTD_EXPLANATION_MORE_CHARS] = {};
  // LoadStringW returns the length without the terminator, so first is also the index of the
  // terminator that the line feed replaces.
  const INT first = LoadStringW(UTIL_ResourceModule(), FONTD_IDS_EXPLANATION, text, FONTD_EXPLANATION_CHARS);
  const INT second =
      LoadStringW(UTIL_ResourceModule(), FONTD_IDS_EXPLANATION_MORE, more, FONTD_EXPLANATION_MORE_CHARS);
  // The second text follows only when both and the line feed fit.
  if (first >= 0 && second > 0 && first + 1 + second < FONTD_EXPLANATION_CHARS) {
    text[first] = TEXT('\n');
    // With first at 600, the limit passed is 169: 168 characters and the terminator. That is also
    // the longest second text the test above admits, as 600 + 1 + 168 is 769.
    lstrcpynW(text + first + 1, more, FONTD_EXPLANATION_CHARS - first - 1);
  }
  SetDlgItemTextW(hWindow, FONTD_EXPLANATION, text);
  return answer;
}
