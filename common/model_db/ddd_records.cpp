// The 23 record types: their in-memory records, the readers that build them
// from the file, their release, and the lookups by identifier and position
// through the main file's sections.
#include <windows.h>

#include <cstring>

#include "ddd_internal.h"
#include "le_bytes.h"

namespace {

// Section directory order of the record types.
constexpr WORD kSectionOrder[] = {3,  4,  5,  6,  17, 7,  8,  9,  10, 11, 12,
                                  13, 14, 15, 16, 18, 19, 20, 21, 22, 23};
constexpr DWORD kDirectoryEntry = 7;
constexpr DWORD kIndexEntry = 7;
// A feature's option list count, from the record start, past the name.
constexpr DWORD kFeatureNameLength = 6;
constexpr DWORD kFeatureOptionCount = 17;
// The bytes of a data record's payload that belong to its own header.
constexpr DWORD kDataSkipped = 14;

SIZE_T RecordSize(WORD wType) {
  switch (wType) {
    case DDD_REC_HEADER:
      return sizeof(DddHeaderRecord);
    case DDD_REC_PRINTER_FEATURE:
    case DDD_REC_DOCUMENT_FEATURE:
      return sizeof(DddFeatureRecord);
    case DDD_REC_RANGE:
    case DDD_REC_RANGE2:
      return sizeof(DddRangeRecord);
    case DDD_REC_CONSTRAINT:
    case DDD_REC_CONSTRAINT2:
      return sizeof(DddConstraintRecord);
    case DDD_REC_IMAGE:
      return sizeof(DddImageRecord);
    case DDD_REC_PAPER:
      return sizeof(DddPaperRecord);
    case DDD_REC_DEVICE_FONT:
      return sizeof(DddFontRecord);
    case DDD_REC_DATA:
      return sizeof(DddDataRecord);
    case DDD_REC_PRINTER_OPTION:
    case DDD_REC_DOCUMENT_OPTION:
      return sizeof(DddOptionRecord);
    case DDD_REC_COMMAND:
      return sizeof(DddCommandRecord);
    case DDD_REC_COND_BYTES:
      return sizeof(DddCondBytesRecord);
    case DDD_REC_PAIRS:
      return sizeof(DddPairsRecord);
    case DDD_REC_PICTURE:
      return sizeof(DddPictureRecord);
    case DDD_REC_FLAGGED_NAME:
      return sizeof(DddFlaggedNameRecord);
    case DDD_REC_VALUE_LIST:
      return sizeof(DddValueListRecord);
    case DDD_REC_PRESET:
      return sizeof(DddPresetRecord);
    case DDD_REC_TEXT_LIST:
      return sizeof(DddTextListRecord);
    case DDD_REC_COND_TRIPLES:
      return sizeof(DddTriplesRecord);
    default:
      return 0;
  }
}

BOOL HasReader(WORD wType) {
  return wType >= DDD_REC_PRINTER_FEATURE && wType <= DDD_REC_COND_TRIPLES;
}

template <typename T>
T* As(ModelRecord* p) {
  return reinterpret_cast<T*>(p);
}

// ---- readers --------------------------------------------------------------------
// Each reads the fields after the identifier; a failure leaves the partial
// record to the caller, who frees it.

WORD ReadFeature(ModelDatabase* db, DddFeatureRecord* r) {
  WORD s = DDD_OK;
  BYTE attribute = 0;
  if ((s = DddReadString(db, &r->pszName)) || (s = DddReadByte(db, &attribute)) ||
      (s = DddReadWord(db, &r->wDefaultOption)) || (s = DddReadWord(db, &r->wValue)) ||
      (s = DddReadList(db, DDD_CELL_WORD, &r->options)) ||
      (s = DddReadList(db, DDD_CELL_WORD, &r->forward)) ||
      (s = DddReadList(db, DDD_CELL_WORD, &r->reverse)) || (s = DddReadWord(db, &r->wPicture)))
    return s;
  r->wAttribute = attribute;
  r->wOptionCount = r->options.wCount;
  if (db->level >= DDD_LEVEL_1024) s = DddReadString(db, &r->pszSecondName);
  return s;
}

WORD ReadRange(const DddFiles& files, ModelDatabase* db, DddRangeRecord* r) {
  WORD s = DDD_OK;
  if ((s = DddReadString(db, &r->pszName)) || (s = DddReadWord(db, &r->wLimitsId)) ||
      (s = DddReadWord(db, &r->wValue)) || (s = DddReadList(db, DDD_CELL_WORD, &r->values)) ||
      (s = DddReadList(db, DDD_CELL_WORD, &r->codes)))
    return s;
  if (db->level >= DDD_LEVEL_512 && (s = DddReadByte(db, &r->bByte))) return s;
  if (db->level >= DDD_LEVEL_1024 && (s = DddReadString(db, &r->pszSecondName))) return s;
  return DddReadPairsById(files, r->wLimitsId, &r->minimum, &r->maximum);
}

WORD ReadConstraint(ModelDatabase* db, DddConstraintRecord* r) {
  WORD s = DDD_OK;
  if ((s = DddReadSettingElement(db, &r->element, DDD_CELL_ELEMENT)) || (s = DddReadWord(db, &r->wMode)) ||
      (s = DddReadString(db, &r->pszText)) || (s = DddReadList(db, DDD_CELL_CONDITION, &r->conditions)))
    return s;
  return DddReadList(db, DDD_CELL_ELEMENT, &r->changes);
}

WORD ReadImage(ModelDatabase* db, DddImageRecord* r) {
  WORD s = DDD_OK;
  if ((s = DddReadList(db, DDD_CELL_CONDITION, &r->conditions)) || (s = DddReadWord(db, &r->wWidth)) ||
      (s = DddReadWord(db, &r->wHeight)))
    return s;
  return DddReadWord(db, &r->wDataId);
}

WORD ReadPaper(const DddFiles& files, ModelDatabase* db, DddPaperRecord* r) {
  WORD s = DDD_OK;
  if ((s = DddReadString(db, &r->pszName)) || (s = DddReadByte(db, &r->bByte)) ||
      (s = DddReadWord(db, &r->wSizeId)) || (s = DddReadWord(db, &r->wLimitsId)) ||
      (s = DddReadWord(db, &r->wMarginsId)) || (s = DddReadWord(db, &r->wValue1)) ||
      (s = DddReadWord(db, &r->wValue2)))
    return s;
  if (db->level >= DDD_LEVEL_512 &&
      ((s = DddReadByte(db, &r->bByte2)) || (s = DddReadWord(db, &r->wFourthId))))
    return s;
  if (db->level >= DDD_LEVEL_1280 && (s = DddReadWord(db, &r->wExtra))) return s;
  if ((s = DddReadPairsById(files, r->wSizeId, &r->size, &r->origin)) ||
      (s = DddReadPairsById(files, r->wMarginsId, &r->leftBottom, &r->rightTop)) ||
      (s = DddReadPairsById(files, r->wLimitsId, &r->minimum, &r->maximum)))
    return s;
  if (r->wFourthId != 0) s = DddReadPairsById(files, r->wFourthId, &r->fourth[0], &r->fourth[1]);
  return s;
}

// A count of strings whose lengths all come first, then the stored bytes.
WORD ReadCountedStrings(ModelDatabase* db, DddList* list) {
  *list = DddList{};
  list->wKind = DDD_CELL_TEXT;
  WORD count = 0;
  if (DddReadWord(db, &count) != DDD_OK) return DDD_ERROR;
  if (count == 0) return DDD_OK;
  const BYTE* lengths = DddPeek(db, static_cast<DWORD>(count) * 2);
  if (lengths == nullptr) return DDD_ERROR;
  DddSkip(db, static_cast<DWORD>(count) * 2);
  auto* cells = static_cast<DddCell*>(DddAlloc(sizeof(DddCell) * count));
  if (cells == nullptr) return DDD_NO_MEMORY;
  list->pCells = cells;
  for (WORD i = 0; i < count; ++i) {
    cells[i].head.wKind = DDD_CELL_TEXT;
    cells[i].head.pDatabase = db;
    list->wCount = static_cast<WORD>(i + 1);
    const WORD s = DddReadStringBody(db, LE_ReadWord(lengths + 2 * i), &cells[i].pszText);
    if (s != DDD_OK) return s;
  }
  return DDD_OK;
}

WORD ReadFont(BOOL fFull, ModelDatabase* db, DddFontRecord* r) {
  WORD s = DDD_OK;
  WORD skipped = 0;
  if ((s = DddReadString(db, &r->pszName)) || (s = DddReadString(db, &r->pszSecondName)) ||
      (s = ReadCountedStrings(db, &r->faceNames)) || (s = ReadCountedStrings(db, &r->secondList)) ||
      (s = DddReadWord(db, &skipped)) || (s = DddSkip(db, skipped)) ||
      (s = DddReadDword(db, &r->cbAttributes)))
    return s;
  if (DddBytesLeft(db) < r->cbAttributes) return DDD_ERROR;
  if (fFull && r->cbAttributes != 0) {
    r->pAttributes = static_cast<BYTE*>(DddAlloc(r->cbAttributes));
    if (r->pAttributes == nullptr) return DDD_NO_MEMORY;
    DddReadBytes(db, r->pAttributes, r->cbAttributes);
  } else {
    DddSkip(db, r->cbAttributes);
  }
  if ((s = DddReadWord(db, &r->wExtra))) return s;
  r->values = DddList{};
  r->values.wKind = DDD_CELL_VALUE;
  if (db->level < DDD_LEVEL_1024) return DDD_OK;
  WORD count = 0;
  if ((s = DddReadWord(db, &count))) return s;
  if (count == 0) return DDD_OK;
  if (DddBytesLeft(db) / 3 < count) return DDD_ERROR;
  r->values.pCells = static_cast<DddCell*>(DddAlloc(sizeof(DddCell) * count));
  if (r->values.pCells == nullptr) return DDD_NO_MEMORY;
  for (WORD i = 0; i < count; ++i) {
    DddCell& cell = r->values.pCells[i];
    cell.head.wKind = DDD_CELL_VALUE;
    cell.head.pDatabase = db;
    r->values.wCount = static_cast<WORD>(i + 1);
    if ((s = DddReadTypedValue(db, &cell.value, TRUE, FALSE))) return s;
    cell.fHasValue = cell.value.wLength != 0;
  }
  return DDD_OK;
}

WORD ReadData(BOOL fFull, ModelDatabase* db, DddDataRecord* r) {
  WORD s = DDD_OK;
  WORD skipped = 0;
  if ((s = DddReadByte(db, &r->bForm)) || (s = DddReadWord(db, &r->wFirst)) ||
      (s = DddReadWord(db, &r->wSecond)) || (s = DddReadWord(db, &skipped)) || (s = DddSkip(db, skipped)))
    return s;
  if (!fFull) return DDD_OK;
  DWORD total = 0;
  if ((s = DddReadDword(db, &total))) return s;
  if ((r->bForm != 1 && r->bForm != 2) || total < kDataSkipped || DddBytesLeft(db) < total) return DDD_ERROR;
  DddSkip(db, kDataSkipped);
  r->cbData = total - kDataSkipped;
  if (r->cbData == 0) return DDD_OK;
  r->pData = static_cast<BYTE*>(DddAlloc(r->cbData));
  if (r->pData == nullptr) return DDD_NO_MEMORY;
  return DddReadBytes(db, r->pData, r->cbData);
}

WORD ReadOption(BOOL fFull, ModelDatabase* db, DddOptionRecord* r) {
  WORD s = DDD_OK;
  if ((s = DddReadString(db, &r->pszName)) || (s = DddReadWord(db, &r->wRefType)) ||
      (s = DddReadWord(db, &r->wRefId)))
    return s;
  r->forward.wKind = r->reverse.wKind = DDD_CELL_WORD;
  if (fFull) {
    if ((s = DddReadWord(db, &r->wValue)) || (s = DddReadList(db, DDD_CELL_WORD, &r->forward)) ||
        (s = DddReadList(db, DDD_CELL_WORD, &r->reverse)))
      return s;
  } else if ((s = DddSkip(db, 2)) || (s = DddSkipList(db)) || (s = DddSkipList(db))) {
    return s;
  }
  if ((s = DddReadTypedValue(db, &r->value, FALSE, FALSE))) return s;
  return DddReadWord(db, &r->wPicture);
}

WORD ReadCommand(ModelDatabase* db, DddCommandRecord* r) {
  WORD s = DDD_OK;
  if ((s = DddReadWord(db, &r->wValue)) || (s = DddReadList(db, DDD_CELL_CONDITION, &r->conditions)) ||
      (s = DddReadString(db, &r->pszCommand)) || (s = DddReadString(db, &r->pszValueText)))
    return s;
  if (db->level >= DDD_LEVEL_1280) s = DddReadWord(db, &r->wExtra);
  return s;
}

WORD ReadCondBytes(ModelDatabase* db, DddCondBytesRecord* r) {
  WORD s = DDD_OK;
  if ((s = DddReadList(db, DDD_CELL_CONDITION, &r->conditions)) || (s = DddReadByte(db, &r->bFirst)) ||
      (s = DddReadByte(db, &r->bSecond)) || (s = DddReadWord(db, &r->cbBytes)))
    return s;
  if (DddBytesLeft(db) < r->cbBytes) return DDD_ERROR;
  if (r->cbBytes == 0) return DDD_OK;
  r->pBytes = static_cast<BYTE*>(DddAlloc(r->cbBytes));
  if (r->pBytes == nullptr) return DDD_NO_MEMORY;
  return DddReadBytes(db, r->pBytes, r->cbBytes);
}

WORD ReadPairs(ModelDatabase* db, DddPairsRecord* r) {
  WORD s = DDD_OK;
  if ((s = DddReadWord(db, &r->first.wFirst)) || (s = DddReadWord(db, &r->first.wSecond)) ||
      (s = DddReadWord(db, &r->second.wFirst)))
    return s;
  return DddReadWord(db, &r->second.wSecond);
}

WORD ReadPicture(ModelDatabase* db, DddPictureRecord* r) {
  WORD size = 0;
  if (DddReadWord(db, &size) != DDD_OK || DddBytesLeft(db) < size) return DDD_ERROR;
  auto* cell = static_cast<DddPictureCell*>(DddAlloc(sizeof(DddPictureCell)));
  if (cell == nullptr) return DDD_NO_MEMORY;
  cell->head.wKind = DDD_CELL_PICTURE;
  cell->head.pDatabase = db;
  r->pPicture = cell;
  if (size == 0) return DDD_OK;
  cell->pBytes = static_cast<BYTE*>(DddAlloc(size));
  if (cell->pBytes == nullptr) return DDD_NO_MEMORY;
  cell->cbSize = size;
  return DddReadBytes(db, cell->pBytes, size);
}

WORD ReadFlaggedName(ModelDatabase* db, DddFlaggedNameRecord* r) {
  if (db->level < DDD_LEVEL_512) return DDD_ERROR;  // the type does not exist below it
  WORD s = DDD_OK;
  if ((s = DddReadString(db, &r->pszName)) || (s = DddReadByte(db, &r->bFlag))) return s;
  if (db->level >= DDD_LEVEL_1024) s = DddReadString(db, &r->pszSecondName);
  return s;
}

WORD ReadValueList(ModelDatabase* db, DddValueListRecord* r) {
  WORD s = DDD_OK;
  if ((s = DddReadWord(db, &r->wHead)) || (s = DddReadByte(db, &r->bValueType)) ||
      (s = DddReadWord(db, &r->wElementSize)) || (s = DddSkip(db, 4)) || (s = DddReadWord(db, &r->wCount)))
    return s;
  const DWORD cb = static_cast<DWORD>(r->wCount) * r->wElementSize;
  r->pElements = DddPeek(db, cb);
  if (r->pElements == nullptr) return DDD_ERROR;
  return DddSkip(db, cb);
}

WORD ReadPreset(ModelDatabase* db, DddPresetRecord* r) {
  WORD s = DDD_OK;
  WORD count = 0;
  if ((s = DddReadString(db, &r->pszName)) || (s = DddSkip(db, 4)) || (s = DddReadWord(db, &count))) return s;
  if (count == 0) return DDD_OK;
  if (DddBytesLeft(db) / 5 < count) return DDD_ERROR;
  r->pEntries = static_cast<DddPresetEntry*>(DddAlloc(sizeof(DddPresetEntry) * count));
  if (r->pEntries == nullptr) return DDD_NO_MEMORY;
  for (WORD i = 0; i < count; ++i) {
    r->wCount = static_cast<WORD>(i + 1);
    if ((s = DddReadWord(db, &r->pEntries[i].wSetting)) ||
        (s = DddReadTypedValue(db, &r->pEntries[i].value, TRUE, TRUE)))
      return s;
  }
  return DDD_OK;
}

WORD ReadTextList(ModelDatabase* db, DddTextListRecord* r) {
  WORD s = DDD_OK;
  if ((s = DddReadWord(db, &r->wFirst)) || (s = DddReadWord(db, &r->wSecond)) ||
      (s = DddReadByte(db, &r->bValueType)) || (s = DddReadWord(db, &r->wValueLength)) ||
      (s = DddReadByte(db, &r->bByte)) || (s = DddReadWord(db, &r->wExtra)) ||
      (s = DddReadWord(db, &r->wThird)) || (s = DddReadList(db, DDD_CELL_TEXT, &r->texts)))
    return s;
  if (r->bValueType == DDD_VALUE_FLAG) r->wValueLength = 4;  // flags are held as 32-bit values
  return DddReadList(db, DDD_CELL_VALUE, &r->values);
}

WORD ReadTriples(ModelDatabase* db, DddTriplesRecord* r) {
  const WORD s = DddReadList(db, DDD_CELL_CONDITION, &r->conditions);
  return s != DDD_OK ? s : DddReadList(db, DDD_CELL_TRIPLE, &r->triples);
}

// ---- release ----------------------------------------------------------------------

void ReleaseParts(ModelRecord* p) {
  switch (p->wType) {
    case DDD_REC_HEADER: {
      auto* r = As<DddHeaderRecord>(p);
      DddFree(r->pszIdentification);
      DddFree(r->pszModelName);
      DddFree(r->pszCompanionName);
      break;
    }
    case DDD_REC_PRINTER_FEATURE:
    case DDD_REC_DOCUMENT_FEATURE: {
      auto* r = As<DddFeatureRecord>(p);
      DddFree(r->pszName);
      DddFree(r->pszSecondName);
      DddFreeList(&r->options);
      DddFreeList(&r->forward);
      DddFreeList(&r->reverse);
      break;
    }
    case DDD_REC_RANGE:
    case DDD_REC_RANGE2: {
      auto* r = As<DddRangeRecord>(p);
      DddFree(r->pszName);
      DddFree(r->pszSecondName);
      DddFreeList(&r->values);
      DddFreeList(&r->codes);
      break;
    }
    case DDD_REC_CONSTRAINT:
    case DDD_REC_CONSTRAINT2: {
      auto* r = As<DddConstraintRecord>(p);
      DddFreeCell(&r->element);
      DddFree(r->pszText);
      DddFreeList(&r->conditions);
      DddFreeList(&r->changes);
      break;
    }
    case DDD_REC_IMAGE:
      DddFreeList(&As<DddImageRecord>(p)->conditions);
      break;
    case DDD_REC_PAPER:
      DddFree(As<DddPaperRecord>(p)->pszName);
      break;
    case DDD_REC_DEVICE_FONT: {
      auto* r = As<DddFontRecord>(p);
      DddFree(r->pszName);
      DddFree(r->pszSecondName);
      DddFreeList(&r->faceNames);
      DddFreeList(&r->secondList);
      DddFree(r->pAttributes);
      DddFreeList(&r->values);
      break;
    }
    case DDD_REC_DATA:
      DddFree(As<DddDataRecord>(p)->pData);
      break;
    case DDD_REC_PRINTER_OPTION:
    case DDD_REC_DOCUMENT_OPTION: {
      auto* r = As<DddOptionRecord>(p);
      DddFree(r->pszName);
      DddFreeList(&r->forward);
      DddFreeList(&r->reverse);
      DddFreeTypedValue(&r->value);
      break;
    }
    case DDD_REC_COMMAND: {
      auto* r = As<DddCommandRecord>(p);
      DddFreeList(&r->conditions);
      DddFree(r->pszCommand);
      DddFree(r->pszValueText);
      break;
    }
    case DDD_REC_COND_BYTES: {
      auto* r = As<DddCondBytesRecord>(p);
      DddFreeList(&r->conditions);
      DddFree(r->pBytes);
      break;
    }
    case DDD_REC_PICTURE: {
      auto* r = As<DddPictureRecord>(p);
      if (r->pPicture != nullptr) DddFree(r->pPicture->pBytes);
      DddFree(r->pPicture);
      break;
    }
    case DDD_REC_FLAGGED_NAME: {
      auto* r = As<DddFlaggedNameRecord>(p);
      DddFree(r->pszName);
      DddFree(r->pszSecondName);
      break;
    }
    case DDD_REC_PRESET: {
      auto* r = As<DddPresetRecord>(p);
      DddFree(r->pszName);
      for (WORD i = 0; i < r->wCount && r->pEntries != nullptr; ++i) DddFreeTypedValue(&r->pEntries[i].value);
      DddFree(r->pEntries);
      break;
    }
    case DDD_REC_TEXT_LIST: {
      auto* r = As<DddTextListRecord>(p);
      DddFreeList(&r->texts);
      DddFreeList(&r->values);
      break;
    }
    case DDD_REC_COND_TRIPLES: {
      auto* r = As<DddTriplesRecord>(p);
      DddFreeList(&r->conditions);
      DddFreeList(&r->triples);
      break;
    }
    default:
      break;  // types 17, 20 and unknown blocks own nothing
  }
}

// Saves and restores the positions of both files around a nested lookup.
struct PositionGuard {
  const DddFiles& files;
  DWORD main;
  DWORD companion;
  explicit PositionGuard(const DddFiles& f)
      : files(f),
        main(f.main != nullptr ? f.main->position : 0),
        companion(f.companion != nullptr ? f.companion->position : 0) {}
  ~PositionGuard() {
    if (files.main != nullptr) files.main->position = main;
    if (files.companion != nullptr) files.companion->position = companion;
  }
};

BOOL IsOpen(const ModelDatabase* pDb) {
  return pDb != nullptr && pDb->open != 0 && pDb->data != nullptr;
}

}  // namespace

// ---- records ----------------------------------------------------------------------

ModelRecord* DDD_NewRecord(ModelDatabase* pDatabase, WORD wType) {
  const SIZE_T size = RecordSize(wType);
  if (size == 0) return nullptr;
  auto* record = static_cast<ModelRecord*>(DddAlloc(size));
  if (record == nullptr) return nullptr;
  record->wType = wType;
  record->pDatabase = pDatabase;
  return record;
}

WORD DDD_FreeRecord(ModelRecord** ppRecord, INT nType) {
  if (ppRecord == nullptr || *ppRecord == nullptr) return DDD_ERROR;
  ModelRecord* record = *ppRecord;
  if (nType != -1 && nType != record->wType) return DDD_ERROR;
  ReleaseParts(record);
  DddFree(record);
  *ppRecord = nullptr;
  return DDD_OK;
}

BOOL DDD_ReleaseRecord(ModelRecord* pRecord) {
  return pRecord != nullptr && DDD_FreeRecord(&pRecord, -1) == DDD_OK;
}

BOOL DDD_FreeFlatRecord(LPVOID pBlock) {
  if (pBlock == nullptr) return FALSE;
  DddFree(pBlock);
  return TRUE;
}

WORD DddReadRecordAt(BOOL fFull, const DddFiles& files, ModelDatabase* db, WORD wType,
                     ModelRecord** ppRecord) {
  *ppRecord = nullptr;
  if (!HasReader(wType)) return DDD_ERROR;
  ModelRecord* record = DDD_NewRecord(db, wType);
  if (record == nullptr) return DDD_NO_MEMORY;
  WORD s = DddSkip(db, 4);
  if (s == DDD_OK) s = DddReadWord(db, &record->wId);
  if (s == DDD_OK) {
    switch (wType) {
      case DDD_REC_PRINTER_FEATURE:
      case DDD_REC_DOCUMENT_FEATURE:
        s = ReadFeature(db, As<DddFeatureRecord>(record));
        break;
      case DDD_REC_RANGE:
      case DDD_REC_RANGE2:
        s = ReadRange(files, db, As<DddRangeRecord>(record));
        break;
      case DDD_REC_CONSTRAINT:
      case DDD_REC_CONSTRAINT2:
        s = ReadConstraint(db, As<DddConstraintRecord>(record));
        break;
      case DDD_REC_IMAGE:
        s = ReadImage(db, As<DddImageRecord>(record));
        break;
      case DDD_REC_PAPER:
        s = ReadPaper(files, db, As<DddPaperRecord>(record));
        break;
      case DDD_REC_DEVICE_FONT:
        s = ReadFont(fFull, db, As<DddFontRecord>(record));
        break;
      case DDD_REC_DATA:
        s = ReadData(fFull, db, As<DddDataRecord>(record));
        break;
      case DDD_REC_PRINTER_OPTION:
      case DDD_REC_DOCUMENT_OPTION:
        s = ReadOption(fFull, db, As<DddOptionRecord>(record));
        break;
      case DDD_REC_COMMAND:
        s = ReadCommand(db, As<DddCommandRecord>(record));
        break;
      case DDD_REC_COND_BYTES:
        s = ReadCondBytes(db, As<DddCondBytesRecord>(record));
        break;
      case DDD_REC_PAIRS:
        s = ReadPairs(db, As<DddPairsRecord>(record));
        break;
      case DDD_REC_PICTURE:
        s = ReadPicture(db, As<DddPictureRecord>(record));
        break;
      case DDD_REC_FLAGGED_NAME:
        s = ReadFlaggedName(db, As<DddFlaggedNameRecord>(record));
        break;
      case DDD_REC_VALUE_LIST:
        s = ReadValueList(db, As<DddValueListRecord>(record));
        break;
      case DDD_REC_PRESET:
        s = ReadPreset(db, As<DddPresetRecord>(record));
        break;
      case DDD_REC_TEXT_LIST:
        s = ReadTextList(db, As<DddTextListRecord>(record));
        break;
      case DDD_REC_COND_TRIPLES:
        s = ReadTriples(db, As<DddTriplesRecord>(record));
        break;
      default:
        s = DDD_ERROR;
        break;
    }
  }
  if (s != DDD_OK) {
    DDD_FreeRecord(&record, -1);
    return s;
  }
  *ppRecord = record;
  return DDD_OK;
}

// ---- sections and lookups ------------------------------------------------------------

WORD DddLocateSection(ModelDatabase* pMain, WORD wType) {
  DWORD index = 0;
  while (index < sizeof(kSectionOrder) / sizeof(kSectionOrder[0]) && kSectionOrder[index] != wType) ++index;
  if (index == sizeof(kSectionOrder) / sizeof(kSectionOrder[0])) return DDD_NOT_FOUND;
  DWORD propertyLength = 0;
  if (DddSeek(pMain, DDD_HEADER_SIZE) != DDD_OK || DddReadDword(pMain, &propertyLength) != DDD_OK)
    return DDD_ERROR;
  // Computed wide: the stored length may be anything.
  const ULONGLONG entry =
      static_cast<ULONGLONG>(DDD_HEADER_SIZE) + 4 + propertyLength + 6 + kDirectoryEntry * index + 3;
  if (entry > pMain->length) return DDD_ERROR;
  DWORD section = 0;
  if (DddSeek(pMain, static_cast<DWORD>(entry)) != DDD_OK || DddReadDword(pMain, &section) != DDD_OK)
    return DDD_ERROR;
  if (section > pMain->length || pMain->length - section < 4) return DDD_ERROR;
  return DddSeek(pMain, section + 4);
}

WORD DddLocateRecord(const DddFiles& files, WORD wType, BOOL fById, WORD wKey, ModelDatabase** ppDb,
                     BYTE* pbFile) {
  if (!IsOpen(files.main)) return DDD_ERROR;
  if (!fById && wKey == 0) return DDD_ERROR;
  WORD s = DddLocateSection(files.main, wType);
  if (s != DDD_OK) return s;
  WORD count = 0;
  if ((s = DddReadWord(files.main, &count))) return s;
  BYTE entry[kIndexEntry] = {};
  if (fById) {
    WORD i = 0;
    for (; i < count; ++i) {
      if ((s = DddReadBytes(files.main, entry, kIndexEntry))) return s;
      if (LE_ReadWord(entry + 1) == wKey) break;
    }
    if (i == count) return DDD_NOT_FOUND;
  } else {
    if (wKey > count) return DDD_NOT_FOUND;
    if ((s = DddSkip(files.main, kIndexEntry * (wKey - 1u))) ||
        (s = DddReadBytes(files.main, entry, kIndexEntry)))
      return s;
  }
  ModelDatabase* db = entry[0] == DDD_KIND_MAIN ? files.main : files.companion;
  if (!IsOpen(db)) return DDD_ERROR;
  if ((s = DddSeek(db, LE_ReadDword(entry + 3)))) return s;
  *ppDb = db;
  *pbFile = entry[0];
  return DDD_OK;
}

WORD DddReadPairsById(const DddFiles& files, WORD wId, DddPair* pFirst, DddPair* pSecond) {
  PositionGuard guard(files);
  ModelDatabase* db = nullptr;
  BYTE file = 0;
  WORD s = DddLocateRecord(files, DDD_REC_PAIRS, TRUE, wId, &db, &file);
  ModelRecord* record = nullptr;
  if (s == DDD_OK) s = DddReadRecordAt(FALSE, files, db, DDD_REC_PAIRS, &record);
  if (s != DDD_OK) return s;
  *pFirst = As<DddPairsRecord>(record)->first;
  *pSecond = As<DddPairsRecord>(record)->second;
  DDD_FreeFlatRecord(record);
  return DDD_OK;
}

WORD DDD_GetRecordCount(ModelDatabase* pDatabase, WORD wType) {
  WORD count = 0;
  if (!IsOpen(pDatabase) || DddLocateSection(pDatabase, wType) != DDD_OK ||
      DddReadWord(pDatabase, &count) != DDD_OK)
    return 0;
  return count;
}

namespace {

WORD ReadLocated(BOOL fFull, const DddFiles& files, WORD wType, BOOL fById, WORD wKey,
                 ModelRecord** ppRecord) {
  ModelDatabase* db = nullptr;
  BYTE file = 0;
  WORD s = DddLocateRecord(files, wType, fById, wKey, &db, &file);
  if (s == DDD_OK) s = DddReadRecordAt(fFull, files, db, wType, ppRecord);
  if (s == DDD_OK) (*ppRecord)->wSource = file;
  return s;
}

}  // namespace

WORD DDD_ReadRecordByIndex(BOOL fFull, ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wType,
                           WORD wPosition, ModelRecord** ppRecord) {
  if (ppRecord == nullptr) return DDD_ERROR;
  *ppRecord = nullptr;
  if (pMain == nullptr || pCompanion == nullptr || !HasReader(wType)) return DDD_ERROR;
  return ReadLocated(fFull, DddFiles{pMain, pCompanion}, wType, FALSE, wPosition, ppRecord);
}

WORD DDD_ReadRecord(BOOL fFull, ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wType, WORD wId,
                    WORD wOption, ModelRecord** ppRecord) {
  if (ppRecord == nullptr) return DDD_ERROR;
  *ppRecord = nullptr;
  if (pMain == nullptr || pCompanion == nullptr || !HasReader(wType)) return DDD_ERROR;
  const DddFiles files{pMain, pCompanion};
  const BOOL feature = wType == DDD_REC_PRINTER_FEATURE || wType == DDD_REC_DOCUMENT_FEATURE;
  if (wOption == 0 || !feature) return ReadLocated(fFull, files, wType, TRUE, wId, ppRecord);

  WORD option = 0;
  const WORD s = DddReadFeatureOptionNumber(files, wType, wId, wOption, &option);
  if (s != DDD_OK) return s;
  const WORD optionType = wType == DDD_REC_PRINTER_FEATURE ? DDD_REC_PRINTER_OPTION : DDD_REC_DOCUMENT_OPTION;
  return ReadLocated(fFull, files, optionType, TRUE, option, ppRecord);
}

WORD DddSeekFeatureField(const DddFiles& files, WORD wType, WORD wId, DWORD dwAfterName,
                         ModelDatabase** ppDb) {
  ModelDatabase* db = nullptr;
  BYTE file = 0;
  WORD s = DddLocateRecord(files, wType, TRUE, wId, &db, &file);
  if (s != DDD_OK) return s;
  const DWORD start = db->position;
  WORD nameLength = 0;
  if ((s = DddSkip(db, kFeatureNameLength)) || (s = DddReadWord(db, &nameLength)) ||
      (s = DddSeek(db, start)) || (s = DddSkip(db, dwAfterName + nameLength)))
    return s;
  *ppDb = db;
  return DDD_OK;
}

WORD DddReadFeatureOptionNumber(const DddFiles& files, WORD wType, WORD wId, WORD wOption, WORD* pwOption) {
  // The n-th option of a feature, read straight from the feature's option list.
  if (wOption == 0) return DDD_ERROR;
  ModelDatabase* db = nullptr;
  WORD count = 0;
  WORD s = DddSeekFeatureField(files, wType, wId, kFeatureOptionCount, &db);
  if (s != DDD_OK || (s = DddReadWord(db, &count))) return s;
  if (wOption > count) return DDD_NOT_FOUND;
  if ((s = DddSkip(db, 2u * (wOption - 1u))) || (s = DddReadWord(db, pwOption))) return s;
  return DDD_OK;
}

WORD DDD_ReadOptionDetail(BOOL fFull, ModelDatabase* pMain, ModelDatabase* pCompanion,
                          const ModelRecord* pOption, WORD* pwType, ModelRecord** ppRecord) {
  if (ppRecord == nullptr || pwType == nullptr) return DDD_ERROR;
  *ppRecord = nullptr;
  *pwType = 0;
  if (pOption == nullptr ||
      (pOption->wType != DDD_REC_PRINTER_OPTION && pOption->wType != DDD_REC_DOCUMENT_OPTION))
    return DDD_ERROR;
  const auto* option = reinterpret_cast<const DddOptionRecord*>(pOption);
  const WORD s = DDD_ReadRecord(fFull, pMain, pCompanion, option->wRefType, option->wRefId, 0, ppRecord);
  if (s == DDD_OK) *pwType = option->wRefType;
  return s;
}
