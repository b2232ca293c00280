// The colour-profile page: its item table, the two profile combos with
// their fixed entries and the picked file, the file dialogs of the browse
// buttons and the check that a picked or stored file is a usable profile.
#include "pages/colour_profiles.h"

#include <prsht.h>

#include <cstring>

#include "colour_adjust.h"
#include "dm_client.h"
#include "page_engine/check_radio.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/text_services.h"
#include "page_parts/label_helpers.h"
#include "utilities.h"

namespace {

constexpr INT kProfProfilesWindow = 27;
constexpr DWORD kProfProfilesHelpTopic = 8888;
constexpr INT kProfCaptionId = 265;
// Settings marked with this pair are checked both on activation and on refresh; rows that carry 0
// instead, such as the labels and the paths, ask for neither check.
constexpr WORD kProfBoth = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;
// Characters of a fixed entry's text.
constexpr INT kProfEntryChars = 256;

// One profile combo: its flag settings, its path, its fixed entries and the
// flags each entry stands for (the file entry follows the fixed ones).
struct ProfileCombo {
  // The control whose WM_COMMAND messages HandleProfileCombo answers and whose entries it fills.
  INT nControlId;
  WORD wFileFlag;
  WORD wPrinterFlag;  // 0: the combo has only the file flag
  WORD wPath;
  // Number of fixed entries, and so also the list index of the file entry, which comes right after
  // them.
  INT cFixed;
  INT anFixedIds[2];
  // Indexed by entry, then by flag: column 0 goes to wFileFlag, column 1 to wPrinterFlag. Row
  // cFixed belongs to the file entry, so two fixed entries use all three rows.
  DWORD adwEntryFlags[3][2];
};

// Entry 0 is the driver's choice with the file flag 0, and entry 1 is the picked file with the
// flag 1. Column 1 and the last row are unused padding here.
constexpr ProfileCombo kProfRgbCombo = {CPROF_RGB_COMBO,     CPROF_SET_RGB_FILE, 0, CPROF_SET_RGB_PATH, 1,
                                    {CPROF_IDS_DRIVER_CHOICE, 0}, {{0, 0}, {1, 0}, {0, 0}}};
// Entry 0 (printer) stores file flag 1 and printer flag 1, entry 1 (driver) stores 0 and 0, entry
// 2 (the file) stores 1 and 0. The file flag alone therefore does not tell the printer's choice
// from a picked file; both flags must be compared.
constexpr ProfileCombo kProfCmykCombo = {CPROF_CMYK_COMBO,
                                     CPROF_SET_CMYK_FILE,
                                     CPROF_SET_CMYK_PRINTER,
                                     CPROF_SET_CMYK_PATH,
                                     2,
                                     {CPROF_IDS_PRINTER_CHOICE, CPROF_IDS_DRIVER_CHOICE},
                                     {{1, 1}, {0, 0}, {1, 0}}};

// The settings of a combo's current settings: its flags and path.
struct ProfileState {
  // In the order of a row of adwEntryFlags: file flag, then printer flag, which stays 0 for a
  // combo without one.
  DWORD adwFlags[2];
  WORD awFlagTypes[2];
  WCHAR szPath[CPROF_PATH_CHARS];
};

// Reads the flags and the path into the caller's record. FALSE when the settings or one value
// cannot be read, or when the path is not text; the record may then be half filled and must not be
// used.
BOOL ReadProfileState(const ControlContext* pContext, const ProfileCombo& combo, ProfileState* pState) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr) return FALSE;
  const WORD flags[2] = {combo.wFileFlag, combo.wPrinterFlag};
  for (INT i = 0; i < 2; ++i) {
    pState->adwFlags[i] = 0;
    if (flags[i] == 0) continue;
    INT size = 0;
    ULONG_PTR value = 0;
    if (DMAC_GetValue(flags[i], settings, printer, &pState->awFlagTypes[i], &size, &value) != DMA_OK) return FALSE;
    pState->adwFlags[i] = static_cast<DWORD>(value);
  }
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(combo.wPath, settings, printer, &type, &size, &value) != DMA_OK || type != DMA_TYPE_TEXT)
    return FALSE;
  pState->szPath[0] = 0;
  // The value of a text setting is a pointer to its characters. The copy is cut to the buffer and
  // always terminated, and a null pointer leaves the path empty.
  if (value != 0) lstrcpynW(pState->szPath, reinterpret_cast<LPCWSTR>(value), CPROF_PATH_CHARS);
  return TRUE;
}

// Writes the flags entry nEntry stands for, as 32-bit values.
BOOL WriteEntryFlags(const ControlContext* pContext, const ProfileCombo& combo, INT nEntry) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  // nEntry may equal cFixed, since that row holds the flags of the file entry.
  if (nEntry < 0 || nEntry > combo.cFixed || !PG_GetContextSettings(pContext, &settings, &printer)) return FALSE;
  const WORD flags[2] = {combo.wFileFlag, combo.wPrinterFlag};
  for (INT i = 0; i < 2; ++i) {
    if (flags[i] == 0) continue;
    const DWORD value = combo.adwEntryFlags[nEntry][i];
    if (DMAC_SetValue(flags[i], settings, printer, DMA_TYPE_FLAG, sizeof(value), &value) != DMA_OK) return FALSE;
  }
  return TRUE;
}

// Writes a path setting: a zero-filled block of 128 characters and the
// terminator, so that a shorter path leaves nothing of an older one.
BOOL WritePath(const ControlContext* pContext, WORD wSettingId, LPCWSTR pszPath) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  const INT length = lstrlenW(pszPath);
  // A path that leaves no room for the terminator is refused instead of being cut, because a cut
  // path would name another file.
  if (length >= CPROF_PATH_CHARS || !PG_GetContextSettings(pContext, &settings, &printer)) return FALSE;
  WCHAR block[CPROF_PATH_CHARS] = {};
  std::memcpy(block, pszPath, static_cast<size_t>(length) * sizeof(WCHAR));
  LPCWSTR value = block;
  // DMAC_SetValue gets the address of the pointer to the text, not the text itself, and the size
  // of the whole block, so the zeros behind the path are part of what is passed.
  return DMAC_SetValue(wSettingId, settings, printer, DMA_TYPE_TEXT, sizeof(block), &value) == DMA_OK;
}

// The entry the flags stand for; the file entry only when fWithFile.
INT EntryOfFlags(const ProfileCombo& combo, const ProfileState& state, BOOL fWithFile) {
  // Without the file entry the search stops one earlier: CMYK flags 1 and 0 give entry 2 with it,
  // but match nothing without it and fall back to entry 0.
  const INT last = fWithFile ? combo.cFixed : combo.cFixed - 1;
  for (INT entry = 0; entry <= last; ++entry) {
    // Stored flags count as set when they are not zero, so they are reduced to 0 or 1 before the
    // comparison with the table.
    BOOL same = combo.adwEntryFlags[entry][0] == (state.adwFlags[0] != 0 ? 1u : 0u);
    if (combo.wPrinterFlag != 0) same = same && combo.adwEntryFlags[entry][1] == (state.adwFlags[1] != 0 ? 1u : 0u);
    if (same) return entry;
  }
  // Combinations outside the table, such as CMYK flags 0 and 1, are treated as the first entry.
  return 0;
}

// The fallback answer 0 cannot be mistaken for the file, because cFixed is at least 1 in both
// combos.
BOOL FlagsNameFile(const ProfileCombo& combo, const ProfileState& state) {
  return EntryOfFlags(combo, state, TRUE) == combo.cFixed;
}

// More entries than cFixed means that the file is listed. Removing it before each new listing
// keeps it single and at index cFixed, on which the flag table depends.
void RemoveFileEntry(HWND hCombo, const ProfileCombo& combo) {
  if (SendMessageW(hCombo, CB_GETCOUNT, 0, 0) > combo.cFixed)
    SendMessageW(hCombo, CB_DELETESTRING, static_cast<WPARAM>(combo.cFixed), 0);
}

void FillFixedEntries(HWND hCombo, const ProfileCombo& combo) {
  SendMessageW(hCombo, CB_RESETCONTENT, 0, 0);
  for (INT i = 0; i < combo.cFixed; ++i) {
    WCHAR text[kProfEntryChars] = {};
    // The buffer starts out empty, so a text that cannot be loaded still adds an entry and the
    // later indexes keep their meaning.
    LoadStringW(UTIL_ResourceModule(), static_cast<UINT>(combo.anFixedIds[i]), text, kProfEntryChars);
    SendMessageW(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
}

// Common work of both combos. Activation fills the list and checks the stored file, a show message
// brings a newly stored file into view, and a command takes the user's pick. All three end by
// writing the flags of the selected entry back, so list and settings agree. Answers 0 when done or
// not concerned, 1 when the combo is missing or a setting cannot be read or written. The next
// handler of the chain is not run.
INT_PTR HandleProfileCombo(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, const ProfileCombo& combo) {
  const BOOL init = uMessage == WM_INITDIALOG;
  const BOOL show = PG_IsShowMessage(uMessage, lParam);
  const BOOL command = uMessage == WM_COMMAND && static_cast<INT>(LOWORD(wParam)) == combo.nControlId;
  if (pContext == nullptr || (!init && !show && !command)) return 0;
  HWND window = PG_GetContextWindow(pContext);
  HWND hCombo = GetDlgItem(window, combo.nControlId);
  ProfileState state{};
  if (hCombo == nullptr || !ReadProfileState(pContext, combo, &state)) return 1;
  if (init) {
    FillFixedEntries(hCombo, combo);
    // Only a fixed entry can be selected at this point, as the file is not listed yet; the file
    // entry is chosen further down once its check has succeeded.
    SendMessageW(hCombo, CB_SETCURSEL, static_cast<WPARAM>(EntryOfFlags(combo, state, FALSE)), 0);
  }
  LPCWSTR name = PG_GetFileNamePart(state.szPath);
  if (state.szPath[0] != 0 && name[0] != 0) {
    // Listing the file again must not lose the user's pick of it.
    const BOOL fileChosen = SendMessageW(hCombo, CB_GETCURSEL, 0, 0) == combo.cFixed;
    RemoveFileEntry(hCombo, combo);
    SendMessageW(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    // Deleting the selected entry leaves the combo without a selection, which the end of this
    // function would turn into entry 0.
    if (fileChosen) SendMessageW(hCombo, CB_SETCURSEL, static_cast<WPARAM>(combo.cFixed), 0);
    if (init) {
      // The check opens the file and may show a message, so it is made on activation only and not
      // at each refresh. An unusable file loses its path and its list entry, and the combo goes
      // back to entry 0.
      if (!PG_CheckProfileFile(window, UTIL_ResourceModule(), state.szPath)) {
        if (!WritePath(pContext, combo.wPath, TEXT("")) || !WriteEntryFlags(pContext, combo, 0)) return 1;
        RemoveFileEntry(hCombo, combo);
        SendMessageW(hCombo, CB_SETCURSEL, 0, 0);
      } else if (FlagsNameFile(combo, state)) {
        SendMessageW(hCombo, CB_SETCURSEL, static_cast<WPARAM>(combo.cFixed), 0);
      }
    }
  } else {
    // If the removed file was the selection, the combo now has none and falls to entry 0 below.
    RemoveFileEntry(hCombo, combo);
  }
  // This is how a file accepted by the browse button becomes the selection: AcceptProfile has
  // stored its flags and path, and the combo itself still stands on the earlier entry.
  if (show && FlagsNameFile(combo, state) && SendMessageW(hCombo, CB_GETCOUNT, 0, 0) > combo.cFixed)
    SendMessageW(hCombo, CB_SETCURSEL, static_cast<WPARAM>(combo.cFixed), 0);
  // From here the combo decides, not the stored flags. No selection is reported as -1 and becomes
  // 0. CMYK flags 0 and 1, for example, show entry 0 at activation and are then stored as 1 and 1.
  LRESULT selection = SendMessageW(hCombo, CB_GETCURSEL, 0, 0);
  if (selection < 0 || selection > combo.cFixed) selection = 0;
  if (!WriteEntryFlags(pContext, combo, static_cast<INT>(selection))) return 1;
  // CB_SETCURSEL sends no selection notice to the parent, so this does not call the handler again.
  SendMessageW(hCombo, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
  if (show && pItem != nullptr) {
    // Index 0 is the file flag in both setting lists, so that setting governs the state of the
    // combo.
    PG_SetItemBindingIndex(window, pItem, 0);
    CTL_UpdateItemState(window, pItem, nullptr);
  }
  return 0;
}

// Stores a checked path and its flags; the page shows them again.
BOOL AcceptProfile(ControlContext* pContext, LPCWSTR pszPath, const ProfileCombo& combo) {
  // The check comes before any write, so a refused file leaves the earlier choice untouched.
  if (pContext == nullptr || pszPath == nullptr ||
      !PG_CheckProfileFile(PG_GetContextWindow(pContext), UTIL_ResourceModule(), pszPath))
    return FALSE;
  if (!WriteEntryFlags(pContext, combo, combo.cFixed) || !WritePath(pContext, combo.wPath, pszPath)) return FALSE;
  const WORD changed[] = {combo.wFileFlag, combo.wPath};
  // Names the two settings as changed and sets the result to 1, for the caller to act on.
  PG_AppendContextBuffer(pContext, changed, 2);
  PG_SetContextResult(pContext, 1);
  return TRUE;
}

// ---- the item table -----------------------------------------------------------------

constexpr ItemSetting kProfMethod[] = {{286, kProfBoth}};
constexpr ItemSetting kProfPhotoRendering[] = {{287, kProfBoth}};
constexpr ItemSetting kProfGraphicsRendering[] = {{288, kProfBoth}};
constexpr ItemSetting kProfPhotoLabel[] = {{287, 0}};
constexpr ItemSetting kProfGraphicsLabel[] = {{288, 0}};
constexpr ItemSetting kProfRgbFile[] = {{CPROF_SET_RGB_FILE, kProfBoth}};
constexpr ItemSetting kProfCmykFile[] = {{CPROF_SET_CMYK_FILE, kProfBoth}};
// The file flag must stay first, since the combo handler binds the item to index 0 before updating
// its state.
constexpr ItemSetting kProfRgbComboSettings[] = {{CPROF_SET_RGB_FILE, kProfBoth}, {CPROF_SET_RGB_PATH, 0}};
constexpr ItemSetting kProfCmykComboSettings[] = {
    {CPROF_SET_CMYK_FILE, kProfBoth}, {CPROF_SET_CMYK_PRINTER, kProfBoth}, {CPROF_SET_CMYK_PATH, 0}};
constexpr ItemSetting kProfRgbLabel[] = {{CPROF_SET_RGB_FILE, 0}};
constexpr ItemSetting kProfCmykLabel[] = {{CPROF_SET_CMYK_FILE, 0}};

constexpr INT kProfMethodIds[] = {1190, 1191, 1192};
// The count must match the number of identifiers in kProfMethodIds.
constexpr RadioGroupSpec kProfMethodGroup = {3, kProfMethodIds};
constexpr StaticSpec kProfStateOnly = {PG_STATIC_STATE_ONLY, 0};
constexpr ButtonActionData kProfRgbBrowse = {PG_ACTION_OPEN_FILE, &CPROF_RgbFileDialog};
constexpr ButtonActionData kProfCmykBrowse = {PG_ACTION_OPEN_FILE, &CPROF_CmykFileDialog};
constexpr ButtonActionData kProfDefaults = {PG_ACTION_DEFAULTS, nullptr};

// Items with a handler of their own name it in the fourth argument. The defaults button is written
// out in full because it is bound to no setting.
constexpr CtrlInfo kProfProfileItems[] = {
    PG_TableItem(1190, kProfMethod, PG_KIND_RADIO, nullptr, &kProfMethodGroup),
    PG_TableItem(1191, kProfMethod, PG_KIND_RADIO, nullptr, &kProfMethodGroup),
    PG_TableItem(1192, kProfMethod, PG_KIND_RADIO, nullptr, &kProfMethodGroup),
    PG_TableItem(1196, kProfPhotoRendering, PG_KIND_COMBO, nullptr, nullptr),
    PG_TableItem(1195, kProfGraphicsRendering, PG_KIND_COMBO, nullptr, nullptr),
    PG_TableItem(CPROF_RGB_BROWSE, kProfRgbFile, PG_KIND_BUTTON, nullptr, &kProfRgbBrowse),
    PG_TableItem(CPROF_CMYK_BROWSE, kProfCmykFile, PG_KIND_BUTTON, nullptr, &kProfCmykBrowse),
    PG_TableItem(CPROF_RGB_COMBO, kProfRgbComboSettings, PG_KIND_COMBO, &PG_HandleRgbProfileCombo, nullptr),
    PG_TableItem(CPROF_CMYK_COMBO, kProfCmykComboSettings, PG_KIND_COMBO, &PG_HandleCmykProfileCombo,
                 nullptr),
    PG_TableItem(1193, kProfPhotoLabel, PG_KIND_STATIC, nullptr, &kProfStateOnly),
    PG_TableItem(1194, kProfGraphicsLabel, PG_KIND_STATIC, nullptr, &kProfStateOnly),
    PG_TableItem(CPROF_RGB_LABEL, kProfRgbLabel, PG_KIND_STATIC, &PG_ApplyFirstBindingState, &kProfStateOnly),
    PG_TableItem(CPROF_CMYK_LABEL, kProfCmykLabel, PG_KIND_STATIC, &PG_ApplyFirstBindingState,
                 &kProfStateOnly),
    CtrlInfo{CPROF_DEFAULTS_BUTTON, 0, nullptr, PG_KIND_BUTTON, &PG_ResetProfileCombos, &kProfDefaults,
             PG_NONE, PG_NONE, nullptr},
};
constexpr HelpPair kProfProfileHelp[] = {{1193, 9136}, {1194, 9137}, {0, 0}};

}  // namespace

// The item count is computed from the table, so a new row needs no change here; the help list
// instead ends with a pair of zeros.
const WndInfo CPROF_WindowInfo = {kProfProfileItems, static_cast<WORD>(sizeof(kProfProfileItems) / sizeof(kProfProfileItems[0])),
                                  kProfProfilesHelpTopic, kProfProfileHelp, nullptr, 0};

// Both browse buttons: profiles (*.icm, *.icc) from the system's colour
// folder, whole paths of at most 128 ANSI bytes, refused silently by the
// check routine, which tells the user itself.
const FileDialogSpec CPROF_RgbFileDialog = {467, 468, 1, 0, 0, CPROF_ANSI_PATH_BYTES, 380, 0, 0, 470, 0, 386, -1,
                                            469, &PG_AcceptRgbProfile, 0, 0, CPROF_SET_RGB_PATH,
                                            PG_FILE_PATH_LIMIT, nullptr, nullptr};
// Differs from the RGB dialog only in the accept routine and the path setting.
const FileDialogSpec CPROF_CmykFileDialog = {467, 468, 1, 0, 0, CPROF_ANSI_PATH_BYTES, 380, 0, 0, 470, 0, 386, -1,
                                             469, &PG_AcceptCmykProfile, 0, 0, CPROF_SET_CMYK_PATH,
                                             PG_FILE_PATH_LIMIT, nullptr, nullptr};

INT_PTR CALLBACK PG_Window27Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, kProfProfilesWindow, PG_TYPE_NESTED_PAGE, nullptr, 0);
}

// The two combo handlers differ only in the record they pass on, so a change of behaviour belongs
// in HandleProfileCombo.
INT_PTR PG_HandleRgbProfileCombo(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                 const CtrlInfo* pItem, LPCVOID) {
  return HandleProfileCombo(pContext, uMessage, wParam, lParam, pItem, kProfRgbCombo);
}

INT_PTR PG_HandleCmykProfileCombo(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID) {
  return HandleProfileCombo(pContext, uMessage, wParam, lParam, pItem, kProfCmykCombo);
}

BOOL PG_AcceptRgbProfile(ControlContext* pContext, LPCWSTR pszPath, INT, INT) {
  return AcceptProfile(pContext, pszPath, kProfRgbCombo);
}

BOOL PG_AcceptCmykProfile(ControlContext* pContext, LPCWSTR pszPath, INT, INT) {
  return AcceptProfile(pContext, pszPath, kProfCmykCombo);
}

// TRUE only when ICM_CheckProfileFile accepts the file. In other cases the user has been told why,
// except for a null path, which fails without a message. Activation and both browse buttons use
// this same check.
BOOL PG_CheckProfileFile(HWND hWindow, HMODULE hModule, LPCWSTR pszPath) {
  if (pszPath == nullptr) return FALSE;
  // The renderer opens the stored path in the ANSI code page: only a path
  // with an exact form there that fits is checked, never a shortened or
  // best-fit copy that could name another file.
  LPSTR strict = nullptr;
  INT length = 0;
  const BOOL exact = PG_WideToAnsiStrict(pszPath, &strict, &length);
  // The strict copy only shows whether the conversion is exact; it is freed at once, whatever the
  // answer was.
  if (strict != nullptr) GlobalFree(strict);
  CHAR ansi[CPROF_ANSI_PATH_BYTES] = {};
  // This starting value stays when the path has no exact ANSI form or does not fit, so the user
  // then gets the not-a-profile message and the file is never opened.
  INT answer = ICM_PROFILE_NOT_A_PROFILE;
  if (exact && UTIL_WideToCodePage(GetACP(), pszPath, ansi, CPROF_ANSI_PATH_BYTES) != 0)
    answer = ICM_CheckProfileFile(ansi);
  if (answer == ICM_PROFILE_OK) return TRUE;
  if (answer == ICM_PROFILE_CANNOT_OPEN) {
    PG_ShowProfileOpenError(hWindow, hModule, PG_GetFileNamePart(pszPath));
  } else {
    PG_ShowResourceMessage(hWindow, kProfCaptionId, nullptr, MB_OK | MB_ICONWARNING, CPROF_IDS_NOT_A_PROFILE, nullptr);
  }
  return FALSE;
}

// Joins the loaded message, a line break and the file name. Without a module or a message text it
// shows nothing.
void PG_ShowProfileOpenError(HWND hWindow, HMODULE hModule, LPCWSTR pszFileName) {
  WCHAR text[2 * kProfEntryChars] = {};
  // Loading at most 255 characters leaves 257 of the 512 for the line break, the name and the
  // terminator.
  if (hModule == nullptr || LoadStringW(hModule, CPROF_IDS_NOT_OPENED, text, kProfEntryChars) <= 0) return;
  PG_AppendTextBounded(text, TEXT("\n"), 2 * kProfEntryChars);
  if (pszFileName != nullptr) PG_AppendTextBounded(text, pszFileName, 2 * kProfEntryChars);
  PG_ShowResourceMessage(hWindow, kProfCaptionId, nullptr, MB_OK | MB_ICONWARNING, PG_NONE, text);
}

// Gives a label the state of its first setting, the file flag for both profile labels, so that it
// follows its combo. Answers 1 only when the state cannot be updated.
INT_PTR PG_ApplyFirstBindingState(ControlContext* pContext, UINT uMessage, WPARAM, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID) {
  if (pContext == nullptr || pItem == nullptr || !PG_IsShowMessage(uMessage, lParam)) return 0;
  HWND window = PG_GetContextWindow(pContext);
  PG_SetItemBindingIndex(window, pItem, 0);
  return CTL_UpdateItemState(window, pItem, nullptr) ? 0 : 1;
}

// Runs the button's own restore first and then puts both combos on entry 0. Without that second
// step a later refresh could write the flags of the old selection over the restored ones, because
// HandleProfileCombo stores whatever the combo shows.
INT_PTR PG_ResetProfileCombos(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData) {
  if (uMessage != WM_COMMAND || pContext == nullptr) return 0;
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  HWND window = PG_GetContextWindow(pContext);
  for (INT id : {CPROF_RGB_COMBO, CPROF_CMYK_COMBO}) SendDlgItemMessageW(window, id, CB_SETCURSEL, 0, 0);
  return answer;
}
