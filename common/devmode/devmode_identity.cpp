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
constexpr DWORD kDmSizeOffset = 68;
constexpr DWORD kDriverExtraOffset = 70;
constexpr DWORD kHeaderBytes = 72;

constexpr WORD kDriverChecks[] = {SETID_SPEC_VERSION, SETID_DM_SIZE, SETID_DRIVER_EXTRA,
                                  SETID_PRIVATE_DRIVER_VERSION};

// The installed-option settings of the two 32-bit option words.
constexpr WORD kFirstOptionWord = 4097;
constexpr WORD kSecondOptionWord = 4129;
constexpr WORD kOptionWordBits = 32;

BOOL PassesAll(ModelContext* pContext, LPVOID pDevmode, LPVOID pPrinterSettings) {
  for (WORD id : kDriverChecks)
    if (ITEM_CheckValue(pContext, id, pDevmode, pPrinterSettings, ITEM_MODE_CHECK) != 1) return FALSE;
  return TRUE;
}

}  // namespace

INT DEVM_IsDriverDevmode(LPVOID pDevmode) {
  if (pDevmode == nullptr) return 0;
  return PassesAll(nullptr, pDevmode, nullptr) ? 1 : 0;
}

INT DEVM_IsOwnDevmode(ModelContext* pContext, LPVOID pDevmode, LPVOID pPrinterSettings) {
  if (pDevmode == nullptr || !PassesAll(pContext, pDevmode, pPrinterSettings)) return 0;
  return ITEM_CheckValue(pContext, SETID_MODEL_NAME, pDevmode, pPrinterSettings, ITEM_MODE_CHECK) == 1 ? 1 : 0;
}

WORD ITEM_GetOptionBit(WORD wId) {
  if (wId >= kFirstOptionWord && wId < kFirstOptionWord + kOptionWordBits)
    return static_cast<WORD>(wId - kFirstOptionWord);
  if (wId >= kSecondOptionWord && wId < kSecondOptionWord + kOptionWordBits)
    return static_cast<WORD>(wId - kSecondOptionWord);
  return 0;
}

DWORD DEVM_DeclaredSize(LPCVOID pDevmode) {
  const auto* bytes = static_cast<const BYTE*>(pDevmode);
  WORD size = 0, extra = 0;
  std::memcpy(&size, bytes + kDmSizeOffset, sizeof(size));
  std::memcpy(&extra, bytes + kDriverExtraOffset, sizeof(extra));
  return static_cast<DWORD>(size) + extra;
}

LPVOID DEVM_BoundedCopy(LPCVOID pDevmode, DWORD* pdwCopied) {
  auto* copy = static_cast<BYTE*>(ITEM_AllocSettingsBuffer(ITEM_BUFFER_SETTINGS));
  if (copy == nullptr) return nullptr;
  DWORD bytes = DEVM_DeclaredSize(pDevmode);
  // The header was read to learn the size; a smaller claim still keeps it.
  if (bytes < kHeaderBytes) bytes = kHeaderBytes;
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
