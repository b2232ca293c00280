// kestdm.dll loaded by name as the drivers load it: a text setting written and
// read back, and the lookup failures a caller relies on.
#include <windows.h>

#include <vector>

#include "dma_api.h"
#include "settings_ids.h"
#include "smoke_report.h"

namespace {

using GetValueFn = WORD(WINAPI*)(WORD, LPVOID, LPVOID, WORD*, DWORD*, ULONG_PTR*, WORD*);
using SetValueFn = WORD(WINAPI*)(WORD, LPVOID, LPVOID, WORD, INT, LPCVOID);
using QueryStructSizeFn = INT(WINAPI*)(INT);

}  // namespace

// Writes a text through dma_SetValue and reads it back through dma_GetValue from the same zeroed
// buffers, then provokes two failed reads. The read checks depend on the earlier write, and the
// library is freed after the last call through a bound pointer.
int main() {
  using namespace kest_smoke;
  UsePackageLibraries();
  HMODULE dm = LoadLibraryW(TEXT("kestdm.dll"));
  Check(dm != nullptr, "LoadLibraryW(kestdm.dll)");
  if (dm == nullptr) return Finish();
  const auto getValue = Bind<GetValueFn>(dm, "dma_GetValue");
  const auto setValue = Bind<SetValueFn>(dm, "dma_SetValue");
  const auto queryStructSize = Bind<QueryStructSizeFn>(dm, "DMA_QueryStructSize");
  Check(getValue != nullptr && setValue != nullptr && queryStructSize != nullptr,
        "dma_GetValue, dma_SetValue and DMA_QueryStructSize bound by name");
  if (getValue == nullptr || setValue == nullptr || queryStructSize == nullptr) return Finish();

  std::vector<BYTE> settings(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printer(DMA_PRINTER_SETTINGS_SIZE, 0);
  const WCHAR* draft = TEXT("Draft");
  // A text goes by address: the last argument points to the pointer, not to the characters. The
  // size counts bytes with the terminator, 6 characters of 2 bytes = 12; 11 would be refused as
  // too long.
  const WORD set = setValue(297, settings.data(), printer.data(), DMA_TYPE_TEXT, 12, &draft);
  Check(set == DMA_OK, "dma_SetValue(297, \"Draft\") -> %u", set);

  // Block starts at 0xFFFF so that a 0 afterwards can only come from the call.
  WORD type = 0, block = 0xFFFF;
  DWORD size = 0;
  ULONG_PTR value = 0;
  const WORD got = getValue(297, settings.data(), printer.data(), &type, &size, &value, &block);
  // The value is the field's byte offset in its block, and the size ends at the terminator, not at
  // the field's capacity.
  Check(got == DMA_OK && type == DMA_TYPE_TEXT && size == 12 && value == 382 && block == 0,
        "dma_GetValue(297) -> %u: type %u, size %u, offset %u, block %u", got, type, static_cast<unsigned>(size),
        static_cast<unsigned>(value), block);
  const WCHAR* stored = reinterpret_cast<const WCHAR*>(settings.data() + value);
  Check(stored[0] == 'D' && stored[4] == 't' && stored[5] == 0, "the text sits at the offset in block 0");

  const WORD noRange = getValue(26, settings.data(), printer.data(), &type, &size, &value, &block);
  Check(noRange == DMA_ERR_NO_RANGE, "dma_GetValue(26), in no range -> %u", noRange);
  // Setting 297 lies in block 0, so the printer record cannot stand in for the null settings
  // buffer.
  const WORD noBlock = getValue(297, nullptr, printer.data(), &type, &size, &value, &block);
  Check(noBlock == DMA_ERR_FAILED, "dma_GetValue(297) without its block -> %u", noBlock);

  const INT structSize = queryStructSize(2);
  Check(structSize == 308, "DMA_QueryStructSize(2) -> %d", structSize);

  Check(FreeLibrary(dm) != FALSE, "FreeLibrary(kestdm.dll)");
  return Finish();
}
