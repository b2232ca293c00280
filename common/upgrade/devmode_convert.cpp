// Device modes that outlive the driver that wrote them: the decision between
// copy, migration, two steps and defaults, the migration with its fix-ups and
// the settings it moves into the printer's stored extension block, and the
// first step that rebuilds an old private layout. An old device mode is
// outside input: nothing is read past its dmSize + dmDriverExtra.
#include <windows.h>
#include <winspool.h>

#include <cstring>

#include "dm_client.h"
#include "item_table.h"
#include "le_bytes.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "setting_names.h"
#include "settings_ids.h"
#include "stores/fax_list_layout.h"
#include "stores/settings_blocks.h"
#include "upgrade/devmode_convert.h"
#include "upgrade/devmode_layouts.h"
#include "upgrade/settings_upgrade.h"
#include "upgrade/upgrade_internal.h"
#include "utilities.h"

namespace {

// The DEVMODEW header fields a conversion reads.
constexpr DWORD kDcvSpecVersionOffset = 64;
// These words follow the 64 bytes of dmDeviceName; dmFields begins at 72, so 72 readable bytes are
// enough for all of them.
constexpr DWORD kDcvDriverVersionOffset = 66;
constexpr DWORD kDcvSizeOffset = 68;
constexpr DWORD kDcvExtraOffset = 70;
constexpr DWORD kDcvHeaderBytes = 72;
// Without this much private part a device mode carries no versions.
constexpr WORD kDcvMinimumExtra = 69;
// The name follows two version words, so it ends 68 bytes into the private part, inside
// kDcvMinimumExtra.
constexpr DWORD kDcvModelNameBytes = 64;
// The data version the first step rebuilds to. Device modes at or above it are migrated directly.
constexpr WORD kDcvStepVersion = 0x5003;
// The last data version whose migration also moves printer settings into the stored extension
// block.
constexpr WORD kDcvMovedUpTo = 0x5004;
// What the kind-1 conversions and finishing steps read of an old image.
constexpr DWORD kDcvKindOneReadEnd = 1354;
// Capability of the staple fix-up.
constexpr DWORD kDcvStapleCapability = 45;

// The sum of two words, at most 131,070, so it cannot overflow. It is only what the device mode
// claims; a caller that knows the real length must compare the two.
DWORD DcvDeclared(const BYTE* p) {
  return static_cast<DWORD>(LE_ReadWord(p + kDcvSizeOffset)) + LE_ReadWord(p + kDcvExtraOffset);
}

// The model names agree in their first 32 characters, case ignored.
BOOL DcvSameModel(LPCWSTR a, LPCWSTR b) {
  // The 33 counts the terminator, so 32 characters are kept. A stored name may fill its field
  // without a terminator and cannot tell more than that.
  WCHAR left[33] = {}, right[33] = {};
  lstrcpynW(left, a, 33);
  lstrcpynW(right, b, 33);
  return lstrcmpiW(left, right) == 0;
}

// These three helpers pass no printer settings: they reach only what lies in the device mode or
// settings buffer they are given.
BOOL DcvGet(LPVOID pSettings, WORD wId, INT* pnValue) {
  return DEVM_ReadNumber(wId, pSettings, nullptr, pnValue);
}
BOOL DcvSet(LPVOID pSettings, WORD wId, INT nValue) {
  return DEVM_WriteNumber(wId, pSettings, nullptr, nValue);
}
BOOL DcvReset(ModelContext* pContext, LPVOID pSettings, WORD wId) {
  return UPG_ResetItem(pContext, pSettings, nullptr, wId);
}

}  // namespace

// pSettings must have room for a whole settings buffer, not just a device mode. A caller without
// interest in the printer settings passes null; they are then built into a scratch buffer and
// dropped.
BOOL UPG_BuildAllDefaults(ModelContext* pContext, LPCWSTR pszDevice, LPVOID pSettings, LPVOID pPrinterSettings) {
  BYTE* printer = nullptr;
  if (pPrinterSettings == nullptr) {
    printer = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_PRINTER_SETTINGS_SIZE));
    if (printer == nullptr) return FALSE;
  }
  const BOOL built = ITEM_BuildDefaults(pContext, pSettings, printer != nullptr ? printer : pPrinterSettings,
                                        pszDevice) == 1;
  if (printer != nullptr) GlobalFree(printer);
  return built;
}

namespace {

// The defaults' device mode into the target: UPG_DEFAULTS, or UPG_FAILED.
INT DcvDefaults(ModelContext* pContext, LPCWSTR pszDevice, LPVOID pTarget) {
  // The target may hold only a device mode, while the defaults fill a whole settings buffer. They
  // are built aside and the first part is copied, so a failure leaves the target unchanged.
  BYTE* settings = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_SETTINGS_BUFFER_SIZE));
  if (settings == nullptr) return UPG_FAILED;
  const BOOL built = UPG_BuildAllDefaults(pContext, pszDevice, settings, nullptr);
  if (built) std::memcpy(pTarget, settings, DMA_DEVMODE_SIZE);
  GlobalFree(settings);
  return built ? UPG_DEFAULTS : UPG_FAILED;
}

// Full access is asked because callers store blocks in the printer. A user without that right gets
// null, which makes the settings move or the first step fail and ends the conversion in defaults.
// The caller closes the handle.
HANDLE DcvOpenByName(LPCWSTR pszDevice) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (pszDevice == nullptr || !OpenPrinterW(const_cast<LPWSTR>(pszDevice), &printer, &access)) return nullptr;
  return printer;
}

// Stores an extension block in "N_Dev" with the fax list stored before it.
BOOL DcvStoreBlock(HANDLE hPrinter, ModelContext* pContext, const BYTE* pBlock, const BYTE* pFaxList) {
  // The list's length is worked out from its own entry count; without a list, null and 0 are
  // passed together.
  const WORD faxLength =
      pFaxList != nullptr ? static_cast<WORD>(FAXR_ListSize(FAXR_ListCount(pFaxList))) : static_cast<WORD>(0);
  return PRND_SaveSettingsBlocks(hPrinter, pContext, nullptr, PRND_STORE_PRINTER_DATA,
                                 faxLength != 0 ? pFaxList : nullptr, faxLength, pBlock, nullptr, 0);
}

// The current model class: the default of setting 5137 AND 0xFFF0 (0 without
// a database default). FALSE when it cannot be read.
BOOL DcvModelClass(ModelContext* pContext, WORD* pwClass) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR code = 0;
  const INT found = ITEM_GetDefault(pContext, 5137, &type, &size, &code);
  // -1 is an error, 1 a value found; any other answer counts as no default and gives class 0.
  if (found == -1) return FALSE;
  // The number is held in code itself, so it can still be used after this call. The mask drops the
  // low four bits: 0x25 gives class 0x20.
  if (found == 1) ITEM_FreeDefault(5137, code, type);
  *pwClass = found == 1 ? static_cast<WORD>(code & 0xFFF0) : 0;
  return TRUE;
}

// The printer settings older drivers kept move into the stored extension
// block beside the converted device mode (read and written).
BOOL DcvMoveSettings(ModelContext* pContext, LPCWSTR pszDevice, LPVOID pTarget) {
  // Each pair is the setting read from the printer settings and the one written to the settings
  // buffer.
  static constexpr WORD kMoves[][2] = {{5651, 456}, {5652, 457},  {5649, 1332}, {5648, 1333},
                                       {5650, 1334}, {5653, 1859}, {5654, 1860}};
  HANDLE printer = DcvOpenByName(pszDevice);
  if (printer == nullptr) return FALSE;
  BYTE* settings = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_SETTINGS_BUFFER_SIZE));
  BYTE* printerSettings = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_PRINTER_SETTINGS_SIZE));
  BYTE* faxList = nullptr;
  BOOL moved = settings != nullptr && printerSettings != nullptr &&
               UPG_LoadPrinterSettings(printer, printerSettings, pContext);
  if (moved) {
    // The work buffer is a device mode followed directly by its extension block, so a moved
    // setting can land in either part.
    std::memcpy(settings, pTarget, DMA_DEVMODE_SIZE);
    BYTE* block = settings + DMA_DEVMODE_SIZE;
    // A printer whose stored blocks cannot be loaded starts from the default extension block; only
    // if that fails too is the move given up.
    if (!PRND_LoadSettingsBlocks(printer, pContext, nullptr, PRND_STORE_PRINTER_DATA, &faxList, block, nullptr,
                                 nullptr))
      moved = PRND_GetDefaultExtensionBlock(printer, block);
  }
  for (const auto& move : kMoves) {
    if (!moved) break;
    INT value = 0;
    moved = DEVM_ReadNumber(move[0], nullptr, printerSettings, &value) &&
            DEVM_WriteNumber(move[1], settings, printerSettings, value);
  }
  // The target is changed only after the block has been stored, so a failed move leaves the device
  // mode as it was. The copy back brings along settings that landed in the device-mode part.
  if (moved) moved = DcvStoreBlock(printer, pContext, settings + DMA_DEVMODE_SIZE, faxList);
  if (moved) std::memcpy(pTarget, settings, DMA_DEVMODE_SIZE);
  UTIL_FreeIfSet(faxList);
  UTIL_FreeIfSet(settings);
  UTIL_FreeIfSet(printerSettings);
  ClosePrinter(printer);
  return moved;
}

// The migration's fix-ups on the target; the source's settings are read from
// the target's copy of them.
BOOL DcvFixUpMigrated(ModelContext* pContext, LPCWSTR pszDevice, WORD v, LPVOID pSource, LPVOID pTarget) {
  // UPG_MigrateDevmode passes the same buffer as source and target. A value must therefore be read
  // before a line here overwrites it, and reads see the fix-ups made earlier.
  WORD modelClass = 0;
  if (!DcvModelClass(pContext, &modelClass)) return FALSE;
  if (modelClass == 0x20 && !DcvReset(pContext, pTarget, SETID_COLOR_SUBMODE)) return FALSE;
  INT value = 0;
  if (!DcvGet(pSource, 350, &value)) return FALSE;
  // A 0 in setting 350 is not carried over; the setting is reset instead.
  if (value == 0 && !DcvReset(pContext, pTarget, 350)) return FALSE;
  if (v <= 0x5004) {
    INT a = 0, b = 0, c = 0, d = 0;
    if (!DcvGet(pSource, 1308, &a) || !DcvGet(pSource, 1311, &b) || !DcvGet(pSource, 1306, &c) ||
        !DcvGet(pSource, 1309, &d))
      return FALSE;
    // Two old switches become one number: the first counts 1, the second 2. With 1308 and 1311
    // both 1, setting 454 gets 3; with only 1311 it gets 2. A switch with a value other than 1
    // counts as off.
    if (!DcvSet(pTarget, 454, a == 1 ? (b == 1 ? 3 : 1) : (b == 1 ? 2 : 0)) ||
        !DcvSet(pTarget, 455, c == 1 ? (d == 1 ? 3 : 1) : (d == 1 ? 2 : 0)))
      return FALSE;
  }
  if (v < 0x5040 && DDD_HasCapability(pContext->main, UTIL_CAPABILITY_BIT(kDcvStapleCapability))) {
    INT mode = 0, staple = 0;
    if (!DcvGet(pSource, 321, &mode) || !DcvGet(pSource, 1328, &staple)) return FALSE;
    // Outside mode 2 the old staple value is cleared. In mode 2 a nonzero one is cleared as well,
    // but replaced by the three settings written below; a zero changes nothing.
    if (mode != 2) {
      if (!DcvSet(pTarget, 1328, 0)) return FALSE;
    } else if (staple != 0) {
      if (!DcvSet(pTarget, 1328, 0) || !DcvSet(pTarget, SETID_STAPLE, 11) || !DcvSet(pTarget, 448, 5) ||
          !DcvSet(pTarget, 465, 2))
        return FALSE;
    }
  }
  // Last, because the move copies the finished target and stores into the printer: an earlier
  // failure leaves the printer untouched. An image from the first step arrives here as 0x5003 and
  // so takes the move too.
  return v > kDcvMovedUpTo || DcvMoveSettings(pContext, pszDevice, pTarget);
}

// Kind-1 value conversions of an old image (read, bounded by the caller) into
// the settings buffer.
BOOL DcvKindOne(ModelContext* pContext, LPCWSTR pszDevice, const BYTE* old, WORD v, LPVOID s) {
  auto word = [&](DWORD offset) { return static_cast<INT>(LE_ReadWord(old + offset)); };
  if (v == 0x0100) {
    const INT edge = word(308);
    // 0 gives 1, 1 and 2 give 2, 3 to 6 give 4, and larger values fall back to 1.
    if (!DcvSet(s, SETID_FINISH_EDGE, edge == 0 ? 1 : edge <= 2 ? 2 : edge <= 6 ? 4 : 1)) return FALSE;
    if (word(342) == 2 && !DcvSet(s, SETID_COLOR_MODE, 0)) return FALSE;
  }
  if (v == 0x2000) {
    const INT value = word(1014);
    // One old word becomes a switch and a value: nonzero turns 321 on and is kept in 296, zero
    // turns it off and puts 514 there.
    if (!DcvSet(s, 296, value != 0 ? value : 514) || !DcvSet(s, 321, value != 0 ? 1 : 0)) return FALSE;
  }
  if (v <= 0x3002) {
    // Rounds to the nearest ten, halves upward: 297 becomes 300, 294 becomes 290.
    auto tens = [](INT value) { return (value + 5) / 10 * 10; };
    if (!DcvSet(s, 268, tens(word(324))) || !DcvSet(s, 269, tens(word(326)))) return FALSE;
    if (v >= 0x3000 && !DcvSet(s, 324, tens(word(1364)))) return FALSE;
    const INT gloss = word(346);
    const INT quality = word(344);
    // Values 3 and 5 of the old word become 0 in setting 390; the others pass unchanged.
    if (!DcvSet(s, 331, LE_ReadDword(old + 316) != 0 ? 1 : 0) || !DcvSet(s, 291, 0) ||
        !DcvSet(s, 390, gloss == 3 || gloss == 5 ? 0 : gloss))
      return FALSE;
    // Any other quality refuses the whole image: the step fails and UPG_ConvertDevmode answers
    // with defaults.
    if (quality != 1 && quality != 8) return FALSE;
    if (!DcvSet(s, 348, quality == 1 ? 150 : 200)) return FALSE;
  }
  // Offset 88 is dmDefaultSource of the public part.
  if (v >= 0x4000 && v <= 0x4003 && word(88) == 263 && !DcvSet(s, SETID_DEFAULT_SOURCE, 15)) return FALSE;
  if (v < 0x4005 && !DcvSet(s, SETID_COLLATE, LE_ReadDword(old + 304) != 0 ? 1 : 0)) return FALSE;
  if (v >= 0x4000 && v <= 0x4002) {
    const INT mode = word(342);
    if (!DcvSet(s, SETID_COLOR_MODE, mode == 3 ? 0 : mode) || !DcvSet(s, 1289, 0)) return FALSE;
  }
  // The reset applies to versions below 0x4007, except a 0x4004 image whose driver version, the
  // word at 222, is 0x180A or later: one with 0x1900 keeps its 1324, one with 0x1800 does not.
  if (v < 0x4007 && (v != 0x4004 || word(222) < 0x180A) && !DcvReset(pContext, s, 1324)) return FALSE;
  // This comes after the 263 case above, so for 0x4003 the reset has the last word on the default
  // source.
  if (v < 0x4000 || v == 0x4003) {
    if (!DcvReset(pContext, s, SETID_DEFAULT_SOURCE)) return FALSE;
    if (word(310) == 258 && !DcvReset(pContext, s, 265)) return FALSE;
  }
  WORD modelClass = 0;
  if (!DcvModelClass(pContext, &modelClass)) return FALSE;
  if (modelClass == 0x10 && !DcvReset(pContext, s, 1302)) return FALSE;
  if (modelClass == 0x30 && word(344) == 257 && !DcvSet(s, SETID_COLOR_SUBMODE, 1)) return FALSE;
  // Settings 440 and 438 are taken from the printer's own settings, not from the old image, so the
  // conversion needs a printer that can be opened.
  HANDLE printer = DcvOpenByName(pszDevice);
  if (printer == nullptr) return FALSE;
  BYTE* printerSettings = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_PRINTER_SETTINGS_SIZE));
  INT a = 0, b = 0;
  const BOOL copied = printerSettings != nullptr && UPG_LoadPrinterSettings(printer, printerSettings, pContext) &&
                      DEVM_ReadNumber(5135, nullptr, printerSettings, &a) &&
                      DEVM_ReadNumber(5132, nullptr, printerSettings, &b) && DcvSet(s, 440, a) &&
                      DcvSet(s, 438, b);
  UTIL_FreeIfSet(printerSettings);
  ClosePrinter(printer);
  return copied;
}

// Settings 444's map from the old value.
BOOL DcvMapFinishing(INT nOld, INT* pnNew) {
  // Old values without a row, such as 0, 1, 14, 16 and 17, give FALSE. The caller takes that as
  // "leave setting 444 alone", not as an error. The map is not a plain shift: 11 becomes 12, but
  // 12 becomes 15 and 15 becomes 2.
  static constexpr INT kMap[][2] = {{2, 3},   {3, 4},   {4, 5},   {5, 6},   {6, 7},   {7, 8},  {8, 9},  {9, 10},
                                    {10, 11}, {11, 12}, {12, 15}, {13, 16}, {15, 2},  {18, 17}, {19, 1}};
  for (const auto& entry : kMap)
    if (entry[0] == nOld) {
      *pnNew = entry[1];
      return TRUE;
    }
  return FALSE;
}

}  // namespace

// Fills pCurrent from the model database and pStored from the device mode. FALSE means the two
// cannot be compared, and UPG_ConvertDevmode then uses defaults. The first 72 bytes of pDevmode
// must be readable.
BOOL UPG_ReadDevmodeVersions(ModelContext* pContext, LPCVOID pDevmode, DevModeVersionInfo* pStored,
                             DevModeVersionInfo* pCurrent) {
  if (pContext == nullptr || pDevmode == nullptr || pStored == nullptr || pCurrent == nullptr) return FALSE;
  // This array and the next run in parallel: entry i names the setting whose default goes into
  // field i.
  const WORD ids[5] = {SETID_DM_SIZE, SETID_SPEC_VERSION, SETID_DRIVER_EXTRA, SETID_DATA_VERSION,
                       SETID_PRIVATE_DRIVER_VERSION};
  WORD* current[5] = {&pCurrent->wSize, &pCurrent->wSpecVersion, &pCurrent->wExtra, &pCurrent->wDataVersion,
                      &pCurrent->wDriverVersion};
  for (int i = 0; i < 5; ++i) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    // All five defaults are required; without one of them there is nothing to judge the stored
    // device mode against.
    if (ITEM_GetDefault(pContext, ids[i], &type, &size, &value) != 1) return FALSE;
    ITEM_FreeDefault(ids[i], value, type);
    *current[i] = static_cast<WORD>(value);
  }
  WORD status = 0;
  LPWSTR model = DDD_GetModelName(pContext, &status);
  std::memset(pCurrent->szModelName, 0, sizeof pCurrent->szModelName);
  // A model without a name leaves this empty, and it then matches only an empty stored name.
  if (model != nullptr) lstrcpynW(pCurrent->szModelName, model, 33);
  DDD_FreeMemory(model);
  const BYTE* p = static_cast<const BYTE*>(pDevmode);
  pStored->wSize = LE_ReadWord(p + kDcvSizeOffset);
  pStored->wSpecVersion = LE_ReadWord(p + kDcvSpecVersionOffset);
  pStored->wExtra = LE_ReadWord(p + kDcvExtraOffset);
  // The versions and the model name lie at the start of the private part.
  if (pStored->wExtra < kDcvMinimumExtra || pStored->wSize < kDcvHeaderBytes) return FALSE;
  // The private part is found through the device mode's own dmSize, not through the current one.
  const BYTE* priv = p + pStored->wSize;
  pStored->wDataVersion = LE_ReadWord(priv);
  pStored->wDriverVersion = LE_ReadWord(priv + 2);
  std::memset(pStored->szModelName, 0, sizeof pStored->szModelName);
  // Read through LE_ReadWord because an odd dmSize would put the name at an odd address.
  for (DWORD i = 0; i < kDcvModelNameBytes / sizeof(WCHAR); ++i)
    pStored->szModelName[i] = static_cast<WCHAR>(LE_ReadWord(priv + 4 + 2 * i));
  return TRUE;
}

// Lays the source over a target that already holds a complete device mode, keeping the target's
// own sizes and versions. Answers the number of bytes copied, or -1.
INT UPG_CopyDevmodeParts(LPCVOID pSource, LPVOID pTarget) {
  if (pSource == nullptr || pTarget == nullptr) return -1;
  const BYTE* src = static_cast<const BYTE*>(pSource);
  BYTE* dst = static_cast<BYTE*>(pTarget);
  INT dataVersion = 0, driverVersion = 0;
  // Saved first: both versions lie at the start of the private part, which the second copy
  // overwrites.
  if (!DcvGet(pTarget, SETID_DATA_VERSION, &dataVersion) || !DcvGet(pTarget, SETID_PRIVATE_DRIVER_VERSION, &driverVersion))
    return -1;
  const WORD targetDriver = LE_ReadWord(dst + kDcvDriverVersionOffset);
  const WORD targetSize = LE_ReadWord(dst + kDcvSizeOffset);
  const WORD targetExtra = LE_ReadWord(dst + kDcvExtraOffset);
  const WORD sourceSize = LE_ReadWord(src + kDcvSizeOffset);
  const WORD sourceExtra = LE_ReadWord(src + kDcvExtraOffset);
  // The shorter length counts for each part; what the source does not reach keeps the target's
  // values.
  const WORD publicBytes = sourceSize < targetSize ? sourceSize : targetSize;
  std::memcpy(dst, src, publicBytes);
  // The copy has just overwritten these header words with the source's. They must describe the
  // target again before settings are written to it below.
  LE_WriteWord(dst + kDcvDriverVersionOffset, targetDriver);
  LE_WriteWord(dst + kDcvSizeOffset, targetSize);
  LE_WriteWord(dst + kDcvExtraOffset, targetExtra);
  const WORD privateBytes = sourceExtra < targetExtra ? sourceExtra : targetExtra;
  // Each private part is addressed through its own public size, so parts of different public
  // length still line up at their first private byte.
  std::memcpy(dst + targetSize, src + sourceSize, privateBytes);
  if (!DcvSet(pTarget, SETID_DATA_VERSION, dataVersion) ||
      !DcvSet(pTarget, SETID_PRIVATE_DRIVER_VERSION, driverVersion))
    return -1;
  // A source of 220 + 4,700 bytes that fits answers 4,920; a smaller number tells the caller that
  // something was cut off.
  return publicBytes + privateBytes;
}

// Defaults first, then the source over them, then the fix-ups; a failure after the first stage
// puts plain defaults back in the target. The source must be readable for its whole declared size.
INT UPG_MigrateDevmode(LPCWSTR pszDevice, ModelContext* pContext, const DevModeVersionInfo* pStored,
                       LPCVOID pSource, const DevModeVersionInfo* pCurrent, LPVOID pTarget) {
  if (pContext == nullptr || pStored == nullptr || pSource == nullptr || pCurrent == nullptr || pTarget == nullptr)
    return UPG_FAILED;
  if (DcvDefaults(pContext, pszDevice, pTarget) != UPG_DEFAULTS) return UPG_FAILED;
  const INT copied = UPG_CopyDevmodeParts(pSource, pTarget);
  // The count must match the stored sizes exactly. A source longer than the target in either part
  // was cut, and a partly copied device mode is not kept.
  if (copied < 0 || static_cast<DWORD>(copied) != static_cast<DWORD>(pStored->wSize) + pStored->wExtra ||
      !DcvFixUpMigrated(pContext, pszDevice, pStored->wDataVersion, pTarget, pTarget))
    return DcvDefaults(pContext, pszDevice, pTarget);
  return UPG_MIGRATED;
}

// Rebuilds an old private layout as a settings buffer in the current layout, which
// UPG_MigrateDevmode can then take as its source. pSettings must hold a whole settings buffer,
// since the extension block behind the device mode is stored from it.
BOOL UPG_StepDevmode(const DevModeVersionInfo* pStored, LPCVOID pOld, const DevModeVersionInfo* pStep,
                     LPVOID pSettings, LPCWSTR pszDevice, ModelContext* pContext) {
  if (pStored == nullptr || pOld == nullptr || pStep == nullptr || pSettings == nullptr || pContext == nullptr)
    return FALSE;
  const BYTE* old = static_cast<const BYTE*>(pOld);
  const WORD v = pStored->wDataVersion;
  const UpgOldLayoutFamily* family = UPG_FindOldLayoutFamily(v);
  // A data version without a known layout fails here, which ends in defaults.
  if (family == nullptr) return FALSE;
  // The first table entry marks kind 1, so the order of the families matters. The kind decides
  // below which offsets hold the finishing values.
  const BOOL kindOne = family == &g_UpgOldLayoutFamilies[0];
  // Everything the walk and the conversions read must lie in what was given.
  DWORD needed = UPG_OldLayoutReadEnd(v);
  if (kindOne && needed < kDcvKindOneReadEnd) needed = kDcvKindOneReadEnd;
  // This has to stay ahead of every read at a fixed offset of the old image; a shorter one is
  // refused before any work is done.
  if (DcvDeclared(old) < needed) return FALSE;
  // Defaults go in before the old layout is read over them, so settings that layout does not
  // supply keep the model's values.
  if (!UPG_BuildAllDefaults(pContext, pszDevice, static_cast<BYTE*>(pSettings), nullptr)) return FALSE;
  if (!UPG_ReadOldLayout(old, DcvDeclared(old), v, pSettings, nullptr)) return FALSE;
  // The migration copies by these two sizes and checks its byte count against them, so they must
  // be the step's, not the old image's.
  if (!DcvSet(pSettings, SETID_DM_SIZE, pStep->wSize) || !DcvSet(pSettings, SETID_DRIVER_EXTRA, pStep->wExtra))
    return FALSE;
  if (kindOne && !DcvKindOne(pContext, pszDevice, old, v, pSettings)) return FALSE;
  if (v <= 0x5000 && !DcvSet(pSettings, SETID_DRIVER_VERSION, pStep->wDataVersion)) return FALSE;
  if (v < 0x5002) {
    // Kind 1 uses the whole double word at 1348, the others only bit 0x200 of the one at 288. On
    // is stored as 2, not as 1.
    const BOOL on = kindOne ? LE_ReadDword(old + 1348) != 0 : (LE_ReadDword(old + 288) & 0x200) != 0;
    if (!DcvSet(pSettings, 446, on ? 2 : 0)) return FALSE;
  }
  if (v <= 0x5001) {
    const INT copies = kindOne ? LE_ReadWord(old + 1352) : old[1203];
    // Only a value above 20 is written, as 20: 35 becomes 20, while 12 leaves setting 323 as it
    // stands.
    if (copies > 20 && !DcvSet(pSettings, 323, 20)) return FALSE;
    INT mapped = 0;
    if (DcvMapFinishing(LE_ReadWord(old + (kindOne ? 312 : 304)), &mapped) && !DcvSet(pSettings, 444, mapped))
      return FALSE;
  }
  HANDLE printer = DcvOpenByName(pszDevice);
  if (printer == nullptr) return FALSE;
  BYTE* faxList = nullptr;
  BYTE* block = static_cast<BYTE*>(GlobalAlloc(GPTR, PRND_EXTENSION_BLOCK_SIZE));
  BOOL stored = block != nullptr;
  // The block is loaded only for the fax list that comes with it; what gets stored below is the
  // rebuilt block from pSettings. Without a stored list the step goes on.
  if (stored && !PRND_LoadSettingsBlocks(printer, pContext, nullptr, PRND_STORE_PRINTER_DATA, &faxList, block,
                                         nullptr, nullptr))
    faxList = nullptr;
  // The printer's stored block is replaced already in this step. The migration that follows loads
  // it again when it moves the older printer settings into it.
  if (stored)
    stored = DcvStoreBlock(printer, pContext, static_cast<BYTE*>(pSettings) + DMA_DEVMODE_SIZE, faxList);
  UTIL_FreeIfSet(faxList);
  UTIL_FreeIfSet(block);
  ClosePrinter(printer);
  return stored;
}

// Chooses between copy, migration, two steps and defaults, and tells by its result which one was
// taken. pOutput receives DMA_DEVMODE_SIZE bytes; the input must be readable for its declared
// size.
INT UPG_ConvertDevmode(LPCVOID pInput, LPVOID pOutput, LPCWSTR pszDevice, ModelContext* pContext) {
  if (pInput == nullptr || pOutput == nullptr || pContext == nullptr) return UPG_FAILED;
  DevModeVersionInfo stored{}, current{};
  if (!UPG_ReadDevmodeVersions(pContext, pInput, &stored, &current)) return DcvDefaults(pContext, pszDevice, pOutput);
  const DWORD declared = DcvDeclared(static_cast<const BYTE*>(pInput));
  // Another public size, specification version or model, or a driver newer than this one, rules
  // out any conversion. Data versions are compared only after this.
  if (stored.wSize != current.wSize || stored.wSpecVersion != current.wSpecVersion ||
      !DcvSameModel(stored.szModelName, current.szModelName) || stored.wDriverVersion > current.wDriverVersion)
    return DcvDefaults(pContext, pszDevice, pOutput);
  if (stored.wDriverVersion == current.wDriverVersion) {
    // A copy takes the whole device mode: it must all have been given.
    if (stored.wDataVersion != current.wDataVersion || declared < DMA_DEVMODE_SIZE)
      return DcvDefaults(pContext, pszDevice, pOutput);
    std::memcpy(pOutput, pInput, DMA_DEVMODE_SIZE);
    return UPG_COPIED;
  }
  // From 0x5003 on, one migration is enough; a 0x4004 device mode goes on to the two steps below.
  if (stored.wDataVersion >= kDcvStepVersion) {
    // The fix-ups read the source's settings anywhere in the device mode.
    if (declared < DMA_DEVMODE_SIZE) return DcvDefaults(pContext, pszDevice, pOutput);
    return UPG_MigrateDevmode(pszDevice, pContext, &stored, pInput, &current, pOutput);
  }
  BYTE* intermediate = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_SETTINGS_BUFFER_SIZE));
  if (intermediate == nullptr) return DcvDefaults(pContext, pszDevice, pOutput);
  // The step has the current sizes and only an older data version, so the rebuilt image fits the
  // migration's target without being cut.
  DevModeVersionInfo step = current;
  step.wDataVersion = kDcvStepVersion;
  INT result = UPG_FAILED;
  if (UPG_StepDevmode(&stored, pInput, &step, intermediate, pszDevice, pContext) &&
      DcvSet(intermediate, SETID_DATA_VERSION, kDcvStepVersion)) {
    // Describes the rebuilt image, not the input. With the input's own sizes the migration's byte
    // count would not match and every two-step conversion would end in defaults.
    DevModeVersionInfo middle = stored;
    middle.wDataVersion = kDcvStepVersion;
    middle.wSize = step.wSize;
    middle.wExtra = step.wExtra;
    result = UPG_MigrateDevmode(pszDevice, pContext, &middle, intermediate, &current, pOutput);
  } else {
    result = DcvDefaults(pContext, pszDevice, pOutput);
  }
  GlobalFree(intermediate);
  return result;
}

// pOutput must hold a whole settings buffer: the converted device mode and, directly behind it,
// the extension block.
INT UPG_ConvertSettingsBuffer(HANDLE hPrinter, LPCVOID pStored, DWORD cbStored, LPVOID pOutput) {
  if (pStored == nullptr || pOutput == nullptr) return UPG_FAILED;
  auto* info = reinterpret_cast<PRINTER_INFO_1W*>(UTIL_GetPrinterInfo(hPrinter, 1));
  if (info == nullptr) return UPG_FAILED;
  ModelContext* context = DDD_OpenModelContext(hPrinter);
  if (context == nullptr) {
    GlobalFree(info);
    return UPG_FAILED;
  }
  const BYTE* stored = static_cast<const BYTE*>(pStored);
  BYTE* out = static_cast<BYTE*>(pOutput);
  BYTE* block = out + DMA_DEVMODE_SIZE;
  // A buffer shorter than the device mode it holds is not read as one.
  const BOOL whole = cbStored >= kDcvHeaderBytes && DcvDeclared(stored) <= cbStored;
  INT result = whole ? UPG_ConvertDevmode(stored, out, info->pName, context)
                     : DcvDefaults(context, info->pName, out);
  // The default block is laid down before any stored bytes, so a stored block that is shorter
  // keeps defaults in its remainder. When the device mode ended in defaults, this block stays
  // whole.
  if (result != UPG_FAILED && !PRND_GetDefaultExtensionBlock(hPrinter, block)) result = UPG_FAILED;
  if (result == UPG_COPIED || result == UPG_MIGRATED) {
    // The bytes stored after the device mode, never more than were stored.
    const DWORD declared = DcvDeclared(stored);
    // Cannot wrap: these two results come only from a buffer found whole above, so declared is at
    // most cbStored. With nothing stored behind the device mode it is 0 and the default block
    // remains.
    DWORD after = cbStored - declared;
    if (after > DMA_EXTENSION_SIZE) after = DMA_EXTENSION_SIZE;
    std::memcpy(block, stored + declared, after);
    // The stored bytes have just brought back the extension version of the older driver, so it is
    // reset after the copy.
    if (result == UPG_MIGRATED && !UPG_ResetItem(context, out, nullptr, SETID_EXTENSION_VERSION))
      result = UPG_FAILED;
  }
  DDD_CloseModelContext(context);
  GlobalFree(info);
  return result;
}
