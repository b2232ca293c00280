// Feeds stored bytes of any shape to the readers of the stored extension
// block: the three unpacking steps, and PRND_LoadSettingsBlocks from an
// exchange file, from printer data and from the per-user store. Each read
// fails cleanly or stays inside what it was given (run under ASan).
//
// Input: one byte choosing the reader (0 the steps, 1 a file, 2 printer data,
// 3 the per-user store). For 0 and 1 the rest is the bytes read; for 2 and 3
// it is two records of a u16 little-endian length and that many bytes:
// "N_Dev", then "TMBInfo".
#include <windows.h>

#include <platform/testing.h>
#include <winspool.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "store_fuzz_world.h"
#include "stores/chunked_data.h"
#include "stores/settings_blocks.h"
#include "stores/user_store.h"

namespace {

namespace pt = platform::testing;
using store_fuzz::FixtureContext;
using store_fuzz::FreshPrinter;
using store_fuzz::SplitRecords;

// Loads everything the reader can hand out and frees it.
void SbfLoad(HANDLE printer, LPCWSTR path, INT store) {
  std::vector<BYTE> block(PRND_EXTENSION_BLOCK_SIZE);
  BYTE* list = nullptr;
  BYTE* tmb = nullptr;
  DWORD tmbLength = 0;
  if (PRND_LoadSettingsBlocks(printer, FixtureContext(), path, store, &list, block.data(), &tmb,
                              &tmbLength)) {
    if (list != nullptr) GlobalFree(list);
    if (tmb != nullptr) GlobalFree(tmb);
  }
  if (PRND_LoadSettingsBlocks(printer, FixtureContext(), path, store, nullptr, block.data(), nullptr,
                              nullptr) &&
      (block[0] | (block[1] << 8)) != PRND_BLOCK_VERSION)
    std::abort();
}

void SbfSteps(const BYTE* data, DWORD size) {
  std::vector<BYTE> copy(data, data + size);  // exact bounds for ASan
  std::vector<BYTE> block(PRND_EXTENSION_BLOCK_SIZE);
  const BYTE* cursor = copy.data();
  DWORD remain = size;
  BYTE* out = nullptr;
  DWORD length = 0;
  if (PRND_ReadDeviceBlock(&cursor, &remain, block.data(), nullptr, nullptr) &&
      PRND_ReadTmbInfoBlock(&cursor, &remain, &out, &length)) {
    if (out != nullptr) GlobalFree(out);
    if (PRND_UnpackFaxList(&cursor, &remain, &out, &length)) GlobalFree(out);
  }
  for (int step = 0; step < 2; ++step) {
    cursor = copy.data();
    remain = size;
    const BOOL ok = step == 0 ? PRND_ReadTmbInfoBlock(&cursor, &remain, &out, &length)
                              : PRND_UnpackFaxList(&cursor, &remain, &out, &length);
    if (ok && out != nullptr) GlobalFree(out);
    if (cursor < copy.data() || remain > size || cursor + remain != copy.data() + size) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 2 * 1024 * 1024) return 0;
  const INT choice = data[0] % 4;
  const BYTE* body = data + 1;
  const DWORD bodySize = static_cast<DWORD>(size - 1);
  if (choice == 0) {
    SbfSteps(body, bodySize);
    return 0;
  }
  if (choice == 1) {
    pt::ResetFileSystem();
    FixtureContext();
    HANDLE file = CreateFileW(TEXT("C:\\fuzz.tmp"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) std::abort();
    DWORD written = 0;
    if (bodySize > 0) WriteFile(file, body, bodySize, &written, nullptr);
    CloseHandle(file);
    SbfLoad(nullptr, TEXT("C:\\fuzz.tmp"), 0);
    return 0;
  }
  FixtureContext();
  HANDLE printer = FreshPrinter(0x22);
  const auto records = SplitRecords(body, bodySize, 2);
  const LPCWSTR names[2] = {TEXT("N_Dev"), TEXT("TMBInfo")};
  const LPCWSTR sizes[2] = {TEXT("N_DevSize"), TEXT("TMBInfoSize")};
  for (size_t i = 0; i < records.size(); ++i) {
    const DWORD length = static_cast<DWORD>(records[i].size());
    if (choice == PRND_STORE_PRINTER_DATA)
      PRND_WriteChunkedData(printer, records[i].data(), length, names[i], sizes[i]);
    else
      USTORE_WriteSizedValue(printer, FixtureContext(), names[i], records[i].data(), length);
  }
  SbfLoad(printer, nullptr, choice);
  ClosePrinter(printer);
  return 0;
}
