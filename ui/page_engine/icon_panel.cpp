// The icon panel's tooltip texts, built group by group from the layout
// record, and its six tools.
#include "page_engine/icon_panel.h"

#include <windows.h>

#include <commctrl.h>

#include <initializer_list>

#include "item_values.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "page_engine/layout_values.h"
#include "page_engine/text_services.h"
#include "page_engine/tooltips.h"
#include "page_engine/window_lifecycle.h"
#include "utilities.h"

namespace {

// Describes the current layout settings in six texts and shows them as tooltips over six icons.
// Initialising gives the sheet a panel record and a tooltip window and adds the tools. Updating
// builds the texts from the settings, stores them in that record, then moves and retitles the
// tools; painting reads the same record to choose lit or unlit icons. Updating and painting return
// FALSE while the sheet has no record. Both take their positions from IconRect, which keeps each
// tool on its icon.
constexpr INT kStringChars = 128;
constexpr INT kTooltipWidth = 256;
constexpr INT kIconSize = 32;
constexpr INT kColumnStep = 34;
constexpr INT kColumnInset = 2;
constexpr INT kIconsPerColumn = 4;
constexpr DWORD kFeatureSplitFinishing = 0x8000000;

// One group's text under construction: parts joined by the separator.
class GroupText {
 public:
  // The text grows directly in the caller's entry, which is emptied here so that nothing remains
  // of an earlier build.
  GroupText(IconPanelEntry* pEntry, ModelContext* pModel) : entry_(pEntry), model_(pModel) {
    entry_->present = 0;
    entry_->szText[0] = 0;
  }

  // "name", separator, the name of the choice whose value is dwValue.
  BOOL Feature(WORD wFeature, DWORD dwValue) {
    // A missing feature, separator string or matching choice clears the whole group text,
    // including parts added before this one, because Fail empties the entry.
    WORD count = 0, status = 0;
    LPCWSTR name = nullptr;
    ModelRecord* record = nullptr;
    const BOOL found = DDD_GetFeature(model_, wFeature, nullptr, &count, &name, &record, &status) && name != nullptr;
    // The name lives in the feature's record, which goes back once the line
    // is written.
    const BOOL added = found && FeatureChoice(wFeature, dwValue, name, count);
    // Checked apart from the result, so a record handed out by a lookup that did not succeed is
    // released too.
    if (record != nullptr) DDD_FreeRecord(&record, -1);
    return added ? TRUE : Fail();
  }

  // Strings and an optional text as one part.
  BOOL Strings(UINT uFirst, UINT uSecond, UINT uThird, LPCWSTR pszTail) {
    WCHAR text[kStringChars];
    if (!BeginPart()) return Fail();
    // An id of 0 means no string. The watermark name, for instance, is built from two ids, a 0 and
    // the name itself as the tail.
    for (UINT id : {uFirst, uSecond, uThird}) {
      if (id == 0) continue;
      if (!Load(id, text)) return Fail();
      Append(text);
    }
    if (pszTail != nullptr) Append(pszTail);
    return TRUE;
  }

 private:
  // "name", separator, the name of the feature's choice whose value is
  // dwValue; FALSE when no choice has it.
  BOOL FeatureChoice(WORD wFeature, DWORD dwValue, LPCWSTR name, WORD count) {
    WORD status = 0;
    WCHAR separator[kStringChars];
    if (!Load(PG_IDS_PANEL_NAME_SEPARATOR, separator)) return FALSE;
    // Choices are numbered from 1. One that cannot be read is skipped, so it causes a failure only
    // if no other choice has the value.
    for (WORD choice = 1; choice <= count; ++choice) {
      OptionInfo* info = nullptr;
      if (!DDD_GetOption(model_, wFeature, choice, &info, &status)) continue;
      LPCVOID value = nullptr;
      LPCWSTR choiceName = nullptr;
      SHORT type = 0;
      // The order of the conditions matters: the first call fills in the value and its type, which
      // ITEM_ValueAsDword then needs for the comparison.
      const BOOL match = DDD_GetOptionInfoFields(info, &value, &choiceName, &type, nullptr) && value != nullptr &&
                         choiceName != nullptr && ITEM_ValueAsDword(value, static_cast<WORD>(type)) == dwValue;
      if (match) {
        WCHAR shown[PG_ICON_PANEL_TEXT_CHARS];
        // Cut in a copy, so the choice's own name is left unchanged.
        lstrcpynW(shown, choiceName, PG_ICON_PANEL_TEXT_CHARS);
        CutAtLastReturn(shown);
        // The part is begun only after a match, so that a separator is not added for a choice that
        // was not found.
        const BOOL added = BeginPart() && Append(name) && Append(separator) && Append(shown);
        DDD_FreeOptionInfo(&info);
        return added;
      }
      DDD_FreeOptionInfo(&info);
    }
    return FALSE;
  }

  // LoadStringW gives 0 for a missing string and for an empty one, so both count as a failure.
  static BOOL Load(UINT uId, LPWSTR pszOut) {
    return LoadStringW(UTIL_ResourceModule(), uId, pszOut, kStringChars) > 0;
  }

  // Drops the last carriage return and what follows it: "a\rb\rc" becomes "a\rb". A text without
  // one stays whole.
  static void CutAtLastReturn(LPWSTR pszText) {
    for (INT i = lstrlenW(pszText) - 1; i >= 0; --i) {
      if (pszText[i] != TEXT('\r')) continue;
      pszText[i] = 0;
      return;
    }
  }

  // The present flag also tells whether a part came before: the first part gets no separator, and
  // later ones do.
  BOOL BeginPart() {
    if (entry_->present) {
      WCHAR separator[kStringChars];
      if (!Load(PG_IDS_PANEL_PART_SEPARATOR, separator)) return FALSE;
      Append(separator);
    }
    entry_->present = 1;
    return TRUE;
  }

  // Gives TRUE in every case so that it can stand in the && chain of FeatureChoice. The entry's
  // capacity of 256 characters is passed on to the append.
  BOOL Append(LPCWSTR pszText) {
    PG_AppendTextBounded(entry_->szText, pszText, PG_ICON_PANEL_TEXT_CHARS);
    return TRUE;
  }

  // Returns FALSE so that callers can clear the entry and report the failure in one statement.
  BOOL Fail() {
    entry_->present = 0;
    entry_->szText[0] = 0;
    return FALSE;
  }

  // Neither pointer is owned; both must stay valid while the text is being built.
  IconPanelEntry* entry_;
  ModelContext* model_;
};

// FALSE means that a part could not be built, not that the group is empty. A group with nothing to
// show returns TRUE with its present flag at 0, which gives an unlit icon and no tooltip area.
BOOL BuildGroup(INT nGroup, const LayoutValues& v, BOOL fFax, BOOL fSplitFinishing, GroupText& text) {
  switch (nGroup) {
    case 0:
      return text.Feature(7, v.wOrientation) && (v.bBinding == 0 || text.Feature(437, v.bBinding));
    case 1:
      // A fax job leaves this group empty. Otherwise a bCopiesSet other than 1 is looked up as 0.
      return fFax || text.Feature(18, v.bCopiesSet == 1 ? 1 : 0);
    case 2:
      if (v.wSetting1313 != 0 && !text.Feature(1313, v.wSetting1313)) return FALSE;
      // With split finishing, settings 404, 405 and 406 each add their own part, and setting 332
      // is not consulted.
      if (fSplitFinishing) {
        if (v.wSetting404 == 1 && !text.Feature(404, 1)) return FALSE;
        if (v.wSetting405 == 1 && !text.Feature(405, 1)) return FALSE;
        if (v.wSetting406 == 1 && !text.Feature(406, 1)) return FALSE;
      } else if (v.bBanner != 0 && !text.Feature(332, v.bBanner)) {
        return FALSE;
      }
      // The left side is true when the setting is not 1, so an unset value succeeds without adding
      // a part. The other returns of this form work the same way.
      return v.bSetting458 != 1 || text.Feature(458, 1);
    case 3: {
      const auto* name = reinterpret_cast<LPCWSTR>(v.pWatermarkName);
      if (name != nullptr && name[0] != 0 &&
          !text.Strings(PG_IDS_PANEL_WATERMARK, PG_IDS_PANEL_NAME_SEPARATOR, 0, name))
        return FALSE;
      if (v.dwWatermarkPart != 0 &&
          !text.Strings(PG_IDS_PANEL_WATERMARK_PART, PG_IDS_PANEL_NAME_SEPARATOR, PG_IDS_PANEL_PART_SET, nullptr))
        return FALSE;
      return v.dwSetting339 != 1 || text.Feature(339, 1);
    }
    case 4:
      // Only values 9 and 10 of wStaple and 5 of wPunch add text. With wStaple at 3, the group
      // depends on the other two settings.
      if ((v.wStaple == 9 || v.wStaple == 10) && !text.Feature(320, v.wStaple)) return FALSE;
      if (v.wPunch == 5 && !text.Feature(341, v.wPunch)) return FALSE;
      return v.dwSetting1330 == 0 || text.Feature(1330, v.dwSetting1330);
    default:
      return v.bSetting448 == 0 || text.Feature(448, v.bSetting448);
  }
}

// Icon j of the panel whose top-left corner is the panel rectangle's:
// columns of four, 34 apart and 2 in.
RECT IconRect(const RECT& panel, INT j) {
  // Icon 5 falls in column 1, row 1. For a panel at 0,0 its left is 34 + 2 = 36 and its top 32, so
  // it ends at 68,64.
  RECT area{};
  area.left = panel.left + (j / kIconsPerColumn) * kColumnStep + kColumnInset;
  area.top = panel.top + (j % kIconsPerColumn) * kIconSize;
  area.right = area.left + kIconSize;
  area.bottom = area.top + kIconSize;
  return area;
}

// The sheet state is passed back even when there is no tooltip window, so the caller has to check
// both.
HWND PanelTooltip(const ControlContext* pContext, SheetState** ppState) {
  *ppState = PG_GetSheetState(pContext->hWindow);
  return *ppState != nullptr ? CTL_GetSheetTooltip(*ppState, pContext->nWindowType) : nullptr;
}

}  // namespace

// Stops at the first group that fails: earlier entries are already filled and later ones
// untouched. CTL_UpdateIconPanel therefore builds into a temporary record.
BOOL CTL_BuildIconPanelTexts(HWND hWnd, LPVOID pSettings, IconPanelTips* pTips) {
  SheetState* state = PG_GetSheetState(hWnd);
  if (pTips == nullptr || state == nullptr || state->pModelContext == nullptr) return FALSE;
  LayoutValues values{};
  if (ILL_ReadLayoutValues(pSettings, hWnd, &values) != ILL_READ_OK) return FALSE;
  ModelContext* model = state->pModelContext;
  const BOOL fax = DMAC_IsFaxJob(model->main, pSettings);
  const BOOL split = PG_HasModelFeature(state, kFeatureSplitFinishing);
  for (INT group = 0; group < PG_ICON_PANEL_GROUPS; ++group) {
    GroupText text(&pTips->entries[group], model);
    if (!BuildGroup(group, values, fax, split, text)) return FALSE;
  }
  return TRUE;
}

BOOL CTL_InitIconPanel(ControlContext* pContext) {
  if (pContext == nullptr) return FALSE;
  SheetState* state = PG_GetSheetState(pContext->hWindow);
  if (state == nullptr) return FALSE;
  IconPanelTips* tips = CTL_GetIconPanel(state);
  if (tips == nullptr) {
    // Zero-filled, so the icons are unlit and the texts empty until the first update.
    tips = static_cast<IconPanelTips*>(GlobalAlloc(GPTR, sizeof(IconPanelTips)));
    if (tips == nullptr) return FALSE;
    // From here the sheet holds the record, even if a later step fails. CTL_FreeIconPanelTips
    // releases it.
    CTL_SetIconPanel(state, tips);
  }
  HWND tooltip = CTL_GetSheetTooltip(state, pContext->nWindowType);
  if (tooltip == nullptr) {
    tooltip = CTL_CreateTooltipWindow(pContext->hWindow, kTooltipWidth);
    if (tooltip == nullptr) return FALSE;
    CTL_SetSheetTooltip(state, pContext->nWindowType, tooltip);
  }
  BOOL added = TRUE;
  // The call stands before the && so that a failed tool does not keep the remaining ones from
  // being added.
  for (INT j = 0; j < PG_ICON_PANEL_GROUPS; ++j)
    added = CTL_AddTooltip(pContext->hWindow, tooltip, PG_ICON_PANEL_FIRST_TOOL + j, TTF_SUBCLASS,
                           tips->entries[j].szText) &&
            added;
  return added;
}

BOOL CTL_UpdateIconPanel(ControlContext* pContext, INT nControlId) {
  if (pContext == nullptr) return FALSE;
  SheetState* state = nullptr;
  HWND tooltip = PanelTooltip(pContext, &state);
  IconPanelTips* tips = state != nullptr ? CTL_GetIconPanel(state) : nullptr;
  HWND control = GetDlgItem(pContext->hWindow, nControlId);
  if (tooltip == nullptr || tips == nullptr || control == nullptr) return FALSE;
  // Built aside, so that a failure leaves the tools as they were.
  IconPanelTips built{};
  if (!CTL_BuildIconPanelTexts(pContext->hWindow, pContext->pSettings, &built)) return FALSE;
  *tips = built;
  // The tools lie over the icons as they are painted: from the corner of the
  // control's client area, inside its sunken edge (CTL_PaintIconPanel).
  RECT panel{};
  GetClientRect(control, &panel);
  // The tools belong to the page window, so the rectangle is converted to its coordinates as two
  // points. If the control's client area starts at 100,50 in the page, icon 5 gets 136,82 to
  // 168,114.
  MapWindowPoints(control, pContext->hWindow, reinterpret_cast<POINT*>(&panel), 2);
  BOOL updated = TRUE;
  for (INT j = 0; j < PG_ICON_PANEL_GROUPS; ++j) {
    const IconPanelEntry& entry = tips->entries[j];
    // An empty rectangle contains no point, so the tooltip cannot appear over an unlit icon.
    const RECT area = entry.present ? IconRect(panel, j) : RECT{0, 0, 0, 0};
    const UINT_PTR tool = PG_ICON_PANEL_FIRST_TOOL + j;
    updated = CTL_SetToolRect(pContext->hWindow, tooltip, tool, TTF_SUBCLASS, &area) && updated;
    updated = CTL_UpdateTooltipText(pContext->hWindow, tooltip, tool, TTF_SUBCLASS,
                                    entry.present ? entry.szText : TEXT("")) &&
              updated;
  }
  return updated;
}

BOOL CTL_PaintIconPanel(HWND hwndPage, HWND hControl, HDC hdc) {
  SheetState* state = PG_GetSheetState(hwndPage);
  const IconPanelTips* tips = state != nullptr ? CTL_GetIconPanel(state) : nullptr;
  if (tips == nullptr || hControl == nullptr || hdc == nullptr) return FALSE;
  // The icons are laid out as the tools are (CTL_UpdateIconPanel), from the
  // corner of the control's client area: inside its edge, so that none is
  // cut.
  const RECT panel{0, 0, 0, 0};
  BOOL drawn = TRUE;
  for (INT j = 0; j < PG_ICON_PANEL_GROUPS; ++j) {
    const RECT area = IconRect(panel, j);
    // Both icon series follow the group order: group 2 uses 7022 when lit and 7028 when unlit.
    const UINT id = (tips->entries[j].present ? PG_IDI_PANEL_FIRST_LIT : PG_IDI_PANEL_FIRST_UNLIT) + j;
    // Icons from LoadIconW are shared by the system and must not be destroyed here.
    HICON icon = LoadIconW(UTIL_ResourceModule(), MAKEINTRESOURCEW(id));
    drawn = icon != nullptr && DrawIconEx(hdc, area.left, area.top, icon, kIconSize, kIconSize, 0, nullptr,
                                          DI_NORMAL) &&
            drawn;
  }
  return drawn;
}

BOOL CTL_FreeIconPanelTips(SheetState* pState) {
  IconPanelTips* tips = CTL_GetIconPanel(pState);
  if (tips != nullptr) GlobalFree(tips);
  // Clearing the pointer makes a repeated call harmless and stops later painting from reading the
  // freed record.
  CTL_SetIconPanel(pState, nullptr);
  return TRUE;
}
