// Questions asked of a model database: the record that describes a setting,
// an item's choices, the choice that stands for a value, an item's default,
// papers by identifier, size or name, and the model's strings, registry bases
// and model-wide properties.
//
// Two levels: functions on a ModelContext answer 1 or 0 (or a pointer) and a
// mapped status; functions on the database pair answer the reader's status.
#pragma once

#include <windows.h>

#include "model_db.h"

// Mapped statuses of the context-level functions.
enum : WORD {
  DDD_MAPPED_OK = 0,
  DDD_MAPPED_ERROR = 1,
  DDD_MAPPED_NOT_FOUND = 2,
  DDD_MAPPED_NO_MEMORY = 3,
};

// Maps a reader status: 0 -> 0, 2 -> 2, 4 -> 3, anything else -> 1.
WORD DDD_MapStatus(WORD wStatus);

// Setting identifiers with a meaning of their own in the item map.
constexpr WORD DDD_ITEM_MODEL = 1;
constexpr WORD DDD_ITEM_MODEL_NAME = 259;
constexpr WORD DDD_ITEM_PAPER = 0x8001;
constexpr WORD DDD_ITEM_RANGE = 0x8002;
constexpr WORD DDD_ITEM_RANGE2 = 0x8003;
constexpr WORD DDD_ITEM_FLAGGED_NAME = 0x800B;

// The record type and identifier that describe a setting. For the pseudo-items
// the identifier is the value (pwValue, 0 without one).
void DDD_MapItem(WORD wSetting, const WORD* pwValue, WORD* pwType, WORD* pwId);

// One choice of an item (cell kind 523).
struct OptionInfo {
  DddCellHead head;
  LPWSTR pszName;
  LPVOID pValue;  // private copy; for a text the text itself
  WORD cbValue;
  SHORT nValueType;
  DddPictureCell* pPicture;
};

// A paper looked for and found (sizes in tenths of a millimetre).
struct PaperMatch {
  WORD wPaperId;
  WORD wWidth;
  WORD wLength;
  LPWSTR pszName;  // allocated by the query, freed with DDD_FreePaperMatch
};

enum : WORD { DDD_PAPER_BY_ID = 1, DDD_PAPER_BY_SIZE = 2, DDD_PAPER_BY_NAME = 3 };

// ---- context level ------------------------------------------------------------

BOOL DDD_GetFeature(ModelContext* pContext, WORD wSetting, WORD* pwAttribute, WORD* pwOptionCount,
                    LPCWSTR* ppszName, ModelRecord** ppRecord, WORD* pwStatus);
BOOL DDD_GetOption(ModelContext* pContext, WORD wSetting, WORD wChoice, OptionInfo** ppInfo, WORD* pwStatus);
BOOL DDD_FreeOptionInfo(OptionInfo** ppInfo);
BOOL DDD_GetOptionInfoFields(const OptionInfo* pInfo, LPCVOID* ppValue, LPCWSTR* ppszName, SHORT* pnValueType,
                             const DddPictureCell** ppPicture);

// The database default of an item: a text (type 6) as a new text released with
// DDD_FreeDefaultValue, any other type as its first 32 bits. A stored default
// without a value answers 0 with status 2.
BOOL DDD_GetDefaultValue(ModelContext* pContext, WORD wSetting, ULONG_PTR* pValue, WORD* pwType,
                         WORD* pwStatus);
void DDD_FreeDefaultValue(ULONG_PTR value, WORD wType);
BOOL DDD_GetDefaultBlock(ModelContext* pContext, WORD wSetting, LPVOID* ppBlock, WORD* pwStatus);

BOOL DDD_HasItemValue(ModelContext* pContext, WORD wSetting, LPCVOID pValue);
ModelRecord* DDD_GetValueTarget(ModelContext* pContext, WORD wSetting, LPCVOID pValue, WORD* pwType,
                                WORD* pwStatus);
BOOL DDD_GetValuePaperSize(ModelContext* pContext, WORD wSetting, LPCVOID pValue, WORD* pwWidth,
                           WORD* pwLength, SHORT* pnOriginX, SHORT* pnOriginY, WORD* pwStatus);
BOOL DDD_GetDefaultPaperSize(ModelContext* pContext, WORD wSetting, WORD* pwWidth, WORD* pwLength,
                             WORD* pwStatus);
LPWSTR DDD_GetDefaultTargetName(ModelContext* pContext, WORD wSetting, WORD* pwStatus);

BOOL DDD_FindPaperOption(ModelContext* pContext, WORD wSetting, WORD wMode, const PaperMatch* pProbe,
                         PaperMatch* pFound, WORD* pwStatus);
void DDD_FreePaperMatch(PaperMatch* pMatch);
// The sizes agree within 10 in each dimension, as given or one turned.
BOOL DDD_SizesMatch(WORD a, WORD b, WORD c, WORD d);

// The model name of the file header as a new text; null with status 2 (empty
// name), 3 or 1.
LPWSTR DDD_GetModelName(ModelContext* pContext, WORD* pwStatus);
// 0xFFFF for no context or "not stated", 2 colour, 1 monochrome.
WORD DDD_GetColorKind(ModelContext* pContext);
WORD DDD_GetMaxCopies(ModelContext* pContext);
INT DDD_GetModelFlagByte(ModelContext* pContext);

// ---- database level -------------------------------------------------------------

// The record that describes a setting. With a value, a feature answers its
// option holding that value, compared by the option's type: the value points to
// at least four bytes of a number, or to a text itself; a text is compared only
// as far as the value agrees with it. Identifiers 1 and 259 answer a new copy of the
// model name (a text, freed with DDD_FreeMemory) in place of a record, and no
// type.
WORD DDD_FindItemRecord(BOOL fFull, ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wSetting,
                        LPCVOID pValue, WORD* pwType, ModelRecord** ppRecord);
WORD DDD_ReadItemRecordByIndex(BOOL fFull, ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wSetting,
                               WORD wChoice, WORD* pwType, ModelRecord** ppRecord);
WORD DDD_GetItemValueName(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wSetting, LPCVOID pValue,
                          LPWSTR* ppszName);
// The stored default of a feature item with its adjustments by locale and
// capability; *ppBlock is null (status 0) for a default without a value.
WORD DDD_GetItemDefault(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wSetting, LPVOID* ppBlock,
                        WORD* pwType);
WORD DDD_GetItemChoice(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wSetting, WORD wChoice,
                       LPWSTR* ppszName, LPVOID* ppValue, WORD* pwValueType);
WORD DDD_ReadRecordNameDirect(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wType, WORD wId,
                              WORD wOption, LPWSTR* ppszName);
BOOL DDD_IsItemAvailable(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wSetting);

// Model strings: selectors 0-5 properties 17-22, 6-11 and 14-23 elements 0-15
// of property 36; others status 1.
WORD DDD_GetModelString(ModelDatabase* pDatabase, WORD wSelector, LPWSTR* ppszText);
// Registry bases: 0 under HKEY_LOCAL_MACHINE, 1 the per-user store.
WORD DDD_GetRegistryPath(ModelDatabase* pDatabase, WORD wSelector, LPWSTR* ppszText);

// Replaces a setting element's value-list reference (type 128) by the list.
WORD DDD_ResolveValueList(ModelDatabase* pDatabase, DddCell* pElement);

// ---- trays (item 32770) -----------------------------------------------------------

// A media source value names its tray: the range record (type 5) whose
// identifier is the value. The record's value is the tray's PCL XL
// MediaSource code, its byte (from level 512, DDD_GetRangeByte) is not 0 when
// the tray can feed a sheet's back side, and its value list holds the paper
// values of the papers it knows, each paired by position with a feed value in
// its code list.
constexpr WORD DDD_ITEM_TRAY = DDD_ITEM_RANGE;

// The tray record of a media source value (light read), released with
// DDD_ReleaseRecord: status 0, 2 when the model has no tray of that value, 1
// or 4 when it cannot be read.
WORD DDD_ReadTrayRecord(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wSource, ModelRecord** ppTray);
// The tray's MediaSource code as stored (0 on any failure): the status of
// DDD_ReadTrayRecord.
WORD DDD_GetTrayCode(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wSource, WORD* pwCode);
// The feed value the tray of wSource gives paper value wPaper: the code paired
// with the tray's first paper entry equal to it, or wSource itself when no
// entry is. 0 with the status of DDD_ReadTrayRecord when the tray cannot be
// read, and with status 1 when the matching entry has no feed value beside it.
WORD DDD_GetTrayFeedValue(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wSource, WORD wPaper,
                          WORD* pwFeed);

// One grey byte per RGB pixel.
void UTIL_RgbToGray(const BYTE* pRgb, BYTE* pGray, DWORD dwPixelsPerRow, DWORD dwRows);
