// Stored substitution lists of any bytes through the printer-data reader and
// into substitution, so that no lookup walks past what was stored.
//
// Input: records of a u16 little-endian length and that many bytes. The
// first is the TrueType face (UTF-16, at most 32 characters); the rest are
// the stored "FontSubTable" set (its size value, then chunks 1, 2, ...).
#include <windows.h>

#include <winddi.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <platform/testing_engine.h>

#include "device_record.h"
#include "fonts/device_fonts.h"
#include "fonts/font_substitution.h"
#include "store_fuzz_world.h"
#include "stores/font_substitution.h"

namespace {

constexpr int kFuzzRecordCount = 4;
const WCHAR* const kFuzzRecordFaces[kFuzzRecordCount] = {TEXT("Arial"), TEXT("Courier"), TEXT("CG Times"),
                                                         TEXT("Univers")};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x40000) return 0;
  const std::vector<store_fuzz::FuzzRecord> records = store_fuzz::SplitRecords(data, size, 64);
  if (records.empty()) return 0;
  store_fuzz::FixtureContext();
  static FONTOBJ* dejaVu = [] {
    platform::testing::FontSpec spec;
    spec.path = platform::testing::DejaVuSansPath();
    return platform::testing::BuildFont(spec);
  }();
  // A fresh printer each time: chunks of the previous input must not linger.
  static HANDLE printer = nullptr;
  if (printer != nullptr) ClosePrinter(printer);
  printer = store_fuzz::FreshPrinter(0);
  store_fuzz::StoreSet(printer, records, 1, TEXT("FontSubTable"));

  // The face's metrics: IFIMETRICS with the face after it.
  const DWORD faceChars = static_cast<DWORD>(records[0].size() / 2 > 32 ? 32 : records[0].size() / 2);
  std::vector<BYTE> metrics(sizeof(IFIMETRICS) + 2 * (faceChars + 1), 0);
  auto* ifi = reinterpret_cast<IFIMETRICS*>(metrics.data());
  ifi->dpwszFaceName = sizeof(IFIMETRICS);
  ifi->jWinPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  ifi->usWinWeight = 400;
  if (faceChars != 0) std::memcpy(metrics.data() + sizeof(IFIMETRICS), records[0].data(), 2 * faceChars);

  FontRecordEntry entries[kFuzzRecordCount] = {};
  for (int i = 0; i < kFuzzRecordCount; ++i) {
    std::memcpy(entries[i].faceName, kFuzzRecordFaces[i], 2 * lstrlenW(kFuzzRecordFaces[i]));
    entries[i].pitchAndFamily = static_cast<BYTE>(i);
    entries[i].weight = static_cast<WORD>(400 + 100 * i);
  }
  auto* pdev = static_cast<DeviceRecord*>(GlobalAlloc(GPTR, sizeof(DeviceRecord)));
  if (pdev == nullptr) return 0;
  pdev->signature = PDEV_SIGNATURE;
  pdev->signatureTail = PDEV_SIGNATURE;
  pdev->printer = printer;
  pdev->fontRecords = entries;
  pdev->fontRecordCount = kFuzzRecordCount;
  pdev->fontSubstitutionTable = PRND_ReadFontSubstitutionTable(printer);

  FONTOBJ font{};
  font.flFontType = FO_TYPE_TRUETYPE;
  INT index = -1;
  // Read in on first use when no list was stored readably.
  FONT_SubstituteByTable(pdev, &font, ifi, &index);
  FONT_SubstituteByScore(pdev, &font, ifi, &index);
  if (dejaVu != nullptr) FONT_ChooseSubstitute(pdev, dejaVu, &index);
  if (pdev->fontSubstitutionTable != nullptr) GlobalFree(pdev->fontSubstitutionTable);
  GlobalFree(pdev);
  return 0;
}
