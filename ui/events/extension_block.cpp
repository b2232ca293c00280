// The extension block a document starts with. It does not travel inside the
// application's device mode: it comes from the exchange file the settings
// name, else from the printer's or the user's store, else the model's
// defaults, together with the TMBINFO block stored beside it.
#include "event_settings.h"
#include "events/document_events.h"
#include "events/event_record.h"
#include "stores/settings_blocks.h"

namespace {

constexpr WORD kSetExchangeFile = 374;  // text: the exchange file of the settings
constexpr WORD kSetPerUserStore = 439;  // byte: 1 the user's store, else the printer's
constexpr WCHAR kPipePrefix[] = TEXT("\\\\.\\pipe\\");
constexpr INT kPipePrefixChars = sizeof kPipePrefix / sizeof(WCHAR) - 1;

// Whether a path names a pipe: the prefix compared without case over its
// own length only.
bool IsPipePath(LPCWSTR pszPath) {
  if (lstrlenW(pszPath) < kPipePrefixChars) return false;
  return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, pszPath, kPipePrefixChars, kPipePrefix,
                        kPipePrefixChars) == CSTR_EQUAL;
}

}  // namespace

void DOCEV_LoadExtensionBlock(HANDLE hPrinter, ModelContext* pContext, DocEventRecord* pRecord, BOOL fWantTmbInfo) {
  if (pRecord == nullptr) return;
  BYTE* block = pRecord->settings + DMA_DEVMODE_SIZE;
  BYTE* tmbInfo = nullptr;
  DWORD cbTmbInfo = 0;
  BYTE** tmbOut = fWantTmbInfo ? &tmbInfo : nullptr;
  DWORD* tmbLengthOut = fWantTmbInfo ? &cbTmbInfo : nullptr;

  WCHAR path[MAX_PATH];
  bool loaded = DOCEV_ReadText(kSetExchangeFile, pRecord->settings, pRecord->printerSettings, path, MAX_PATH) &&
                path[0] != 0 && !IsPipePath(path) &&
                PRND_LoadSettingsBlocks(hPrinter, pContext, path, 0, nullptr, block, tmbOut, tmbLengthOut);
  if (!loaded) {
    INT perUser = 0;
    DEVM_ReadNumber(kSetPerUserStore, pRecord->settings, pRecord->printerSettings, &perUser);
    const INT store = perUser == 1 ? PRND_STORE_USER : PRND_STORE_PRINTER_DATA;
    if (!PRND_LoadSettingsBlocks(hPrinter, pContext, nullptr, store, nullptr, block, tmbOut, tmbLengthOut))
      PRND_GetDefaultExtensionBlock(hPrinter, block);
  }
  if (tmbInfo != nullptr) {
    pRecord->pTmbInfo = tmbInfo;
    pRecord->cbTmbInfo = cbTmbInfo;
  }
}
