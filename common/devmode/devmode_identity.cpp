// Own or foreign: the item checks of the version and size settings and of the
// model name decide whether a device mode is the driver's own.
#include "devmode/devmode.h"

#include <cstring>

#include "devmode/devmode_internal.h"
#include "dm_client.h"
#include "item_table.h"
#include "item_values.h"
#include "setting_names.h"
#include "settings_ids.h"

namespace {

// Offsets of dmSize and dmDriverExtra in the public part.
constexpr DWORD kIdentDmSizeOffset = 68;
constexpr DWORD kIdentDriverExtraOffset = 70;
constexpr DWORD kIdentHeaderBytes = 72;

constexpr WORD kIdentDriverChecks[] = {SETID_SPEC_VERSION, SETID_DM_SIZE, SETID_DRIVER_EXTRA,
                                  SETID_PRIVATE_DRIVER_VERSION};

// The installed-option settings of the two 32-bit option words.
constexpr WORD kIdentFirstOptionWord = 4097;
constexpr WORD kIdentSecondOptionWord = 4129;
constexpr WORD kIdentOptionWordBits = 32;

BOOL PassesDriverChecks(ModelContext* pContext, LPVOID pDevmode, LPVOID pPrinterSettings) {
  for (WORD id : kIdentDriverChecks)
    if (ITEM_CheckValue(pContext, id, pDevmode, pPrinterSettings, ITEM_MODE_CHECK) != 1) return FALSE;
  return TRUE;
}

}  // namespace

INT DEVM_IsDriverDevmode(LPVOID pDevmode) {
  if (pDevmode == nullptr) return 0;
  return PassesDriverChecks(nullptr, pDevmode, nullptr) ? 1 : 0;
}

INT DEVM_IsOwnDevmode(ModelContext* pContext, LPVOID pDevmode, LPVOID pPrinterSettings) {
  if (pDevmode == nullptr || !PassesDriverChecks(pContext, pDevmode, pPrinterSettings)) return 0;
  return ITEM_CheckValue(pContext, SETID_MODEL_NAME, pDevmode, pPrinterSettings, ITEM_MODE_CHECK) == 1 ? 1 : 0;
}

WORD ITEM_GetOptionBit(WORD wId) {
  if (wId >= kIdentFirstOptionWord && wId < kIdentFirstOptionWord + kIdentOptionWordBits)
    return static_cast<WORD>(wId - kIdentFirstOptionWord);
  if (wId >= kIdentSecondOptionWord && wId < kIdentSecondOptionWord + kIdentOptionWordBits)
    return static_cast<WORD>(wId - kIdentSecondOptionWord);
  return 0;
}

DWORD DEVM_DeclaredSize(LPCVOID pDevmode) {
  const auto* bytes = static_cast<const BYTE*>(pDevmode);
  WORD size = 0, extra = 0;
  std::memcpy(&size, bytes + kIdentDmSizeOffset, sizeof(size));
  std::memcpy(&extra, bytes + kIdentDriverExtraOffset, sizeof(extra));
  return static_cast<DWORD>(size) + extra;
}

LPVOID DEVM_BoundedCopy(LPCVOID pDevmode, DWORD* pdwCopied) {
  auto* copy = static_cast<BYTE*>(ITEM_AllocSettingsBuffer(ITEM_BUFFER_SETTINGS));
  if (copy == nullptr) return nullptr;
  DWORD bytes = DEVM_DeclaredSize(pDevmode);
  // The header was read to learn the size; a smaller claim still keeps it.
  if (bytes < kIdentHeaderBytes) bytes = kIdentHeaderBytes;
  if (bytes > DMA_SETTINGS_BUFFER_SIZE) bytes = DMA_SETTINGS_BUFFER_SIZE;
  std::memcpy(copy, pDevmode, bytes);
  if (pdwCopied != nullptr) *pdwCopied = bytes;
  return copy;
}

BOOL DEVM_IsCompleteOwnDevmode(ModelContext* pContext, LPVOID pDevmode, DWORD dwDeclared, LPVOID pPrinterSettings) {
  // An own device mode shorter than the whole private part (dmSize 212 with
  // dmDriverExtra 1,348) does not hold the bytes its private settings name.
  return dwDeclared >= DMA_DEVMODE_SIZE && DEVM_IsOwnDevmode(pContext, pDevmode, pPrinterSettings) == 1;
}
