// Field accessors of the records. Each checks the record's type first; fields
// that exist only from a format level on are answered by the level of the
// database the record was read from.
#include <windows.h>

#include "ddd_internal.h"

namespace {

// Views a record as its typed form without any check, so the caller must have tested wType first.
// It relies on the typed records beginning with the common ModelRecord part.
template <typename T>
const T* As(const ModelRecord* p) {
  return reinterpret_cast<const T*>(p);
}

// True when the record has type a or, if b is given, type b. A null record matches nothing, so
// callers need no null test of their own; b = 0 stands for no second type.
BOOL IsType(const ModelRecord* p, WORD a, WORD b = 0) {
  return p != nullptr && (p->wType == a || (b != 0 && p->wType == b));
}

// Both range types are read through the same DddRangeRecord layout, so most range accessors accept
// either.
BOOL IsRange(const ModelRecord* p) {
  return IsType(p, DDD_REC_RANGE, DDD_REC_RANGE2);
}

// Null for a null record or another type, which lets the paper accessors do their checks with one
// pointer test.
const DddPaperRecord* Paper(const ModelRecord* p) {
  return IsType(p, DDD_REC_PAPER) ? As<DddPaperRecord>(p) : nullptr;
}

// The typed-value list of a device font or text-list record.
const DddList* ValueList(const ModelRecord* p) {
  // The list is part of the record, so the pointer is good only as long as the record is.
  if (IsType(p, DDD_REC_DEVICE_FONT)) return &As<DddFontRecord>(p)->values;
  if (IsType(p, DDD_REC_TEXT_LIST)) return &As<DddTextListRecord>(p)->values;
  return nullptr;
}

}  // namespace

// Picks the layout by type because the name sits in a different structure for each. The text
// belongs to the record, so it must be copied if it is needed after the record is released. Null
// also answers a type that is not listed here.
LPCWSTR DDD_GetRecordName(const ModelRecord* pRecord) {
  if (pRecord == nullptr) return nullptr;
  switch (pRecord->wType) {
    case DDD_REC_PRINTER_FEATURE:
    case DDD_REC_DOCUMENT_FEATURE:
      return As<DddFeatureRecord>(pRecord)->pszName;
    case DDD_REC_RANGE:
    case DDD_REC_RANGE2:
      return As<DddRangeRecord>(pRecord)->pszName;
    case DDD_REC_PAPER:
      return As<DddPaperRecord>(pRecord)->pszName;
    case DDD_REC_DEVICE_FONT:
      return As<DddFontRecord>(pRecord)->pszName;
    case DDD_REC_PRINTER_OPTION:
    case DDD_REC_DOCUMENT_OPTION:
      return As<DddOptionRecord>(pRecord)->pszName;
    default:
      return nullptr;
  }
}

// Points into the record rather than at a copy; the same holds for the maximum and for the paper
// pairs below.
const DddPair* DDD_GetRangeMinimum(const ModelRecord* pRecord) {
  return IsRange(pRecord) ? &As<DddRangeRecord>(pRecord)->minimum : nullptr;
}

const DddPair* DDD_GetRangeMaximum(const ModelRecord* pRecord) {
  return IsRange(pRecord) ? &As<DddRangeRecord>(pRecord)->maximum : nullptr;
}

// Indexes start at 1, so entry 1 is pCells[0]. Index 0 is an error, while one past the count gives
// DDD_NOT_FOUND, so a caller can count up from 1 until that answer. On failure *ppCell is left as
// it was.
WORD DDD_GetRangeListEntry(const ModelRecord* pRecord, WORD wIndex, const DddCell** ppCell) {
  if (!IsRange(pRecord) || ppCell == nullptr || wIndex == 0) return DDD_ERROR;
  const DddList& list = As<DddRangeRecord>(pRecord)->values;
  if (wIndex > list.wCount) return DDD_NOT_FOUND;
  *ppCell = &list.pCells[wIndex - 1];
  return DDD_OK;
}

// The codes are a list of their own with their own count, so an index valid for
// DDD_GetRangeListEntry need not be valid here.
WORD DDD_GetRangeCode(const ModelRecord* pRecord, WORD wIndex, WORD* pwCode) {
  if (!IsRange(pRecord) || pwCode == nullptr || wIndex == 0) return DDD_ERROR;
  const DddList& list = As<DddRangeRecord>(pRecord)->codes;
  if (wIndex > list.wCount) return DDD_NOT_FOUND;
  *pwCode = list.pCells[wIndex - 1].wFirst;
  return DDD_OK;
}

// Takes DDD_REC_RANGE only, not the second range type. The stored word is read as signed, so
// 0xFFFF gives -1.
WORD DDD_GetRangeValue(const ModelRecord* pRecord, SHORT* pnValue) {
  if (!IsType(pRecord, DDD_REC_RANGE) || pnValue == nullptr) return DDD_ERROR;
  *pnValue = static_cast<SHORT>(As<DddRangeRecord>(pRecord)->wValue);
  return DDD_OK;
}

// Below DDD_LEVEL_512 the field does not exist in the format, so the answer is an error rather
// than a 0 that could pass for a stored value.
WORD DDD_GetRangeByte(const ModelRecord* pRecord, BYTE* pbValue) {
  if (!IsRange(pRecord) || pbValue == nullptr || DddRecordLevel(pRecord) < DDD_LEVEL_512) return DDD_ERROR;
  *pbValue = As<DddRangeRecord>(pRecord)->bByte;
  return DDD_OK;
}

// A result of 0 can mean either a record that is not a paper or a stored 0.
WORD DDD_GetPaperSizeValue(const ModelRecord* pRecord) {
  const DddPaperRecord* paper = Paper(pRecord);
  return paper != nullptr ? paper->wValue1 : 0;
}

// The value is a byte in the record, widened to a WORD here, while the two pairs are handed out as
// pointers into the record. All three outputs are required, and none is written unless every check
// passes.
WORD DDD_GetPaperExtra(const ModelRecord* pRecord, WORD* pwValue, const DddPair** ppFirst,
                       const DddPair** ppSecond) {
  const DddPaperRecord* paper = Paper(pRecord);
  if (paper == nullptr || pwValue == nullptr || ppFirst == nullptr || ppSecond == nullptr ||
      DddRecordLevel(pRecord) < DDD_LEVEL_512)
    return DDD_ERROR;
  *pwValue = paper->bByte2;
  *ppFirst = &paper->fourth[0];
  *ppSecond = &paper->fourth[1];
  return DDD_OK;
}

const DddPair* DDD_GetPaperSize(const ModelRecord* pRecord) {
  const DddPaperRecord* paper = Paper(pRecord);
  return paper != nullptr ? &paper->size : nullptr;
}

const DddPair* DDD_GetPaperOrigin(const ModelRecord* pRecord) {
  const DddPaperRecord* paper = Paper(pRecord);
  return paper != nullptr ? &paper->origin : nullptr;
}

const DddPair* DDD_GetPaperMinimum(const ModelRecord* pRecord) {
  const DddPaperRecord* paper = Paper(pRecord);
  return paper != nullptr ? &paper->minimum : nullptr;
}

const DddPair* DDD_GetPaperMaximum(const ModelRecord* pRecord) {
  const DddPaperRecord* paper = Paper(pRecord);
  return paper != nullptr ? &paper->maximum : nullptr;
}

// Unlike the other paper pairs, these are copied out, so they stay usable after the record is
// released.
WORD DDD_GetPaperAdjustments(const ModelRecord* pRecord, DddPair* pLeftBottom, DddPair* pRightTop) {
  const DddPaperRecord* paper = Paper(pRecord);
  if (paper == nullptr || pLeftBottom == nullptr || pRightTop == nullptr) return DDD_ERROR;
  *pLeftBottom = paper->leftBottom;
  *pRightTop = paper->rightTop;
  return DDD_OK;
}

// Numbered from 1 with the same answers as DDD_GetRangeListEntry. The text stays the record's own.
WORD DDD_GetFontFaceName(const ModelRecord* pRecord, WORD wIndex, LPCWSTR* ppszName) {
  if (!IsType(pRecord, DDD_REC_DEVICE_FONT) || ppszName == nullptr || wIndex == 0) return DDD_ERROR;
  const DddList& list = As<DddFontRecord>(pRecord)->faceNames;
  if (wIndex > list.wCount) return DDD_NOT_FOUND;
  *ppszName = list.pCells[wIndex - 1].pszText;
  return DDD_OK;
}

// The length of these bytes comes from DDD_GetFontRecordSize.
const BYTE* DDD_GetFontAttributes(const ModelRecord* pRecord) {
  return IsType(pRecord, DDD_REC_DEVICE_FONT) ? As<DddFontRecord>(pRecord)->pAttributes : nullptr;
}

LPCWSTR DDD_GetFontAlias(const ModelRecord* pRecord) {
  if (!IsType(pRecord, DDD_REC_DEVICE_FONT)) return nullptr;
  LPCWSTR alias = As<DddFontRecord>(pRecord)->pszSecondName;
  // An empty alias is answered as null, so callers have a single test for a font without one.
  return alias != nullptr && alias[0] != 0 ? alias : nullptr;
}

DWORD DDD_GetFontRecordSize(const ModelRecord* pRecord) {
  return IsType(pRecord, DDD_REC_DEVICE_FONT) ? As<DddFontRecord>(pRecord)->cbAttributes : 0;
}

// Serves device fonts and text lists alike, since ValueList finds the list in either. The count is
// also the highest index DDD_GetValueListEntry accepts.
WORD DDD_GetValueListCount(const ModelRecord* pRecord, WORD* pwCount) {
  const DddList* list = ValueList(pRecord);
  if (list == nullptr || pwCount == nullptr) return DDD_ERROR;
  *pwCount = list->wCount;
  return DDD_OK;
}

// Hands out one typed value in three parts: length, type and a pointer to the data. The type tells
// how the bytes behind the pointer are to be read. Indexes start at 1.
WORD DDD_GetValueListEntry(const ModelRecord* pRecord, WORD wIndex, WORD* pwLength, WORD* pwType,
                           LPCVOID* ppValue) {
  const DddList* list = ValueList(pRecord);
  if (list == nullptr || pwLength == nullptr || pwType == nullptr || ppValue == nullptr || wIndex == 0)
    return DDD_ERROR;
  if (wIndex > list->wCount) return DDD_NOT_FOUND;
  const DddTypedValue& value = list->pCells[wIndex - 1].value;
  *pwLength = value.wLength;
  *pwType = value.wType;
  *ppValue = DDD_TypedValueData(&value);
  return DDD_OK;
}

WORD DDD_GetRecordString(const ModelRecord* pRecord, WORD wIndex, LPCWSTR* ppszText) {
  if (!IsType(pRecord, DDD_REC_TEXT_LIST) || ppszText == nullptr || wIndex == 0) return DDD_ERROR;
  const DddList& list = As<DddTextListRecord>(pRecord)->texts;
  // Past the end this answers DDD_ERROR, not the DDD_NOT_FOUND of the other lists, so a loop over
  // the texts cannot tell the end from a bad argument.
  if (wIndex > list.wCount) return DDD_ERROR;
  *ppszText = list.pCells[wIndex - 1].pszText;
  return DDD_OK;
}

LPCWSTR DDD_GetCommandText(const ModelRecord* pRecord) {
  return IsType(pRecord, DDD_REC_COMMAND) ? As<DddCommandRecord>(pRecord)->pszCommand : nullptr;
}

LPCWSTR DDD_GetCommandValue(const ModelRecord* pRecord) {
  return IsType(pRecord, DDD_REC_COMMAND) ? As<DddCommandRecord>(pRecord)->pszValueText : nullptr;
}

// The extra word joined each record type at a different format level, so the level is tested per
// type. A paper of a level below DDD_LEVEL_1280 gives an error, while a device font needs only
// 256. On an error *pwExtra is not written.
WORD DDD_GetRecordExtraValue(const ModelRecord* pRecord, WORD* pwExtra) {
  if (pRecord == nullptr || pwExtra == nullptr) return DDD_ERROR;
  const DWORD level = DddRecordLevel(pRecord);
  switch (pRecord->wType) {
    case DDD_REC_PAPER:
      if (level < DDD_LEVEL_1280) return DDD_ERROR;
      *pwExtra = As<DddPaperRecord>(pRecord)->wExtra;
      return DDD_OK;
    case DDD_REC_DEVICE_FONT:
      if (level < 256) return DDD_ERROR;
      *pwExtra = As<DddFontRecord>(pRecord)->wExtra;
      return DDD_OK;
    case DDD_REC_COMMAND:
      if (level < DDD_LEVEL_1280) return DDD_ERROR;
      *pwExtra = As<DddCommandRecord>(pRecord)->wExtra;
      return DDD_OK;
    case DDD_REC_TEXT_LIST:
      if (level < DDD_LEVEL_4096) return DDD_ERROR;
      *pwExtra = As<DddTextListRecord>(pRecord)->wExtra;
      return DDD_OK;
    default:
      return DDD_ERROR;
  }
}

// Needs both the flagged-name type and a database of at least DDD_LEVEL_512.
WORD DDD_GetRecordFlagByte(const ModelRecord* pRecord, BYTE* pbFlag) {
  if (!IsType(pRecord, DDD_REC_FLAGGED_NAME) || pbFlag == nullptr || DddRecordLevel(pRecord) < DDD_LEVEL_512)
    return DDD_ERROR;
  *pbFlag = As<DddFlaggedNameRecord>(pRecord)->bFlag;
  return DDD_OK;
}

// Presets are readable from DDD_LEVEL_768 on; below it the answer is an error, not a count of 0.
WORD DDD_GetPresetCount(const ModelRecord* pRecord, WORD* pwCount) {
  if (!IsType(pRecord, DDD_REC_PRESET) || pwCount == nullptr || DddRecordLevel(pRecord) < DDD_LEVEL_768)
    return DDD_ERROR;
  *pwCount = As<DddPresetRecord>(pRecord)->wCount;
  return DDD_OK;
}

// Each entry pairs a setting id with a typed value. Unlike DDD_GetValueListEntry, this returns the
// DddTypedValue itself, so the caller still has to get at its data, for instance with
// DDD_TypedValueData. Indexes run from 1 to the count.
WORD DDD_GetPresetEntry(const ModelRecord* pRecord, WORD wIndex, WORD* pwSetting, WORD* pwLength,
                        WORD* pwType, const DddTypedValue** ppValue) {
  if (!IsType(pRecord, DDD_REC_PRESET) || pwSetting == nullptr || pwLength == nullptr || pwType == nullptr ||
      ppValue == nullptr || wIndex == 0 || DddRecordLevel(pRecord) < DDD_LEVEL_768)
    return DDD_ERROR;
  const DddPresetRecord* preset = As<DddPresetRecord>(pRecord);
  if (wIndex > preset->wCount) return DDD_NOT_FOUND;
  const DddPresetEntry& entry = preset->pEntries[wIndex - 1];
  *pwSetting = entry.wSetting;
  *pwLength = entry.value.wLength;
  *pwType = entry.value.wType;
  *ppValue = &entry.value;
  return DDD_OK;
}

namespace {

// Reads a data record in full and hands its block over.
WORD TakeDataBlock(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wId, WORD* pwFirst, WORD* pwSecond,
                   BYTE** ppData) {
  ModelRecord* record = nullptr;
  const WORD s = DDD_ReadRecord(TRUE, pMain, pCompanion, DDD_REC_DATA, wId, 0, &record);
  // *ppData is untouched on this path, so callers set it to null beforehand.
  if (s != DDD_OK) return s;
  auto* data = reinterpret_cast<DddDataRecord*>(record);
  // The two words are optional; DDD_GetImageData passes null for both.
  if (pwFirst != nullptr) *pwFirst = data->wFirst;
  if (pwSecond != nullptr) *pwSecond = data->wSecond;
  *ppData = data->pData;
  // Detaches the block before the record is freed, so that the pointer just handed over does not
  // go with it. From here on the block is the caller's.
  data->pData = nullptr;
  DDD_FreeRecord(&record, DDD_REC_DATA);
  return DDD_OK;
}

}  // namespace

// An image record holds only its size and the id of a data record; the pixels are fetched from the
// database through that id, which is why both databases are needed.
WORD DDD_GetImageData(ModelDatabase* pMain, ModelDatabase* pCompanion, const ModelRecord* pImage,
                      WORD* pwWidth, WORD* pwHeight, BYTE** ppData) {
  // Cleared before the checks, so the caller finds null after any failure.
  if (ppData != nullptr) *ppData = nullptr;
  if (!IsType(pImage, DDD_REC_IMAGE) || pwWidth == nullptr || pwHeight == nullptr || ppData == nullptr)
    return DDD_ERROR;
  const DddImageRecord* image = As<DddImageRecord>(pImage);
  // Fetched before the size is written, so a failed read leaves *pwWidth and *pwHeight alone.
  const WORD s = TakeDataBlock(pMain, pCompanion, image->wDataId, nullptr, nullptr, ppData);
  if (s != DDD_OK) return s;
  *pwWidth = image->wWidth;
  *pwHeight = image->wHeight;
  return DDD_OK;
}

// Goes from a property to a data block in two steps: the property's value is the id of the data
// record, and that record's block is handed to the caller. pwFirst and pwSecond may be null.
BYTE* DDD_GetRawDataByProperty(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wProperty, WORD* pwFirst,
                               WORD* pwSecond) {
  const WORD id = static_cast<WORD>(DDD_GetPropertyValue(pMain, wProperty, sizeof(WORD), 0));
  BYTE* data = nullptr;
  // An id of 0 means there is no data record to read. Null answers both that and a failed read.
  if (id == 0 || TakeDataBlock(pMain, pCompanion, id, pwFirst, pwSecond, &data) != DDD_OK) return nullptr;
  return data;
}
