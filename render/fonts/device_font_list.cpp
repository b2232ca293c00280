// The renderer's lists of resident fonts, built at enable from the model
// database's device-font records: one FontRecordEntry per record, and one
// DeviceFontEntry per distinct device font (a record whose family differs
// from the previous record's and whose name is not an installed TrueType
// family). Both live on the device record's heap.
#include <windows.h>

#include <winddi.h>

#include <cstring>
#include <string>
#include <vector>

#include "device_font_block.h"
#include "device_fonts.h"
#include "device_record.h"
#include "font_text.h"
#include "fonts/text_out.h"
#include "model_db/model_db.h"

namespace {

using WideText = std::basic_string<WCHAR>;

constexpr CHAR kDefaultPclName[] = "Courier         ";  // "Courier" and nine blanks
constexpr WORD kDefaultSymbolSet = 590;
constexpr DWORD kPclNameBytes = 16;
static_assert(sizeof(kDefaultPclName) == kPclNameBytes + 1);

// What carries from one record to the next: the PCL XL name and symbol set.
struct Carried {
  CHAR pclName[kPclNameBytes];
  WORD symbolSet;
};

void StartCarried(Carried* carried) {
  std::memcpy(carried->pclName, kDefaultPclName, kPclNameBytes);
  carried->symbolSet = kDefaultSymbolSet;
}

// Applies the record's value list: entry 1 the PCL XL name, entry 2 the symbol set.
void ApplyValueList(const ModelRecord* record, Carried* carried) {
  WORD count = 0;
  if (DDD_GetValueListCount(record, &count) != DDD_OK || count <= 1) return;
  WORD length = 0;
  WORD type = 0;
  LPCVOID value = nullptr;
  if (DDD_GetValueListEntry(record, 1, &length, &type, &value) == DDD_OK && type == DDD_VALUE_TEXT &&
      value != nullptr) {
    CHAR ansi[64] = {};
    const INT bytes =
        WideCharToMultiByte(1252, 0, static_cast<LPCWSTR>(value), -1, ansi, sizeof ansi - 1, nullptr, nullptr);
    // The text overwrites the name from its first byte; the rest stays.
    const INT chars = bytes > 0 ? bytes - 1 : 0;
    for (INT i = 0; i < chars && i < static_cast<INT>(kPclNameBytes); ++i) carried->pclName[i] = ansi[i];
  }
  if (DDD_GetValueListEntry(record, 2, &length, &type, &value) == DDD_OK && value != nullptr && length >= 2) {
    const auto* bytes = static_cast<const BYTE*>(value);
    carried->symbolSet = static_cast<WORD>(bytes[0] | (bytes[1] << 8));
  }
}

void FillRecordEntry(const FontBlock& fb, const Carried& carried, FontRecordEntry* entry) {
  *entry = FontRecordEntry{};
  FONT_WidenName(FONT_CodePageOfCharset(fb.charset), fb.faceName, fb.faceLength, entry->faceName,
                 sizeof entry->faceName / sizeof entry->faceName[0]);
  std::memcpy(entry->pclName, carried.pclName, kPclNameBytes);
  entry->symbolSet = carried.symbolSet;
  entry->fontId = fb.fontId;
  entry->pitchAndFamily = fb.block[FONT_AT_PITCH_FAMILY];
  entry->charset = fb.charset;
  entry->weight = fb.weight;
  entry->italic = fb.block[FONT_AT_ITALIC];
}

// Reads the record at a 1-based index in full: DDD_OK, DDD_NOT_FOUND past
// the last one, or another status.
WORD ReadRecord(DeviceRecord* pdev, WORD index, ModelRecord** record) {
  return DDD_ReadRecordByIndex(TRUE, pdev->mainDatabase, pdev->companionDatabase, DDD_REC_DEVICE_FONT, index,
                               record);
}

// The number of device-font records, or -1 when the reader fails.
INT CountRecords(DeviceRecord* pdev) {
  for (WORD index = 1; index != 0; ++index) {
    ModelRecord* record = nullptr;
    const WORD status =
        DDD_ReadRecordByIndex(FALSE, pdev->mainDatabase, pdev->companionDatabase, DDD_REC_DEVICE_FONT, index,
                              &record);
    if (status == DDD_NOT_FOUND) return index - 1;
    if (status != DDD_OK) return -1;
    DDD_FreeRecord(&record, -1);
  }
  return -1;
}

int CALLBACK CollectTrueType(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM param) {
  if ((type & TRUETYPE_FONTTYPE) != 0) reinterpret_cast<std::vector<WideText>*>(param)->push_back(font->lfFaceName);
  return 1;
}

// The installed TrueType families, by the desktop's device context.
std::vector<WideText> TrueTypeFamilies() {
  std::vector<WideText> families;
  HDC dc = GetDC(nullptr);
  if (dc == nullptr) return families;
  EnumFontFamiliesW(dc, nullptr, CollectTrueType, reinterpret_cast<LPARAM>(&families));
  ReleaseDC(nullptr, dc);
  return families;
}

bool IsTrueTypeFamily(const std::vector<WideText>& families, LPCWSTR name) {
  if (name == nullptr) return false;
  for (const WideText& family : families) {
    if (family == name) return true;
  }
  return false;
}

}  // namespace

void FONT_FreeDeviceFontList(DeviceRecord* pdev) {
  if (pdev == nullptr || pdev->heap == nullptr) return;
  FONT_FreeRecordWidths(pdev);
  if (pdev->deviceFonts != nullptr) {
    for (DWORD i = 0; i < pdev->deviceFontCount; ++i) {
      if (pdev->deviceFonts[i] != nullptr) HeapFree(pdev->heap, 0, pdev->deviceFonts[i]);
    }
    HeapFree(pdev->heap, 0, pdev->deviceFonts);
  }
  if (pdev->fontRecords != nullptr) HeapFree(pdev->heap, 0, pdev->fontRecords);
  pdev->deviceFonts = nullptr;
  pdev->fontRecords = nullptr;
  pdev->deviceFontCount = 0;
  pdev->fontRecordCount = 0;
}

INT FONT_BuildDeviceFontList(DeviceRecord* pdev) {
  if (pdev == nullptr || pdev->heap == nullptr || pdev->mainDatabase == nullptr ||
      pdev->companionDatabase == nullptr)
    return 0;
  FONT_FreeDeviceFontList(pdev);
  const INT count = CountRecords(pdev);
  if (count <= 0) return 0;

  const std::vector<WideText> trueType = TrueTypeFamilies();
  auto* records = static_cast<FontRecordEntry*>(
      HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, sizeof(FontRecordEntry) * static_cast<SIZE_T>(count)));
  auto* fonts = static_cast<DeviceFontEntry**>(
      HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, sizeof(DeviceFontEntry*) * static_cast<SIZE_T>(count)));
  // Everything is recorded in the device record as it is made, so one free
  // undoes a failure at any point.
  pdev->fontRecords = records;
  pdev->deviceFonts = fonts;
  if (records == nullptr || fonts == nullptr) {
    FONT_FreeDeviceFontList(pdev);
    return 0;
  }

  Carried carried;
  StartCarried(&carried);
  std::vector<CHAR> previousFamily;  // kept by value: each record is freed after its turn
  bool havePrevious = false;
  DWORD fontCount = 0;
  for (INT i = 0; i < count; ++i) {
    ModelRecord* record = nullptr;
    FontBlock fb{};
    bool ok = ReadRecord(pdev, static_cast<WORD>(i + 1), &record) == DDD_OK &&
              FONT_ReadBlock(DDD_GetFontAttributes(record), DDD_GetFontRecordSize(record), &fb);
    if (ok) {
      ApplyValueList(record, &carried);
      FillRecordEntry(fb, carried, &records[i]);
      const std::vector<CHAR> family(fb.familyName, fb.familyName + fb.familyLength);
      const bool newFamily = !havePrevious || family != previousFamily;
      if (newFamily && !IsTrueTypeFamily(trueType, DDD_GetRecordName(record))) {
        fonts[fontCount] = FONT_BuildDeviceFontEntry(pdev->heap, fb.block, fb.size);
        ok = fonts[fontCount] != nullptr;
        if (ok) pdev->deviceFontCount = ++fontCount;
      }
      previousFamily = family;
      havePrevious = true;
    }
    DDD_FreeRecord(&record, -1);
    if (!ok) {
      FONT_FreeDeviceFontList(pdev);
      return 0;
    }
  }
  pdev->fontRecordCount = static_cast<DWORD>(count);
  pdev->deviceFontCount = fontCount;
  return 1;
}

INT FONT_ReadRecordEntry(DeviceRecord* pdev, INT index, FontRecordEntry* entry) {
  if (pdev == nullptr || entry == nullptr || index < 0 || index >= 0xFFFF) return 0;
  ModelRecord* record = nullptr;
  FontBlock fb{};
  INT found = 0;
  if (ReadRecord(pdev, static_cast<WORD>(index + 1), &record) == DDD_OK &&
      FONT_ReadBlock(DDD_GetFontAttributes(record), DDD_GetFontRecordSize(record), &fb)) {
    Carried carried;
    StartCarried(&carried);
    ApplyValueList(record, &carried);
    FillRecordEntry(fb, carried, entry);
    found = 1;
  }
  DDD_FreeRecord(&record, -1);
  return found;
}

INT FONT_FindRecordById(DeviceRecord* pdev, DWORD fontId) {
  if (pdev == nullptr || pdev->mainDatabase == nullptr || pdev->companionDatabase == nullptr) return -1;
  for (WORD index = 1; index != 0; ++index) {
    ModelRecord* record = nullptr;
    const WORD status = ReadRecord(pdev, index, &record);
    if (status != DDD_OK) return -1;
    FontBlock fb{};
    const bool match = FONT_ReadBlock(DDD_GetFontAttributes(record), DDD_GetFontRecordSize(record), &fb) &&
                       fb.fontId == fontId;
    DDD_FreeRecord(&record, -1);
    if (match) return index - 1;
  }
  return -1;
}
