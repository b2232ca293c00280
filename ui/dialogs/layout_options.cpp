// The item tables of dialogs 10, 20 and 21 and their own handlers: papers
// the model does not allow shown disabled, the orientation note, the
// finishing picture made over its placeholder and the banner note.
#include "dialogs/layout_options.h"

#include <commctrl.h>

#include "illustrations/finishing_picture.h"
#include "illustrations/layout_picture.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "page_engine/check_radio.h"
#include "page_engine/choice_access.h"
#include "page_engine/choice_cache.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/statics.h"
#include "page_engine/tooltips.h"
#include "page_engine/window_helpers.h"
#include "page_parts/label_helpers.h"
#include "dm_client.h"
#include "item_values.h"
#include "resource_ids.h"

namespace {

// Settings the dialogs show and read.
enum : WORD {
  kOrientation = 7,
  kPaper = 8,
  kDuplex = 16,
  kOutputPaper = 327,
  kFold = 328,
  kBanner = 332,
  kBannerPosition = 333,
  kStapleMode = 342,
  kPunch = 343,
  kBannerPaper = 388,
  kMargin = 389,
  kBinding = 437,
  kSetting441 = 441,
  kPunchEdge = 445,
  kBooklet = 1313,
  kSaddleStitch = 1329,
};

// The model's list of allowed papers (16-bit codes).
constexpr WORD kAllowedPapersProperty = 34;
// Models whose notes name the fold too.
constexpr DWORD kFoldFeature = 0x20;
// Models with the banner note.
constexpr DWORD kBannerNoteFeature = 0xFFFF0025;
// The entry state of a paper the model does not allow: shown disabled.
constexpr WORD kEntryDisabled = 1;
// Setting 333's value of banners between copies.
constexpr DWORD kBannerBetweenCopies = 4;

// Shared by the bindings below, so each bound item is checked both when its page becomes active
// and on a refresh.
constexpr WORD kShown = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;
constexpr ItemSetting kPaperSetting[] = {{kPaper, kShown}};
constexpr ItemSetting kOrientationSetting[] = {{kOrientation, kShown}};
constexpr ItemSetting kOutputPaperSetting[] = {{kOutputPaper, kShown}};
constexpr ItemSetting kFoldSetting[] = {{kFold, kShown}};
constexpr ItemSetting kBindingSetting[] = {{kBinding, kShown}};
constexpr ItemSetting kStapleSetting[] = {{kStapleMode, kShown}};
constexpr ItemSetting kPunchSetting[] = {{kPunch, kShown}};
constexpr ItemSetting kPunchEdgeSetting[] = {{kPunchEdge, kShown}};
constexpr ItemSetting kStitchSetting[] = {{kSaddleStitch, kShown}};
constexpr ItemSetting kBannerSetting[] = {{kBanner, kShown}};
constexpr ItemSetting kBannerPositionSetting[] = {{kBannerPosition, kShown}};
constexpr ItemSetting kBannerPaperSetting[] = {{kBannerPaper, kShown}};
constexpr ItemSetting kBookletSetting[] = {{kBooklet, kShown}};
constexpr ItemSetting k441Setting[] = {{kSetting441, kShown}};
constexpr ItemSetting kMarginSetting[] = {{kMargin, kShown}};

// The order is not numeric, and window 20's table lists the three buttons in this same order. The
// 3 in the group below is written by hand and must follow the length of this array.
constexpr INT kPunchEdgeButtons[] = {1780, 1782, 1781};
constexpr RadioGroupSpec kPunchEdgeGroup = {3, kPunchEdgeButtons};
// Names no string of its own: PG_LayoutNoteHandler puts the chosen one into a copy, and this
// constant is what the chain gets for other messages or when the copy fails.
constexpr StaticSpec kNoteSpec = {PG_STATIC_STRING, PG_NONE};
constexpr StaticSpec kChoiceTextSpec = {PG_STATIC_CHOICE_TEXT, 0};
constexpr StaticSpec kSummarySpec = {PG_STATIC_STATE_ONLY, 0};
constexpr ChoiceDescriptionSpec kOwnDescription = {PG_NONE};

// One setting may feed several items: 1313 is bound to check box 1211 and to description 1619, and
// the banner paper setting is bound here as well as in window 21.
const CtrlInfo kWindow10Items[] = {
    PG_TableItem(1211, kBookletSetting, PG_KIND_CHECK, nullptr, nullptr),
    PG_TableItem(1213, k441Setting, PG_KIND_COMBO, nullptr, nullptr, 1214, IDS_KEY_SLIP_SHEET_KIND),
    PG_TableItem(1210, kMarginSetting, PG_KIND_COMBO, nullptr, nullptr, 1209, IDS_KEY_SLIP_SHEET_TRAY),
    PG_TableItem(2711, kBannerPaperSetting, PG_KIND_COMBO, nullptr, nullptr, 2710, IDS_KEY_SLIP_PAPER_TYPE),
    PG_TableItem(1619, kBookletSetting, PG_KIND_DESCRIPTION, nullptr, &kOwnDescription),
    PG_UnboundItem(ILL_LAYOUT_PICTURE_WINDOW10, PG_KIND_PICTURE, &ILL_HandleLayoutPicture, &g_LayoutPicture),
    PG_UnboundItem(3838, PG_KIND_STATIC, &CTL_PaintSummaryStatic, &kSummarySpec),
};

// Rows with a handler of their own run it first, and it reaches the rest of the chain through
// PG_RunNextHandler. The three radio rows share one setting and one group, so a new button needs
// both a row here and a place in kPunchEdgeButtons.
const CtrlInfo kWindow20Items[] = {
    PG_TableItem(LAYD_PAPER_COMBO, kPaperSetting, PG_KIND_COMBO, &PG_AllowedPaperComboHandler, nullptr, 1528,
                 IDS_KEY_FINISH_PAPER_SIZE),
    PG_UnboundItem(LAYD_LAYOUT_NOTE, PG_KIND_STATIC, &PG_LayoutNoteHandler, &kNoteSpec),
    PG_UnboundItem(ILL_FINISHING_CONTROL, PG_KIND_PICTURE, &PG_LayoutPictureHandler, &g_FinishingPicture),
    PG_TableItem(1531, kPunchSetting, PG_KIND_CHECK, nullptr, nullptr),
    PG_TableItem(1007, kOrientationSetting, PG_KIND_COMBO, nullptr, nullptr, 1175,
                 IDS_KEY_FINISH_ORIENTATION),
    PG_TableItem(1530, kOutputPaperSetting, PG_KIND_STATIC, nullptr, &kChoiceTextSpec, 1176),
    PG_TableItem(1009, kFoldSetting, PG_KIND_COMBO, nullptr, nullptr, 1177, IDS_KEY_FOLD),
    PG_TableItem(1779, kBindingSetting, PG_KIND_COMBO, nullptr, nullptr, 1778, IDS_KEY_FINISH_BINDING_SIDE),
    PG_TableItem(1532, kStapleSetting, PG_KIND_COMBO, nullptr, nullptr, 1178, IDS_KEY_STAPLE),
    PG_TableItem(1780, kPunchEdgeSetting, PG_KIND_RADIO, nullptr, &kPunchEdgeGroup),
    PG_TableItem(1782, kPunchEdgeSetting, PG_KIND_RADIO, nullptr, &kPunchEdgeGroup),
    PG_TableItem(1781, kPunchEdgeSetting, PG_KIND_RADIO, nullptr, &kPunchEdgeGroup),
    PG_TableItem(1533, kStitchSetting, PG_KIND_CHECK, nullptr, nullptr),
};

// Setting 332 is bound twice, to combo 1558 and to the note. The second note control has no row
// here; PG_UpdateNote332 shows and hides it together with the first.
const CtrlInfo kWindow21Items[] = {
    PG_TableItem(1558, kBannerSetting, PG_KIND_COMBO, nullptr, nullptr, 1557, IDS_KEY_BANNER),
    PG_TableItem(1560, kBannerPositionSetting, PG_KIND_COMBO, nullptr, nullptr, 1559, IDS_KEY_BANNER_POSITION),
    PG_TableItem(1562, kBannerPaperSetting, PG_KIND_COMBO, nullptr, nullptr, 1561, IDS_KEY_MANUAL_PAPER_TYPE),
    PG_TableItem(LAYD_BANNER_NOTE, kBannerSetting, PG_KIND_DESCRIPTION, &PG_Note332Handler, &kOwnDescription),
    PG_UnboundItem(ILL_LAYOUT_PICTURE_WINDOW21, PG_KIND_PICTURE, &ILL_HandleLayoutPicture, &g_LayoutPicture),
    PG_UnboundItem(3838, PG_KIND_STATIC, &CTL_PaintSummaryStatic, &kSummarySpec),
};

// Takes the count from the array's type, so a row added to a table reaches its descriptor without
// a second edit. A plain pointer does not compile here.
template <INT N>
constexpr WORD CountOfItems(const CtrlInfo (&)[N]) {
  return static_cast<WORD>(N);
}

// FALSE also when the context has no model, in which case PG_LayoutPictureHandler gives the
// picture a client edge.
BOOL IsDeviceKind3Or4(ControlContext* pContext) {
  const ModelContext* model = PG_GetContextModel(pContext);
  return model != nullptr && DDD_IsDeviceKind3Or4(model->main);
}

// Marks every paper of setting 8's choice list that the model's list does
// not hold as shown disabled.
void DisableUnlistedPapers(ControlContext* pContext) {
  const ModelContext* model = PG_GetContextModel(pContext);
  const ChoiceList* list = PG_FindChoiceList(pContext, kPaper);
  if (model == nullptr || list == nullptr) return;
  WORD count = 0;
  LPVOID buffer = nullptr;
  if (DDD_ReadPropertyArray(model->main, kAllowedPapersProperty, sizeof(WORD), &count, &buffer) != DDD_OK)
    return;
  // An empty list has to be left out here: the loop would find no paper in it and disable the
  // whole combo.
  if (buffer != nullptr && count > 0) {
    const auto* papers = static_cast<const BYTE*>(buffer);
    HWND window = PG_GetContextWindow(pContext);
    for (INT i = 0; i < CTL_GetChoiceCount(list); ++i) {
      const ChoiceEntry* entry = CTL_GetChoiceEntry(list, i);
      if (entry == nullptr) continue;
      BOOL listed = FALSE;
      // A code is stored as two bytes, low byte first: 0x02, 0x01 gives 2 | (1 << 8) = 258. The
      // comparison uses the full width of the entry's value, so an entry above 65535 matches
      // nothing and is disabled. The search ends at the first match.
      for (WORD k = 0; k < count && !listed; ++k)
        listed = static_cast<ULONG_PTR>(papers[2 * k] | (papers[2 * k + 1] << 8)) == entry->value;
      // The state is set by the entry's index in the choice list, not by its paper code. Listed
      // papers keep the state they already have.
      if (!listed) PG_SetChoiceState(window, kPaper, i, kEntryDisabled);
    }
  }
  // Outside the block above, so that a buffer returned with a count of 0 is freed too.
  if (buffer != nullptr) DDD_FreeMemory(buffer);
}

}  // namespace

const WndInfo LAYD_Window10Info = {kWindow10Items, CountOfItems(kWindow10Items), 1550, nullptr, nullptr, 0};
const WndInfo LAYD_Window20Info = {kWindow20Items, CountOfItems(kWindow20Items), 1990, nullptr, nullptr, 0};
const WndInfo LAYD_Window21Info = {kWindow21Items, CountOfItems(kWindow21Items), 91030, nullptr, nullptr, 0};

// PG_LayoutNoteStringId uses the group to decide which page position counts as kept. A code added
// to either group therefore also gains a note, while one left to the default has none.
INT PG_LayoutPaperGroup(WORD wPaper) {
  switch (wPaper) {
    case 1:
    case 9:
    case 13:
    case 258:
    case 283:
      return LAYD_PAPER_GROUP_A;
    case 3:
    case 8:
    case 12:
    case 257:
    case 282:
      return LAYD_PAPER_GROUP_B;
    default:
      return LAYD_PAPER_GROUP_NONE;
  }
}

INT PG_LayoutNoteStringId(WORD wPaper, WORD wOrientation, WORD wFold, BYTE bBinding, BOOL fWithFold) {
  // Orientation and fold are packed into u: portrait gives 0 with fold 1 and 1 with fold 2,
  // landscape gives 2 with fold 1 and 3 with fold 2.
  INT u = 0;
  if (wOrientation == DMORIENT_PORTRAIT) {
    u = 1;
  } else if (wOrientation == DMORIENT_LANDSCAPE) {
    u = 3;
  } else {
    return PG_NONE;
  }
  if (wFold == 1) {
    --u;
  } else if (wFold != 2) {
    return PG_NONE;
  }
  const INT group = PG_LayoutPaperGroup(wPaper);
  if (group == LAYD_PAPER_GROUP_NONE) return PG_NONE;
  // Group A's pages keep their side for u 1, group B's for u 2; binding edges
  // 0 and 3 turn the answer round.
  const INT kept = group == LAYD_PAPER_GROUP_A ? 1 : 2;
  // The edge decides how many values of u answer "same": just the kept one for other edges, the
  // remaining three for edges 0 and 3.
  const BOOL plainEdge = bBinding == 0 || bBinding == 3;
  // Paper 9, portrait, fold 2 gives u = 1 and kept = 1: binding 1 answers "same", binding 0
  // "turned". Paper 8, landscape, fold 1 gives u = 2 and kept = 2, with the same two answers.
  const BOOL same = plainEdge ? u != kept : u == kept;
  // fWithFold selects the wording only; it has no part in the choice between same and turned.
  if (same) return fWithFold ? IDS_LAYOUT_NOTE_SAME_WITH_FOLD : IDS_LAYOUT_NOTE_SAME;
  return fWithFold ? IDS_LAYOUT_NOTE_TURNED_WITH_FOLD : IDS_LAYOUT_NOTE_TURNED;
}

INT_PTR PG_AllowedPaperComboHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                    const CtrlInfo* pItem, LPCVOID pKindData) {
  if (uMessage == WM_COMMAND && HIWORD(wParam) == CBN_DROPDOWN) return 0;
  // The states are set before the chain runs, so the handlers further down already find them when
  // they show the combo.
  if (pContext != nullptr && PG_IsShowMessage(uMessage, lParam)) DisableUnlistedPapers(pContext);
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

INT_PTR PG_LayoutNoteHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData) {
  const auto* spec = static_cast<const StaticSpec*>(pKindData);
  if (pContext == nullptr || spec == nullptr || !PG_IsShowMessage(uMessage, lParam))
    return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  DWORD paper = 0, orientation = 0, fold = 0, binding = 0;
  INT stringId = PG_NONE;
  // The first setting that cannot be read ends the test and leaves stringId at PG_NONE; the chain
  // still runs below with that value.
  if (PG_ReadContextNumber(pContext, kPaper, &paper) &&
      PG_ReadContextNumber(pContext, kOrientation, &orientation) &&
      PG_ReadContextNumber(pContext, kFold, &fold) && PG_ReadContextNumber(pContext, kBinding, &binding)) {
    // Without a sheet state the feature counts as absent and the wording without the fold is used.
    const SheetState* state = PG_GetSheetState(PG_GetContextWindow(pContext));
    stringId = PG_LayoutNoteStringId(static_cast<WORD>(paper), static_cast<WORD>(orientation),
                                     static_cast<WORD>(fold), static_cast<BYTE>(binding),
                                     state != nullptr && PG_HasModelFeature(state, kFoldFeature));
  }
  // The item's spec is a constant shared by every use of the table, so the string goes into a copy
  // made for this one message.
  StaticSpec* copy = nullptr;
  if (!CTL_CopyStaticSpecWithString(spec, stringId, &copy) || copy == nullptr)
    return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  // The copy has to outlive the chain, so the answer is held until the copy is freed. Handlers
  // further down must not keep the pointer they are given.
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, copy);
  GlobalFree(copy);
  return answer;
}

INT_PTR PG_LayoutPictureHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData) {
  // The static is made before the chain runs, so that handlers further down can already find the
  // control during WM_INITDIALOG. Its identifier comes from the table row.
  if (uMessage == WM_INITDIALOG && pContext != nullptr && pItem != nullptr)
    CTL_CreateStaticAt(PG_GetContextWindow(pContext), pItem->nControlId, ILL_LAYOUT_PLACEHOLDER, nullptr,
                       nullptr, IsDeviceKind3Or4(pContext) ? 0 : WS_EX_CLIENTEDGE);
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

INT_PTR PG_Note332Handler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                          const CtrlInfo* pItem, LPCVOID pKindData) {
  // The chain goes first so that its own work on the description cannot undo the visibility set
  // afterwards. Its answer is returned whatever the update does.
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  if (pContext == nullptr || !PG_IsShowMessage(uMessage, lParam)) return answer;
  const SheetState* state = PG_GetSheetState(PG_GetContextWindow(pContext));
  if (state != nullptr && PG_HasModelFeature(state, kBannerNoteFeature)) PG_UpdateNote332(pContext, pItem);
  return answer;
}

INT PG_UpdateNote332(ControlContext* pContext, const CtrlInfo* pItem) {
  const ModelContext* model = PG_GetContextModel(pContext);
  if (pItem == nullptr || model == nullptr) return 0;
  DWORD banner = 0, position = 0, paper = 0, duplex = 0;
  // All values, and the paper record after them, are read before a control is touched, so a
  // failure cannot leave one note shown and the other hidden.
  if (!PG_ReadContextNumber(pContext, kBanner, &banner) ||
      !PG_ReadContextNumber(pContext, kBannerPosition, &position) ||
      !PG_ReadContextNumber(pContext, kBannerPaper, &paper) ||
      !PG_ReadContextNumber(pContext, kDuplex, &duplex))
    return 0;
  // The record is looked up by the low 16 bits of the paper code, low byte first: 258 becomes
  // 0x02, 0x01.
  BYTE key[2] = {static_cast<BYTE>(paper & 0xFF), static_cast<BYTE>((paper >> 8) & 0xFF)};
  WORD type = 0;
  ModelRecord* record = nullptr;
  if (DDD_FindItemRecord(TRUE, model->main, model->companion, DDD_ITEM_FLAGGED_NAME, key, &type, &record) !=
          DDD_OK ||
      record == nullptr)
    return 0;
  BYTE flag = 0;
  const WORD read = DDD_GetRecordFlagByte(record, &flag);
  // Freed before the result of the read is tested, so that a failed read does not leak the record.
  // The type reported by the lookup is needed to free it.
  DDD_FreeRecord(&record, type);
  if (read != DDD_OK) return 0;
  // Banner 1, position 4, duplex 2 and flag 0 show the note; changing only duplex to 1, or only
  // the flag to 1, hides it.
  const BOOL show = banner == 1 && position == kBannerBetweenCopies && duplex != 1 && flag != 1;
  HWND window = PG_GetContextWindow(pContext);
  for (INT id : {pItem->nControlId, static_cast<INT>(LAYD_BANNER_NOTE_SECOND)}) {
    HWND control = GetDlgItem(window, id);
    // A control the dialog does not have is skipped, and the result is still 1.
    if (control != nullptr) ShowWindow(control, show ? SW_SHOW : SW_HIDE);
  }
  return 1;
}
