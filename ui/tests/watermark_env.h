// What the watermark page's tests share: the item fixture model and its
// printer's stamp store, window 17 opened in a property sheet from the
// driver's template (with stand-ins of the editors it opens), the document's
// watermark settings written and read as texts and records.
#pragma once

#include <platform/testing_shell.h>

#include <cstring>
#include <string>

#include "bmp_builder.h"
#include "item_kinds_env.h"
#include "stores/stamp_store.h"
#include "watermarks/stamp_sync.h"
#include "watermarks/watermark_page.h"
#include "watermarks/watermark_preview.h"

namespace watermark_env {

using namespace item_kinds_env;

inline constexpr UINT kWarningOk = MB_ICONWARNING | MB_OK;
inline constexpr UINT kWarningOkCancel = MB_ICONWARNING | MB_OKCANCEL;

class WatermarkEnv : public ItemKindsEnv {
 protected:
  // A setting of the settings copy an open dialog works on: its value word
  // and type.
  static ULONG_PTR DialogValue(HWND dialog, WORD wId, WORD* pType) {
    LPVOID settings = nullptr;
    LPVOID printer = nullptr;
    EXPECT_TRUE(PG_GetWindowSettings(dialog, &settings, &printer));
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(wId, settings, printer, pType, &size, &value), DMA_OK) << wId;
    return value;
  }
  // A number of that copy.
  static DWORD DialogNumber(HWND dialog, WORD wId) {
    WORD type = 0;
    const ULONG_PTR value = DialogValue(dialog, wId, &type);
    return static_cast<DWORD>(ITEM_ValueAsInt(&value, type));
  }
  void SetUp() override {
    resourceFile = u"wmtest.xrs";
    ItemKindsEnv::SetUp();
  }

  const WndInfoEntry* Page() { return PG_GetWindowEntry(17, PG_VARIANT_DEFAULT); }

  // The settings the sheet works on while it is open, else the test's.
  LPVOID Settings() { return sheet != nullptr ? sheet->current.pSettings : settings.data(); }
  LPVOID Printer() { return sheet != nullptr ? sheet->current.pPrinterSettings : printer.data(); }

  void SetText(WORD wId, const char16_t* text) {
    LPCWSTR value = W(text);
    ASSERT_EQ(DMAC_SetValue(wId, Settings(), Printer(), DMA_TYPE_TEXT,
                            (lstrlenW(value) + 1) * static_cast<INT>(sizeof(WCHAR)), &value),
              DMA_OK)
        << wId;
  }
  // A number into the settings the sheet works on (the type and size it has).
  void Put(WORD wId, DWORD value) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR current = 0;
    ASSERT_EQ(DMAC_GetValue(wId, Settings(), Printer(), &type, &size, &current), DMA_OK) << wId;
    ASSERT_EQ(DMAC_SetValue(wId, Settings(), Printer(), type, size, &value), DMA_OK) << wId;
  }
  WText Text(WORD wId) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(wId, Settings(), Printer(), &type, &size, &value), DMA_OK) << wId;
    const auto* text = reinterpret_cast<LPCWSTR>(value);
    return text != nullptr ? WText(text) : WText();
  }
  DWORD Number(WORD wId) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(wId, Settings(), Printer(), &type, &size, &value), DMA_OK) << wId;
    return static_cast<DWORD>(ITEM_ValueAsInt(&value, type));
  }

  // A text watermark: the neutral record with a name and a text.
  static StampRecord TextStamp(const char16_t* name, const char16_t* text) {
    StampRecord record{};
    USTORE_LoadDefaultStamp(&record, USTORE_NEUTRAL_STAMP_ROW);
    lstrcpynW(record.szName, W(name), STAMP_NAME_CHARS);
    lstrcpynW(record.szText, W(text), STAMP_TEXT_CHARS);
    return record;
  }
  static StampRecord BitmapStamp(const char16_t* name, const char16_t* path) {
    StampRecord record = TextStamp(name, u"");
    STAMP_SetRecordPath(&record, W(path));
    return record;
  }

  void Store(const StampRecord& record) { ASSERT_EQ(USTORE_WriteStamp(hPrinter, &record, model), USTORE_STAMP_OK); }
  // The document's watermark set to the record.
  void Use(const StampRecord& record) { ASSERT_EQ(STAMP_ApplyRecord(&record, Settings(), Printer()), STAMP_APPLIED); }
  StampRecord Current() {
    StampRecord record{};
    EXPECT_TRUE(STAMP_RecordFromSettings(nullptr, model, Settings(), Printer(), &record));
    return record;
  }
  bool Stored(const char16_t* name, StampRecord* pRecord = nullptr) {
    StampRecord record{};
    const bool found = USTORE_ReadStamp(hPrinter, W(name), &record, FALSE, model) == USTORE_STAMP_OK;
    if (pRecord != nullptr) *pRecord = record;
    return found;
  }
  // Own watermarks in the store up to `total` records.
  void FillStore(DWORD total) {
    DWORD count = 0;
    ASSERT_EQ(USTORE_CountStamps(hPrinter, &count, model), USTORE_STAMP_OK);
    for (DWORD n = count; n < total; ++n) {
      const std::u16string name = u"Own " + std::u16string(1, static_cast<char16_t>(u'A' + n));
      Store(TextStamp(name.c_str(), u"Text"));
    }
  }

  void ExpectBox(int nAnswer, UINT uStyle, const char16_t* textContains) {
    pt::ExpectedMessageBox box;
    box.answer = nAnswer;
    box.style = uStyle;
    box.caption = WText(W(u"Printer Settings"));
    box.textContains = WText(W(textContains));
    pt::ExpectMessageBox(box);
  }

  static bool Visible(HWND page, INT id) { return IsWindowVisible(GetDlgItem(page, id)) != FALSE; }
  static bool Enabled(HWND page, INT id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
};

// Two records hold the same watermark: every field of the eleven.
// A red BMP file of width x height pixels at the resolution.
// With `ringed`, a white band along two edges shows where one copy ends.
inline void WriteBitmap(const char16_t* path, LONG width, LONG height, LONG ppm, bool ringed = false) {
  bmp_builder::BmpSpec spec;
  spec.width = width;
  spec.height = height;
  spec.ppmX = spec.ppmY = ppm;
  const DWORD row = ((24 * width + 31) / 32) * 4;
  spec.pixels.assign(static_cast<size_t>(row * height), 0);
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x) {
      const bool ring = ringed && (x < 4 || y < 4);
      BYTE* pixel = &spec.pixels[static_cast<size_t>(y * row + x * 3)];
      pixel[0] = pixel[1] = ring ? 0xFF : 0;
      pixel[2] = 0xFF;
    }
  const std::vector<BYTE> bytes = bmp_builder::BuildBmp(spec);
  HANDLE file = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// What lies behind a text's end is no part of the watermark.
inline StampRecord Canonical(const StampRecord& record) {
  StampRecord clean = record;
  std::memset(clean.szName, 0, sizeof(clean.szName));
  std::memset(clean.szText, 0, sizeof(clean.szText));
  lstrcpynW(clean.szName, record.szName, STAMP_NAME_CHARS);
  lstrcpynW(clean.szText, record.szText, STAMP_TEXT_CHARS);
  WCHAR path[STAMP_PATH_CHARS];
  STAMP_GetRecordPath(&record, path);
  std::memset(reinterpret_cast<BYTE*>(&clean) + STAMP_PATH_OFFSET, 0, STAMP_PATH_CHARS * sizeof(WCHAR));
  STAMP_SetRecordPath(&clean, path);
  return clean;
}

inline ::testing::AssertionResult SameStamp(const StampRecord& first, const StampRecord& second) {
  const StampRecord a = Canonical(first);
  const StampRecord b = Canonical(second);
  const auto* x = reinterpret_cast<const BYTE*>(&a);
  const auto* y = reinterpret_cast<const BYTE*>(&b);
  for (size_t i = 0; i < sizeof(StampRecord); ++i)
    if (x[i] != y[i])
      return ::testing::AssertionFailure() << "byte " << i << ": " << int(x[i]) << " != " << int(y[i]);
  return ::testing::AssertionSuccess();
}

}  // namespace watermark_env
