// The per-model database: a read-only binary file (extension "DDD") and an
// optional companion file that describe one printer model. The whole file is
// copied into memory when it is opened; properties, sections and records are
// then read from that copy at a position that every read checks against the
// file's length.
#pragma once

#include <windows.h>

#include "ddd_format.h"

// ---- statuses ------------------------------------------------------------
enum : WORD {
  DDD_OK = 0,
  DDD_ERROR = 1,      // bad argument, missing property or section, read past the end, bad file
  DDD_NOT_FOUND = 2,  // no such record, index beyond a count
  DDD_NO_MEMORY = 4,
  DDD_BAD_VERSION = 8,  // database version out of range
};

// ---- file kinds and format levels -----------------------------------------
enum : WORD { DDD_KIND_COMPANION = 1, DDD_KIND_MAIN = 2 };

constexpr DWORD DDD_LEVEL_512 = 512;
constexpr DWORD DDD_LEVEL_768 = 768;
constexpr DWORD DDD_LEVEL_1024 = 1024;
constexpr DWORD DDD_LEVEL_1280 = 1280;
constexpr DWORD DDD_LEVEL_4096 = 4096;
constexpr DWORD DDD_LEVEL_5632 = 5632;

// ---- record types -----------------------------------------------------------
enum : WORD {
  DDD_REC_HEADER = 1,
  DDD_REC_PRINTER_FEATURE = 3,
  DDD_REC_DOCUMENT_FEATURE = 4,
  DDD_REC_RANGE = 5,
  DDD_REC_RANGE2 = 6,
  DDD_REC_CONSTRAINT = 7,
  DDD_REC_CONSTRAINT2 = 8,
  DDD_REC_IMAGE = 9,
  DDD_REC_PAPER = 10,
  DDD_REC_DEVICE_FONT = 11,
  DDD_REC_DATA = 12,
  DDD_REC_PRINTER_OPTION = 13,
  DDD_REC_DOCUMENT_OPTION = 14,
  DDD_REC_COMMAND = 15,
  DDD_REC_COND_BYTES = 16,
  DDD_REC_PAIRS = 17,
  DDD_REC_PICTURE = 18,
  DDD_REC_FLAGGED_NAME = 19,
  DDD_REC_VALUE_LIST = 20,
  DDD_REC_PRESET = 21,
  DDD_REC_TEXT_LIST = 22,
  DDD_REC_COND_TRIPLES = 23,
};

// ---- value cell kinds -------------------------------------------------------
enum : WORD {
  DDD_CELL_WORD = 515,        // one u16
  DDD_CELL_ELEMENT = 517,     // setting element
  DDD_CELL_TRIPLE_518 = 518,  // three u16
  DDD_CELL_PAIR = 519,
  DDD_CELL_TEXT = 520,       // wide text
  DDD_CELL_CONDITION = 521,  // setting element and a trailing byte
  DDD_CELL_PICTURE = 522,
  DDD_CELL_OPTION_INFO = 523,
  DDD_CELL_TRIPLE = 526,  // three u16
  DDD_CELL_VALUE = 527,   // typed value
};

// Value types of typed values (besides the setting value types).
enum : BYTE {
  DDD_VALUE_FLAG = 1,
  DDD_VALUE_TEXT = 6,
  DDD_VALUE_FLOAT = 7,
  DDD_VALUE_INT = 10,
  DDD_VALUE_LIST_REF = 128,
};

struct ModelDatabase;

// Four reusable decoding buffers shared by a main file and its companion, and
// the state of the resource references of their strings.
struct ModelStringSlot {
  WORD cbCapacity;
  BYTE* pBuffer;
  INT fInUse;
};

constexpr int DDD_STRING_SLOTS = 4;

struct ModelStringCache {
  ModelStringSlot slots[DDD_STRING_SLOTS];
  INT fResourceRefs;  // cleared when the primary resource library cannot be loaded
  HMODULE hPrimary;   // loaded on first need, freed when the main file closes
};

// One loaded file.
struct ModelDatabase {
  ULONG_PTR open;  // non-zero while the file is loaded
  BYTE loaded;     // 1 after a successful load
  BYTE* data;      // private copy of the whole file
  DWORD length;
  DWORD position;             // every read starts here and advances it
  WORD kind;                  // DDD_KIND_MAIN or DDD_KIND_COMPANION
  DWORD version;              // (a << 24) + (b << 16) + c
  DWORD level;                // format level from the header
  ModelDatabase* mainLink;    // the main file, for a companion
  ModelStringCache* strings;  // owned by the main file
  // The main file's section index, built when the file is loaded and freed
  // with it; null for a companion, or when it could not be built (lookups
  // then walk the sections in the file).
  struct DddRecordIndex* recordIndex;
};

struct CfgOverrideTable;
struct DmePolicyTable;
struct PaperList;

// One open printer database with the tables built from its configuration file.
struct ModelContext {
  ModelDatabase* main;
  ModelDatabase* companion;     // present even when the header names no companion
  CfgOverrideTable* overrides;  // owned; null without a configuration file
  DmePolicyTable* policies;     // owned; null without a configuration file
  PaperList* paperList;         // built and freed by the paper list (paper/paper_list.h)
};

// ---- in-memory records ------------------------------------------------------

// A typed value read from the file. Flags and 32-bit integers are held inline;
// texts are private copies; other values point into the database copy, except
// inside typed-value lists and presets, where a value of at most 8 bytes is
// held inline.
struct DddTypedValue {
  WORD wType;
  WORD wLength;  // bytes; for a text its wide byte count with the terminator
  union {
    LPVOID pValue;
    BYTE abInline[8];
  } u;
  BYTE fInline;  // the value is in abInline
  INT fOwned;    // pValue is a private copy freed with its record
};

// The address of a typed value's bytes (null when it has none).
LPCVOID DDD_TypedValueData(const DddTypedValue* pValue);

struct DddCellHead {
  WORD wSpare;
  WORD wKind;
  ModelDatabase* pDatabase;
};

// One element of a list; which fields hold data depends on the kind.
struct DddCell {
  DddCellHead head;
  WORD wFirst;    // 515: the value; 517/521: first value; 518/526: first
  WORD wSecond;   // 517/521: setting identifier; 518/526: second
  WORD wThird;    // 518/526
  BYTE bByte;     // 517/521
  BYTE bTrail;    // 521
  INT fHasValue;  // 517/521/527
  DddTypedValue value;
  LPWSTR pszText;  // 520
};

// Connectors of a condition list (DddCell::bTrail) that the option rules
// read: 2 joins the next condition in an "or"; 3 and 4 end a term.
enum : BYTE { DDD_CONNECT_OR = 2, DDD_CONNECT_END_TERM = 3, DDD_CONNECT_END_TERM_TOO = 4 };
inline BOOL DDD_EndsConditionTerm(BYTE bConnector) {
  return bConnector == DDD_CONNECT_END_TERM || bConnector == DDD_CONNECT_END_TERM_TOO;
}

struct DddList {
  WORD wKind;
  WORD wCount;
  DddCell* pCells;
};

struct DddPair {
  WORD wFirst;
  WORD wSecond;
};

struct DddRecordHead {
  WORD wId;
  WORD wType;
  WORD wSource;  // 2 main file, 1 companion (set by the lookups)
  ModelDatabase* pDatabase;
};
using ModelRecord = DddRecordHead;

struct DddHeaderRecord {
  DddRecordHead head;
  LPWSTR pszIdentification;
  LPWSTR pszModelName;
  LPWSTR pszCompanionName;
  WORD wVersionA, wVersionB, wVersionC;
  DWORD dwLevel;
};

struct DddFeatureRecord {  // types 3, 4
  DddRecordHead head;
  LPWSTR pszName;
  WORD wValue;
  DddList forward;  // positions of type-7 constraint records
  DddList reverse;  // positions of type-8 constraint records
  WORD wAttribute;
  WORD wDefaultOption;
  WORD wOptionCount;
  DddList options;
  WORD wPicture;
  LPWSTR pszSecondName;
};

struct DddRangeRecord {  // types 5, 6
  DddRecordHead head;
  LPWSTR pszName;
  LPWSTR pszSecondName;
  WORD wLimitsId;
  DddPair minimum;
  DddPair maximum;
  WORD wValue;
  DddList values;
  DddList codes;
  BYTE bByte;
};

struct DddConstraintRecord {  // types 7, 8
  DddRecordHead head;
  DddCell element;  // kind 517
  WORD wMode;
  LPWSTR pszText;
  DddList conditions;  // 521
  DddList changes;     // 517
};

struct DddImageRecord {
  DddRecordHead head;
  DddList conditions;  // 521
  WORD wWidth;
  WORD wHeight;
  WORD wDataId;
};

struct DddPaperRecord {
  DddRecordHead head;
  LPWSTR pszName;
  BYTE bByte;
  WORD wSizeId, wLimitsId, wMarginsId;
  DddPair size;
  DddPair origin;
  DddPair leftBottom;
  DddPair rightTop;
  DddPair minimum;
  DddPair maximum;
  WORD wValue1, wValue2;
  BYTE bByte2;
  WORD wFourthId;
  DddPair fourth[2];
  WORD wExtra;
};

struct DddFontRecord {
  DddRecordHead head;
  LPWSTR pszName;
  DddList faceNames;  // 520
  LPWSTR pszSecondName;
  DddList secondList;  // 520
  DWORD cbAttributes;
  BYTE* pAttributes;  // full read only
  WORD wExtra;
  DddList values;  // 527
};

struct DddDataRecord {
  DddRecordHead head;
  BYTE bForm;
  WORD wFirst;
  WORD wSecond;
  DWORD cbData;
  BYTE* pData;  // full read only: the bytes after the 14 skipped ones
};

struct DddOptionRecord {  // types 13, 14
  DddRecordHead head;
  LPWSTR pszName;
  WORD wValue;
  DddList forward;
  DddList reverse;
  WORD wRefType;
  WORD wRefId;
  DddTypedValue value;
  WORD wPicture;
};

struct DddCommandRecord {
  DddRecordHead head;
  DddList conditions;  // 521
  LPWSTR pszCommand;
  LPWSTR pszValueText;
  WORD wValue;
  WORD wExtra;
};

struct DddCondBytesRecord {
  DddRecordHead head;
  DddList conditions;  // 521
  BYTE bFirst;
  BYTE bSecond;
  WORD cbBytes;
  BYTE* pBytes;
};

struct DddPairsRecord {
  DddRecordHead head;
  DddPair first;
  DddPair second;
};

struct DddPictureCell {
  DddCellHead head;
  WORD cbSize;
  BYTE* pBytes;
};

struct DddPictureRecord {
  DddRecordHead head;
  DddPictureCell* pPicture;
};

struct DddFlaggedNameRecord {
  DddRecordHead head;
  LPWSTR pszName;
  LPWSTR pszSecondName;
  BYTE bFlag;
};

struct DddValueListRecord {
  DddRecordHead head;
  WORD wHead;
  BYTE bValueType;
  WORD wElementSize;
  WORD wCount;
  const BYTE* pElements;  // inside the database copy
};

struct DddPresetEntry {
  WORD wSetting;
  DddTypedValue value;
};

struct DddPresetRecord {
  DddRecordHead head;
  LPWSTR pszName;
  WORD wCount;
  DddPresetEntry* pEntries;
};

struct DddTextListRecord {
  DddRecordHead head;
  WORD wFirst;
  WORD wSecond;
  BYTE bValueType;
  WORD wValueLength;
  BYTE bByte;
  WORD wExtra;
  WORD wThird;
  DddList texts;   // 520
  DddList values;  // 527
};

struct DddTriplesRecord {
  DddRecordHead head;
  DddList conditions;  // 521
  DddList triples;     // 526
};

// ---- contexts and files -------------------------------------------------------

// Opens the database pair at a path into a new context (the configuration
// tables stay null); null when the pair cannot be opened.
ModelContext* DDD_OpenModelContextFromPath(LPCWSTR pszPath);

// The data-file path of a printer's driver (the printer's model database), from
// the spooler's level-2 driver information, in a new buffer; null without one.
LPWSTR DDD_GetDataFilePath(HANDLE hPrinter);

// Opens the model database of a printer into a new context; null when the
// printer has no readable database.
ModelContext* DDD_OpenModelContext(HANDLE hPrinter);

// Closes both files and frees the context: 1 when both files were open.
BOOL DDD_CloseModelContext(ModelContext* pContext);

// Loads, checks and links the main file at the path and its companion.
WORD DDD_OpenDatabasePair(LPCWSTR pszPath, ModelDatabase* pMain, ModelDatabase* pCompanion);

// 0 when the file was open and is now closed, 1 when it was not open.
WORD DDD_CloseDatabase(ModelDatabase* pDatabase);

WORD DDD_ReadHeaderRecord(ModelDatabase* pDatabase, DddHeaderRecord** ppHeader);
DWORD DDD_ComposeVersion(WORD a, WORD b, WORD c);

// Parses a header version text ("X:a.b.c"); 0 or DDD_ERROR.
WORD DDD_ParseVersionText(const char* pszText, DWORD cbText, WORD* pA, WORD* pB, WORD* pC);

// ---- properties ---------------------------------------------------------------
WORD DDD_ReadProperty(ModelDatabase* pDatabase, WORD wProperty, WORD cbElement, WORD wIndex, LPVOID pDest);
DWORD DDD_GetPropertyValue(ModelDatabase* pDatabase, WORD wProperty, WORD cbElement, WORD wIndex);
WORD DDD_GetPropertyCount(ModelDatabase* pDatabase, WORD wProperty);
WORD DDD_ReadPropertyArray(ModelDatabase* pDatabase, WORD wProperty, WORD cbElement, WORD* pwCount,
                           LPVOID* ppBuffer);
WORD DDD_GetPropertyString(ModelDatabase* pDatabase, WORD wProperty, WORD wIndex, LPWSTR* ppszText);
LPWSTR DDD_GetPropertyText(ModelDatabase* pDatabase, WORD wProperty, WORD wIndex);

// Frees a text, block or list buffer handed out by this reader.
void DDD_FreeMemory(LPVOID pMemory);

// ---- records ------------------------------------------------------------------
WORD DDD_GetRecordCount(ModelDatabase* pDatabase, WORD wType);
WORD DDD_ReadRecordByIndex(BOOL fFull, ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wType,
                           WORD wPosition, ModelRecord** ppRecord);
WORD DDD_ReadRecord(BOOL fFull, ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wType, WORD wId,
                    WORD wOption, ModelRecord** ppRecord);
WORD DDD_ReadOptionDetail(BOOL fFull, ModelDatabase* pMain, ModelDatabase* pCompanion,
                          const ModelRecord* pOption, WORD* pwType, ModelRecord** ppRecord);
ModelRecord* DDD_NewRecord(ModelDatabase* pDatabase, WORD wType);
WORD DDD_FreeRecord(ModelRecord** ppRecord, INT nType);
BOOL DDD_ReleaseRecord(ModelRecord* pRecord);
BOOL DDD_FreeFlatRecord(LPVOID pBlock);

// ---- field accessors ------------------------------------------------------------
LPCWSTR DDD_GetRecordName(const ModelRecord* pRecord);
const DddPair* DDD_GetRangeMinimum(const ModelRecord* pRecord);
const DddPair* DDD_GetRangeMaximum(const ModelRecord* pRecord);
WORD DDD_GetRangeListEntry(const ModelRecord* pRecord, WORD wIndex, const DddCell** ppCell);
WORD DDD_GetRangeCode(const ModelRecord* pRecord, WORD wIndex, WORD* pwCode);
// Rendering driver accessors. A range record's value (type 5); its byte (types
// 5 and 6, from level 512); the first of a paper record's two values (0 for
// another record); a paper record's byte and the two pairs of its fourth
// type-17 record (from level 512). The level is that of the record's own
// database; status 1 leaves the outputs untouched.
WORD DDD_GetRangeValue(const ModelRecord* pRecord, SHORT* pnValue);
WORD DDD_GetRangeByte(const ModelRecord* pRecord, BYTE* pbValue);
WORD DDD_GetPaperSizeValue(const ModelRecord* pRecord);
WORD DDD_GetPaperExtra(const ModelRecord* pRecord, WORD* pwValue, const DddPair** ppFirst,
                       const DddPair** ppSecond);
const DddPair* DDD_GetPaperSize(const ModelRecord* pRecord);
const DddPair* DDD_GetPaperOrigin(const ModelRecord* pRecord);
const DddPair* DDD_GetPaperMinimum(const ModelRecord* pRecord);
const DddPair* DDD_GetPaperMaximum(const ModelRecord* pRecord);
WORD DDD_GetPaperAdjustments(const ModelRecord* pRecord, DddPair* pLeftBottom, DddPair* pRightTop);
WORD DDD_GetFontFaceName(const ModelRecord* pRecord, WORD wIndex, LPCWSTR* ppszName);
const BYTE* DDD_GetFontAttributes(const ModelRecord* pRecord);
// A device font's second name, the screen face it stands for; null when none.
LPCWSTR DDD_GetFontAlias(const ModelRecord* pRecord);
DWORD DDD_GetFontRecordSize(const ModelRecord* pRecord);
WORD DDD_GetValueListCount(const ModelRecord* pRecord, WORD* pwCount);
WORD DDD_GetValueListEntry(const ModelRecord* pRecord, WORD wIndex, WORD* pwLength, WORD* pwType,
                           LPCVOID* ppValue);
WORD DDD_GetRecordString(const ModelRecord* pRecord, WORD wIndex, LPCWSTR* ppszText);
LPCWSTR DDD_GetCommandText(const ModelRecord* pRecord);
LPCWSTR DDD_GetCommandValue(const ModelRecord* pRecord);
WORD DDD_GetRecordExtraValue(const ModelRecord* pRecord, WORD* pwExtra);
WORD DDD_GetRecordFlagByte(const ModelRecord* pRecord, BYTE* pbFlag);
WORD DDD_GetPresetCount(const ModelRecord* pRecord, WORD* pwCount);
WORD DDD_GetPresetEntry(const ModelRecord* pRecord, WORD wIndex, WORD* pwSetting, WORD* pwLength,
                        WORD* pwType, const DddTypedValue** ppValue);
WORD DDD_GetImageData(ModelDatabase* pMain, ModelDatabase* pCompanion, const ModelRecord* pImage,
                      WORD* pwWidth, WORD* pwHeight, BYTE** ppData);
BYTE* DDD_GetRawDataByProperty(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wProperty, WORD* pwFirst,
                               WORD* pwSecond);

// ---- device kind ------------------------------------------------------------------
// Property 23 mapped 0 -> 1, 1 -> 2, 2 -> 3, 3 -> 4, else 0; 0 without a database.
WORD DDD_GetDeviceKind(ModelDatabase* pDatabase);
BOOL DDD_IsDeviceKind3Or4(ModelDatabase* pDatabase);
// A fax job: device kind 2, or kind 4 with setting 334 (job type) set to 5.
BOOL DMAC_IsFaxJob(ModelDatabase* pDatabase, LPVOID pSettings);
