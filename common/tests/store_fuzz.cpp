// Feeds stored bytes of any shape to the readers of the stores: a chunked set
// (its size value and chunks), "FontSubTable", the per-user and all-users
// "UserSettingInfo", "UserIndex", a stamp value and paper-margin values. Each
// read fails cleanly or stays inside what it was given (run under ASan).
//
// Input: one byte choosing the store, then records of a u16 little-endian
// length and that many bytes. Where a chunked set is fed, its first record is
// the size value and the others are chunks 1, 2, ...
#include <windows.h>

#include <platform/testing.h>
#include <winspool.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "store_fuzz_world.h"
#include "stores/chunked_data.h"
#include "stores/font_substitution.h"
#include "stores/margin_store.h"
#include "stores/stamp_store.h"
#include "stores/user_store.h"

namespace {

namespace pt = platform::testing;
using Record = store_fuzz::FuzzRecord;
using store_fuzz::FixtureContext;
using store_fuzz::FreshPrinter;
using store_fuzz::SplitRecords;
using store_fuzz::StoreSet;
using WText = std::basic_string<WCHAR>;

void PutUserValue(HANDLE printer, const WCHAR* subkey, const WCHAR* name, const Record& value) {
  USTORE_WriteUserValue(printer, FixtureContext(), value.data(), static_cast<DWORD>(value.size()), REG_BINARY,
                        subkey, name);
}

// Feeds the same records to both chunk readers, first under the N_Dev names and then under
// PrinterData.
void Chunks(HANDLE printer, const std::vector<Record>& records) {
  StoreSet(printer, records, 0, TEXT("N_Dev"));
  BYTE* block = nullptr;
  DWORD length = 0;
  if (PRND_ReadChunkedData(printer, &block, &length, TEXT("N_Dev"), TEXT("N_DevSize"))) {
    // Touching each byte up to the reported length lets ASan catch a length larger than the block,
    // and volatile keeps the reads from being optimised away.
    volatile BYTE sum = 0;
    for (DWORD i = 0; i < length; ++i) sum = static_cast<BYTE>(sum + block[i]);
    GlobalFree(block);
  }
  StoreSet(printer, records, 0, TEXT("PrinterData"));
  DWORD size = 0;
  // The first call, with no buffer, only asks for the size. That size comes from stored bytes, so
  // it is capped before it sizes an allocation.
  if (PRND_ReadIndexedData(printer, PRND_PRINTER_SETTINGS, nullptr, &size) && size <= PRND_MAX_BLOCK) {
    std::vector<BYTE> buffer(size);
    PRND_ReadIndexedData(printer, PRND_PRINTER_SETTINGS, buffer.data(), &size);
  }
  PRND_DeleteIndexedData(printer, PRND_PRINTER_SETTINGS);
}

// The list and each changed list are separate blocks owned by the caller, so each is freed on its
// own and the original stays usable for the second change.
void FontList(HANDLE printer, const std::vector<Record>& records) {
  StoreSet(printer, records, 0, TEXT("FontSubTable"));
  LPWSTR list = PRND_ReadFontSubstitutionTable(printer);
  if (list == nullptr) return;
  UTIL_FindFontSubstitute(list, TEXT("Arial"));
  LPWSTR changed = UTIL_SetFontSubstitute(list, TEXT("Arial"), TEXT("Device"));
  if (changed != nullptr) GlobalFree(changed);
  changed = UTIL_SetFontSubstitute(list, TEXT("Arial"), nullptr);
  if (changed != nullptr) GlobalFree(changed);
  GlobalFree(list);
}

void UserRecord(HANDLE printer, const std::vector<Record>& records) {
  if (!records.empty()) PutUserValue(printer, nullptr, TEXT("UserSettingInfo"), records[0]);
  StoreSet(printer, records, 1, TEXT("UserSettingInfo"));
  UserSettingRecord record;
  // Both modes run on one record object, so the second load starts from whatever the first left in
  // it.
  for (INT mode : {USTORE_SAVE_USER, USTORE_SAVE_ALL_USERS})
    USTORE_LoadUserSettingInfo(printer, FixtureContext(), &record, mode, TRUE);
  // The same bytes also go straight to the converter, with no registry read in between.
  if (!records.empty())
    USTORE_ConvertUserRecord(records[0].data(), static_cast<DWORD>(records[0].size()), &record, TRUE);
}

void FavoriteIndex(HANDLE printer, const std::vector<Record>& records) {
  if (records.empty()) return;
  PutUserValue(printer, TEXT("Favorite"), TEXT("UserIndex"), records[0]);
  // The array has one element more than the 24 passed to the calls and starts zeroed.
  WORD list[25] = {};
  if (USTORE_ReadFavoriteIndex(printer, FixtureContext(), list, 24)) USTORE_FindFreeFavoriteIndex(list, 24);
}

void Stamp(HANDLE printer, const std::vector<Record>& records) {
  if (records.empty()) return;
  HKEY key = nullptr;
  if (USTORE_OpenStampStore(&key, printer, FixtureContext()) != USTORE_STAMP_OK) return;
  // Writing through the registry call directly stores the bytes at whatever length they have, not
  // as a whole StampRecord. The key is closed before the readers open the store themselves.
  RegSetValueExW(key, TEXT("Fuzzed"), 0, REG_BINARY, records[0].data(),
                 static_cast<DWORD>(records[0].size()));
  RegCloseKey(key);
  DWORD count = 0;
  USTORE_CountStamps(printer, &count, FixtureContext());
  StampRecord stamp;
  USTORE_ReadStamp(printer, TEXT("Fuzzed"), &stamp, FALSE, FixtureContext());
  WCHAR names[40 * 34];
  // The size goes in as bytes, not characters.
  DWORD size = sizeof names, listed = 0;
  USTORE_ListStampNames(printer, names, &listed, &size, FixtureContext());
  // The name differs from the stored one only in case, so the check meets a near match.
  USTORE_CheckStampName(printer, TEXT("fuzzed"), FixtureContext(), 1);
  // Only the name is filled in, which leads the comparison to the stored value of that name.
  StampRecord probe{};
  lstrcpyW(probe.szName, TEXT("Fuzzed"));
  USTORE_CompareStamp(printer, &probe, FixtureContext());
  // Deletion comes last because the calls above need the value to exist.
  USTORE_DeleteStamp(printer, TEXT("Fuzzed"), FixtureContext());
}

// Puts one record in two places, the user's own margins and those of favorite 1, then reads each
// through its own functions. The value name 9 matches the paper number passed to the readers.
void Margins(HANDLE printer, const std::vector<Record>& records) {
  if (records.empty()) return;
  PutUserValue(printer, TEXT("Paper Margin"), TEXT("9"), records[0]);
  LONG margins[4];
  USTORE_ReadUserMargins(printer, FixtureContext(), nullptr, 9, margins);
  PutUserValue(printer, TEXT("Favorite\\UserSel01\\PaperMargin"), TEXT("9"), records[0]);
  HKEY key = nullptr;
  if (USTORE_OpenFavoriteMarginKey(printer, FixtureContext(), 1, &key)) {
    USTORE_QueryMarginValue(key, TEXT("9"), margins, 1);
    WCHAR name[8];
    USTORE_EnumMarginValue(key, 0, name, 8, margins, 2);
    USTORE_ReadFavoriteMarginCount(key);
    // The key must be closed here, or the open-key check at the end of the run would abort.
    RegCloseKey(key);
  }
  StoreSet(printer, records, 1, TEXT("PaperMarginArray"));
  MarginSet* set = USTORE_LoadMarginSet(printer);
  if (set == nullptr) return;
  USTORE_GetMarginsForPaper(printer, FixtureContext(), 9, margins, nullptr, set, TRUE, 1);
  USTORE_FreeMarginSet(set);
}

}  // namespace

// Runs one input against a fresh printer. The first byte modulo 6 picks the store, so 7 selects
// FontList and 11 selects Margins, and the remaining bytes become the records.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FixtureContext();
  HANDLE printer = FreshPrinter(0x11);
  const std::vector<Record> records = SplitRecords(data + 1, size - 1, 120);
  switch (data[0] % 6) {
    case 0:
      Chunks(printer, records);
      break;
    case 1:
      FontList(printer, records);
      break;
    case 2:
      UserRecord(printer, records);
      break;
    case 3:
      FavoriteIndex(printer, records);
      break;
    case 4:
      Stamp(printer, records);
      break;
    default:
      Margins(printer, records);
      break;
  }
  ClosePrinter(printer);
  // A leaked key would not trip ASan by itself, so aborting turns it into a crash the fuzzer
  // reports.
  if (pt::OpenRegistryKeyCount() != 0) std::abort();
  return 0;
}
