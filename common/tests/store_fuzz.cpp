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

#include "model_db/model_db.h"
#include "stores/chunked_data.h"
#include "stores/font_substitution.h"
#include "stores/margin_store.h"
#include "stores/stamp_store.h"
#include "stores/user_store.h"

namespace {

namespace pt = platform::testing;
using Record = std::vector<BYTE>;
using WText = std::basic_string<WCHAR>;

constexpr const WCHAR* kPrinter = TEXT("Fuzz Printer");

std::vector<Record> Records(const uint8_t* data, size_t size) {
  std::vector<Record> records;
  size_t at = 0;
  while (at + 2 <= size && records.size() < 120) {
    const size_t length = data[at] | (data[at + 1] << 8);
    at += 2;
    const size_t take = length < size - at ? length : size - at;
    records.emplace_back(data + at, data + at + take);
    at += take;
  }
  return records;
}

ModelContext* Context() {
  static ModelContext* context = [] {
    pt::MapDrive('F', KEST_STORE_FIXTURES);
    ModelContext* c = DDD_OpenModelContextFromPath(TEXT("F:\\STFONTS.DDD"));
    if (c == nullptr) std::abort();
    return c;
  }();
  return context;
}

HANDLE FreshPrinter() {
  pt::ResetRegistry();
  pt::SpoolerDescription world = pt::OnePrinterWorld(kPrinter, TEXT("Fuzz Driver"), TEXT("F:\\STFONTS.DDD"));
  // A fixed identifier, so that the per-user key exists at a known path.
  world.printers[0].data.push_back({TEXT(""), TEXT("PRNID"), REG_BINARY, std::vector<BYTE>(16, 0x11)});
  pt::ConfigureSpooler(world);
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE handle = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &handle, &access)) std::abort();
  return handle;
}

// Stores records as a chunked set: the first is the size value.
void StoreSet(HANDLE printer, const std::vector<Record>& records, size_t first, const WCHAR* base) {
  if (records.size() <= first) return;
  const WText sizeName = WText(base) + TEXT("Size");
  SetPrinterDataW(printer, const_cast<LPWSTR>(sizeName.c_str()), REG_DWORD, const_cast<BYTE*>(records[first].data()),
                  static_cast<DWORD>(records[first].size()));
  for (size_t i = first + 1; i < records.size(); ++i) {
    WText name = WText(base);
    const size_t n = i - first;
    if (n >= 100) name += static_cast<WCHAR>(TEXT('0') + n / 100);
    if (n >= 10) name += static_cast<WCHAR>(TEXT('0') + n / 10 % 10);
    name += static_cast<WCHAR>(TEXT('0') + n % 10);
    SetPrinterDataW(printer, const_cast<LPWSTR>(name.c_str()), REG_BINARY, const_cast<BYTE*>(records[i].data()),
                    static_cast<DWORD>(records[i].size()));
  }
}

void PutUserValue(HANDLE printer, const WCHAR* subkey, const WCHAR* name, const Record& value) {
  USTORE_WriteUserValue(printer, Context(), value.data(), static_cast<DWORD>(value.size()), REG_BINARY, subkey, name);
}

void Chunks(HANDLE printer, const std::vector<Record>& records) {
  StoreSet(printer, records, 0, TEXT("N_Dev"));
  BYTE* block = nullptr;
  DWORD length = 0;
  if (PRND_ReadChunkedData(printer, &block, &length, TEXT("N_Dev"), TEXT("N_DevSize"))) {
    volatile BYTE sum = 0;
    for (DWORD i = 0; i < length; ++i) sum = static_cast<BYTE>(sum + block[i]);
    GlobalFree(block);
  }
  StoreSet(printer, records, 0, TEXT("PrinterData"));
  DWORD size = 0;
  if (PRND_ReadIndexedData(printer, PRND_PRINTER_SETTINGS, nullptr, &size) && size <= PRND_MAX_BLOCK) {
    std::vector<BYTE> buffer(size);
    PRND_ReadIndexedData(printer, PRND_PRINTER_SETTINGS, buffer.data(), &size);
  }
  PRND_DeleteIndexedData(printer, PRND_PRINTER_SETTINGS);
}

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
  for (INT mode : {USTORE_SAVE_USER, USTORE_SAVE_ALL_USERS})
    USTORE_LoadUserSettingInfo(printer, Context(), &record, mode, TRUE);
  if (!records.empty())
    USTORE_ConvertUserRecord(records[0].data(), static_cast<DWORD>(records[0].size()), &record, TRUE);
}

void FavoriteIndex(HANDLE printer, const std::vector<Record>& records) {
  if (records.empty()) return;
  PutUserValue(printer, TEXT("Favorite"), TEXT("UserIndex"), records[0]);
  WORD list[25] = {};
  if (USTORE_ReadFavoriteIndex(printer, Context(), list, 24)) USTORE_FindFreeFavoriteIndex(list, 24);
}

void Stamp(HANDLE printer, const std::vector<Record>& records) {
  if (records.empty()) return;
  HKEY key = nullptr;
  if (USTORE_OpenStampStore(&key, printer, Context()) != USTORE_STAMP_OK) return;
  RegSetValueExW(key, TEXT("Fuzzed"), 0, REG_BINARY, records[0].data(), static_cast<DWORD>(records[0].size()));
  RegCloseKey(key);
  DWORD count = 0;
  USTORE_CountStamps(printer, &count, Context());
  StampRecord stamp;
  USTORE_ReadStamp(printer, TEXT("Fuzzed"), &stamp, FALSE, Context());
  WCHAR names[40 * 34];
  DWORD size = sizeof names, listed = 0;
  USTORE_ListStampNames(printer, names, &listed, &size, Context());
  USTORE_CheckStampName(printer, TEXT("fuzzed"), Context(), 1);
  StampRecord probe{};
  lstrcpyW(probe.szName, TEXT("Fuzzed"));
  USTORE_CompareStamp(printer, &probe, Context());
  USTORE_DeleteStamp(printer, TEXT("Fuzzed"), Context());
}

void Margins(HANDLE printer, const std::vector<Record>& records) {
  if (records.empty()) return;
  PutUserValue(printer, TEXT("Paper Margin"), TEXT("9"), records[0]);
  LONG margins[4];
  USTORE_ReadUserMargins(printer, Context(), nullptr, 9, margins);
  PutUserValue(printer, TEXT("Favorite\\UserSel01\\PaperMargin"), TEXT("9"), records[0]);
  HKEY key = nullptr;
  if (USTORE_OpenFavoriteMarginKey(printer, Context(), 1, &key)) {
    USTORE_QueryMarginValue(key, TEXT("9"), margins, 1);
    WCHAR name[8];
    USTORE_EnumMarginValue(key, 0, name, 8, margins, 2);
    USTORE_ReadFavoriteMarginCount(key);
    RegCloseKey(key);
  }
  StoreSet(printer, records, 1, TEXT("PaperMarginArray"));
  MarginSet* set = USTORE_LoadMarginSet(printer);
  if (set == nullptr) return;
  USTORE_GetMarginsForPaper(printer, Context(), 9, margins, nullptr, set, TRUE, 1);
  USTORE_FreeMarginSet(set);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Context();
  HANDLE printer = FreshPrinter();
  const std::vector<Record> records = Records(data + 1, size - 1);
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
  if (pt::OpenRegistryKeyCount() != 0) std::abort();
  return 0;
}
