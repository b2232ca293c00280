// The fax recipient list, copies of its parts, and the PJL fax attribute line.
#include "stores/fax_records.h"

#include <cstring>
#include <string>

#include "le_bytes.h"
#include "stores/chunked_data.h"
#include "utilities.h"

namespace {

using FaxText = std::basic_string<WCHAR>;

// A text field of cchField code units, up to its first NUL.
FaxText FaxFieldText(const BYTE* pEntry, size_t offset, size_t cchField) {
  FaxText text;
  for (size_t i = 0; i < cchField; ++i) {
    // The entry is raw bytes here, so unit i lies at offset + 2 * i. A field filled to its last
    // unit has no NUL and ends at cchField instead.
    const WCHAR c = static_cast<WCHAR>(LE_ReadWord(pEntry + offset + 2 * i));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

// A text bounded by its array (a record filled by the caller).
FaxText FaxBoundedText(const WCHAR* psz, size_t cchField) {
  FaxText text;
  // The index is tested before the unit is read: a six-unit prefix can fill its array without a
  // NUL, and psz[6] lies outside it.
  for (size_t i = 0; i < cchField && psz[i] != 0; ++i) text.push_back(psz[i]);
  return text;
}

// A character that would end the quoted attribute or start a new PJL line.
bool FaxHasUnsafeChar(const FaxText& text) {
  for (WCHAR c : text) {
    // Every unit below 0x20 counts, so a tab rejects the text just as CR or LF does. An empty text
    // passes.
    if (c < 0x20 || c == 0x7F || c == '"') return true;
  }
  return false;
}

// The ANSI bytes of a text, or false when it cannot be converted.
bool FaxToAnsi(const FaxText& text, std::string* pOut) {
  pOut->clear();
  if (text.empty()) return true;
  LPSTR ansi = nullptr;
  INT cb = 0;
  if (!UTIL_WideToBytesAlloc(text.c_str(), &ansi, &cb, CP_ACP)) return false;
  // The bytes are copied into the string so that the converter's global block can be freed here
  // and callers have nothing to release.
  pOut->assign(ansi, static_cast<size_t>(cb > 0 ? cb : 0));
  GlobalFree(ansi);
  return true;
}

// A text of field 4 or 6 as the line carries it, and the ANSI length of its
// plain form: scrambled in the encoded form, or as stored when it already is.
bool FaxFieldForLine(const FaxText& text, bool fEncoded, bool fAlreadyEncoded, std::string* pOut, INT* pcbPlain) {
  // The plain form transforms nothing and does not look at fAlreadyEncoded; the length is simply
  // that of the bytes sent.
  if (!fEncoded) {
    if (!FaxToAnsi(text, pOut)) return false;
    *pcbPlain = static_cast<INT>(pOut->size());
    return true;
  }
  std::string plain;
  LPWSTR transformed = nullptr;
  if (fAlreadyEncoded) {
    // The stored text is already scrambled, so it goes out as it is and is decoded only to measure
    // the plain length.
    if (!CODEC_TransformText(CODEC_TRANSFORM_DECODE, text.c_str(), &transformed)) return false;
    const bool ok = FaxToAnsi(transformed, &plain) && FaxToAnsi(text, pOut);
    GlobalFree(transformed);
    *pcbPlain = static_cast<INT>(plain.size());
    return ok;
  }
  if (!CODEC_TransformText(CODEC_TRANSFORM_ENCODE, text.c_str(), &transformed)) return false;
  // The mirror case: the scrambled text goes out and the original is converted only for its
  // length. Both conversions must succeed before the result may be used.
  const bool ok = FaxToAnsi(transformed, pOut) && FaxToAnsi(text, &plain);
  GlobalFree(transformed);
  *pcbPlain = static_cast<INT>(plain.size());
  return ok;
}

// "%04d" of a 16-bit setting.
std::string FaxFourDigits(WORD w) {
  char digits[8];
  // Eight bytes hold the largest WORD, "65535", with its NUL. A value of 7 becomes "0007".
  wsprintfA(digits, "%04d", static_cast<INT>(w));
  return digits;
}

}  // namespace

BYTE* FAXR_GetFaxSendList(HANDLE hPrinter, DWORD* pcbLength) {
  if (pcbLength != nullptr) *pcbLength = 0;
  if (hPrinter == nullptr || pcbLength == nullptr) return nullptr;
  BYTE* pData = nullptr;
  if (!PRND_ReadChunkedData(hPrinter, &pData, pcbLength, TEXT("FaxSendList"), TEXT("FaxSendListSize")))
    return nullptr;
  return pData;
}

// Both sources end in the same check, so a caller's record is held to the same rules as the stored
// list. cbLength matters only when pRecord is given; without a record the length comes from the
// printer data.
BYTE* FAXR_GetFaxList(HANDLE hPrinter, DWORD cbLength, const BYTE* pRecord, WORD* pwCount) {
  if (pwCount != nullptr) *pwCount = 0;
  BYTE* pList = nullptr;
  DWORD cbList = 0;
  if (pRecord != nullptr) {
    if (cbLength < FAXR_HEADER_SIZE) return nullptr;
    pList = static_cast<BYTE*>(GlobalAlloc(GPTR, cbLength));
    if (pList == nullptr) return nullptr;
    memcpy(pList, pRecord, cbLength);
    cbList = cbLength;
  } else {
    pList = FAXR_GetFaxSendList(hPrinter, &cbList);
    if (pList == nullptr) return nullptr;
  }
  // The size test must come first, because the signature and the count are read from the header.
  // The length must match exactly: a count of 2 needs 1,442 + 2 * 742 = 2,926 bytes, and a longer
  // block is refused too.
  if (cbList < FAXR_HEADER_SIZE || !FAXR_HasListSignature(pList) ||
      cbList != FAXR_ListSize(FAXR_ListCount(pList))) {
    GlobalFree(pList);
    return nullptr;
  }
  if (pwCount != nullptr) *pwCount = FAXR_ListCount(pList);
  return pList;
}

BOOL FAXR_FreeFaxList(BYTE* pList) {
  if (pList != nullptr) GlobalFree(pList);
  return TRUE;
}

// No lengths are passed, so pList must hold a whole header, as every list from FAXR_GetFaxList
// does, and pHeader must have room for one.
BOOL FAXR_CopyHeader(const BYTE* pList, BYTE* pHeader) {
  if (pList == nullptr || pHeader == nullptr) return FALSE;
  memcpy(pHeader, pList, FAXR_HEADER_SIZE);
  return TRUE;
}

BOOL FAXR_CopyEntry(const BYTE* pList, WORD wIndex, BYTE* pEntry) {
  if (pList == nullptr || pEntry == nullptr || wIndex >= FAXR_ListCount(pList)) return FALSE;
  // Entry wIndex starts where a list of wIndex entries would end: entry 0 at byte 1,442, entry 1
  // at 2,184.
  memcpy(pEntry, pList + FAXR_ListSize(wIndex), FAXR_ENTRY_SIZE);
  return TRUE;
}

BOOL FAXR_PadNumberList(LPCWSTR pszList, LPWSTR pszOut, INT cchOut) {
  if (pszList == nullptr || pszOut == nullptr || cchOut <= 0) return FALSE;
  FaxText padded;
  // An empty list succeeds with an empty result. An empty item does not: "1,,2" and "1," both
  // reach the length test below with zero characters.
  if (pszList[0] != 0) {
    const WCHAR* p = pszList;
    for (;;) {
      const WCHAR* pEnd = p;
      while (*pEnd != 0 && *pEnd != ',') ++pEnd;
      const size_t cchItem = static_cast<size_t>(pEnd - p);
      // Only the length of an item is tested, not whether it consists of digits.
      if (cchItem < 1 || cchItem > 2) return FALSE;
      padded.append(cchItem == 1 ? TEXT("000") : TEXT("00"));
      padded.append(p, cchItem);
      if (*pEnd == 0) break;
      p = pEnd + 1;
    }
  }
  // Eighty characters are 20 items. The second test keeps a unit free for the NUL, and pszOut is
  // not written when either test fails.
  if (padded.size() > static_cast<size_t>(FAXR_MAX_PADDED_LIST) || padded.size() >= static_cast<size_t>(cchOut))
    return FALSE;
  memcpy(pszOut, padded.c_str(), (padded.size() + 1) * sizeof(WCHAR));
  return TRUE;
}

// The text is assembled in pieces while two lengths are kept beside it: cbMain for the recipient
// with fields 1 to 4, cbExtra for fields 5 and 6. The limits are checked on these lengths and the
// buffer on the finished line, so pszOut is written only on success.
BOOL FAXR_BuildJobAttributes(INT nMode, const BYTE* pEntry, const FaxDialSettings* pDial, INT cbBuffer,
                             BOOL fJobAttr, BOOL fAlreadyEncoded, LPSTR pszOut, INT* pnLength) {
  if (pnLength == nullptr) return FALSE;
  *pnLength = 0;
  if (pEntry == nullptr || pDial == nullptr) return FALSE;
  const bool fEncoded = nMode == FAXR_MODE_ENCODED;
  const FaxText number = FaxFieldText(pEntry, offsetof(FaxListEntry, szNumber), 129);
  // The number is tested before the branch because both kinds of recipient send it.
  if (FaxHasUnsafeChar(number)) return FALSE;

  std::string text;
  std::string piece;
  INT cbMain = 0;
  INT cbExtra = 0;
  if (LE_ReadWord(pEntry + offsetof(FaxListEntry, wKind)) == 1) {
    if (!FaxToAnsi(number, &piece)) return FALSE;
    // This kind carries no prefix and no fields; the two quotes count towards the main length.
    text = "'" + piece + "'";
    cbMain = static_cast<INT>(text.size());
  } else {
    const WORD wPrefixChoice = LE_ReadWord(pEntry + offsetof(FaxListEntry, wPrefix));
    FaxText prefix;
    // The flag follows the prefix choice and later selects "{21}" or "{20}", so prefix and flag
    // must be taken from the same case.
    WORD wFlag = pDial->wNoPrefixFlag;
    if (wPrefixChoice == 2) {
      prefix = FaxBoundedText(pDial->szFirstPrefix, 6);
      wFlag = pDial->wFirstPrefixFlag;
    } else if (wPrefixChoice == 1) {
      prefix = FaxBoundedText(pDial->szSecondPrefix, 6);
      wFlag = pDial->wSecondPrefixFlag;
    }
    if (FaxHasUnsafeChar(prefix) || !FaxToAnsi(prefix + number, &text)) return FALSE;
    cbMain = static_cast<INT>(text.size());

    const WORD wChoice = LE_ReadWord(pEntry + offsetof(FaxListEntry, wFieldChoice));
    if (wChoice == 2) {
      const FaxText list = FaxFieldText(pEntry, offsetof(FaxListEntry, szField1List), 60);
      WCHAR padded[FAXR_MAX_PADDED_LIST + 1];
      if (FaxHasUnsafeChar(list) || !FAXR_PadNumberList(list.c_str(), padded, FAXR_MAX_PADDED_LIST + 1) ||
          !FaxToAnsi(padded, &piece))
        return FALSE;
      const bool fOn = LE_ReadWord(pEntry + offsetof(FaxListEntry, wField1Switch)) == 1;
      // With number 1, the switch on and the list "1,23", the field is "{10001100010023}": the
      // tag, "0001", "1", "00010023" and the brace, 16 bytes in all.
      const std::string field = "{1" + FaxFourDigits(LE_ReadWord(pEntry + offsetof(FaxListEntry, wField1Number))) +
                                (fOn ? "1" : "0") + piece + "}";
      text += field;
      cbMain += static_cast<INT>(field.size());
    } else if (wChoice == 1) {
      const FaxText field4 = FaxFieldText(pEntry, offsetof(FaxListEntry, szField4Text), 9);
      std::string field = "{4" + FaxFourDigits(LE_ReadWord(pEntry + offsetof(FaxListEntry, wField4Number)));
      INT cbPlain = 0;
      if (FaxHasUnsafeChar(field4)) return FALSE;
      if (!field4.empty()) {
        if (!FaxFieldForLine(field4, fEncoded, fAlreadyEncoded, &piece, &cbPlain)) return FALSE;
        field += piece;
      }
      field += "}";
      text += field;
      // The plain length is counted even when the scrambled text was appended, so the limit does
      // not depend on the length of the encoded form.
      cbMain += 7 + cbPlain;  // "{4", four digits and "}" with the plain text
    }
    const std::string field2 = wFlag != 0 ? "{21}" : "{20}";
    static const char* const kFaxField3Codes[] = {"{30}", "{32}", "{34}"};
    const WORD wField3 = LE_ReadWord(pEntry + offsetof(FaxListEntry, wField3));
    // The value indexes the three codes above, so anything beyond 2 must be refused before the
    // lookup.
    if (wField3 > 2) return FALSE;
    text += field2;
    text += kFaxField3Codes[wField3];
    // Fields 2 and 3 are four bytes each, whichever codes were chosen.
    cbMain += 8;

    const FaxText field5 = FaxFieldText(pEntry, offsetof(FaxListEntry, szField5Text), 21);
    if (FaxHasUnsafeChar(field5)) return FALSE;
    if (!field5.empty()) {
      if (!FaxToAnsi(field5, &piece)) return FALSE;
      text += "{5" + piece + "}";
      cbExtra += 3 + static_cast<INT>(piece.size());
    }
    const FaxText field6 = FaxFieldText(pEntry, offsetof(FaxListEntry, szField6Text), 21);
    if (FaxHasUnsafeChar(field6)) return FALSE;
    if (!field6.empty()) {
      INT cbPlain = 0;
      if (!FaxFieldForLine(field6, fEncoded, fAlreadyEncoded, &piece, &cbPlain)) return FALSE;
      text += "{6" + piece + "}";
      // Two texts of 20 single-byte characters give 23 + 23 = 46, exactly the limit for the extra
      // fields.
      cbExtra += 3 + cbPlain;
    }
  }
  // Only this failure reports -1, which lets a caller tell an overlong recipient from the other
  // failures, where the length stays 0.
  if (cbMain > FAXR_MAX_MAIN_LENGTH || cbExtra > FAXR_MAX_EXTRA_LENGTH) {
    *pnLength = -1;
    return FALSE;
  }
  std::string line;
  if (fJobAttr) line = "@PJL SET JOBATTR=\"";
  line += fEncoded ? "@FAEN=" : "@FANU=";
  line += text;
  if (fJobAttr) line += "\"";
  line += "\r\n";
  // The buffer must also take the NUL, which the reported length leaves out. A buffer that is too
  // small fails with length 0.
  if (pszOut == nullptr || cbBuffer <= 0 || line.size() + 1 > static_cast<size_t>(cbBuffer)) return FALSE;
  memcpy(pszOut, line.c_str(), line.size() + 1);
  *pnLength = static_cast<INT>(line.size());
  return TRUE;
}

BOOL FAXR_WideToAnsi(LPCWSTR pszText, LPSTR* ppszOut, INT* pcbLength) {
  return UTIL_WideToBytesAlloc(pszText, ppszOut, pcbLength, CP_ACP);
}

BOOL FAXR_AnsiToWide(LPCSTR pszText, LPWSTR* ppszOut, INT* pcchLength) {
  return UTIL_BytesToWideAlloc(pszText, ppszOut, pcchLength, CP_ACP);
}
