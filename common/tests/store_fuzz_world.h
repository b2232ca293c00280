// What the stored-data fuzzers share: the input cut into length-prefixed
// records, the fixture database and a fresh printer with a fixed identifier.
#pragma once

#include <windows.h>

#include <platform/testing.h>
#include <winspool.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "model_db/model_db.h"

namespace store_fuzz {

using FuzzRecord = std::vector<BYTE>;

inline constexpr const WCHAR* kFuzzPrinter = TEXT("Fuzz Printer");

// At most `most` records, each a u16 little-endian length and that many bytes
// (fewer when the input ends first).
inline std::vector<FuzzRecord> SplitRecords(const uint8_t* data, size_t size, size_t most) {
  std::vector<FuzzRecord> records;
  size_t at = 0;
  while (at + 2 <= size && records.size() < most) {
    const size_t length = data[at] | (data[at + 1] << 8);
    at += 2;
    const size_t take = length < size - at ? length : size - at;
    records.emplace_back(data + at, data + at + take);
    at += take;
  }
  return records;
}

// Stores records as a chunked set: the first is the size value.
inline void StoreSet(HANDLE printer, const std::vector<FuzzRecord>& records, size_t first, const WCHAR* base) {
  if (records.size() <= first) return;
  const std::basic_string<WCHAR> sizeName = std::basic_string<WCHAR>(base) + TEXT("Size");
  SetPrinterDataW(printer, const_cast<LPWSTR>(sizeName.c_str()), REG_DWORD,
                  const_cast<BYTE*>(records[first].data()), static_cast<DWORD>(records[first].size()));
  for (size_t i = first + 1; i < records.size(); ++i) {
    std::basic_string<WCHAR> name = std::basic_string<WCHAR>(base);
    const size_t n = i - first;
    if (n >= 100) name += static_cast<WCHAR>(TEXT('0') + n / 100);
    if (n >= 10) name += static_cast<WCHAR>(TEXT('0') + n / 10 % 10);
    name += static_cast<WCHAR>(TEXT('0') + n % 10);
    SetPrinterDataW(printer, const_cast<LPWSTR>(name.c_str()), REG_BINARY,
                    const_cast<BYTE*>(records[i].data()), static_cast<DWORD>(records[i].size()));
  }
}

// The store fixture database, opened once for the whole run.
inline ModelContext* FixtureContext() {
  static ModelContext* context = [] {
    platform::testing::MapDrive('F', KEST_STORE_FIXTURES);
    ModelContext* c = DDD_OpenModelContextFromPath(TEXT("F:\\STFONTS.DDD"));
    if (c == nullptr) std::abort();
    return c;
  }();
  return context;
}

// An empty registry and one printer whose identifier is 16 bytes of
// `prnidFill`, so that its per-user key exists at a known path; opened with
// every right.
inline HANDLE FreshPrinter(BYTE prnidFill) {
  namespace pt = platform::testing;
  pt::ResetRegistry();
  pt::SpoolerDescription world =
      pt::OnePrinterWorld(kFuzzPrinter, TEXT("Fuzz Driver"), TEXT("F:\\STFONTS.DDD"));
  world.printers[0].data.push_back({TEXT(""), TEXT("PRNID"), REG_BINARY, std::vector<BYTE>(16, prnidFill)});
  pt::ConfigureSpooler(world);
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE handle = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(kFuzzPrinter), &handle, &access)) std::abort();
  return handle;
}

}  // namespace store_fuzz
