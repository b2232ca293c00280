// Loading one database file into memory, the checked reads at its position,
// the header and its version text, and the property block.
#include <windows.h>

#include <cstring>

#include "ddd_internal.h"
#include "le_bytes.h"

namespace {

// The shape of each property of the block: a count of 0 means the property
// starts with its own u16 count; an element size of 0 means strings.
struct PropertyShape {
  WORD id;
  WORD count;
  WORD cbElement;
};

constexpr PropertyShape kProperties[] = {
    {0, 1, 4},  {1, 1, 2},  {2, 1, 4},  {3, 0, 2},  {4, 1, 2},  {5, 1, 1},  {6, 1, 4},
    {7, 1, 1},  {8, 1, 4},  {9, 1, 4},  {10, 1, 2}, {11, 1, 4}, {12, 1, 4}, {13, 1, 0},
    {14, 0, 1}, {15, 1, 4}, {16, 1, 2}, {17, 1, 0}, {18, 1, 0}, {19, 1, 0}, {20, 1, 0},
    {21, 1, 0}, {22, 1, 0}, {23, 1, 1}, {24, 1, 2}, {25, 1, 2}, {26, 1, 4}, {27, 0, 2},
    {28, 0, 0}, {29, 1, 0}, {30, 1, 0}, {31, 1, 0}, {32, 1, 0}, {33, 1, 0}, {34, 0, 2},
    {35, 0, 0}, {36, 0, 0}, {37, 1, 0}, {38, 1, 0}, {39, 0, 4}, {40, 1, 2}, {41, 1, 2},
};
constexpr WORD kPropertyEnd = 42;
static_assert(sizeof(kProperties) / sizeof(kProperties[0]) == kPropertyEnd);

// The second capability word exists for readers from this level on.
constexpr WORD kSecondCapabilityProperty = 39;

BOOL IsLoaded(const ModelDatabase* pDb) {
  return pDb != nullptr && pDb->open != 0 && pDb->data != nullptr;
}

// Reads the element count of the property at the position.
WORD ReadCount(ModelDatabase* pDb, const PropertyShape& shape, WORD* pwCount) {
  if (shape.count != 0) {
    *pwCount = shape.count;
    return DDD_OK;
  }
  return DddReadWord(pDb, pwCount);
}

// Skips one property from its start.
WORD SkipProperty(ModelDatabase* pDb, const PropertyShape& shape) {
  WORD count = 0;
  WORD status = ReadCount(pDb, shape, &count);
  if (status != DDD_OK) return status;
  if (shape.cbElement != 0) return DddSkip(pDb, static_cast<DWORD>(count) * shape.cbElement);
  for (WORD i = 0; i < count; ++i) {
    WORD cb = 0;
    if ((status = DddReadWord(pDb, &cb)) != DDD_OK || (status = DddSkip(pDb, cb)) != DDD_OK) return status;
  }
  return DDD_OK;
}

// Positions the file at the start of a property and answers its shape.
WORD LocateProperty(ModelDatabase* pDb, WORD wProperty, const PropertyShape** ppShape) {
  if (!IsLoaded(pDb) || wProperty >= kPropertyEnd) return DDD_ERROR;
  if (wProperty == kSecondCapabilityProperty && pDb->level < DDD_LEVEL_5632) return DDD_ERROR;
  WORD status = DddSeek(pDb, DDD_HEADER_SIZE);
  for (WORD i = 0; status == DDD_OK && i < wProperty; ++i) status = SkipProperty(pDb, kProperties[i]);
  if (status != DDD_OK) return status;
  *ppShape = &kProperties[wProperty];
  return DDD_OK;
}

// Converts at most cbMax bytes of plain ANSI text, up to its NUL.
WORD AnsiToNewWide(const BYTE* pText, DWORD cbMax, LPWSTR* ppszOut) {
  DWORD cb = 0;
  while (cb < cbMax && pText[cb] != 0) ++cb;
  const int chars = cb == 0 ? 0
                            : MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCCH>(pText),
                                                  static_cast<int>(cb), nullptr, 0);
  if (cb != 0 && chars <= 0) return DDD_NO_MEMORY;
  LPWSTR text = static_cast<LPWSTR>(DddAlloc((static_cast<SIZE_T>(chars) + 1) * sizeof(WCHAR)));
  if (text == nullptr) return DDD_NO_MEMORY;
  if (chars > 0 && MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCCH>(pText), static_cast<int>(cb), text,
                                       chars) != chars) {
    DddFree(text);
    return DDD_NO_MEMORY;
  }
  *ppszOut = text;
  return DDD_OK;
}

BOOL IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// ---- memory -------------------------------------------------------------------

LPVOID DddAlloc(SIZE_T cb) {
  return GlobalAlloc(GPTR, cb);
}

void DddFree(LPVOID p) {
  if (p != nullptr) GlobalFree(p);
}

void DDD_FreeMemory(LPVOID pMemory) {
  DddFree(pMemory);
}

// ---- reads at the position ----------------------------------------------------

DWORD DddBytesLeft(const ModelDatabase* pDb) {
  if (!IsLoaded(pDb) || pDb->position > pDb->length) return 0;
  return pDb->length - pDb->position;
}

const BYTE* DddPeek(const ModelDatabase* pDb, DWORD cb) {
  if (!IsLoaded(pDb) || DddBytesLeft(pDb) < cb) return nullptr;
  return pDb->data + pDb->position;
}

WORD DddReadBytes(ModelDatabase* pDb, LPVOID pOut, DWORD cb) {
  const BYTE* p = DddPeek(pDb, cb);
  if (p == nullptr) return DDD_ERROR;
  if (cb != 0) memcpy(pOut, p, cb);
  pDb->position += cb;
  return DDD_OK;
}

WORD DddReadByte(ModelDatabase* pDb, BYTE* pOut) {
  return DddReadBytes(pDb, pOut, 1);
}

WORD DddReadWord(ModelDatabase* pDb, WORD* pOut) {
  BYTE b[2];
  if (DddReadBytes(pDb, b, 2) != DDD_OK) return DDD_ERROR;
  *pOut = LE_ReadWord(b);
  return DDD_OK;
}

WORD DddReadDword(ModelDatabase* pDb, DWORD* pOut) {
  BYTE b[4];
  if (DddReadBytes(pDb, b, 4) != DDD_OK) return DDD_ERROR;
  *pOut = LE_ReadDword(b);
  return DDD_OK;
}

WORD DddSkip(ModelDatabase* pDb, DWORD cb) {
  if (DddPeek(pDb, cb) == nullptr) return DDD_ERROR;
  pDb->position += cb;
  return DDD_OK;
}

WORD DddSeek(ModelDatabase* pDb, DWORD position) {
  if (!IsLoaded(pDb) || position > pDb->length) return DDD_ERROR;
  pDb->position = position;
  return DDD_OK;
}

// ---- loading --------------------------------------------------------------------

// Copies the whole file into memory. The main file creates the string cache;
// a companion shares its main file's.
WORD DddLoadFile(LPCWSTR pszPath, ModelDatabase* pDb, WORD wKind, ModelDatabase* pMain) {
  HANDLE file = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return DDD_ERROR;
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  // A file shorter than the header holds no database.
  if ((size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0 || size < DDD_HEADER_SIZE) {
    CloseHandle(file);
    return DDD_ERROR;
  }
  // The file is read into the database's own copy. A read, not a view: the
  // model is opened several times per page, and mapping and unmapping a view
  // each time costs more than reading a few kilobytes.
  BYTE* copy = static_cast<BYTE*>(DddAlloc(size));
  WORD status = copy == nullptr ? DDD_NO_MEMORY : DDD_OK;
  for (DWORD done = 0; status == DDD_OK && done < size;) {
    DWORD got = 0;
    if (!ReadFile(file, copy + done, size - done, &got, nullptr) || got == 0) {
      status = DDD_ERROR;
    } else {
      done += got;
    }
  }
  CloseHandle(file);
  if (status != DDD_OK) DddFree(copy);
  if (status != DDD_OK) return status;

  ModelStringCache* cache = nullptr;
  if (wKind == DDD_KIND_MAIN) {
    cache = static_cast<ModelStringCache*>(DddAlloc(sizeof(ModelStringCache)));
    if (cache == nullptr) {
      DddFree(copy);
      return DDD_NO_MEMORY;
    }
    cache->fResourceRefs = 1;
  } else {
    cache = pMain->strings;
  }
  pDb->data = copy;
  pDb->length = size;
  pDb->position = 0;
  pDb->kind = wKind;
  pDb->mainLink = wKind == DDD_KIND_MAIN ? nullptr : pMain;
  pDb->strings = cache;
  pDb->open = 1;
  pDb->loaded = 1;
  pDb->recordIndex = nullptr;
  // Without an index (no memory for it) lookups walk the sections instead.
  if (wKind == DDD_KIND_MAIN) DddBuildRecordIndex(pDb);
  return DDD_OK;
}

WORD DDD_CloseDatabase(ModelDatabase* pDatabase) {
  if (pDatabase == nullptr || pDatabase->open == 0) return DDD_ERROR;
  DddFreeRecordIndex(pDatabase);
  // Records kept by the main file's index may have been read from this file.
  if (pDatabase->kind == DDD_KIND_COMPANION) DddForgetKeptRecords(pDatabase->mainLink);
  DddFree(pDatabase->data);
  if (pDatabase->kind == DDD_KIND_MAIN && pDatabase->strings != nullptr) {
    DddReleaseStringCache(pDatabase->strings);
    DddFree(pDatabase->strings);
  }
  pDatabase->data = nullptr;
  pDatabase->strings = nullptr;
  pDatabase->mainLink = nullptr;
  pDatabase->open = 0;
  pDatabase->loaded = 0;
  pDatabase->length = 0;
  pDatabase->position = 0;
  return DDD_OK;
}

// ---- header --------------------------------------------------------------------

DWORD DDD_ComposeVersion(WORD a, WORD b, WORD c) {
  return (static_cast<DWORD>(a) << 24) + (static_cast<DWORD>(b) << 16) + c;
}

WORD DDD_ParseVersionText(const char* pszText, DWORD cbText, WORD* pA, WORD* pB, WORD* pC) {
  if (pszText == nullptr || pA == nullptr || pB == nullptr || pC == nullptr) return DDD_ERROR;
  DWORD end = 0;
  while (end < cbText && pszText[end] != 0) ++end;
  DWORD i = 0;
  while (i < end && pszText[i] != ':') ++i;
  if (i == end) return DDD_ERROR;
  ++i;
  // Digits are capped as they are read so that a long run cannot overflow.
  auto digits = [&](DWORD* pValue) {
    DWORD value = 0;
    while (i < end && IsDigit(pszText[i])) {
      value = value * 10 + static_cast<DWORD>(pszText[i] - '0');
      if (value > 0xFFFFF) value = 0xFFFFF;
      ++i;
    }
    *pValue = value;
  };
  DWORD a = 0, b = 0, c = 0;
  digits(&a);
  if (i >= end) return DDD_ERROR;  // ends inside the first number
  ++i;                             // one separator
  digits(&b);
  if (i >= end) return DDD_ERROR;  // no separator after the second number
  ++i;
  if (i >= end) return DDD_ERROR;  // ends right after it
  digits(&c);
  if (a > 255 || b > 255 || c > 65535) return DDD_ERROR;
  *pA = static_cast<WORD>(a);
  *pB = static_cast<WORD>(b);
  *pC = static_cast<WORD>(c);
  return DDD_OK;
}

WORD DDD_ReadHeaderRecord(ModelDatabase* pDatabase, DddHeaderRecord** ppHeader) {
  if (ppHeader == nullptr) return DDD_ERROR;
  *ppHeader = nullptr;
  if (!IsLoaded(pDatabase) || pDatabase->length < DDD_HEADER_SIZE) return DDD_ERROR;
  const BYTE* h = pDatabase->data;
  WORD a = 0, b = 0, c = 0;
  WORD status =
      DDD_ParseVersionText(reinterpret_cast<const char*>(h + DDD_HEADER_VERSION_OFFSET), DDD_HEADER_VERSION_SIZE,
                           &a, &b, &c);
  if (status != DDD_OK) return status;
  auto* header = reinterpret_cast<DddHeaderRecord*>(DDD_NewRecord(pDatabase, DDD_REC_HEADER));
  if (header == nullptr) return DDD_NO_MEMORY;
  header->wVersionA = a;
  header->wVersionB = b;
  header->wVersionC = c;
  // The level is the one big-endian field of the file.
  header->dwLevel = (static_cast<DWORD>(h[DDD_HEADER_LEVEL_OFFSET]) << 24) |
                    (static_cast<DWORD>(h[DDD_HEADER_LEVEL_OFFSET + 1]) << 16) |
                    (static_cast<DWORD>(h[DDD_HEADER_LEVEL_OFFSET + 2]) << 8) | h[DDD_HEADER_LEVEL_OFFSET + 3];
  if ((status = AnsiToNewWide(h + DDD_HEADER_IDENT_OFFSET, DDD_HEADER_IDENT_SIZE, &header->pszIdentification)) !=
          DDD_OK ||
      (status = AnsiToNewWide(h + DDD_HEADER_MODEL_OFFSET, DDD_HEADER_MODEL_SIZE, &header->pszModelName)) !=
          DDD_OK ||
      (status = AnsiToNewWide(h + DDD_HEADER_COMPANION_OFFSET, DDD_HEADER_COMPANION_SIZE,
                              &header->pszCompanionName)) != DDD_OK) {
    ModelRecord* record = &header->head;
    DDD_FreeRecord(&record, -1);
    return status;
  }
  *ppHeader = header;
  return DDD_OK;
}

// Reads the header into the database: version (checked against its range) and
// level. On success *ppHeader keeps the header record when asked for.
WORD DddCheckVersion(ModelDatabase* pDb, DddHeaderRecord** ppHeader) {
  DddHeaderRecord* header = nullptr;
  WORD status = DDD_ReadHeaderRecord(pDb, &header);
  if (status != DDD_OK) return status;
  const DWORD version = DDD_ComposeVersion(header->wVersionA, header->wVersionB, header->wVersionC);
  // The parser already refuses numbers beyond these; the range is kept as the
  // file's contract.
  if (version > DDD_ComposeVersion(255, 255, 65535)) status = DDD_BAD_VERSION;
  pDb->version = version;
  pDb->level = header->dwLevel;
  if (status == DDD_OK && ppHeader != nullptr) {
    *ppHeader = header;
  } else {
    ModelRecord* record = &header->head;
    DDD_FreeRecord(&record, -1);
  }
  return status;
}

// ---- properties ---------------------------------------------------------------

namespace {

// Positions the file at the first element of a property of the wanted kind
// (strings or numbers) and answers its element count.
WORD LocateElements(ModelDatabase* pDb, WORD wProperty, BOOL fStrings, WORD* pwCount) {
  const PropertyShape* shape = nullptr;
  WORD status = LocateProperty(pDb, wProperty, &shape);
  if (status != DDD_OK) return status;
  if ((shape->cbElement == 0) != (fStrings != FALSE)) return DDD_ERROR;
  return ReadCount(pDb, *shape, pwCount);
}

// Positions the file at the length of element wIndex of a string property.
WORD LocateString(ModelDatabase* pDb, WORD wProperty, WORD wIndex) {
  WORD count = 0;
  WORD status = LocateElements(pDb, wProperty, TRUE, &count);
  if (status != DDD_OK) return status;
  if (wIndex >= count) return DDD_ERROR;
  for (WORD i = 0; i < wIndex; ++i) {
    WORD cb = 0;
    if ((status = DddReadWord(pDb, &cb)) != DDD_OK || (status = DddSkip(pDb, cb)) != DDD_OK) return status;
  }
  return DDD_OK;
}

}  // namespace

WORD DDD_ReadProperty(ModelDatabase* pDatabase, WORD wProperty, WORD cbElement, WORD wIndex, LPVOID pDest) {
  if (pDest == nullptr || cbElement == 0) return DDD_ERROR;
  WORD count = 0;
  WORD status = LocateElements(pDatabase, wProperty, FALSE, &count);
  if (status != DDD_OK) return status;
  if (count == 0) return DDD_ERROR;
  // An index at or beyond the count reads the first element.
  if (wIndex > 0 && wIndex < count) {
    if ((status = DddSkip(pDatabase, static_cast<DWORD>(wIndex) * cbElement)) != DDD_OK) return status;
  }
  return DddReadBytes(pDatabase, pDest, cbElement);
}

DWORD DDD_GetPropertyValue(ModelDatabase* pDatabase, WORD wProperty, WORD cbElement, WORD wIndex) {
  if (cbElement != 1 && cbElement != 2 && cbElement != 4) return 0;
  BYTE value[4] = {};
  if (DDD_ReadProperty(pDatabase, wProperty, cbElement, wIndex, value) != DDD_OK) return 0;
  return static_cast<DWORD>(LE_ReadBytes(value, cbElement));
}

WORD DDD_GetPropertyCount(ModelDatabase* pDatabase, WORD wProperty) {
  const PropertyShape* shape = nullptr;
  WORD count = 0;
  if (LocateProperty(pDatabase, wProperty, &shape) != DDD_OK ||
      ReadCount(pDatabase, *shape, &count) != DDD_OK)
    return 0;
  return count;
}

WORD DDD_ReadPropertyArray(ModelDatabase* pDatabase, WORD wProperty, WORD cbElement, WORD* pwCount,
                           LPVOID* ppBuffer) {
  if (pwCount == nullptr || ppBuffer == nullptr || cbElement == 0) return DDD_ERROR;
  *pwCount = 0;
  *ppBuffer = nullptr;
  WORD count = 0;
  const WORD status = LocateElements(pDatabase, wProperty, FALSE, &count);
  if (status != DDD_OK) return status;
  if (count == 0) return DDD_ERROR;
  const DWORD cb = static_cast<DWORD>(count) * cbElement;
  if (DddBytesLeft(pDatabase) < cb) return DDD_ERROR;
  LPVOID buffer = DddAlloc(cb);
  if (buffer == nullptr) return DDD_NO_MEMORY;
  DddReadBytes(pDatabase, buffer, cb);
  *pwCount = count;
  *ppBuffer = buffer;
  return DDD_OK;
}

WORD DDD_GetPropertyString(ModelDatabase* pDatabase, WORD wProperty, WORD wIndex, LPWSTR* ppszText) {
  if (ppszText == nullptr) return DDD_ERROR;
  *ppszText = nullptr;
  const WORD status = LocateString(pDatabase, wProperty, wIndex);
  return status != DDD_OK ? status : DddReadString(pDatabase, ppszText);
}

LPWSTR DDD_GetPropertyText(ModelDatabase* pDatabase, WORD wProperty, WORD wIndex) {
  LPWSTR text = nullptr;
  return DDD_GetPropertyString(pDatabase, wProperty, wIndex, &text) == DDD_OK ? text : nullptr;
}

// The stored bytes of one string property element, without decoding: used for
// the resource library names, which are never references themselves.
WORD DddPropertyStringBytes(ModelDatabase* pDb, WORD wProperty, WORD wIndex, const BYTE** ppBytes,
                            WORD* pcb) {
  const DWORD saved = pDb != nullptr ? pDb->position : 0;
  WORD status = LocateString(pDb, wProperty, wIndex);
  if (status == DDD_OK) status = DddReadWord(pDb, pcb);
  if (status == DDD_OK) {
    *ppBytes = DddPeek(pDb, *pcb);
    if (*ppBytes == nullptr) status = DDD_ERROR;
  }
  if (pDb != nullptr) pDb->position = saved;
  return status;
}

// Reads the companion name of the header as a new wide string.
WORD DddReadCompanionName(ModelDatabase* pDb, LPWSTR* ppszName) {
  if (!IsLoaded(pDb) || pDb->length < DDD_HEADER_SIZE) return DDD_ERROR;
  return AnsiToNewWide(pDb->data + DDD_HEADER_COMPANION_OFFSET, DDD_HEADER_COMPANION_SIZE, ppszName);
}
