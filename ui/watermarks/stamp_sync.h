// The watermark of a document's settings and the user's stamp store kept
// consistent: a stored stamp written into the settings, the settings read
// back into a stamp record, and the reconciliation of the two when the
// watermark page opens or a favourite was applied.
#pragma once

#include <windows.h>

#include "model_db/model_db.h"
#include "page_engine/control_context.h"
#include "stores/stamp_store.h"

// The watermark settings of a document.
enum : WORD {
  STAMP_SET_NAME = 297,
  STAMP_SET_LIST_NAME = 298,
  STAMP_SET_TEXT = 299,
  STAMP_SET_COLOR_CHOICE = 300,
  STAMP_SET_COLOR = 301,
  STAMP_SET_FRAME = 302,
  STAMP_SET_POSITION = 303,
  STAMP_SET_FONT = 304,
  STAMP_SET_FACE = 305,
  STAMP_SET_FONT_SIZE = 306,
  STAMP_SET_WEIGHT = 307,
  STAMP_SET_ITALIC = 308,
  STAMP_SET_ESCAPEMENT = 309,
  STAMP_SET_ORIENTATION = 310,
  STAMP_SET_ANGLE = 311,
  STAMP_SET_FONT_WIDTH = 319,
  STAMP_SET_FIRST_PAGE = 1286,
  STAMP_SET_LIGHT = 1287,
  STAMP_SET_REPEAT = 1288,
  STAMP_SET_CUSTOM_COLOR = 1855,
  STAMP_SET_BITMAP_SCALE = 1856,
  STAMP_SET_BITMAP_PATH = 1857,
  STAMP_SET_NO_NEW_BITMAP = 1333,
};

// Modes of STAMP_ApplyToSettings.
enum : INT {
  STAMP_APPLY_NONE = 0,      // the blank record with name and text emptied: no watermark
  STAMP_APPLY_STORED = 1,    // the stored stamp of that name
  STAMP_APPLY_DEFAULTS = 2,  // the built-in stamp of that name, else the blank record
};

// Results of STAMP_ApplyToSettings.
enum : INT { STAMP_APPLIED = 0, STAMP_WRITE_FAILED = -1, STAMP_NO_RECORD = -3 };

// Characters (terminator included) of the record's texts.
constexpr INT STAMP_NAME_CHARS = 33;
constexpr INT STAMP_TEXT_CHARS = 65;
constexpr INT STAMP_PATH_CHARS = 261;
// Where the record keeps the colour choice, the bitmap scale and path (the
// store's header names those bytes by their older meaning).
constexpr SIZE_T STAMP_COLOR_CHOICE_OFFSET = offsetof(StampRecord, bSetting300);
constexpr SIZE_T STAMP_SCALE_OFFSET = offsetof(StampRecord, wSetting308);
constexpr SIZE_T STAMP_PATH_OFFSET = offsetof(StampRecord, wSetting310);
static_assert(STAMP_PATH_OFFSET + STAMP_PATH_CHARS * sizeof(WCHAR) == sizeof(StampRecord));

// The bitmap path of a record, cut to its field (a copy of at most 260
// characters and the terminator).
void STAMP_GetRecordPath(const StampRecord* pRecord, WCHAR (&szPath)[STAMP_PATH_CHARS]);
// Writes a path into the record's path field, cut to 260 characters.
void STAMP_SetRecordPath(StampRecord* pRecord, LPCWSTR pszPath);

// Writes the record's eleven fields into the settings in the stored order:
// name, text, colour, light, frame, position, repeat, colour choice, font,
// bitmap scale, bitmap path. A text without a terminator inside its field is
// cut to the field. STAMP_APPLIED, or STAMP_WRITE_FAILED at the first write
// that fails (the settings written before stay).
INT STAMP_ApplyRecord(const StampRecord* pRecord, LPVOID pSettings, LPVOID pPrinterSettings);

// Reads a stamp from the store of hWindow's printer (mode above; an empty
// name counts as none) and applies it. STAMP_NO_RECORD when the store gives
// no record (also for a missing settings buffer), else STAMP_ApplyRecord's.
INT STAMP_ApplyToSettings(LPCWSTR pszName, HWND hWindow, INT nMode, ModelContext* pModel, LPVOID pSettings,
                          LPVOID pPrinterSettings);

// The eleven settings read into a zeroed record (texts cut to their fields,
// the font copied whole). FALSE when any read fails.
BOOL STAMP_RecordFromSettings(HWND hWindow, ModelContext* pModel, LPVOID pSettings, LPVOID pPrinterSettings,
                              StampRecord* pRecord);

// Adds every watermark setting to the context's changed settings, so that
// the engine refreshes every watermark control. FALSE on no memory.
BOOL STAMP_MarkWatermarkChanged(ControlContext* pContext);

// Reconciles the watermark of hWindow's current settings with the store: a
// stamp that differs from its stored version is written (OK) or replaced by
// it (Cancel); one the store lacks is added when there is room, else the
// watermark becomes none. 1 done or nothing to do, 0 failure.
INT STAMP_SyncWithStore(HWND hWindow);
