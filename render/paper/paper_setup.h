// The document paper and the output paper of a device record, decided once
// at enable time from the device mode's paper fields, the spooler's forms, the
// model database's paper records (sizes, margins and limits in 0.1 mm) and the
// settings for edge-to-edge printing, output size and the paper-list mode.
#pragma once

#include <windows.h>
#include <winspool.h>

#include "device_record.h"
#include "model_db/model_db.h"

// Device-mode field bits the set-up reads.
constexpr DWORD PAPER_DM_ORIENTATION = 0x1;
constexpr DWORD PAPER_DM_PAPERSIZE = 0x2;
constexpr DWORD PAPER_DM_PAPERLENGTH_WIDTH = 0xC;
constexpr DWORD PAPER_DM_FORMNAME = 0x10000;

// Settings: edge-to-edge printing and the output size (267: as the document).
constexpr WORD PAPER_SETID_EDGE_TO_EDGE = 383;
constexpr WORD PAPER_SETID_OUTPUT_SIZE = 262;
constexpr WORD PAPER_OUTPUT_AS_DOCUMENT = 267;
constexpr WORD PAPER_CODE_USER = 256;
constexpr WORD PAPER_CODE_FIRST_SLOT = 262;
// Model-database property: the granularity custom sizes are rounded to.
constexpr WORD PAPER_PROPERTY_GRANULARITY = 10;

// A size in 0.1 mm.
struct PaperSize {
  LONG width;
  LONG length;
};

// Form metrics in 0.1 mm: width, length, then the imageable left, top, right, bottom.
enum : int { PAPER_METRIC_WIDTH, PAPER_METRIC_LENGTH, PAPER_METRIC_LEFT, PAPER_METRIC_TOP,
             PAPER_METRIC_RIGHT, PAPER_METRIC_BOTTOM, PAPER_METRIC_COUNT };

// ---- the set-up ---------------------------------------------------------------------

// Document paper, output paper, then the landscape turn: 1, or 0 with both
// papers' model records freed and cleared.
INT PAPER_Setup(DeviceRecord* pdev);
INT PAPER_SetupDocumentPaper(DeviceRecord* pdev, PaperRecord* pPaper);
INT PAPER_SetupOutputPaper(DeviceRecord* pdev, const PaperRecord* pDocument, PaperRecord* pOutput);
// The model's default paper's size and margins; name and record pointer are left. 1 or 0.
INT PAPER_SetupDefaultPaper(DeviceRecord* pdev, PaperRecord* pPaper);
// Whether the output paper kept no geometry of its own, only the model's
// default paper record: the document paper has no media-size code of its own
// (a custom slot) and fits the default paper. The sheet is then the
// document's paper.
BOOL PAPER_IsRecordOnly(const PaperRecord* pPaper);
// Frees the model records both papers hold and clears the pointers.
void PAPER_FreeRecords(DeviceRecord* pdev);

// ---- filling a paper ------------------------------------------------------------------

// Name, size and imageable area from a model paper record, which the paper
// then holds; landscape 0. 0 when the record has no size or margins.
INT PAPER_FillFromRecord(ModelRecord* pModel, PaperRecord* pPaper, BOOL fEdgeToEdge);
// The imageable area of a size (0.1 mm) with the record's margins: 1 or 0.
INT PAPER_MarginsForSize(PaperRecord* pPaper, const ModelRecord* pModel, PaperSize size, BOOL fEdgeToEdge);
// The margins of a custom size (0.1 mm) from the first custom slot's record. 1 or 0.
INT PAPER_CustomMargins(DeviceRecord* pdev, LONG lWidth, LONG lLength, PaperRecord* pPaper);
// In paper-list mode the form list first, else (or when it fails) the custom margins.
INT PAPER_SizeFallback(DeviceRecord* pdev, LONG lWidth, LONG lLength, LPCWSTR pszName, DWORD dwIndex,
                       PaperRecord* pPaper);
// The imageable area of a spooler form chosen by 1-based index, exact name or
// exact size (0.1 mm x 100 = micrometres): 1 found, 0 not.
INT PAPER_FormListMatch(DeviceRecord* pdev, LONG lWidth, LONG lLength, LPCWSTR pszName, DWORD dwIndex,
                        PaperRecord* pPaper);
// A paper matched to a built-in form takes that form's name. 1.
INT PAPER_UseBuiltinFormName(DeviceRecord* pdev, PaperRecord* pPaper);

// ---- model paper records (DDD_* status: 0 found, 2 none, other errors) ---------------

WORD PAPER_FindRecordByName(ModelDatabase* pMain, ModelDatabase* pCompanion, LPCWSTR pszName,
                            ModelRecord** ppRecord);
WORD PAPER_FindRecordByCode(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wCode, ModelRecord** ppRecord);
// Size in 0.1 mm, within 10 in each direction; custom slots and 256 are skipped.
WORD PAPER_FindRecordBySize(ModelDatabase* pMain, ModelDatabase* pCompanion, LONG lWidth, LONG lLength,
                            ModelRecord** ppRecord);
WORD PAPER_FindDefaultRecord(ModelDatabase* pMain, ModelDatabase* pCompanion, ModelRecord** ppRecord);
BOOL PAPER_IsDifferentSecondSize(const ModelRecord* pModel);
// Sizes in master units against the record's minimum and maximum (inclusive).
BOOL PAPER_SizeWithinLimits(const ModelRecord* pModel, LONG lWidth, LONG lLength);
// 1 when the record's size is below the given size (master units) in either direction.
BOOL PAPER_IsSmallerThan(const ModelRecord* pModel, LONG lWidth, LONG lLength);

// ---- spooler forms (PAPER_FORMS_* answers) --------------------------------------------

// GetFormW level 1 into a new block (GlobalAlloc): 1, 2 no such form, 3, 10.
INT PAPER_GetSpoolerForm(HANDLE hPrinter, LPCWSTR pszName, FORM_INFO_1W** ppForm);
// The index-th form (from 1) with its name in one new block: 1, 2 past the count, 3 no forms, 10.
INT PAPER_GetSpoolerFormByIndex(HANDLE hPrinter, DWORD dwIndex, FORM_INFO_1W** ppForm);
// The form by name (when given) or by index, in 0.1 mm rounded as (um + 50) / 100.
INT PAPER_GetFormMetrics(HANDLE hPrinter, LPCWSTR pszName, DWORD dwIndex, WORD awMetrics[PAPER_METRIC_COUNT]);
// The 1-based position of the built-in form named like the paper, else 0.
DWORD PAPER_FindFormIndex(HANDLE hPrinter, const PaperRecord* pPaper);
