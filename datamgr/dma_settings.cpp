// DMA_GetValue, DMA_SetValue, the text functions and the font functions:
// settings by public identifier, with texts in the system's ANSI code page.
#include <cstring>
#include <vector>

#include "codec.h"
#include "dma_internal.h"
#include "le_bytes.h"
#include "value_access.h"

namespace {

// The setting 329 holds single-byte text in every build.
constexpr WORD kByteTextSetting = 329;
// Longest plain scrambled texts, terminator counted.
constexpr DWORD kScrambledLimit = 13;
// With the terminator taken off, 20 characters encode to 4 * ((20 + 2) / 3) = 28 Base64
// characters, and the ordinary limit of 12 characters encodes to 16. Raising a limit needs a field
// that can hold the longer encoded text.
constexpr DWORD kLongScrambledLimit = 21;
constexpr WORD kLongScrambledSetting = 1858;
// Longest fax header texts in characters.
constexpr DWORD kFaxText1Chars = 40;
// The terminator is not counted: 670 characters and a terminator make the 671 places of the second
// header text, as 40 and one make the 41 of the first.
constexpr DWORD kFaxText2Chars = 670;

// These two identifiers belong to the fax list header and have no row in the settings. The public
// functions test for them before LocateOfKind, which would look for a setting.
bool IsFaxText(DWORD dwPublicId) {
  return dwPublicId == DMA_PUBLIC_FAX_TEXT1 || dwPublicId == DMA_PUBLIC_FAX_TEXT2;
}

// A text setting located for the text functions.
struct TextSetting {
  // LocateText fills the structure. The row and field pointers may be used only after it has
  // returned DMA_RESULT_OK; the field points into the caller's own block, so writing through it
  // changes the setting directly.
  WORD wSetting;
  const DmaIdEntry* row;
  BYTE* field;
  // Copied as bytes: 329 in every build, every text in the ANSI build.
  bool bytes;
};

// Translates and locates a setting and checks its kind. wKind is the type the
// function handles (6 or 9) or 0 for the number functions.
INT LocateOfKind(const DmaContext* pContext, DWORD dwPublicId, WORD wKind, WORD* pwSetting,
                 const DmaIdEntry** ppRow, BYTE** ppField) {
  // A failed translation is returned as it is, so a caller can tell an identifier without a
  // setting from one whose block could not be located.
  const INT translated = DMX_TranslatePublicId(dwPublicId, pwSetting);
  if (translated != DMA_RESULT_OK) return translated;
  if (!DMX_Locate(pContext, *pwSetting, ppRow, ppField)) return DMA_RESULT_FAILED;
  const WORD type = (*ppRow)->wType;
  switch (wKind) {
    case DMA_TYPE_TEXT:
      // A text function called on a font, or the reverse, gets a code naming the actual kind,
      // which tells the caller which function family to use. Other types give
      // DMA_RESULT_WRONG_KIND.
      if (type == DMA_TYPE_FONT) return DMA_RESULT_FONT_KIND;
      return type == DMA_TYPE_TEXT ? DMA_RESULT_OK : DMA_RESULT_WRONG_KIND;
    case DMA_TYPE_FONT:
      if (type == DMA_TYPE_TEXT) return DMA_RESULT_TEXT_KIND;
      return type == DMA_TYPE_FONT ? DMA_RESULT_OK : DMA_RESULT_WRONG_KIND;
    default:
      // The number functions accept whatever is neither text nor font.
      if (type == DMA_TYPE_TEXT) return DMA_RESULT_TEXT_KIND;
      return type == DMA_TYPE_FONT ? DMA_RESULT_FONT_KIND : DMA_RESULT_OK;
  }
}

INT LocateText(const DmaContext* pContext, DWORD dwPublicId, TextSetting* pText) {
  const INT found = LocateOfKind(pContext, dwPublicId, DMA_TYPE_TEXT, &pText->wSetting, &pText->row, &pText->field);
  pText->bytes = DM_ANSI_BUILD || pText->wSetting == kByteTextSetting;
  return found;
}

// Characters the field holds: bytes for byte text, else wide characters.
DWORD FieldChars(const TextSetting& text) {
  // dwCapacity counts bytes, so a wide field of 66 bytes holds 33 characters, its terminator
  // included.
  return text.bytes ? text.row->dwCapacity : text.row->dwCapacity / 2;
}

DWORD ScrambledLimit(WORD wSetting) {
  return wSetting == kLongScrambledSetting ? kLongScrambledLimit : kScrambledLimit;
}

// Bytes of a caller's text within cbMax bytes, to its terminator.
DWORD CallerBytes(LPCSTR pszText, DWORD cbMax) {
  DWORD n = 0;
  while (n < cbMax && pszText[n] != 0) ++n;
  return n;
}

// The ANSI bytes (without terminator) of the text in a field; -1 when the
// wide text cannot be converted. pszOut may be null to measure.
INT FieldToAnsi(const TextSetting& text, LPSTR pszOut, INT cbOut) {
  // Used in two passes: a call with a null pszOut returns the length, then a second call fills a
  // buffer of that size. No terminator is written in either pass, so the caller adds it.
  if (text.bytes) {
    const DWORD n = CallerBytes(reinterpret_cast<LPCSTR>(text.field), text.row->dwCapacity);
    if (pszOut != nullptr) {
      if (static_cast<INT>(n) > cbOut) return -1;
      std::memcpy(pszOut, text.field, n);
    }
    return static_cast<INT>(n);
  }
  const DWORD units = DMX_TextUnits(text.field, text.row->dwCapacity);
  // The extra element keeps the buffer non-empty for an empty text and leaves a zero after the
  // last character.
  std::vector<WCHAR> wide(units + 1, 0);
  for (DWORD i = 0; i < units; ++i) wide[i] = static_cast<WCHAR>(LE_ReadWord(text.field + 2 * i));
  return DMX_WideToAnsi(wide.data(), static_cast<INT>(units), pszOut, pszOut != nullptr ? cbOut : 0);
}

// Writes a field: cbText bytes of ANSI text (no terminator among them). The
// whole field is cleared first. -10 on a failed conversion, -6 when the text
// does not fit.
INT AnsiToField(const TextSetting& text, LPCSTR pszText, DWORD cbText) {
  const DWORD capacity = text.row->dwCapacity;
  if (text.bytes) {
    // Byte text may fill the field to its last byte, leaving no terminator. Readers therefore have
    // to stop at dwCapacity as well as at a zero, as CallerBytes does.
    if (cbText > capacity) return DMA_RESULT_TOO_LONG;
    std::memset(text.field, 0, capacity);
    std::memcpy(text.field, pszText, cbText);
    return DMA_RESULT_OK;
  }
  std::vector<WCHAR> wide(capacity / 2 + 1, 0);
  const INT chars = DMX_AnsiToWide(pszText, static_cast<INT>(cbText), wide.data(), static_cast<INT>(capacity / 2));
  if (chars < 0) return DMA_RESULT_FAILED;
  // Wide text needs room for its terminator: a 66-byte field takes at most 32 characters. An empty
  // text passes whatever the capacity. The field is cleared only after this check, so a refused
  // text leaves the old value in place.
  if (static_cast<DWORD>(chars) + 1 > capacity / 2 && chars != 0) return DMA_RESULT_TOO_LONG;
  std::memset(text.field, 0, capacity);
  for (INT i = 0; i < chars; ++i) LE_WriteWord(text.field + 2 * i, wide[i]);
  return DMA_RESULT_OK;
}

// The folder of this library, where kestdrv.cfg may name the scramble key.
void ReadScrambleKey(BYTE* pKey) {
  HMODULE self = nullptr;
  WCHAR path[MAX_PATH + 1] = {};
  // The address of this very function identifies the module that contains it, which need not be
  // the program's executable. The reference count is left unchanged, so no FreeLibrary call is
  // due.
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ReadScrambleKey), &self)) {
    const DWORD n = GetModuleFileNameW(self, path, MAX_PATH);
    // A result of MAX_PATH means the path was cut off. It is dropped like a failure, since a
    // shortened path could name the wrong folder.
    if (n == 0 || n >= MAX_PATH) path[0] = 0;
  }
  WCHAR* slash = nullptr;
  for (WCHAR* p = path; *p != 0; ++p) {
    if (*p == '\\') slash = p;
  }
  // Cutting at the last backslash leaves the folder without a trailing separator: C:\dir\x.dll
  // becomes C:\dir. When no backslash was found, the key reader gets a null folder instead.
  if (slash != nullptr) *slash = 0;
  CODEC_ReadScrambleKey(slash != nullptr ? path : nullptr, pKey);
}

// Stores the scrambled Base64 form of n bytes of text into a scrambled
// setting. The length limits keep the encoded text inside its field.
INT StoreScrambled(const TextSetting& text, LPCSTR pszText, DWORD n) {
  // An empty text clears the field without being scrambled or encoded, so it needs neither the key
  // nor the buffer.
  if (n == 0) return AnsiToField(text, "", 0);
  // Base64 turns each started group of three bytes into four characters, and one byte is added for
  // a terminator. For n = 12 this is 4 * 4 + 1 = 17.
  const DWORD encodedBytes = 4 * ((n + 2) / 3) + 1;
  // One block serves both steps: the first n bytes take the scrambled text and the rest its
  // encoded form. GPTR gives fixed, zeroed memory, so the handle can be used as a pointer and is
  // also what GlobalFree takes.
  HGLOBAL memory = GlobalAlloc(GPTR, n + encodedBytes);
  if (memory == nullptr) return DMA_RESULT_FAILED;
  BYTE* scrambled = static_cast<BYTE*>(memory);
  BYTE* encoded = scrambled + n;
  BYTE key[CODEC_KEY_SIZE];
  ReadScrambleKey(key);
  INT written = 0;
  INT encodedLength = 0;
  INT result = DMA_RESULT_FAILED;
  // The encoder runs only when scrambling has succeeded. If either step fails, result keeps its
  // initial DMA_RESULT_FAILED and the field is not touched.
  if (CODEC_XorScramble(reinterpret_cast<const BYTE*>(pszText), static_cast<INT>(n), scrambled, &written,
                        static_cast<INT>(n), key) == CODEC_OK &&
      CODEC_Base64Encode(scrambled, static_cast<INT>(n), encoded, &encodedLength,
                         static_cast<INT>(encodedBytes - 1)) == CODEC_OK) {
    result = AnsiToField(text, reinterpret_cast<LPCSTR>(encoded), static_cast<DWORD>(encodedLength));
    // A length error here would concern the encoded text, which the caller never sees, so it is
    // reported as a general failure.
    if (result != DMA_RESULT_OK) result = DMA_RESULT_FAILED;
  }
  GlobalFree(memory);
  return result;
}

// The fax header text of a public identifier, and its capacity in characters.
BYTE* FaxText(const DmaContext* pContext, DWORD dwPublicId, DWORD* pdwChars) {
  // The fax list pointer is not checked here; GetFaxText and SetFaxText test it for null before
  // they call.
  const DmaFaxHeaderLayout& header = DMX_FaxHeaderLayout();
  *pdwChars = dwPublicId == DMA_PUBLIC_FAX_TEXT1 ? kFaxText1Chars : kFaxText2Chars;
  return pContext->pFaxList + (dwPublicId == DMA_PUBLIC_FAX_TEXT1 ? header.dwText1Offset : header.dwText2Offset);
}

// The ANSI form of a fax header text: its byte count, or -1.
INT FaxTextToAnsi(const BYTE* pText, DWORD dwChars, LPSTR pszOut, INT cbOut) {
  if (DM_ANSI_BUILD) {
    // The search may look one place past the longest text, where its terminator belongs: 41 bytes
    // for the first text. The wide branch applies the same bound as 2 * 41 = 82 bytes.
    const DWORD n = CallerBytes(reinterpret_cast<LPCSTR>(pText), dwChars + 1);
    if (pszOut != nullptr) {
      if (static_cast<INT>(n) > cbOut) return -1;
      std::memcpy(pszOut, pText, n);
    }
    return static_cast<INT>(n);
  }
  const DWORD units = DMX_TextUnits(pText, 2 * (dwChars + 1));
  std::vector<WCHAR> wide(units + 1, 0);
  for (DWORD i = 0; i < units; ++i) wide[i] = static_cast<WCHAR>(LE_ReadWord(pText + 2 * i));
  return DMX_WideToAnsi(wide.data(), static_cast<INT>(units), pszOut, pszOut != nullptr ? cbOut : 0);
}

INT GetFaxText(const DmaContext* pContext, DWORD dwPublicId, LPSTR pszOut, DWORD* pcbLength) {
  // Without a fax list the two identifiers are reported as unknown, as if they did not exist in
  // this context.
  if (pContext->pFaxList == nullptr) return DMA_RESULT_UNKNOWN_ID;
  DWORD chars = 0;
  const BYTE* text = FaxText(pContext, dwPublicId, &chars);
  const INT bytes = FaxTextToAnsi(text, chars, nullptr, 0);
  if (bytes < 0) return DMA_RESULT_FAILED;
  // A null buffer gets the size whatever length came in, and a short buffer gets it too; in both
  // cases no text is written. The reported size counts the terminator, so a 5-byte text asks for
  // 6.
  if (pszOut == nullptr || *pcbLength < static_cast<DWORD>(bytes) + 1) {
    *pcbLength = static_cast<DWORD>(bytes) + 1;
    return DMA_RESULT_BUFFER;
  }
  if (FaxTextToAnsi(text, chars, pszOut, bytes) != bytes) return DMA_RESULT_FAILED;
  // Fits because the check above required bytes + 1. On success *pcbLength keeps the caller's
  // buffer size and does not become the text length.
  pszOut[bytes] = 0;
  return DMA_RESULT_OK;
}

INT SetFaxText(const DmaContext* pContext, DWORD dwPublicId, LPCSTR pszText, DWORD cbText) {
  if (pContext->pFaxList == nullptr) return DMA_RESULT_UNKNOWN_ID;
  if (pszText == nullptr) return DMA_RESULT_FAILED;
  DWORD chars = 0;
  BYTE* field = FaxText(pContext, dwPublicId, &chars);
  // Sized by the byte count, since the conversion yields no more wide characters than there are
  // ANSI bytes.
  std::vector<WCHAR> wide(cbText + 1, 0);
  INT n = 0;
  if (DM_ANSI_BUILD) {
    n = static_cast<INT>(cbText);
  } else {
    n = DMX_AnsiToWide(pszText, static_cast<INT>(cbText), wide.data(), static_cast<INT>(cbText + 1));
    if (n < 0) return DMA_RESULT_FAILED;
  }
  // The limit counts characters after conversion, so 50 ANSI bytes that form 25 double-byte
  // characters still fit the 40-character text. The check precedes any write, so a refused text
  // changes nothing.
  if (static_cast<DWORD>(n) > chars) return DMA_RESULT_TOO_LONG;
  if (DM_ANSI_BUILD) {
    std::memcpy(field, pszText, cbText);
    field[cbText] = 0;
  } else {
    // Only the new characters and a terminator are written. What an earlier, longer text left
    // behind the terminator stays there, unlike in AnsiToField, which clears the field.
    for (INT i = 0; i < n; ++i) LE_WriteWord(field + 2 * i, wide[i]);
    LE_WriteWord(field + 2 * n, 0);
  }
  // Storing a text also signs the header, so DMX_HasFaxSignature accepts the list from then on.
  // The entry count is not changed.
  DMX_WriteFaxSignature(pContext->pFaxList);
  return DMA_RESULT_OK;
}

// Sets a text setting from cbText bytes of ANSI text (terminator not counted),
// scrambling the write-only texts.
INT SetText(const TextSetting& text, LPCSTR pszText, DWORD cbText) {
  // The scrambled form needs its limit checked beforehand; DMA_SetStringData_StrLength does that
  // before it calls.
  if (DMX_IsScrambledSetting(text.wSetting)) return StoreScrambled(text, pszText, cbText);
  return AnsiToField(text, pszText, cbText);
}

}  // namespace

EXTERN_C INT WINAPI DMA_GetValue(DmaContext* pContext, DWORD dwPublicId, DWORD* pdwValue) {
  if (pdwValue == nullptr || pContext == nullptr) return DMA_RESULT_FAILED;
  if (IsFaxText(dwPublicId)) return DMA_RESULT_TEXT_KIND;
  WORD setting = 0;
  const DmaIdEntry* row = nullptr;
  BYTE* field = nullptr;
  const INT found = LocateOfKind(pContext, dwPublicId, 0, &setting, &row, &field);
  if (found != DMA_RESULT_OK) return found;
  *pdwValue = 0;
  DWORD value = 0;
  // The output was set to 0 just before, so a failed read leaves 0 there. The earlier error
  // returns leave the caller's value as it was.
  if (!DMX_ReadNumber(pContext, setting, &value)) return DMA_RESULT_FAILED;
  *pdwValue = value;
  return DMA_RESULT_OK;
}

EXTERN_C INT WINAPI DMA_SetValue(DmaContext* pContext, DWORD dwPublicId, DWORD dwValue) {
  if (pContext == nullptr) return DMA_RESULT_FAILED;
  if (IsFaxText(dwPublicId)) return DMA_RESULT_TEXT_KIND;
  WORD setting = 0;
  const DmaIdEntry* row = nullptr;
  BYTE* field = nullptr;
  const INT found = LocateOfKind(pContext, dwPublicId, 0, &setting, &row, &field);
  if (found != DMA_RESULT_OK) return found;
  BYTE value[4];
  // The low byte comes first, so the first bytes of the array are the value cut to the width of
  // the setting's type. For 0x00012345 and a 2-byte type, dma_SetValue is given 45 23, and the
  // higher bytes are dropped without an error.
  LE_WriteDword(value, dwValue);
  const DWORD width = DM_TypeWidth(row->wType);
  return dma_SetValue(setting, pContext->pSettings, pContext->pPrinterSettings, row->wType,
                      static_cast<INT>(width), value) == DMA_OK
             ? DMA_RESULT_OK
             : DMA_RESULT_FAILED;
}

EXTERN_C INT WINAPI DMA_GetStringData(DmaContext* pContext, DWORD dwPublicId, LPSTR pszOut, DWORD* pcbLength) {
  if (pContext == nullptr || pcbLength == nullptr) return DMA_RESULT_FAILED;
  if (IsFaxText(dwPublicId)) return GetFaxText(pContext, dwPublicId, pszOut, pcbLength);
  TextSetting text{};
  const INT found = LocateText(pContext, dwPublicId, &text);
  if (found != DMA_RESULT_OK) return found;
  const bool scrambled = DMX_IsScrambledSetting(text.wSetting);
  // The size query needs both a null buffer and a zero length. A scrambled setting answers it with
  // the limit for its plain text, which is the length DMA_SetStringData accepts, although the text
  // itself cannot be read.
  if (pszOut == nullptr && *pcbLength == 0) {
    *pcbLength = scrambled ? ScrambledLimit(text.wSetting) : FieldChars(text);
    return DMA_RESULT_BUFFER;
  }
  // The write-only texts are never read back.
  if (scrambled || pszOut == nullptr) return DMA_RESULT_FAILED;
  // The buffer must hold the whole field however short the current text is;
  // DMA_GetStringData_StrLength asks only for the text's own length.
  const DWORD needed = FieldChars(text);
  if (*pcbLength < needed) {
    *pcbLength = needed;
    return DMA_RESULT_BUFFER;
  }
  if (text.bytes) {
    // Copies the field as it stands, including the bytes after the terminator. A text that fills
    // the field arrives without a terminator.
    std::memcpy(pszOut, text.field, needed);
    return DMA_RESULT_OK;
  }
  // The ANSI form with its terminator must fit the field's characters; a text
  // of double-byte characters may not.
  const INT bytes = FieldToAnsi(text, nullptr, 0);
  // With a 66-byte field needed is 33, so 20 double-byte characters, which take 40 bytes and a
  // terminator, are refused even if the caller's buffer is larger.
  if (bytes < 0 || static_cast<DWORD>(bytes) + 1 > needed) return DMA_RESULT_FAILED;
  if (FieldToAnsi(text, pszOut, bytes) != bytes) return DMA_RESULT_FAILED;
  pszOut[bytes] = 0;
  return DMA_RESULT_OK;
}

EXTERN_C INT WINAPI DMA_SetStringData(DmaContext* pContext, DWORD dwPublicId, LPCSTR pszText, DWORD cbLength) {
  if (pContext == nullptr) return DMA_RESULT_FAILED;
  if (IsFaxText(dwPublicId)) {
    if (pContext->pFaxList == nullptr) return DMA_RESULT_UNKNOWN_ID;
    if (pszText == nullptr) return DMA_RESULT_FAILED;
    return SetFaxText(pContext, dwPublicId, pszText, CallerBytes(pszText, cbLength));
  }
  TextSetting text{};
  const INT found = LocateText(pContext, dwPublicId, &text);
  // The lookup comes before the null test of the text, so an unknown identifier or a wrong kind is
  // reported first.
  if (found != DMA_RESULT_OK) return found;
  if (pszText == nullptr) return DMA_RESULT_FAILED;
  if (DMX_IsScrambledSetting(text.wSetting)) {
    // With the usual limit of 13, a length of 13 covers 12 characters and the terminator. A length
    // of 0 is accepted and stores an empty text.
    if (cbLength > ScrambledLimit(text.wSetting)) return DMA_RESULT_TOO_LONG;
    // The length counts the terminator; the text may end sooner.
    return StoreScrambled(text, pszText, CallerBytes(pszText, cbLength > 0 ? cbLength - 1 : 0));
  }
  // The caller's byte length is compared with a count of characters. For wide fields this is a
  // first bound; AnsiToField checks the converted length again.
  if (cbLength > FieldChars(text)) return DMA_RESULT_TOO_LONG;
  if (text.bytes) {
    // The caller's length, never more: the rest of the field is cleared.
    std::memset(text.field, 0, text.row->dwCapacity);
    // Copies exactly cbLength bytes without stopping at a terminator, so the caller must have that
    // many readable bytes. The wide path below stops at the first zero.
    std::memcpy(text.field, pszText, cbLength);
    return DMA_RESULT_OK;
  }
  return AnsiToField(text, pszText, CallerBytes(pszText, cbLength));
}

EXTERN_C INT WINAPI DMA_GetStringData_StrLength(DmaContext* pContext, DWORD dwPublicId, LPSTR pszOut,
                                                DWORD* pcbLength) {
  if (pContext == nullptr || pcbLength == nullptr) return DMA_RESULT_FAILED;
  if (IsFaxText(dwPublicId)) return GetFaxText(pContext, dwPublicId, pszOut, pcbLength);
  TextSetting text{};
  const INT found = LocateText(pContext, dwPublicId, &text);
  if (found != DMA_RESULT_OK) return found;
  const INT bytes = FieldToAnsi(text, nullptr, 0);
  if (bytes < 0) return DMA_RESULT_FAILED;
  const DWORD needed = static_cast<DWORD>(bytes) + 1;
  // A byte text that fills its field has no terminator and needs one byte more than the capacity,
  // so it fails here, while DMA_GetStringData still delivers it.
  if (needed > text.row->dwCapacity) return DMA_RESULT_FAILED;
  // The size query is accepted only with a zero length; a null buffer with another length is an
  // error, unlike the fax texts, where GetFaxText answers with the size.
  if (pszOut == nullptr) {
    if (*pcbLength != 0) return DMA_RESULT_FAILED;
    *pcbLength = needed;
    return DMA_RESULT_BUFFER;
  }
  if (*pcbLength < needed) {
    *pcbLength = needed;
    return DMA_RESULT_BUFFER;
  }
  if (FieldToAnsi(text, pszOut, bytes) != bytes) return DMA_RESULT_FAILED;
  pszOut[bytes] = 0;
  return DMA_RESULT_OK;
}

EXTERN_C INT WINAPI DMA_SetStringData_StrLength(DmaContext* pContext, DWORD dwPublicId, LPCSTR pszText) {
  if (pContext == nullptr) return DMA_RESULT_FAILED;
  if (IsFaxText(dwPublicId)) {
    if (pContext->pFaxList == nullptr) return DMA_RESULT_UNKNOWN_ID;
    if (pszText == nullptr) return DMA_RESULT_FAILED;
    return SetFaxText(pContext, dwPublicId, pszText, static_cast<DWORD>(lstrlenA(pszText)));
  }
  TextSetting text{};
  const INT found = LocateText(pContext, dwPublicId, &text);
  if (found != DMA_RESULT_OK) return found;
  if (pszText == nullptr) return DMA_RESULT_FAILED;
  const DWORD bytes = static_cast<DWORD>(lstrlenA(pszText));
  if (DMX_IsScrambledSetting(text.wSetting)) {
    if (bytes + 1 > ScrambledLimit(text.wSetting)) return DMA_RESULT_TOO_LONG;
    return StoreScrambled(text, pszText, bytes);
  }
  if (text.bytes) {
    // Room for the terminator is required here, so a 25-byte field takes 24 bytes.
    // DMA_SetStringData lets the caller fill the whole field.
    if (bytes > text.row->dwCapacity - 1) return DMA_RESULT_TOO_LONG;
  } else {
    // A null output only measures the text. Checking the result now gives DMA_RESULT_TOO_LONG for
    // an overlong text before AnsiToField converts into its buffer of field size.
    const INT chars = DMX_AnsiToWide(pszText, static_cast<INT>(bytes), nullptr, 0);
    if (chars < 0) return DMA_RESULT_FAILED;
    if (static_cast<DWORD>(chars) + 1 > text.row->dwCapacity / 2) return DMA_RESULT_TOO_LONG;
  }
  return SetText(text, pszText, bytes);
}

EXTERN_C INT WINAPI DMA_GetLogFontData(DmaContext* pContext, DWORD dwPublicId, DmaAnsiFont* pFont,
                                       DWORD* pcbLength) {
  if (pContext == nullptr || pcbLength == nullptr) return DMA_RESULT_FAILED;
  if (IsFaxText(dwPublicId)) return DMA_RESULT_TEXT_KIND;
  WORD setting = 0;
  const DmaIdEntry* row = nullptr;
  BYTE* field = nullptr;
  const INT found = LocateOfKind(pContext, dwPublicId, DMA_TYPE_FONT, &setting, &row, &field);
  if (found != DMA_RESULT_OK) return found;
  if (pFont == nullptr) {
    if (*pcbLength != 0) return DMA_RESULT_FAILED;
    *pcbLength = sizeof(DmaAnsiFont);
    return DMA_RESULT_BUFFER;
  }
  if (*pcbLength < sizeof(DmaAnsiFont)) {
    *pcbLength = sizeof(DmaAnsiFont);
    return DMA_RESULT_BUFFER;
  }
  // The font is assembled in a local copy and handed over at the end, so a face name that cannot
  // be converted leaves the caller's structure unchanged.
  DmaAnsiFont font{};
  LONG* numbers[5] = {&font.lHeight, &font.lWidth, &font.lEscapement, &font.lOrientation, &font.lWeight};
  if (DM_ANSI_BUILD) {
    // Five 16-bit numbers, eight bytes, a 32-byte face name.
    for (int i = 0; i < 5; ++i) *numbers[i] = static_cast<SHORT>(LE_ReadWord(field + 2 * i));
    // The offsets follow from the widths: 5 * 2 = 10 for the eight bytes, 10 + 8 = 18 for the face
    // name, 18 + 32 = 50 in all. The numbers above go through SHORT to keep their sign, so 0xFFF4
    // becomes -12.
    std::memcpy(font.abBytes, field + 10, sizeof(font.abBytes));
    std::memcpy(font.szFaceName, field + 18, sizeof(font.szFaceName));
  } else {
    for (int i = 0; i < 5; ++i) *numbers[i] = static_cast<LONG>(LE_ReadDword(field + 4 * i));
    std::memcpy(font.abBytes, field + offsetof(LOGFONTW, lfItalic), sizeof(font.abBytes));
    const BYTE* face = field + offsetof(LOGFONTW, lfFaceName);
    // The search stops after 64 bytes, so a stored name without a terminator cannot run past the
    // face field; at most 32 characters reach the array below.
    const DWORD units = DMX_TextUnits(face, LF_FACESIZE * 2);
    WCHAR wide[LF_FACESIZE] = {};
    for (DWORD i = 0; i < units; ++i) wide[i] = static_cast<WCHAR>(LE_ReadWord(face + 2 * i));
    const INT bytes = DMX_WideToAnsi(wide, static_cast<INT>(units), font.szFaceName, sizeof(font.szFaceName));
    if (bytes < 0) return DMA_RESULT_FAILED;
    // A face that fills all 32 bytes keeps them all, as a LOGFONTA would.
  }
  std::memcpy(pFont, &font, sizeof(font));
  return DMA_RESULT_OK;
}

EXTERN_C INT WINAPI DMA_SetLogFontData(DmaContext* pContext, DWORD dwPublicId, const DmaAnsiFont* pFont,
                                       DWORD cbLength) {
  if (pContext == nullptr) return DMA_RESULT_FAILED;
  if (IsFaxText(dwPublicId)) return DMA_RESULT_TEXT_KIND;
  WORD setting = 0;
  const DmaIdEntry* row = nullptr;
  BYTE* field = nullptr;
  const INT found = LocateOfKind(pContext, dwPublicId, DMA_TYPE_FONT, &setting, &row, &field);
  if (found != DMA_RESULT_OK) return found;
  if (pFont == nullptr) return DMA_RESULT_FAILED;
  if (cbLength > sizeof(DmaAnsiFont)) return DMA_RESULT_TOO_LONG;
  const LONG numbers[5] = {pFont->lHeight, pFont->lWidth, pFont->lEscapement, pFont->lOrientation,
                           pFont->lWeight};
  // The face name may use all 32 bytes without a terminator, so its length is found within the
  // field and not with a string function.
  const DWORD faceBytes = CallerBytes(pFont->szFaceName, sizeof(pFont->szFaceName));
  if (DM_ANSI_BUILD) {
    for (int i = 0; i < 5; ++i) LE_WriteWord(field + 2 * i, static_cast<WORD>(numbers[i]));
    std::memcpy(field + 10, pFont->abBytes, sizeof(pFont->abBytes));
    std::memset(field + 18, 0, sizeof(pFont->szFaceName));
    std::memcpy(field + 18, pFont->szFaceName, faceBytes);
  } else {
    WCHAR wide[LF_FACESIZE] = {};
    // The conversion comes before the first write, so a name that cannot be converted leaves the
    // stored font as it was.
    const INT chars = DMX_AnsiToWide(pFont->szFaceName, static_cast<INT>(faceBytes), wide, LF_FACESIZE);
    if (chars < 0) return DMA_RESULT_FAILED;
    for (int i = 0; i < 5; ++i) {
      // The numbers are cut to 16 bits and widened again with their sign, so the wide field holds
      // the same range as the ANSI one: -12 stays -12, while 70000 becomes 4464.
      LE_WriteDword(field + 4 * i, static_cast<DWORD>(static_cast<LONG>(static_cast<SHORT>(numbers[i]))));
    }
    std::memcpy(field + offsetof(LOGFONTW, lfItalic), pFont->abBytes, sizeof(pFont->abBytes));
    BYTE* face = field + offsetof(LOGFONTW, lfFaceName);
    // Clearing the whole name first removes the tail of a longer old name and supplies the
    // terminator for a shorter new one.
    std::memset(face, 0, LF_FACESIZE * 2);
    for (INT i = 0; i < chars; ++i) LE_WriteWord(face + 2 * i, wide[i]);
  }
  return DMA_RESULT_OK;
}
