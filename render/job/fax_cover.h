// Fax cover sheets: the recipient list kept from escape 0x5024, the cover
// settings and dialling records read from the job's settings, the text items
// laid out from the fixed cover tables, and the three bodies a cover page can
// carry: the text block, the document-name record and the model's cover file.
// The list and the settings texts come from an application, so every count,
// index and length is checked before it is used.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "stores/fax_list_layout.h"
#include "stores/fax_records.h"

struct DeviceRecord;
struct PaperGeometry;

// The recipient record of one cover page: the recipient's list entry and the
// list header's two texts.
struct FaxRecipientRecord {
  FaxListEntry entry;
  WCHAR szFirstText[41];
  WCHAR szSecondText[671];
};
static_assert(sizeof(FaxRecipientRecord) == 2166);
static_assert(offsetof(FaxRecipientRecord, szFirstText) == 742);
static_assert(offsetof(FaxRecipientRecord, szSecondText) == 824);

// The cover-sheet settings of the job.
struct FaxCoverSettings {
  WORD wCoverType;             // 1804: 0 picks the first variant of the tables
  WCHAR szTitle[6];            // 1805
  WORD wSenderAsRecipient;     // 379, or 0 with fewer than two recipients (380)
  WCHAR szRecipientName[29];   // 1806
  WORD wUrgency;               // 1807
  WORD wReply;                 // 1808
  WORD wWithPrefix;            // 1809
  WCHAR szSenderName[41];      // 1820
  WCHAR szSenderAddress[209];  // 1821
  WCHAR szSenderFax[31];       // 1822
  WCHAR szSenderPhone[31];     // 1823
};
static_assert(offsetof(FaxCoverSettings, szTitle) == 2);
static_assert(offsetof(FaxCoverSettings, wSenderAsRecipient) == 14);
static_assert(offsetof(FaxCoverSettings, szRecipientName) == 16);
static_assert(offsetof(FaxCoverSettings, wUrgency) == 74);
static_assert(offsetof(FaxCoverSettings, szSenderName) == 80);
static_assert(offsetof(FaxCoverSettings, szSenderAddress) == 162);
static_assert(offsetof(FaxCoverSettings, szSenderFax) == 580);
static_assert(offsetof(FaxCoverSettings, szSenderPhone) == 642);
static_assert(sizeof(FaxCoverSettings) == 704);

// One row of a cover table.
struct FaxLayoutRow {
  SHORT kind;          // FAX_ROW_*
  SHORT stringId;      // resource string of kinds 1 and 7
  SHORT fontSelector;  // 1 or 2
  SHORT centred;       // 1: the line is centred on x
  SHORT baseline;      // 2: y is moved up by the line's ascent
  SHORT size;          // 0.1 point
  SHORT x;             // 0.1 mm
  SHORT y;             // 0.1 mm
  SHORT lineWidth;     // bytes
  SHORT maxLines;
  SHORT lineSpacing;   // 0.1 mm
};
static_assert(sizeof(FaxLayoutRow) == 22);

enum : SHORT {
  FAX_ROW_TITLE_TEXT = 0,
  FAX_ROW_LABEL = 1,
  FAX_ROW_END = 11,
};

// One placed line of text.
constexpr int FAX_ITEM_CHARS = 130;  // 129 characters and the terminator
constexpr int FAX_MAX_ITEMS = 40;
struct FaxTextItem {
  SHORT x;             // 0.1 mm
  SHORT y;             // 0.1 mm
  SHORT size;          // 0.1 point
  SHORT fontSelector;  // 1 or 2
  WCHAR text[FAX_ITEM_CHARS];
};

// The cover tables: title, recipient, sender, message (FAX_TABLE_*), each in
// variant 0 or 1, ended by a row of kind FAX_ROW_END.
enum : INT { FAX_TABLE_TITLE = 0, FAX_TABLE_RECIPIENT = 1, FAX_TABLE_SENDER = 2, FAX_TABLE_MESSAGE = 3, FAX_TABLES = 4 };
const FaxLayoutRow* FAX_GetLayoutTable(INT table, INT variant);

// The text (at most `units` code units, ended early by a zero) in the ANSI
// code page; empty when it cannot be converted.
std::string FAX_ToAnsi(const WCHAR* text, size_t units);

// ---- the kept list -----------------------------------------------------------

// Keeps a copy of the list block (`length` bytes at `block`) in the record,
// replacing an earlier one, when its signature is right and its length is
// that of its count; 1, or -1 when nothing is kept (the earlier list is then
// freed too).
INT FAX_SetFaxData(DeviceRecord* pdev, DWORD length, const void* block);
// Frees the kept list. FAX_ReleaseFaxData answers -1 when freeing failed.
void FAX_FreeFaxData(DeviceRecord* pdev);
INT FAX_ReleaseFaxData(DeviceRecord* pdev);
// The count of the kept list, 0 without one.
WORD FAX_GetRecipientCount(const DeviceRecord* pdev);
// Copies entry `index` (from 0) and the header's two texts into `recipient`
// (written). 0, or -1 without a list or with the index out of range.
INT FAX_GetRecipient(const DeviceRecord* pdev, WORD index, FaxRecipientRecord* recipient);

// The cover and dialling settings of the job. 0, or -1 for a null argument.
INT FAX_GetCoverSettings(DeviceRecord* pdev, FaxCoverSettings* cover);
INT FAX_GetDialSettings(DeviceRecord* pdev, FaxDialSettings* dial);

// The cover page's paper: the model's paper record 9 read in full, as a page
// geometry in the record's units (code 9, its size, its minimum imageable
// area, the centring offsets and its two margin pairs), its custom-size
// value (`mediaSize`, may be null) and the custom width and length that go
// with it (`customSize`, two floats, may be null): both 0, as the cover
// paper is a fixed size. -1 when the record is missing.
INT FAX_GetCoverPaper(DeviceRecord* pdev, PaperGeometry* paper, WORD* mediaSize, FLOAT* customSize = nullptr);

// ---- the text block ----------------------------------------------------------

// Lays out the texts of the tables for one recipient into `items` (written,
// FAX_MAX_ITEMS). The count of items, or -1 for a missing argument.
INT FAX_LayoutCoverText(const FaxRecipientRecord* recipient, const FaxCoverSettings* cover,
                        const FaxDialSettings* dial, FaxTextItem* items);
// The text block of `count` placed items: the bytes it may take (exactly
// for single-byte text), and the block written into `buffer` (at least that
// size) with its length; -1 for a missing argument, a font the model lacks
// or a character its width table has no width for.
INT FAX_MeasureTextItems(const FaxTextItem* items, INT count);
INT FAX_WriteTextItems(const FaxTextItem* items, INT count, DeviceRecord* pdev, BYTE* buffer);
// The same for the laid-out items of one recipient: the size in bytes the text block may take (the exact size for single-byte
// text), or -1.
INT FAX_MeasureCoverText(const FaxRecipientRecord* recipient, const FaxCoverSettings* cover,
                         const FaxDialSettings* dial);
// Writes the text block into `buffer` (at least the measured size): its
// length, or -1 (a font or a width the model lacks, a missing argument).
INT FAX_BuildCoverText(const FaxRecipientRecord* recipient, const FaxCoverSettings* cover,
                       const FaxDialSettings* dial, DeviceRecord* pdev, BYTE* buffer);

// ---- the document-name record ----------------------------------------------

// Bytes of the record for the base name of the path in setting 1830 (0 when
// there is no name), or -1.
INT FAX_MeasureDocName(DeviceRecord* pdev);
// Writes the record into `buffer` (the measured size): its length, or -1.
INT FAX_BuildDocName(DeviceRecord* pdev, BYTE* buffer);

// ---- the cover file ----------------------------------------------------------

// The model's cover file (property 28) in the driver library's folder,
// opened for reading, not shared; INVALID_HANDLE_VALUE when there is none.
HANDLE FAX_OpenCoverFile(DeviceRecord* pdev);
// Reads up to `size` bytes in pieces of 512 into `buffer`: the count, or 0 at
// the end of the file and -1 on a read error, which both close the handle.
INT FAX_ReadCoverFile(HANDLE file, DWORD size, BYTE* buffer);
