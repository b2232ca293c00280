// The three builds of the data manager as an outside caller sees them: each
// loaded by its file name, its exports bound by name, and a context over
// blocks laid out for that build.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "dma_api.h"
#include "dma_functions.h"
#include "le_bytes.h"
#include "settings_ids.h"

namespace dma_test {

namespace pt = platform::testing;

// What differs between the builds, as a caller must know it.
struct Build {
  const char* name;       // test name suffix
  const char16_t* file;   // the library's Windows file name
  bool ansi;              // single-byte texts, byte-packed blocks
  DWORD valueArea;        // bytes of dma_GetValue's value area
  DWORD devmodeSize;      // block 1 starts here in the settings buffer
  DWORD settingsSize;     // settings buffer
  DWORD printerSize;      // printer settings
  const DmaIdRange* table;
  DWORD structSizes[5];   // DMA_QueryStructSize of targets 2-6
  DWORD userRecordSize;
  DWORD textUnit;         // bytes per stored character
};

inline const Build kBuilds[] = {
    {"kestdm", u"kestdm.dll", false, 8, 1568, 5456, 5312, g_DmaIdRanges, {308, 706, 20, 742, 1442}, 980, 2},
    {"kestdm32", u"kestdm32.dll", false, 4, 1568, 5456, 5312, g_DmaIdRanges, {308, 706, 20, 742, 1442}, 980, 2},
    {"kestdma", u"kestdma.dll", true, 4, 935, 935 + 1974, 2963, g_DmaIdRangesAnsi, {162, 353, 18, 378, 722}, 495, 1},
};

inline void PrintTo(const Build& build, std::ostream* os) { *os << build.name; }

inline std::string BuildName(const ::testing::TestParamInfo<Build>& info) { return info.param.name; }

// The low-level exports with the widths left to the build: the size is a
// 16-bit value in the ANSI build, the value area one word of the build.
using GetValueFn = WORD(WINAPI*)(WORD, LPVOID, LPVOID, WORD*, void*, void*, WORD*);

// dma_GetValue called through that pointer: its size and value parameters
// stand for each build's own types (a 16- or 32-bit size, a 4- or 8-byte
// value word), which the calling convention passes alike. Clang's check of a
// call's function type would stop at the difference; this call alone is
// exempt from it.
#if defined(__clang__)
#define KEST_ANY_BUILD_CALL __attribute__((no_sanitize("function")))
#else
#define KEST_ANY_BUILD_CALL
#endif
struct GetValueExport {
  GetValueFn fn = nullptr;
  KEST_ANY_BUILD_CALL WORD operator()(WORD id, LPVOID settings, LPVOID printer, WORD* type, void* size, void* value,
                                      WORD* block) const {
    return fn(id, settings, printer, type, size, value, block);
  }
};
using SetValueFn = WORD(WINAPI*)(WORD, LPVOID, LPVOID, WORD, INT, LPCVOID);

// Every export of a build, bound by name.
struct Exports {
  GetValueExport getValue;
  SetValueFn setValue;
  decltype(&DMA_QueryStructSize) queryStructSize;
  decltype(&DMA_GetValue) get;
  decltype(&DMA_SetValue) set;
  decltype(&DMA_GetStringData) getString;
  decltype(&DMA_SetStringData) setString;
  decltype(&DMA_GetStringData_StrLength) getStringStrLength;
  decltype(&DMA_SetStringData_StrLength) setStringStrLength;
  decltype(&DMA_GetLogFontData) getFont;
  decltype(&DMA_SetLogFontData) setFont;
  decltype(&DMA_GetUserSettingInfo) getUser;
  decltype(&DMA_SetUserSettingInfo) setUser;
  decltype(&DMA_GetFaxAddressNum) getFaxNum;
  decltype(&DMA_SetFaxAddressNum) setFaxNum;
  decltype(&DMA_EnumDMAID_ByTargetInfo) enumIds;
  decltype(&DMA_GetNameFromInfo) getName;
  decltype(&DMA_AccessibleData) accessible;
  decltype(&DMA_ApplyData) apply;
  decltype(&DMA_DeleteData) remove;
  decltype(&DMA_ExtractDocProp) extractDocProp;
  decltype(&DMA_ExtractOneTime) extractOneTime;
  decltype(&DMA_ReplaceDocProp) replaceDocProp;
};

template <class F>
void Bind(HMODULE module, const char* name, F* out) {
  FARPROC p = GetProcAddress(module, name);
  ASSERT_NE(p, nullptr) << name;
  *out = reinterpret_cast<F>(reinterpret_cast<void (*)()>(p));
}

// A stored-record list of the caller: flag bytes and records.
struct CallerList {
  std::vector<BYTE> flags;
  std::vector<BYTE> records;
  DWORD recordSize = 0;

  void Resize(DWORD count, DWORD size) {
    recordSize = size;
    flags.assign(count, 0);
    records.assign(static_cast<size_t>(count) * size, 0);
  }
  BYTE* Record(DWORD i) { return records.data() + static_cast<size_t>(i) * recordSize; }
  DmaTargetList View() {
    return DmaTargetList{static_cast<DWORD>(flags.size()), recordSize, flags.data(), records.data()};
  }
};

// Loads one build and gives its tests blocks, a context and the exports.
class DmaBuildTest : public ::testing::TestWithParam<Build> {
 protected:
  void SetUp() override {
    pt::ResetFileSystem();
    pt::SetDriverDirectory(TEXT("C:\\Drivers\\x64\\3\\"));
    pt::SetLibraryDirectory(KEST_DM_LIBRARY_DIR);
    const std::u16string file = GetParam().file;
    module = LoadLibraryW(file.c_str());
    ASSERT_NE(module, nullptr) << GetLastError();
    Bind(module, "dma_GetValue", &fn.getValue.fn);
    Bind(module, "dma_SetValue", &fn.setValue);
    Bind(module, "DMA_QueryStructSize", &fn.queryStructSize);
    Bind(module, "DMA_GetValue", &fn.get);
    Bind(module, "DMA_SetValue", &fn.set);
    Bind(module, "DMA_GetStringData", &fn.getString);
    Bind(module, "DMA_SetStringData", &fn.setString);
    Bind(module, "DMA_GetStringData_StrLength", &fn.getStringStrLength);
    Bind(module, "DMA_SetStringData_StrLength", &fn.setStringStrLength);
    Bind(module, "DMA_GetLogFontData", &fn.getFont);
    Bind(module, "DMA_SetLogFontData", &fn.setFont);
    Bind(module, "DMA_GetUserSettingInfo", &fn.getUser);
    Bind(module, "DMA_SetUserSettingInfo", &fn.setUser);
    Bind(module, "DMA_GetFaxAddressNum", &fn.getFaxNum);
    Bind(module, "DMA_SetFaxAddressNum", &fn.setFaxNum);
    Bind(module, "DMA_EnumDMAID_ByTargetInfo", &fn.enumIds);
    Bind(module, "DMA_GetNameFromInfo", &fn.getName);
    Bind(module, "DMA_AccessibleData", &fn.accessible);
    Bind(module, "DMA_ApplyData", &fn.apply);
    Bind(module, "DMA_DeleteData", &fn.remove);
    Bind(module, "DMA_ExtractDocProp", &fn.extractDocProp);
    Bind(module, "DMA_ExtractOneTime", &fn.extractOneTime);
    Bind(module, "DMA_ReplaceDocProp", &fn.replaceDocProp);
    settings.assign(GetParam().settingsSize, 0);
    printer.assign(GetParam().printerSize, 0);
    faxList.assign(GetParam().structSizes[4], 0);
    std::memset(&context, 0, sizeof(context));
    context.pSettings = settings.data();
    context.pPrinterSettings = printer.data();
    context.pFaxList = faxList.data();
  }

  void TearDown() override {
    pt::ClearFailures();
    pt::SetAnsiCodePage(1252);
    if (module != nullptr) FreeLibrary(module);
  }

  const Build& B() const { return GetParam(); }
  DWORD StructSize(INT target) const { return B().structSizes[target - 2]; }

  // The row of a setting in this build's table.
  const DmaIdEntry& Row(WORD id, WORD* block = nullptr) {
    static const DmaIdEntry kNone{};
    const DmaIdEntry* row = nullptr;
    WORD b = 0;
    if (SETID_FindSetting(B().table, id, &row, &b) != 0) return kNone;
    if (block != nullptr) *block = b;
    return *row;
  }
  // The bytes of a setting in the blocks of this build.
  BYTE* Field(WORD id) {
    WORD block = 0;
    const DmaIdEntry& row = Row(id, &block);
    if (block == DMA_BLOCK_PRINTER) return printer.data() + row.uOffset;
    return settings.data() + (block == DMA_BLOCK_EXTENSION ? B().devmodeSize : 0) + row.uOffset;
  }
  // The text of a field as this build stores it, converted to a byte string
  // (wide characters below 256 only).
  std::string StoredText(const BYTE* p, DWORD capacity) {
    std::string out;
    for (DWORD i = 0; i + B().textUnit <= capacity; i += B().textUnit) {
      const DWORD c = static_cast<DWORD>(LE_ReadBytes(p + i, B().textUnit));
      if (c == 0) break;
      out.push_back(static_cast<char>(c));
    }
    return out;
  }
  std::string FieldText(WORD id) { return StoredText(Field(id), Row(id).dwCapacity); }
  // Writes a text the way this build stores it (no terminator check).
  void PutText(BYTE* p, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) LE_WriteBytes(p + i * B().textUnit, static_cast<BYTE>(text[i]), B().textUnit);
    LE_WriteBytes(p + text.size() * B().textUnit, 0, B().textUnit);
  }

  // dma_GetValue through the export: result, type, size and the value area.
  struct Read {
    WORD result;
    WORD type;
    DWORD size;
    ULONGLONG value;
    WORD block;
  };
  Read Get(WORD id, ULONGLONG areaFill = 0) {
    Read r{0xFFFF, 0xFFFF, 0xFFFFFFFF, 0, 0xFFFF};
    BYTE area[8];
    LE_WriteBytes(area, areaFill, 8);
    BYTE size[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    r.result = fn.getValue(id, settings.data(), printer.data(), &r.type, size, area, &r.block);
    r.size = B().ansi ? LE_ReadWord(size) : LE_ReadDword(size);
    r.value = LE_ReadQword(area);
    return r;
  }
  WORD Set(WORD id, WORD type, INT size, ULONGLONG value) {
    BYTE bytes[8];
    LE_WriteBytes(bytes, value, 8);
    return fn.setValue(id, settings.data(), printer.data(), type, size, bytes);
  }

  HMODULE module = nullptr;
  Exports fn{};
  std::vector<BYTE> settings;
  std::vector<BYTE> printer;
  std::vector<BYTE> faxList;
  DmaContext context{};
};

}  // namespace dma_test
