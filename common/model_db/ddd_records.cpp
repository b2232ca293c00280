// The 23 record types: their in-memory records, the readers that build them
// from the file, their release, and the lookups by identifier and position
// through the main file's sections. One descriptor per type (size, reader,
// release) says everything the generic code needs to know of a type.
#include <windows.h>

#include <cstring>
#include <iterator>

#include "ddd_internal.h"
#include "le_bytes.h"

namespace {

// A feature's option list count, from the record start, past the name.
constexpr DWORD kFeatureNameLength = 6;
// Holds for an empty name only: DddSeekFeatureField adds the stored name length to it. It must
// follow any change in the fields that ReadFeature takes before the option list.
constexpr DWORD kFeatureOptionCount = 17;

// Rests on each typed record beginning with the ModelRecord fields; a type laid out otherwise
// would have its own fields overwritten as if they were the header.
template <typename T>
T* As(ModelRecord* p) {
  return reinterpret_cast<T*>(p);
}

// ---- readers --------------------------------------------------------------------
// Each reads the fields after the identifier; a failure leaves the partial
// record to the caller, who frees it. All take the read flag, both files (for
// records that name others) and the file being read, needed or not, so that
// one descriptor shape serves every type.

WORD ReadFeature(BOOL, const DddFiles&, ModelDatabase* db, DddFeatureRecord* r) {
  WORD s = DDD_OK;
  BYTE attribute = 0;
  // Each step runs only if the one before returned DDD_OK, which must be zero for this pattern to
  // work. The calls follow the file's order, so moving one shifts the reading of those after it.
  if ((s = DddReadString(db, &r->pszName)) || (s = DddReadByte(db, &attribute)) ||
      (s = DddReadWord(db, &r->wDefaultOption)) || (s = DddReadWord(db, &r->wValue)) ||
      (s = DddReadList(db, DDD_CELL_WORD, &r->options)) ||
      (s = DddReadList(db, DDD_CELL_WORD, &r->forward)) ||
      (s = DddReadList(db, DDD_CELL_WORD, &r->reverse)) || (s = DddReadWord(db, &r->wPicture)))
    return s;
  r->wAttribute = attribute;
  r->wOptionCount = r->options.wCount;
  // A lower level has no such field, and reading it regardless would take whatever bytes come next
  // as a name. pszSecondName then keeps the null of the zero-filled record.
  if (db->level >= DDD_LEVEL_1024) s = DddReadString(db, &r->pszSecondName);
  return s;
}

WORD ReadRange(BOOL, const DddFiles& files, ModelDatabase* db, DddRangeRecord* r) {
  WORD s = DDD_OK;
  if ((s = DddReadString(db, &r->pszName)) || (s = DddReadWord(db, &r->wLimitsId)) ||
      (s = DddReadWord(db, &r->wValue)) || (s = DddReadList(db, DDD_CELL_WORD, &r->values)) ||
      (s = DddReadList(db, DDD_CELL_WORD, &r->codes)))
    return s;
  if (db->level >= DDD_LEVEL_512 && (s = DddReadByte(db, &r->bByte))) return s;
  if (db->level >= DDD_LEVEL_1024 && (s = DddReadString(db, &r->pszSecondName))) return s;
  // This reads a different record, perhaps in the other file. DddReadPairsById puts both positions
  // back, so the file still stands just past this range's own fields. A limits record that can't
  // be read fails the whole range.
  return DddReadPairsById(files, r->wLimitsId, &r->minimum, &r->maximum);
}

WORD ReadConstraint(BOOL, const DddFiles&, ModelDatabase* db, DddConstraintRecord* r) {
  WORD s = DDD_OK;
  if ((s = DddReadSettingElement(db, &r->element, DDD_CELL_ELEMENT)) || (s = DddReadWord(db, &r->wMode)) ||
      (s = DddReadString(db, &r->pszText)) || (s = DddReadList(db, DDD_CELL_CONDITION, &r->conditions)))
    return s;
  return DddReadList(db, DDD_CELL_ELEMENT, &r->changes);
}

WORD ReadImage(BOOL, const DddFiles&, ModelDatabase* db, DddImageRecord* r) {
  WORD s = DDD_OK;
  if ((s = DddReadList(db, DDD_CELL_CONDITION, &r->conditions)) || (s = DddReadWord(db, &r->wWidth)) ||
      (s = DddReadWord(db, &r->wHeight)))
    return s;
  return DddReadWord(db, &r->wDataId);
}

WORD ReadPaper(BOOL, const DddFiles& files, ModelDatabase* db, DddPaperRecord* r) {
  WORD s = DDD_OK;
  if ((s = DddReadString(db, &r->pszName)) || (s = DddReadByte(db, &r->bByte)) ||
      (s = DddReadWord(db, &r->wSizeId)) || (s = DddReadWord(db, &r->wLimitsId)) ||
      (s = DddReadWord(db, &r->wMarginsId)) || (s = DddReadWord(db, &r->wValue1)) ||
      (s = DddReadWord(db, &r->wValue2)))
    return s;
  // A file below this level leaves wFourthId at zero, which further down means that there is no
  // fourth set of pairs to look up.
  if (db->level >= DDD_LEVEL_512 &&
      ((s = DddReadByte(db, &r->bByte2)) || (s = DddReadWord(db, &r->wFourthId))))
    return s;
  if (db->level >= DDD_LEVEL_1280 && (s = DddReadWord(db, &r->wExtra))) return s;
  // The lookups wait until the paper's own fields are in. Unlike wFourthId, these three
  // identifiers are looked up even when zero, and one that can't be resolved makes the whole read
  // fail.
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
  // Set before the count is known, so that an empty list still carries its kind.
  list->wKind = DDD_CELL_TEXT;
  WORD count = 0;
  if (DddReadWord(db, &count) != DDD_OK) return DDD_ERROR;
  if (count == 0) return DDD_OK;
  // For a count of 3 this covers 6 bytes of lengths. The pointer stays in use after the skip, as
  // the strings that follow are read one by one against it.
  const BYTE* lengths = DddPeek(db, static_cast<DWORD>(count) * 2);
  if (lengths == nullptr) return DDD_ERROR;
  DddSkip(db, static_cast<DWORD>(count) * 2);
  auto* cells = static_cast<DddCell*>(DddAlloc(sizeof(DddCell) * count));
  if (cells == nullptr) return DDD_NO_MEMORY;
  list->pCells = cells;
  for (WORD i = 0; i < count; ++i) {
    cells[i].head.wKind = DDD_CELL_TEXT;
    cells[i].head.pDatabase = db;
    // Counted before its string is read, so that a failure at this cell leaves a list whose count
    // takes it in. Raising the count afterwards would leave a partly read cell out of the release.
    list->wCount = static_cast<WORD>(i + 1);
    const WORD s = DddReadStringBody(db, LE_ReadWord(lengths + 2 * i), &cells[i].pszText);
    if (s != DDD_OK) return s;
  }
  return DDD_OK;
}

WORD ReadFont(BOOL fFull, const DddFiles&, ModelDatabase* db, DddFontRecord* r) {
  WORD s = DDD_OK;
  WORD skipped = 0;
  if ((s = DddReadString(db, &r->pszName)) || (s = DddReadString(db, &r->pszSecondName)) ||
      (s = ReadCountedStrings(db, &r->faceNames)) || (s = ReadCountedStrings(db, &r->secondList)) ||
      (s = DddReadWord(db, &skipped)) || (s = DddSkip(db, skipped)) ||
      (s = DddReadDword(db, &r->cbAttributes)))
    return s;
  // Checked ahead of the allocation, so that a damaged size can't ask for more memory than the
  // file has bytes. It also covers the read and the skip below, whose results are not looked at.
  if (DddBytesLeft(db) < r->cbAttributes) return DDD_ERROR;
  if (fFull && r->cbAttributes != 0) {
    r->pAttributes = static_cast<BYTE*>(DddAlloc(r->cbAttributes));
    if (r->pAttributes == nullptr) return DDD_NO_MEMORY;
    DddReadBytes(db, r->pAttributes, r->cbAttributes);
  } else {
    // A light read keeps the size but no bytes: pAttributes is null while cbAttributes may be
    // nonzero.
    DddSkip(db, r->cbAttributes);
  }
  if ((s = DddReadWord(db, &r->wExtra))) return s;
  // Made a valid empty list ahead of the early returns for lower levels and for a zero count.
  r->values = DddList{};
  r->values.wKind = DDD_CELL_VALUE;
  if (db->level < DDD_LEVEL_1024) return DDD_OK;
  WORD count = 0;
  if ((s = DddReadWord(db, &count))) return s;
  if (count == 0) return DDD_OK;
  // Bounds the count at three bytes a value: with 10 bytes left, 10 / 3 is 3, so a count of 4 is
  // refused before memory is asked for.
  if (DddBytesLeft(db) / 3 < count) return DDD_ERROR;
  r->values.pCells = static_cast<DddCell*>(DddAlloc(sizeof(DddCell) * count));
  if (r->values.pCells == nullptr) return DDD_NO_MEMORY;
  for (WORD i = 0; i < count; ++i) {
    DddCell& cell = r->values.pCells[i];
    cell.head.wKind = DDD_CELL_VALUE;
    cell.head.pDatabase = db;
    r->values.wCount = static_cast<WORD>(i + 1);
    if ((s = DddReadTypedValue(db, &cell.value, TRUE, FALSE))) return s;
    // A value of length zero keeps its place in the list but is marked as having none.
    cell.fHasValue = cell.value.wLength != 0;
  }
  return DDD_OK;
}

WORD ReadData(BOOL fFull, const DddFiles&, ModelDatabase* db, DddDataRecord* r) {
  WORD s = DDD_OK;
  WORD skipped = 0;
  if ((s = DddReadByte(db, &r->bForm)) || (s = DddReadWord(db, &r->wFirst)) ||
      (s = DddReadWord(db, &r->wSecond)) || (s = DddReadWord(db, &skipped)) || (s = DddSkip(db, skipped)))
    return s;
  // A light read stops here, so a form that the full read would refuse is still accepted, and the
  // position is left short of the data that follows.
  if (!fFull) return DDD_OK;
  DWORD total = 0;
  if ((s = DddReadDword(db, &total))) return s;
  // total counts the header too, so a smaller one would make the subtraction below wrap to a huge
  // size. A total equal to the header size is valid and gives a record with no data.
  if ((r->bForm != 1 && r->bForm != 2) || total < DDD_DATA_HEADER_SIZE || DddBytesLeft(db) < total) return DDD_ERROR;
  DddSkip(db, DDD_DATA_HEADER_SIZE);
  r->cbData = total - DDD_DATA_HEADER_SIZE;
  if (r->cbData == 0) return DDD_OK;
  r->pData = static_cast<BYTE*>(DddAlloc(r->cbData));
  if (r->pData == nullptr) return DDD_NO_MEMORY;
  return DddReadBytes(db, r->pData, r->cbData);
}

WORD ReadOption(BOOL fFull, const DddFiles&, ModelDatabase* db, DddOptionRecord* r) {
  WORD s = DDD_OK;
  if ((s = DddReadString(db, &r->pszName)) || (s = DddReadWord(db, &r->wRefType)) ||
      (s = DddReadWord(db, &r->wRefId)))
    return s;
  // Set for both kinds of read: the light one never calls DddReadList and would otherwise leave
  // the lists without a kind.
  r->forward.wKind = r->reverse.wKind = DDD_CELL_WORD;
  // Both branches must move past the same stored fields, a word and two lists, since the typed
  // value and wPicture after them are read either way.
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

WORD ReadCommand(BOOL, const DddFiles&, ModelDatabase* db, DddCommandRecord* r) {
  WORD s = DDD_OK;
  if ((s = DddReadWord(db, &r->wValue)) || (s = DddReadList(db, DDD_CELL_CONDITION, &r->conditions)) ||
      (s = DddReadString(db, &r->pszCommand)) || (s = DddReadString(db, &r->pszValueText)))
    return s;
  if (db->level >= DDD_LEVEL_1280) s = DddReadWord(db, &r->wExtra);
  return s;
}

WORD ReadCondBytes(BOOL, const DddFiles&, ModelDatabase* db, DddCondBytesRecord* r) {
  WORD s = DDD_OK;
  if ((s = DddReadList(db, DDD_CELL_CONDITION, &r->conditions)) || (s = DddReadByte(db, &r->bFirst)) ||
      (s = DddReadByte(db, &r->bSecond)) || (s = DddReadWord(db, &r->cbBytes)))
    return s;
  if (DddBytesLeft(db) < r->cbBytes) return DDD_ERROR;
  // An empty run of bytes is valid and leaves pBytes null.
  if (r->cbBytes == 0) return DDD_OK;
  r->pBytes = static_cast<BYTE*>(DddAlloc(r->cbBytes));
  if (r->pBytes == nullptr) return DDD_NO_MEMORY;
  return DddReadBytes(db, r->pBytes, r->cbBytes);
}

// The four words are held in the record itself, which is why pairs have no release function and
// DddReadPairsById can free them as a flat block.
WORD ReadPairs(BOOL, const DddFiles&, ModelDatabase* db, DddPairsRecord* r) {
  WORD s = DDD_OK;
  if ((s = DddReadWord(db, &r->first.wFirst)) || (s = DddReadWord(db, &r->first.wSecond)) ||
      (s = DddReadWord(db, &r->second.wFirst)))
    return s;
  return DddReadWord(db, &r->second.wSecond);
}

WORD ReadPicture(BOOL, const DddFiles&, ModelDatabase* db, DddPictureRecord* r) {
  WORD size = 0;
  if (DddReadWord(db, &size) != DDD_OK || DddBytesLeft(db) < size) return DDD_ERROR;
  auto* cell = static_cast<DddPictureCell*>(DddAlloc(sizeof(DddPictureCell)));
  if (cell == nullptr) return DDD_NO_MEMORY;
  cell->head.wKind = DDD_CELL_PICTURE;
  cell->head.pDatabase = db;
  // Hung on the record before the bytes are read, so that ReleasePicture finds the cell when a
  // later step fails.
  r->pPicture = cell;
  // An empty picture is a cell with no bytes, so after a read that succeeds pPicture is not null.
  if (size == 0) return DDD_OK;
  cell->pBytes = static_cast<BYTE*>(DddAlloc(size));
  if (cell->pBytes == nullptr) return DDD_NO_MEMORY;
  cell->cbSize = size;
  return DddReadBytes(db, cell->pBytes, size);
}

WORD ReadFlaggedName(BOOL, const DddFiles&, ModelDatabase* db, DddFlaggedNameRecord* r) {
  if (db->level < DDD_LEVEL_512) return DDD_ERROR;  // the type does not exist below it
  WORD s = DDD_OK;
  if ((s = DddReadString(db, &r->pszName)) || (s = DddReadByte(db, &r->bFlag))) return s;
  if (db->level >= DDD_LEVEL_1024) s = DddReadString(db, &r->pszSecondName);
  return s;
}

WORD ReadValueList(BOOL, const DddFiles&, ModelDatabase* db, DddValueListRecord* r) {
  WORD s = DDD_OK;
  if ((s = DddReadWord(db, &r->wHead)) || (s = DddReadByte(db, &r->bValueType)) ||
      (s = DddReadWord(db, &r->wElementSize)) || (s = DddSkip(db, 4)) || (s = DddReadWord(db, &r->wCount)))
    return s;
  // Widened first: the largest product, 65535 * 65535 = 4294836225, still fits a DWORD but not a
  // signed int.
  const DWORD cb = static_cast<DWORD>(r->wCount) * r->wElementSize;
  // No copy is made, so pElements is good only as long as the bytes of the database it was read
  // from. A record of this type must not be used after they are gone.
  r->pElements = DddPeek(db, cb);
  if (r->pElements == nullptr) return DDD_ERROR;
  return DddSkip(db, cb);
}

WORD ReadPreset(BOOL, const DddFiles&, ModelDatabase* db, DddPresetRecord* r) {
  WORD s = DDD_OK;
  WORD count = 0;
  if ((s = DddReadString(db, &r->pszName)) || (s = DddSkip(db, 4)) || (s = DddReadWord(db, &count))) return s;
  if (count == 0) return DDD_OK;
  // A setting word and a value of at least three bytes make five bytes an entry, so 14 bytes left
  // allow at most 2 entries.
  if (DddBytesLeft(db) / 5 < count) return DDD_ERROR;
  r->pEntries = static_cast<DddPresetEntry*>(DddAlloc(sizeof(DddPresetEntry) * count));
  if (r->pEntries == nullptr) return DDD_NO_MEMORY;
  for (WORD i = 0; i < count; ++i) {
    // Raised before the read so that ReleasePreset also frees the value of an entry that fails
    // partway; entries not reached stay outside the count.
    r->wCount = static_cast<WORD>(i + 1);
    if ((s = DddReadWord(db, &r->pEntries[i].wSetting)) ||
        (s = DddReadTypedValue(db, &r->pEntries[i].value, TRUE, TRUE)))
      return s;
  }
  return DDD_OK;
}

WORD ReadTextList(BOOL, const DddFiles&, ModelDatabase* db, DddTextListRecord* r) {
  WORD s = DDD_OK;
  if ((s = DddReadWord(db, &r->wFirst)) || (s = DddReadWord(db, &r->wSecond)) ||
      (s = DddReadByte(db, &r->bValueType)) || (s = DddReadWord(db, &r->wValueLength)) ||
      (s = DddReadByte(db, &r->bByte)) || (s = DddReadWord(db, &r->wExtra)) ||
      (s = DddReadWord(db, &r->wThird)) || (s = DddReadList(db, DDD_CELL_TEXT, &r->texts)))
    return s;
  if (r->bValueType == DDD_VALUE_FLAG) r->wValueLength = 4;  // flags are held as 32-bit values
  return DddReadList(db, DDD_CELL_VALUE, &r->values);
}

WORD ReadTriples(BOOL, const DddFiles&, ModelDatabase* db, DddTriplesRecord* r) {
  const WORD s = DddReadList(db, DDD_CELL_CONDITION, &r->conditions);
  return s != DDD_OK ? s : DddReadList(db, DDD_CELL_TRIPLE, &r->triples);
}

// ---- release ----------------------------------------------------------------------
// Each frees what a record of its type owns, not the record itself.

void ReleaseHeader(DddHeaderRecord* r) {
  DddFree(r->pszIdentification);
  DddFree(r->pszModelName);
  DddFree(r->pszCompanionName);
}

void ReleaseFeature(DddFeatureRecord* r) {
  DddFree(r->pszName);
  DddFree(r->pszSecondName);
  DddFreeList(&r->options);
  DddFreeList(&r->forward);
  DddFreeList(&r->reverse);
}

void ReleaseRange(DddRangeRecord* r) {
  DddFree(r->pszName);
  DddFree(r->pszSecondName);
  DddFreeList(&r->values);
  DddFreeList(&r->codes);
}

void ReleaseConstraint(DddConstraintRecord* r) {
  DddFreeCell(&r->element);
  DddFree(r->pszText);
  DddFreeList(&r->conditions);
  DddFreeList(&r->changes);
}

void ReleaseImage(DddImageRecord* r) {
  DddFreeList(&r->conditions);
}

// The pairs taken from other records are held by value, so the name is all there is to free.
void ReleasePaper(DddPaperRecord* r) {
  DddFree(r->pszName);
}

void ReleaseFont(DddFontRecord* r) {
  DddFree(r->pszName);
  DddFree(r->pszSecondName);
  DddFreeList(&r->faceNames);
  DddFreeList(&r->secondList);
  DddFree(r->pAttributes);
  DddFreeList(&r->values);
}

void ReleaseData(DddDataRecord* r) {
  DddFree(r->pData);
}

void ReleaseOption(DddOptionRecord* r) {
  DddFree(r->pszName);
  DddFreeList(&r->forward);
  DddFreeList(&r->reverse);
  DddFreeTypedValue(&r->value);
}

void ReleaseCommand(DddCommandRecord* r) {
  DddFreeList(&r->conditions);
  DddFree(r->pszCommand);
  DddFree(r->pszValueText);
}

void ReleaseCondBytes(DddCondBytesRecord* r) {
  DddFreeList(&r->conditions);
  DddFree(r->pBytes);
}

void ReleasePicture(DddPictureRecord* r) {
  // The cell is missing when the read failed before making it, so its bytes are reached only after
  // this check.
  if (r->pPicture != nullptr) DddFree(r->pPicture->pBytes);
  DddFree(r->pPicture);
}

void ReleaseFlaggedName(DddFlaggedNameRecord* r) {
  DddFree(r->pszName);
  DddFree(r->pszSecondName);
}

void ReleasePreset(DddPresetRecord* r) {
  DddFree(r->pszName);
  for (WORD i = 0; i < r->wCount && r->pEntries != nullptr; ++i) DddFreeTypedValue(&r->pEntries[i].value);
  DddFree(r->pEntries);
}

void ReleaseTextList(DddTextListRecord* r) {
  DddFreeList(&r->texts);
  DddFreeList(&r->values);
}

void ReleaseTriples(DddTriplesRecord* r) {
  DddFreeList(&r->conditions);
  DddFreeList(&r->triples);
}

// ---- the descriptor table -----------------------------------------------------------

using RecordReader = WORD (*)(BOOL fFull, const DddFiles& files, ModelDatabase* db, ModelRecord* record);
using RecordRelease = void (*)(ModelRecord* record);

// What the generic code knows of a record type: the size of its zero-filled
// record, its reader (null: never read from a section) and its release (null:
// it owns nothing besides the record).
struct RecordType {
  SIZE_T cbRecord;
  RecordReader read;
  RecordRelease release;
};

// The typed functions above, seen through the descriptor's untyped shape.
template <typename T, WORD (*Read)(BOOL, const DddFiles&, ModelDatabase*, T*)>
WORD ReadAs(BOOL fFull, const DddFiles& files, ModelDatabase* db, ModelRecord* record) {
  // The cast is made inside a function of the exact pointer type; casting the typed function's own
  // pointer and calling through it would be undefined behaviour.
  return Read(fFull, files, db, As<T>(record));
}

template <typename T, void (*Release)(T*)>
void ReleaseAs(ModelRecord* record) {
  Release(As<T>(record));
}

template <typename T, WORD (*Read)(BOOL, const DddFiles&, ModelDatabase*, T*), void (*Release)(T*)>
constexpr RecordType Described() {
  return {sizeof(T), ReadAs<T, Read>, ReleaseAs<T, Release>};
}

// For a record whose fields are all held inside it or point to memory owned elsewhere; with a null
// release DDD_FreeRecord frees just the block. A type that gains an owned pointer needs Described
// instead, or that memory leaks.
template <typename T, WORD (*Read)(BOOL, const DddFiles&, ModelDatabase*, T*)>
constexpr RecordType DescribedOwningNothing() {
  return {sizeof(T), ReadAs<T, Read>, nullptr};
}

// Indexed by record type; 0 and the reserved type 2 have no records.
constexpr RecordType kRecordTypes[] = {
    {0, nullptr, nullptr},
    // DDD_REC_HEADER: made from the file header, never read from a section.
    {sizeof(DddHeaderRecord), nullptr, ReleaseAs<DddHeaderRecord, ReleaseHeader>},
    {0, nullptr, nullptr},
    Described<DddFeatureRecord, ReadFeature, ReleaseFeature>(),           // DDD_REC_PRINTER_FEATURE
    Described<DddFeatureRecord, ReadFeature, ReleaseFeature>(),           // DDD_REC_DOCUMENT_FEATURE
    Described<DddRangeRecord, ReadRange, ReleaseRange>(),                 // DDD_REC_RANGE
    Described<DddRangeRecord, ReadRange, ReleaseRange>(),                 // DDD_REC_RANGE2
    Described<DddConstraintRecord, ReadConstraint, ReleaseConstraint>(),  // DDD_REC_CONSTRAINT
    Described<DddConstraintRecord, ReadConstraint, ReleaseConstraint>(),  // DDD_REC_CONSTRAINT2
    Described<DddImageRecord, ReadImage, ReleaseImage>(),                 // DDD_REC_IMAGE
    Described<DddPaperRecord, ReadPaper, ReleasePaper>(),                 // DDD_REC_PAPER
    Described<DddFontRecord, ReadFont, ReleaseFont>(),                    // DDD_REC_DEVICE_FONT
    Described<DddDataRecord, ReadData, ReleaseData>(),                    // DDD_REC_DATA
    Described<DddOptionRecord, ReadOption, ReleaseOption>(),              // DDD_REC_PRINTER_OPTION
    Described<DddOptionRecord, ReadOption, ReleaseOption>(),              // DDD_REC_DOCUMENT_OPTION
    Described<DddCommandRecord, ReadCommand, ReleaseCommand>(),           // DDD_REC_COMMAND
    Described<DddCondBytesRecord, ReadCondBytes, ReleaseCondBytes>(),     // DDD_REC_COND_BYTES
    DescribedOwningNothing<DddPairsRecord, ReadPairs>(),                  // DDD_REC_PAIRS
    Described<DddPictureRecord, ReadPicture, ReleasePicture>(),           // DDD_REC_PICTURE
    Described<DddFlaggedNameRecord, ReadFlaggedName, ReleaseFlaggedName>(),  // DDD_REC_FLAGGED_NAME
    // DDD_REC_VALUE_LIST: its elements point into the file's copy.
    DescribedOwningNothing<DddValueListRecord, ReadValueList>(),
    Described<DddPresetRecord, ReadPreset, ReleasePreset>(),        // DDD_REC_PRESET
    Described<DddTextListRecord, ReadTextList, ReleaseTextList>(),  // DDD_REC_TEXT_LIST
    Described<DddTriplesRecord, ReadTriples, ReleaseTriples>(),     // DDD_REC_COND_TRIPLES
};
// Catches a row added or dropped, but not two rows swapped: a type's number is its row, so a wrong
// order would read records with another type's reader.
static_assert(std::size(kRecordTypes) == DDD_REC_COND_TRIPLES + 1u);

// The descriptor of a type, or null for a type without records.
const RecordType* Describe(WORD wType) {
  // The bound is tested first, since wType may come straight from a file, as wRefType does in
  // DDD_ReadOptionDetail.
  if (wType >= std::size(kRecordTypes) || kRecordTypes[wType].cbRecord == 0) return nullptr;
  return &kRecordTypes[wType];
}

// Narrower than Describe: DDD_REC_HEADER has a descriptor and can be made by DDD_NewRecord, but it
// has no reader and so is refused by the read functions.
BOOL HasReader(WORD wType) {
  const RecordType* type = Describe(wType);
  return type != nullptr && type->read != nullptr;
}

// Saves and restores the positions of both files around a nested lookup.
struct PositionGuard {
  // Held by reference, so the DddFiles must outlive the guard.
  const DddFiles& files;
  DWORD main;
  DWORD companion;
  explicit PositionGuard(const DddFiles& f)
      : files(f),
        main(f.main != nullptr ? f.main->position : 0),
        companion(f.companion != nullptr ? f.companion->position : 0) {}
  // Runs on each return from the guarded scope, so a failed lookup also leaves both files where
  // they were.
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
  const RecordType* type = Describe(wType);
  if (type == nullptr) return nullptr;
  auto* record = static_cast<ModelRecord*>(DddAlloc(type->cbRecord));
  if (record == nullptr) return nullptr;
  // DDD_FreeRecord picks the release function by this field, so it must be set before the record
  // is handed out and left alone after.
  record->wType = wType;
  record->pDatabase = pDatabase;
  return record;
}

// What the record owns is released first, as the pointers to it lie in the block itself. An nType
// of -1 accepts any type; another value must equal the record's own, and a mismatch leaves both
// the record and the pointer untouched.
WORD DDD_FreeRecord(ModelRecord** ppRecord, INT nType) {
  if (ppRecord == nullptr || *ppRecord == nullptr) return DDD_ERROR;
  ModelRecord* record = *ppRecord;
  if (nType != -1 && nType != record->wType) return DDD_ERROR;
  // Types without records own nothing: such a block is only freed.
  const RecordType* type = Describe(record->wType);
  if (type != nullptr && type->release != nullptr) type->release(record);
  DddFree(record);
  *ppRecord = nullptr;
  return DDD_OK;
}

// Takes the pointer by value, so only the local copy is cleared; the caller's own still points at
// freed memory afterwards. Gives FALSE for null.
BOOL DDD_ReleaseRecord(ModelRecord* pRecord) {
  return pRecord != nullptr && DDD_FreeRecord(&pRecord, -1) == DDD_OK;
}

// Bypasses the type's release function, so anything the record owns would leak: meant for blocks
// that own nothing, such as pairs.
BOOL DDD_FreeFlatRecord(LPVOID pBlock) {
  if (pBlock == nullptr) return FALSE;
  DddFree(pBlock);
  return TRUE;
}

// db must stand at the record's first byte, as DddLocateRecord leaves it. The length field is
// passed over unread, the identifier is taken here and the type's reader does the rest. On failure
// ppRecord is null; on success the record belongs to the caller, with wSource still to be set.
WORD DddReadRecordAt(BOOL fFull, const DddFiles& files, ModelDatabase* db, WORD wType,
                     ModelRecord** ppRecord) {
  *ppRecord = nullptr;
  if (!HasReader(wType)) return DDD_ERROR;
  ModelRecord* record = DDD_NewRecord(db, wType);
  if (record == nullptr) return DDD_NO_MEMORY;
  WORD s = DddSkip(db, DDD_LENGTH_FIELD_SIZE);
  if (s == DDD_OK) s = DddReadWord(db, &record->wId);
  if (s == DDD_OK) s = Describe(wType)->read(fFull, files, db, record);
  if (s != DDD_OK) {
    // Freed through its type, so that strings and lists read before the failure go too.
    DDD_FreeRecord(&record, -1);
    return s;
  }
  *ppRecord = record;
  return DDD_OK;
}

// ---- sections and lookups ------------------------------------------------------------

WORD DddLocateSection(ModelDatabase* pMain, WORD wType) {
  // A type's place in DDD_SECTION_ORDER is also its place in the file's directory. A type missing
  // from the order gives DDD_NOT_FOUND, while a position that doesn't fit the file gives
  // DDD_ERROR.
  DWORD index = 0;
  while (index < DDD_SECTION_COUNT && DDD_SECTION_ORDER[index] != wType) ++index;
  if (index == DDD_SECTION_COUNT) return DDD_NOT_FOUND;
  DWORD propertyLength = 0;
  if (DddSeek(pMain, DDD_HEADER_SIZE) != DDD_OK || DddReadDword(pMain, &propertyLength) != DDD_OK)
    return DDD_ERROR;
  // Computed wide: the stored length may be anything.
  const ULONGLONG entry = static_cast<ULONGLONG>(DDD_HEADER_SIZE) + DDD_LENGTH_FIELD_SIZE + propertyLength +
                          DDD_DIRECTORY_HEAD_SIZE + DDD_DIRECTORY_ENTRY_SIZE * index +
                          DDD_DIRECTORY_ENTRY_OFFSET_FIELD;
  // A sum wrapped at 32 bits could pass this test: a property length of 0xFFFFFFFF would act as
  // minus one and give a small position inside the file.
  if (entry > pMain->length) return DDD_ERROR;
  DWORD section = 0;
  if (DddSeek(pMain, static_cast<DWORD>(entry)) != DDD_OK || DddReadDword(pMain, &section) != DDD_OK)
    return DDD_ERROR;
  // The first test keeps the subtraction from wrapping when the section starts past the end.
  if (section > pMain->length || pMain->length - section < DDD_LENGTH_FIELD_SIZE) return DDD_ERROR;
  // Ends at the section's stored count, which the callers read next.
  return DddSeek(pMain, section + DDD_LENGTH_FIELD_SIZE);
}

namespace {
WORD WalkSection(ModelDatabase* pMain, WORD wType, BOOL fById, WORD wKey, BYTE* pbFile, DWORD* pdwOffset);
}  // namespace

// The index answers when the main file has one, otherwise the section is walked. Either gives the
// file byte and offset of the record, and the database that holds it is left at the record's
// start, ready for DddReadRecordAt. ppDb and pbFile are set only on DDD_OK.
WORD DddLocateRecord(const DddFiles& files, WORD wType, BOOL fById, WORD wKey, ModelDatabase** ppDb,
                     BYTE* pbFile) {
  if (!IsOpen(files.main)) return DDD_ERROR;
  // Positions count from 1. Zero must stop here, as WalkSection computes wKey - 1u, which would
  // wrap.
  if (!fById && wKey == 0) return DDD_ERROR;
  WORD s = DDD_OK;
  BYTE file = 0;
  DWORD offset = 0;
  if (!DddLookupIndexedRecord(files.main, wType, fById, wKey, &s, &file, &offset)) {
    s = WalkSection(files.main, wType, fById, wKey, &file, &offset);
  }
  if (s != DDD_OK) return s;
  // Any value but DDD_KIND_MAIN selects the companion, which may be closed although the main file
  // is open, hence the second check.
  ModelDatabase* db = file == DDD_KIND_MAIN ? files.main : files.companion;
  if (!IsOpen(db)) return DDD_ERROR;
  if ((s = DddSeek(db, offset))) return s;
  *ppDb = db;
  *pbFile = file;
  return DDD_OK;
}

namespace {

// A record's index entry found by walking its section in the file.
WORD WalkSection(ModelDatabase* pMain, WORD wType, BOOL fById, WORD wKey, BYTE* pbFile, DWORD* pdwOffset) {
  WORD s = DddLocateSection(pMain, wType);
  if (s != DDD_OK) return s;
  WORD count = 0;
  if ((s = DddReadWord(pMain, &count))) return s;
  // An entry holds the file byte at 0, the identifier at 1 and 2, and the offset at 3 to 6.
  BYTE entry[DDD_INDEX_ENTRY_SIZE] = {};
  if (fById) {
    WORD i = 0;
    for (; i < count; ++i) {
      if ((s = DddReadBytes(pMain, entry, DDD_INDEX_ENTRY_SIZE))) return s;
      // With duplicate identifiers the first in file order wins, the same one that the stable sort
      // makes the index find.
      if (LE_ReadWord(entry + 1) == wKey) break;
    }
    if (i == count) return DDD_NOT_FOUND;
  } else {
    if (wKey > count) return DDD_NOT_FOUND;
    // Position 3 skips two entries and reads the third.
    if ((s = DddSkip(pMain, DDD_INDEX_ENTRY_SIZE * (wKey - 1u))) ||
        (s = DddReadBytes(pMain, entry, DDD_INDEX_ENTRY_SIZE)))
      return s;
  }
  *pbFile = entry[0];
  *pdwOffset = LE_ReadDword(entry + 3);
  return DDD_OK;
}

}  // namespace

WORD DddReadPairsById(const DddFiles& files, WORD wId, DddPair* pFirst, DddPair* pSecond) {
  // Needed because readers call this while they are still at work on a file: the lookup can move
  // the main file, and the read moves whichever file holds the pairs.
  PositionGuard guard(files);
  ModelDatabase* db = nullptr;
  BYTE file = 0;
  WORD s = DddLocateRecord(files, DDD_REC_PAIRS, TRUE, wId, &db, &file);
  ModelRecord* record = nullptr;
  if (s == DDD_OK) s = DddReadRecordAt(FALSE, files, db, DDD_REC_PAIRS, &record);
  // The outputs are not written on failure and keep what the caller had in them.
  if (s != DDD_OK) return s;
  *pFirst = As<DddPairsRecord>(record)->first;
  *pSecond = As<DddPairsRecord>(record)->second;
  DDD_FreeFlatRecord(record);
  return DDD_OK;
}

// Zero stands for an empty section as well as for a closed file, a type without a section or a
// damaged directory. The file's position is moved and not put back.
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
  // Set here because DddReadRecordAt isn't told which of the two files db is.
  if (s == DDD_OK) (*ppRecord)->wSource = file;
  return s;
}

}  // namespace

WORD DDD_ReadRecordByIndex(BOOL fFull, ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wType,
                           WORD wPosition, ModelRecord** ppRecord) {
  if (ppRecord == nullptr) return DDD_ERROR;
  *ppRecord = nullptr;
  if (pMain == nullptr || pCompanion == nullptr || !HasReader(wType)) return DDD_ERROR;
  // wPosition counts from 1; DddLocateRecord refuses zero.
  return ReadLocated(fFull, DddFiles{pMain, pCompanion}, wType, FALSE, wPosition, ppRecord);
}

WORD DDD_ReadRecord(BOOL fFull, ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wType, WORD wId,
                    WORD wOption, ModelRecord** ppRecord) {
  if (ppRecord == nullptr) return DDD_ERROR;
  *ppRecord = nullptr;
  if (pMain == nullptr || pCompanion == nullptr || !HasReader(wType)) return DDD_ERROR;
  const DddFiles files{pMain, pCompanion};
  const BOOL feature = wType == DDD_REC_PRINTER_FEATURE || wType == DDD_REC_DOCUMENT_FEATURE;
  // For a type that isn't a feature, wOption is ignored.
  if (wOption == 0 || !feature) return ReadLocated(fFull, files, wType, TRUE, wId, ppRecord);

  // With an option number the result is an option record, not the feature: for option 2 of a
  // printer feature, the second number in its list picks a record of type DDD_REC_PRINTER_OPTION.
  WORD option = 0;
  const WORD s = DddReadFeatureOptionNumber(files, wType, wId, wOption, &option);
  if (s != DDD_OK) return s;
  const WORD optionType = wType == DDD_REC_PRINTER_FEATURE ? DDD_REC_PRINTER_OPTION : DDD_REC_DOCUMENT_OPTION;
  return ReadLocated(fFull, files, optionType, TRUE, option, ppRecord);
}

// Reaches one field without reading the whole feature. dwAfterName is the field's distance from
// the record's start for an empty name. With the record at 1000 and a name length of 20, the
// length is read at 1006, and kFeatureOptionCount leads to 1000 + 17 + 20 = 1037. The file is left
// there, not put back.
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
  // Option 3 passes over two words, 4 bytes, and reads the third. wOption is at least 1 by now, so
  // the subtraction can't wrap.
  if ((s = DddSkip(db, 2u * (wOption - 1u))) || (s = DddReadWord(db, pwOption))) return s;
  return DDD_OK;
}

// Follows the option's wRefType and wRefId to the record they name. pwType is filled only when
// that record was read, and once the pointers pass the first check it is 0 on failure.
WORD DDD_ReadOptionDetail(BOOL fFull, ModelDatabase* pMain, ModelDatabase* pCompanion,
                          const ModelRecord* pOption, WORD* pwType, ModelRecord** ppRecord) {
  if (ppRecord == nullptr || pwType == nullptr) return DDD_ERROR;
  *ppRecord = nullptr;
  *pwType = 0;
  if (pOption == nullptr ||
      (pOption->wType != DDD_REC_PRINTER_OPTION && pOption->wType != DDD_REC_DOCUMENT_OPTION))
    return DDD_ERROR;
  const auto* option = reinterpret_cast<const DddOptionRecord*>(pOption);
  // Option number 0 asks for the named record itself, even where the reference is to a feature. A
  // wRefType without a reader comes back as DDD_ERROR.
  const WORD s = DDD_ReadRecord(fFull, pMain, pCompanion, option->wRefType, option->wRefId, 0, ppRecord);
  if (s == DDD_OK) *pwType = option->wRefType;
  return s;
}
