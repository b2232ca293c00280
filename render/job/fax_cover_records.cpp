// The bodies of a cover page: the text block, the document-name record and
// the model's cover file.
#include <cstring>
#include <string>
#include <vector>

#include "device_record.h"
#include "fonts/device_fonts.h"
#include "job/fax_cover.h"
#include "model_db/model_db.h"
#include "utilities.h"

namespace {

constexpr WORD kFaxSetDpiX = 20;
constexpr WORD kFaxSetDpiY = 21;
constexpr WORD kFaxSetDocPath = 1830;
constexpr WORD kFaxPropertyFonts = 27;
constexpr WORD kFaxPropertyCoverFile = 28;
constexpr WORD kFaxFontCodeFlag = 0x2;
constexpr DWORD kFaxCoverPiece = 512;
// The document name in the record takes at most this many bytes.
constexpr size_t kFaxDocNameBytes = 255;

// Fixed parts of the block: the header and "AM" (19), a font change (4), a
// size change (26), an item without its text (15), per text byte at most 5.
constexpr INT kFaxBlockHead = 19;
// The two-byte tag "DA" and the font code as a word.
constexpr INT kFaxFontRecord = 4;
// The two-byte tag "Db" and six floats, 2 + 6 * 4.
constexpr INT kFaxSizeRecord = 26;
// The tag "Dd", two floats for the position, one byte, and the two counts as words: 2 + 8 + 1 + 4.
constexpr INT kFaxItemRecord = 15;
// The text byte itself and a four-byte advance. A DBCS pair shares one advance and takes 6 bytes
// where 10 are counted, so the measured size is then an upper bound.
constexpr INT kFaxPerTextByte = 5;
// The tag and the length word (4), six floats (24) and the closing byte (1).
constexpr INT kFaxDocNameFixed = 29;

// A big-endian writer over a buffer the caller sized.
struct FaxBeWriter {
  // The next byte to write. Nothing here checks the end of the buffer, so the kFax* sizes above
  // have to match what the functions below write.
  BYTE* at;
  void Bytes(const void* p, size_t n) {
    std::memcpy(at, p, n);
    at += n;
  }
  void Tag(const char* tag) { Bytes(tag, 2); }
  void Byte(BYTE b) { *at++ = b; }
  void Word(WORD w) {
    Byte(static_cast<BYTE>(w >> 8));
    Byte(static_cast<BYTE>(w));
  }
  void Dword(DWORD d) {
    Word(static_cast<WORD>(d >> 16));
    Word(static_cast<WORD>(d));
  }
  // The float's bits are moved into a DWORD so that they go out high byte first like the other
  // numbers.
  void Float(FLOAT f) {
    DWORD bits = 0;
    static_assert(sizeof bits == sizeof f);
    std::memcpy(&bits, &f, sizeof bits);
    Dword(bits);
  }
};

// The device font of a selector with its width table, read in full.
struct FaxFont {
  // Owned by this object and kept as long as widths is used, because the width table is opened on
  // this record's block. The destructor also frees it when FaxOpenFont fails halfway or the writer
  // returns early.
  ModelRecord* record = nullptr;
  WidthTable widths{};
  WORD code = 0;
  ~FaxFont() {
    if (record != nullptr) DDD_FreeRecord(&record, -1);
  }
};

bool FaxOpenFont(DeviceRecord* pdev, SHORT selector, FaxFont* font) {
  // Selector 1 or 2 becomes index 0 or 1 of the model's font property; a code of 0 there means the
  // model has no such font.
  if (selector != 1 && selector != 2) return false;
  const WORD code = static_cast<WORD>(
      DDD_GetPropertyValue(pdev->mainDatabase, kFaxPropertyFonts, sizeof(WORD), static_cast<WORD>(selector - 1)));
  if (code == 0) return false;
  if (DDD_ReadRecord(TRUE, pdev->mainDatabase, pdev->companionDatabase, DDD_REC_DEVICE_FONT, code, 0,
                     &font->record) != DDD_OK ||
      font->record == nullptr)
    return false;
  const BYTE* block = DDD_GetFontAttributes(font->record);
  // The size is compared with FONT_BLOCK_BASE before the subtraction, which is unsigned and would
  // wrap to a huge length for a short record.
  const DWORD size = DDD_GetFontRecordSize(font->record);
  if (block == nullptr || size < FONT_BLOCK_BASE || FONT_OpenWidthTable(block, &font->widths, size - FONT_BLOCK_BASE) != 0)
    return false;
  // The flag goes into the code written to the block; the record above is looked up by the plain
  // code.
  font->code = static_cast<WORD>(code | kFaxFontCodeFlag);
  return true;
}

// The text of setting 1830 without its folder and extension, in ANSI bytes.
std::string FaxDocBaseName(DeviceRecord* pdev) {
  LPCWSTR path = PDEV_GetSettingString(pdev, kFaxSetDocPath);
  if (path == nullptr) return std::string();
  std::basic_string<WCHAR> name;
  for (size_t i = 0; i < MAX_PATH && path[i] != 0; ++i) {
    // Each separator throws away what was collected, so just the part after the last one remains.
    // "C:\docs\a.b.txt" ends as "a.b", since the last dot alone marks the extension; a name such
    // as ".txt" ends up empty and gives no record.
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') {
      name.clear();
    } else {
      name.push_back(path[i]);
    }
  }
  const size_t dot = name.rfind('.');
  if (dot != std::basic_string<WCHAR>::npos) name.resize(dot);
  std::string ansi = FAX_ToAnsi(name.c_str(), name.size());
  // Cut at a character boundary.
  if (ansi.size() > kFaxDocNameBytes) {
    // The cut goes character by character: a pair that starts at byte 254 would end at 256, so 254
    // bytes are kept instead of 255.
    size_t keep = 0;
    while (keep < ansi.size()) {
      const size_t step = IsDBCSLeadByte(static_cast<BYTE>(ansi[keep])) && keep + 1 < ansi.size() ? 2 : 1;
      if (keep + step > kFaxDocNameBytes) break;
      keep += step;
    }
    ansi.resize(keep);
  }
  return ansi;
}

}  // namespace

std::string FAX_ToAnsi(const WCHAR* text, size_t units) {
  if (text == nullptr) return std::string();
  size_t length = 0;
  while (length < units && text[length] != 0) ++length;
  // WideCharToMultiByte treats a length of 0 as an error, so an empty text returns early. The
  // first call below asks for the size and the second converts; with an explicit length no
  // terminator is counted.
  if (length == 0) return std::string();
  const int n = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), out.data(), n, nullptr, nullptr);
  return out;
}

// Adds up what FAX_WriteTextItems writes, with the same tests for a font or size change, so the
// two must be altered together. One item of 10 single-byte characters takes 19 + 4 + 26 + 15 + 50
// = 114 bytes.
INT FAX_MeasureTextItems(const FaxTextItem* items, INT count) {
  if (items == nullptr || count < 0) return -1;
  INT size = kFaxBlockHead;
  for (INT i = 0; i < count; ++i) {
    if (i == 0 || items[i].fontSelector != items[i - 1].fontSelector) size += kFaxFontRecord;
    if (i == 0 || items[i].size != items[i - 1].size) size += kFaxSizeRecord;
    size += kFaxItemRecord + kFaxPerTextByte * static_cast<INT>(FAX_ToAnsi(items[i].text, FAX_ITEM_CHARS).size());
  }
  return size;
}

INT FAX_WriteTextItems(const FaxTextItem* items, INT count, DeviceRecord* pdev, BYTE* buffer) {
  if (items == nullptr || count < 0 || pdev == nullptr || buffer == nullptr) return -1;
  const FLOAT dpiX = static_cast<FLOAT>(PDEV_GetSettingShort(pdev, kFaxSetDpiX));
  const FLOAT dpiY = static_cast<FLOAT>(PDEV_GetSettingShort(pdev, kFaxSetDpiY));
  FaxFont fonts[2];
  bool opened[2] = {false, false};
  FaxBeWriter out{buffer};
  out.Bytes("ARAK", 4);
  out.Byte(2);
  out.Tag("AL");
  out.Byte(1);
  out.Dword(13);
  out.Tag("AM");
  out.Byte(2);
  out.Byte(4);
  out.Byte(0);
  out.Byte(0);
  out.Byte(0);
  // Fonts are opened when an item first needs them, so a model without the second font fails just
  // for items that use it. A return of -1 from inside the loop leaves the buffer partly written.
  for (INT i = 0; i < count; ++i) {
    const FaxTextItem& item = items[i];
    const INT slot = item.fontSelector == 2 ? 1 : 0;
    if (!opened[slot]) {
      if (!FaxOpenFont(pdev, item.fontSelector, &fonts[slot])) return -1;
      opened[slot] = true;
    }
    FaxFont& font = fonts[slot];
    // Font and size stay in force for the following items, so they are written for the first item
    // and then on a change.
    if (i == 0 || item.fontSelector != items[i - 1].fontSelector) {
      out.Tag("DA");
      out.Word(font.code);
    }
    const FLOAT size = static_cast<FLOAT>(item.size);
    if (i == 0 || item.size != items[i - 1].size) {
      out.Tag("Db");
      // Tenths of a point become dots: size 120 at 600 dpi gives 100.
      out.Float(dpiX * size / 720.0f);
      out.Float(0.0f);
      out.Float(0.0f);
      out.Float(-(dpiY * size / 720.0f));
      out.Float(0.0f);
      out.Float(0.0f);
    }
    const std::string text = FAX_ToAnsi(item.text, FAX_ITEM_CHARS);
    std::vector<FLOAT> advances;
    for (size_t k = 0; k < text.size();) {
      DWORD code = static_cast<BYTE>(text[k]);
      if (IsDBCSLeadByte(static_cast<BYTE>(text[k])) && k + 1 < text.size()) {
        // A pair is looked up under one code with the lead byte high: 0x82 0xA0 becomes 0x82A0.
        code = code * 256 + static_cast<BYTE>(text[k + 1]);
        k += 2;
      } else {
        k += 1;
      }
      const INT width = FONT_GetCharWidth(&font.widths, code);
      if (width < 0) return -1;
      // Widths are in thousandths of the type size: 500 at size 120 and 600 dpi is an advance of
      // 50 dots, half the 100 dots of the size.
      advances.push_back(static_cast<FLOAT>(width) * size / 1000.0f * dpiX / 72.0f / 10.0f);
    }
    out.Tag("Dd");
    // There are 254 tenths of a millimetre to the inch, so x 350 at 600 dpi is about 826.8 dots.
    out.Float(static_cast<FLOAT>(item.x) * dpiX / 254.0f);
    out.Float(static_cast<FLOAT>(item.y) * dpiY / 254.0f);
    out.Byte(2);
    // This counts characters and the later word counts bytes; the two differ as soon as the text
    // holds a DBCS pair.
    out.Word(static_cast<WORD>(advances.size()));
    for (FLOAT advance : advances) out.Float(advance);
    out.Word(static_cast<WORD>(text.size()));
    out.Bytes(text.data(), text.size());
  }
  return static_cast<INT>(out.at - buffer);
}

INT FAX_MeasureCoverText(const FaxRecipientRecord* recipient, const FaxCoverSettings* cover,
                         const FaxDialSettings* dial) {
  FaxTextItem items[FAX_MAX_ITEMS];
  const INT count = FAX_LayoutCoverText(recipient, cover, dial, items);
  return count < 0 ? -1 : FAX_MeasureTextItems(items, count);
}

// The layout is worked out anew instead of being kept from FAX_MeasureCoverText, so both calls
// need the same recipient and settings for the measured size to hold.
INT FAX_BuildCoverText(const FaxRecipientRecord* recipient, const FaxCoverSettings* cover,
                       const FaxDialSettings* dial, DeviceRecord* pdev, BYTE* buffer) {
  FaxTextItem items[FAX_MAX_ITEMS];
  const INT count = FAX_LayoutCoverText(recipient, cover, dial, items);
  return count < 0 ? -1 : FAX_WriteTextItems(items, count, pdev, buffer);
}

INT FAX_MeasureDocName(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  const std::string name = FaxDocBaseName(pdev);
  return name.empty() ? 0 : static_cast<INT>(name.size()) + kFaxDocNameFixed;
}

INT FAX_BuildDocName(DeviceRecord* pdev, BYTE* buffer) {
  if (pdev == nullptr || buffer == nullptr) return -1;
  // The name is read from the setting again, so setting 1830 must not change between measuring and
  // building. "report" makes a record of 6 + 29 = 35 bytes.
  const std::string name = FaxDocBaseName(pdev);
  if (name.empty()) return 0;
  FaxBeWriter out{buffer};
  out.Tag("Eg");
  out.Word(static_cast<WORD>(name.size()));
  out.Bytes(name.data(), name.size());
  for (FLOAT value : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) out.Float(value);
  out.Byte(0);
  return static_cast<INT>(out.at - buffer);
}

HANDLE FAX_OpenCoverFile(DeviceRecord* pdev) {
  if (pdev == nullptr || pdev->mainDatabase == nullptr) return INVALID_HANDLE_VALUE;
  LPWSTR folder = UTIL_GetDriverDllFolder(pdev->jobSettings.printerHandle);
  if (folder == nullptr) return INVALID_HANDLE_VALUE;
  LPWSTR name = DDD_GetPropertyText(pdev->mainDatabase, kFaxPropertyCoverFile, 0);
  HANDLE file = INVALID_HANDLE_VALUE;
  if (name != nullptr && name[0] != 0) {
    // Folder and name are joined as they stand with no separator put between them, so the folder
    // text has to end in one.
    std::basic_string<WCHAR> path(folder);
    path += name;
    file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  // The two texts go back by different routes, the property text to DDD_FreeMemory and the folder
  // to GlobalFree, whether or not the file was opened.
  if (name != nullptr) DDD_FreeMemory(name);
  GlobalFree(folder);
  return file;
}

INT FAX_ReadCoverFile(HANDLE file, DWORD size, BYTE* buffer) {
  if (file == INVALID_HANDLE_VALUE || file == nullptr || buffer == nullptr) return -1;
  DWORD total = 0;
  while (total < size) {
    // A size of 1300 is read as 512, 512 and 276 bytes. A piece that comes back short ends the
    // loop, and the bytes read so far are returned.
    const DWORD want = size - total < kFaxCoverPiece ? size - total : kFaxCoverPiece;
    DWORD read = 0;
    if (!ReadFile(file, buffer + total, want, &read, nullptr)) {
      CloseHandle(file);
      return -1;
    }
    total += read;
    if (read < want) break;
  }
  // After a count of 0 or a read error the caller must not close the handle again; after a
  // positive count it is still open for the next call. A size of 0 also ends here and closes it,
  // while a null buffer returns -1 above with the handle left open.
  if (total == 0) CloseHandle(file);
  return static_cast<INT>(total);
}
