// The user-interface driver's role of the trace log: its file name, the log
// of the "system" process, and the device-mode dumps. The renderer links its
// own role (trace_render_role.cpp) instead, so none of these exist there:
// calling one from the renderer fails at link time.
#include <cstddef>

#include "dm_client.h"
#include "settings_ids.h"
#include "trace_internal.h"
#include "trace_log.h"

namespace {

constexpr int kLineCapacity = 1024;

// Kinds of public device-mode fields as the dump prints them.
enum class FieldKind { kText, kWord, kShort, kHexDword, kDword };

// One row of the device-mode dump: where the field lies, how many bytes it has and how its value
// is printed.
struct DevmodeField {
  LPCWSTR pszLabel;  // the name padded with blanks to 19 characters and "="
  std::size_t offset;
  std::size_t size;
  FieldKind kind;
};

// Offset and size come from the same DEVMODEW member, so a row cannot pair one field's place with
// another's width.
#define KEST_DM_FIELD(label, field, kind) \
  { TEXT(label), offsetof(DEVMODEW, field), sizeof(DEVMODEW::field), kind }

// Rows must stay in ascending offset order: TRACE_DumpDevmode stops at the first field beyond the
// declared size and looks at no later row.
const DevmodeField kDevmodeFields[] = {
    KEST_DM_FIELD("dmDeviceName       =", dmDeviceName, FieldKind::kText),
    KEST_DM_FIELD("dmSpecVersion      =", dmSpecVersion, FieldKind::kShort),
    KEST_DM_FIELD("dmDriverVersion    =", dmDriverVersion, FieldKind::kShort),
    KEST_DM_FIELD("dmSize             =", dmSize, FieldKind::kShort),
    KEST_DM_FIELD("dmDriverExtra      =", dmDriverExtra, FieldKind::kShort),
    KEST_DM_FIELD("dmFields           =", dmFields, FieldKind::kHexDword),
    KEST_DM_FIELD("dmOrientation      =", dmOrientation, FieldKind::kShort),
    KEST_DM_FIELD("dmPaperSize        =", dmPaperSize, FieldKind::kShort),
    KEST_DM_FIELD("dmPaperLength      =", dmPaperLength, FieldKind::kShort),
    KEST_DM_FIELD("dmPaperWidth       =", dmPaperWidth, FieldKind::kShort),
    KEST_DM_FIELD("dmScale            =", dmScale, FieldKind::kShort),
    KEST_DM_FIELD("dmCopies           =", dmCopies, FieldKind::kShort),
    KEST_DM_FIELD("dmDefaultSource    =", dmDefaultSource, FieldKind::kShort),
    KEST_DM_FIELD("dmPrintQuality     =", dmPrintQuality, FieldKind::kShort),
    KEST_DM_FIELD("dmColor            =", dmColor, FieldKind::kShort),
    KEST_DM_FIELD("dmDuplex           =", dmDuplex, FieldKind::kShort),
    KEST_DM_FIELD("dmYResolution      =", dmYResolution, FieldKind::kShort),
    KEST_DM_FIELD("dmTTOption         =", dmTTOption, FieldKind::kShort),
    KEST_DM_FIELD("dmCollate          =", dmCollate, FieldKind::kShort),
    KEST_DM_FIELD("dmFormName         =", dmFormName, FieldKind::kText),
    KEST_DM_FIELD("dmLogPixels        =", dmLogPixels, FieldKind::kWord),
    KEST_DM_FIELD("dmBitsPerPel       =", dmBitsPerPel, FieldKind::kDword),
    KEST_DM_FIELD("dmPelsWidth        =", dmPelsWidth, FieldKind::kDword),
    KEST_DM_FIELD("dmPelsHeight       =", dmPelsHeight, FieldKind::kDword),
    KEST_DM_FIELD("dmDisplayFlags     =", dmDisplayFlags, FieldKind::kDword),
    KEST_DM_FIELD("dmDisplayFrequency =", dmDisplayFrequency, FieldKind::kDword),
    KEST_DM_FIELD("dmICMMethod        =", dmICMMethod, FieldKind::kDword),
    KEST_DM_FIELD("dmICMIntent        =", dmICMIntent, FieldKind::kDword),
    KEST_DM_FIELD("dmMediaType        =", dmMediaType, FieldKind::kDword),
    KEST_DM_FIELD("dmDitherType       =", dmDitherType, FieldKind::kDword),
    KEST_DM_FIELD("dmReserved1        =", dmReserved1, FieldKind::kDword),
    KEST_DM_FIELD("dmReserved2        =", dmReserved2, FieldKind::kDword),
    KEST_DM_FIELD("dmPanningWidth     =", dmPanningWidth, FieldKind::kDword),
    KEST_DM_FIELD("dmPanningHeight    =", dmPanningHeight, FieldKind::kDword),
};

#undef KEST_DM_FIELD

// The bits of dmFields, spelled as the log has always spelled them.
struct FieldBit {
  DWORD dwBit;
  LPCWSTR pszName;
};

// The rows set the order of the lines. A bit without a row, such as 0x80, is not reported.
const FieldBit kFieldBits[] = {
    {0x1, TEXT("dmOrientation")},
    {0x2, TEXT("dmPaperSize")},
    {0x4, TEXT("dmPaperLength")},
    {0x8, TEXT("dmPaperWidth")},
    {0x10, TEXT("dmScale")},
    {0x20, TEXT("dmPosition")},
    {0x40, TEXT("dmNup")},
    {0x100, TEXT("dmCopies")},
    {0x200, TEXT("dmDefaultSource")},
    {0x400, TEXT("dmPrintQuality")},
    {0x800, TEXT("dmColor")},
    {0x1000, TEXT("dmDuplex")},
    {0x2000, TEXT("dmYResolution")},
    {0x4000, TEXT("dmTTOption")},
    {0x8000, TEXT("dmCollate")},
    {0x10000, TEXT("dmFormName")},
    {0x20000, TEXT("dmLogPixels")},
    {0x40000, TEXT("dmBitsPerPel")},
    {0x80000, TEXT("dmPelsWidth")},
    {0x100000, TEXT("dmPelsheight")},
    {0x200000, TEXT("dmDisplayFlags")},
    {0x400000, TEXT("dmDisplayFrequen")},
    {0x800000, TEXT("dmICMMetHod")},
    {0x1000000, TEXT("dmICMintent")},
    {0x2000000, TEXT("dmMediaType")},
    {0x4000000, TEXT("dmDitherType")},
    {0x8000000, TEXT("dmPanningWidth")},
    {0x10000000, TEXT("dmPanningHeight")},
};

// Reads a little-endian field of the device mode's bytes.
DWORD ReadField(const BYTE* pBytes, std::size_t size) {
  // Bytes 34 12 give 0x1234. At most four bytes are taken and the upper ones stay zero, so signed
  // fields need a cast by the caller. For a text field the result has no use.
  DWORD value = 0;
  for (std::size_t i = 0; i < size && i < 4; ++i) value |= static_cast<DWORD>(pBytes[i]) << (8 * i);
  return value;
}

// A text field of 32 characters that need not be terminated.
void CopyFieldText(const BYTE* pBytes, std::size_t size, LPWSTR pszOut) {
  // pszOut needs one character more than the field holds: 64 bytes are 32 characters, and a full
  // field puts the terminator at index 32.
  const std::size_t chars = size / sizeof(WCHAR);
  std::size_t n = 0;
  for (; n < chars; ++n) {
    const WCHAR c = static_cast<WCHAR>(pBytes[2 * n] | (pBytes[2 * n + 1] << 8));
    if (c == 0) break;
    pszOut[n] = c;
  }
  pszOut[n] = 0;
}

// The default titles begin with CR LF, which sets the block apart from the lines before it; a
// caller's title is written just as given.
void WriteTitle(LPCWSTR pszTitle, LPCWSTR pszDefault) {
  TraceWriteText(pszTitle != nullptr ? pszTitle : pszDefault);
}

}  // namespace

// Each role defines this function under the same name, so a program can link only one of the two.
LPCWSTR TraceRoleFileName() {
  return TEXT("DDI_PRNUI_TRACE_LOG.txt");
}

INT TRACE_GetProcessUserKind() {
  // Loaded without regard to the switch's state; the answer below does not depend on it.
  TRACE_LoadSettings();
  // The raw name: the helper that replaces "SYSTEM" by the logon default
  // would hide exactly what is asked here.
  WCHAR name[257] = {};
  // Counted in characters: the longest Windows user name, 256, and its terminator.
  DWORD chars = 257;
  if (!GetUserNameW(name, &chars)) return -1;
  // The comparison ignores case, so the account name "SYSTEM" gives 1.
  return lstrcmpiW(name, TEXT("system")) == 0 ? 1 : 2;
}

// The use of the file taken here stays with the caller, who gives it back with TRACE_CloseLog.
BOOL TRACE_OpenSystemLog() {
  if (!TraceIsOn(0)) return FALSE;
  return TraceKeepOpen(TEXT("DDI_PRNUI_SYSTEM_TRACE_LOG.txt"), TRUE, nullptr);
}

BOOL TRACE_DumpDevmode(LPCWSTR pszTitle, const DEVMODEW* pDevmode) {
  if (!TraceIsOn(TRACE_DEVMODE)) return FALSE;
  // A null device mode is noted before the log is kept open, so this return leaves the caller
  // nothing to close.
  if (pDevmode == nullptr) {
    TraceWriteText(TEXT("lpdevmode = NULL"));
    return FALSE;
  }
  TraceKeepOpen(TraceRoleFileName(), FALSE, nullptr);
  WriteTitle(pszTitle, TEXT("\r\n<PublicDevmode>"));
  // Fields beyond the size the device mode declares are not its own: an older
  // or shorter device mode ends before them.
  const auto* bytes = reinterpret_cast<const BYTE*>(pDevmode);
  const std::size_t declared = pDevmode->dmSize;
  for (const DevmodeField& field : kDevmodeFields) {
    // The fields before dmFields are printed whatever dmSize says, since dmSize is itself among
    // them. From dmFields on, a field must lie wholly inside: with dmSize 72, dmFields would end
    // at 76, so the dump ends after dmDriverExtra.
    if (field.offset + field.size > declared && field.offset >= offsetof(DEVMODEW, dmFields)) break;
    WCHAR line[kLineCapacity] = {};
    const BYTE* at = bytes + field.offset;
    const DWORD value = ReadField(at, field.size);
    switch (field.kind) {
      case FieldKind::kText: {
        // Both text fields, dmDeviceName and dmFormName, have 32 characters, so this buffer serves
        // either one with its terminator.
        WCHAR text[CCHDEVICENAME + 1] = {};
        CopyFieldText(at, field.size, text);
        wsprintfW(line, TEXT("%s%s"), field.pszLabel, text);
        break;
      }
      case FieldKind::kShort:
        // The sign matters: a dmPrintQuality of DMRES_HIGH prints as -4, not as 65532.
        wsprintfW(line, TEXT("%s%d"), field.pszLabel, static_cast<INT>(static_cast<SHORT>(value)));
        break;
      case FieldKind::kWord:
        wsprintfW(line, TEXT("%s%u"), field.pszLabel, value);
        break;
      case FieldKind::kHexDword:
        wsprintfW(line, TEXT("%s%X"), field.pszLabel, value);
        break;
      case FieldKind::kDword:
        // Printed as signed, so 0xFFFFFFFF shows as -1.
        wsprintfW(line, TEXT("%s%d"), field.pszLabel, static_cast<INT>(value));
        break;
    }
    TraceWriteText(line);
  }
  return TRUE;
}

BOOL TRACE_DumpPrivateSetting(LPCWSTR pszTitle, LPVOID pSettings, WORD wFuncID) {
  if (!TraceIsOn(TRACE_DEVMODE)) return FALSE;
  // Taken before the null test, unlike in TRACE_DumpDevmode: a FALSE from any return below can
  // still leave the log held, and the title is already written.
  TraceKeepOpen(TraceRoleFileName(), FALSE, nullptr);
  WriteTitle(pszTitle, TEXT("\r\n<PrivateDevmode>"));
  if (pSettings == nullptr) {
    TraceWriteText(TEXT("lpdevmode = NULL"));
    return FALSE;
  }
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // No printer settings are passed, so the setting has to come from pSettings. On failure the
  // title stands alone in the log.
  if (DMAC_GetValue(wFuncID, pSettings, nullptr, &type, &size, &value) != DMA_OK) return FALSE;
  WCHAR line[kLineCapacity] = {};
  // The secret test comes before the type test, so a password of text type never reaches the text
  // branch.
  if (TraceIsSecretSetting(wFuncID)) {
    wsprintfW(line, TEXT("FunctionID:%d(0x%X)       = ***"), wFuncID, wFuncID);
  } else if (type == DMA_TYPE_TEXT) {
    WCHAR text[TRACE_MAX_LINE + 1] = {};
    TraceCopySettingText(value, size, text);
    wsprintfW(line, TEXT("FunctionID:%d(0x%X)       = %s"), wFuncID, wFuncID, text);
  } else {
    // Every type other than text prints as a signed decimal of the low 32 bits, where
    // TRACE_DumpItems would choose a form by type.
    wsprintfW(line, TEXT("FunctionID:%d(0x%X)       = %d"), wFuncID, wFuncID, static_cast<INT>(value));
  }
  TraceWriteText(line);
  return TRUE;
}

BOOL TRACE_DumpFields(LPCWSTR pszTitle, const DEVMODEW* pDevmode) {
  if (!TraceIsOn(TRACE_FIELDS)) return FALSE;
  if (pDevmode == nullptr) {
    TraceWriteText(TEXT("lpDevmode = NULL"));
    return FALSE;
  }
  // Filled by TraceKeepOpen; it decides at the end whether this dump closes the log or leaves it
  // as it was for an earlier dump's caller.
  BOOL opened = FALSE;
  TraceKeepOpen(TraceRoleFileName(), FALSE, &opened);
  WriteTitle(pszTitle, TEXT("\r\n<dmFields>"));
  const DWORD fields = pDevmode->dmFields;
  for (const FieldBit& bit : kFieldBits) {
    WCHAR line[kLineCapacity] = {};
    // Every row gives a line, set or not: with fields 0x3, dmOrientation and dmPaperSize are ON
    // and all the others OFF.
    wsprintfW(line, TEXT("%s = %s"), bit.pszName, (fields & bit.dwBit) != 0 ? TEXT("ON") : TEXT("OFF"));
    TraceWriteText(line);
  }
  if (opened) TRACE_CloseLog();
  return TRUE;
}
