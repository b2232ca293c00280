// Pieces the model database reader's files share: reads at a file's position,
// strings, typed values and lists, and the lookup of records.
#pragma once

#include <windows.h>

#include "model_db.h"

// The pair a record is read from: sections live in the main file, records in
// either file.
struct DddFiles {
  ModelDatabase* main;
  ModelDatabase* companion;
};

// ---- reads at the position (ddd_file.cpp) ----------------------------------------
// Each answers DDD_ERROR, leaving the position, when the file is not loaded or
// the read would end past it.
WORD DddReadBytes(ModelDatabase* pDb, LPVOID pOut, DWORD cb);
WORD DddReadByte(ModelDatabase* pDb, BYTE* pOut);
WORD DddReadWord(ModelDatabase* pDb, WORD* pOut);
WORD DddReadDword(ModelDatabase* pDb, DWORD* pOut);
WORD DddSkip(ModelDatabase* pDb, DWORD cb);
WORD DddSeek(ModelDatabase* pDb, DWORD position);
// Bytes between the position and the end of the file.
DWORD DddBytesLeft(const ModelDatabase* pDb);
// The address of the next cb bytes, or null when fewer remain.
const BYTE* DddPeek(const ModelDatabase* pDb, DWORD cb);

// Copies one file into memory as a main file or as the companion of pMain.
WORD DddLoadFile(LPCWSTR pszPath, ModelDatabase* pDb, WORD wKind, ModelDatabase* pMain);
// Reads the header's version and level into the database; status 8 out of range.
WORD DddCheckVersion(ModelDatabase* pDb, DddHeaderRecord** ppHeader);
WORD DddReadCompanionName(ModelDatabase* pDb, LPWSTR* ppszName);
// The stored bytes of one element of a string property (the position is kept).
WORD DddPropertyStringBytes(ModelDatabase* pDb, WORD wProperty, WORD wIndex, const BYTE** ppBytes, WORD* pcb);

// Memory of records and texts: zero-filled global memory.
LPVOID DddAlloc(SIZE_T cb);
void DddFree(LPVOID p);
// Zero bytes behind every private copy of a value: a probe compared with an
// option of another width or a text never reads past the copy.
constexpr SIZE_T DDD_VALUE_COPY_TAIL = 4;

// ---- strings (ddd_strings.cpp) ------------------------------------------------------
// Reads a u16 length and that many stored bytes as a new wide string (null for
// length 0). pDb is the file that holds the string.
WORD DddReadString(ModelDatabase* pDb, LPWSTR* ppszText);
// Decodes cb stored bytes at the position (no length field).
WORD DddReadStringBody(ModelDatabase* pDb, WORD cb, LPWSTR* ppszText);
// A plain file name: no folder, drive or parent parts.
BOOL DddIsPlainFileName(LPCWSTR pszName);
// The resource libraries' state, freed with the main file.
void DddReleaseStringCache(ModelStringCache* pCache);

// ---- values and lists (ddd_values.cpp) ---------------------------------------------
// Reads a typed value. fInlineSmall keeps non-text values of at most 8 bytes
// inline (lists and presets); fRequireInline refuses longer ones.
WORD DddReadTypedValue(ModelDatabase* pDb, DddTypedValue* pValue, BOOL fInlineSmall, BOOL fRequireInline);
void DddFreeTypedValue(DddTypedValue* pValue);
WORD DddReadSettingElement(ModelDatabase* pDb, DddCell* pCell, WORD wKind);
WORD DddReadList(ModelDatabase* pDb, WORD wKind, DddList* pList);
WORD DddSkipList(ModelDatabase* pDb);
void DddFreeList(DddList* pList);
void DddFreeCell(DddCell* pCell);

// ---- sections and lookups (ddd_records.cpp / ddd_file.cpp) -------------------------
// Positions the main file at the count of a type's section.
WORD DddLocateSection(ModelDatabase* pMain, WORD wType);
// Finds a record's index entry by identifier (fById) or 1-based position and
// positions the file that holds it at the record: *ppDb receives that file.
WORD DddLocateRecord(const DddFiles& files, WORD wType, BOOL fById, WORD wKey, ModelDatabase** ppDb,
                     BYTE* pbFile);
// The section index of a main file (ddd_record_index.cpp): every section's
// entries read once when the file is loaded, so that a lookup neither reads
// the directory nor walks a section. Building it changes nothing a lookup
// answers, damaged files included: a section that cannot be located or
// counted keeps its status, and a section cut short keeps the entries before
// the cut.
WORD DddBuildRecordIndex(ModelDatabase* pMain);
void DddFreeRecordIndex(ModelDatabase* pMain);
// Finds an index entry as DddLocateRecord does, leaving the main file at the
// position a walk of the section would. Answers FALSE when pMain has no index.
BOOL DddLookupIndexedRecord(ModelDatabase* pMain, WORD wType, BOOL fById, WORD wKey, WORD* pwStatus,
                            BYTE* pbFile, DWORD* pdwOffset);
// Reads a feature or option record (types 3, 4, 13, 14) as DDD_ReadRecord by
// identifier (fById) or DDD_ReadRecordByIndex by position does, and keeps it
// in the main file's index: a later read of the same record answers the kept
// record and its status, and leaves both files' positions as the read did.
// The record stays the index's (null when the read failed): a caller copies
// what it hands out and frees nothing. Answers FALSE, having read nothing,
// when the main file has no index or none can be kept.
BOOL DddReadKeptRecord(BOOL fFull, const DddFiles& files, WORD wType, BOOL fById, WORD wKey, WORD* pwStatus,
                       const ModelRecord** ppRecord);
// One option of a feature as the index keeps it, with where reading it
// leaves the files.
struct DddKeptChoice {
  const ModelRecord* pRecord;  // null when its read failed
  WORD wStatus;                // of its read
  ModelDatabase* pDb;          // the file that holds it
  DWORD dwEnd;                 // that file's position after the read
  DWORD dwMainAfter;           // the main file's position after finding it
};
// The options of a feature's list as the index keeps them (read light or in
// full), for a lookup that looks at them in order: the feature is read by
// identifier in full first, and *pwStatus is that read's status. Reading one
// of them through DddReadKeptRecord and DddSettleKeptChoice leave the files
// alike. FALSE when they must be read one by one (no index, an option the
// index cannot find or keep).
BOOL DddKeptChoices(BOOL fFull, const DddFiles& files, WORD wFeatureType, WORD wId, WORD* pwStatus,
                    const DddKeptChoice** ppChoices, WORD* pwCount);
void DddSettleKeptChoice(const DddFiles& files, const DddKeptChoice* pChoice);
// Frees the records kept in a main file's index (its companion is closing).
void DddForgetKeptRecords(ModelDatabase* pMain);
// Reads the record at the current position of pDb.
WORD DddReadRecordAt(BOOL fFull, const DddFiles& files, ModelDatabase* pDb, WORD wType,
                     ModelRecord** ppRecord);
// Positions the file holding a feature record at the field dwAfterName bytes
// past the record's start plus its name's length.
WORD DddSeekFeatureField(const DddFiles& files, WORD wType, WORD wId, DWORD dwAfterName,
                         ModelDatabase** ppDb);
// The option number at 1-based place wOption of a feature's option list, read
// straight from the file.
WORD DddReadFeatureOptionNumber(const DddFiles& files, WORD wType, WORD wId, WORD wOption, WORD* pwOption);
// Reads the two pairs of a type-17 record by identifier, leaving both files'
// positions as they were.
WORD DddReadPairsById(const DddFiles& files, WORD wId, DddPair* pFirst, DddPair* pSecond);

// The level a record's own database was written at.
inline DWORD DddRecordLevel(const ModelRecord* pRecord) {
  return pRecord->pDatabase != nullptr ? pRecord->pDatabase->level : 0;
}

// ---- query helpers (ddd_options.cpp) -------------------------------------------------
// A new copy of a text (null for null, status 0).
WORD DddCopyText(LPCWSTR pszText, LPWSTR* ppszCopy);
// The name and value copy of a choice record: options give their typed value,
// papers and ranges their identifier as a 16-bit value of type 3, features no
// value and type 0; other record types are status 1.
WORD DddCopyRecordChoice(const ModelRecord* pRecord, LPWSTR* ppszName, LPVOID* ppValue, WORD* pcbValue,
                         SHORT* pnValueType);
