// The renderer's device record (the driver's PDEV): one per device context,
// zero-filled on the record's private heap. Fields keep their order in the
// full record; this build holds the fields that the PCL XL output and the
// resident fonts use.
#pragma once

#include <windows.h>

#include <cstddef>

#include "color/color_collector.h"
#include "pclxl/xl_state_cache.h"

struct OutputChannel;
struct DddRecordHead;
struct XlPageTransform;
struct DownloadedFont;
struct ModelContext;
struct ModelDatabase;
struct DeviceFontEntry;
struct FontRecordEntry;
struct ColorObject;

// The job's settings buffer: the driver device mode, then its extension block.
constexpr DWORD PDEV_SETTINGS_BUFFER_SIZE = 5456;

// "DLPR" as the four bytes of the record's first and last signature dwords.
constexpr DWORD PDEV_SIGNATURE = 0x52504C44;

// Document flags.
constexpr DWORD PDEV_DOC_STARTED = 0x4;

// Characters of a paper record's name, terminator included.
constexpr int PDEV_PAPER_NAME_CHARS = 32;

// Paper kinds: matched to a paper of its own, or the model's default paper taken.
constexpr DWORD PDEV_PAPER_MATCHED = 0;
constexpr DWORD PDEV_PAPER_DEFAULT = 1;

// A paper decided at enable time: sizes and the imageable area in master units
// (1/18,432 inch), the area measured from the paper's top-left corner.
struct PaperRecord {
  WCHAR name[PDEV_PAPER_NAME_CHARS];  // cut to 31 characters, the rest zero-filled
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
  LONG width;
  LONG length;
  DWORD landscape;            // 1 once the document paper was turned for landscape
  DWORD kind;                 // PDEV_PAPER_*
  DddRecordHead* modelPaper;  // the model paper record matched (owned), or null
};

// Fonts sent to the printer on the current page, most recently used first.
struct DownloadedFontList {
  DownloadedFont* head;
  SHORT count;
};

// Job flags of the RenderJobState.
constexpr DWORD RJOB_FLAG_DOC_SET_UP = 0x1;
constexpr DWORD RJOB_FLAG_JOB_BEGUN = 0x2;  // PCL XL job begun (header and session written or deferred)
constexpr DWORD RJOB_FLAG_PHYSICAL_PAGE = 0x4;
constexpr DWORD RJOB_FLAG_LOGICAL_PAGE = 0x8;
constexpr DWORD RJOB_FLAG_ABORTED = 0x8000;

// Recording state of the RenderJobState: a recording group, the page record
// open in it, and the kinds of framing items the open record captures.
constexpr DWORD RJOB_REC_ACTIVE = 0x8000;
constexpr DWORD RJOB_REC_PAGE = 0x0001;
constexpr DWORD RJOB_REC_SEQUENCING = 0x02;  // asked for by the page sequencing
constexpr DWORD RJOB_REC_PAGE_BEGIN = 0x04;
constexpr DWORD RJOB_REC_PAGE_END = 0x08;
constexpr DWORD RJOB_REC_END_MARKER = 0x10;
constexpr DWORD RJOB_REC_MATRIX = 0x20;
constexpr DWORD RJOB_REC_KINDS = 0x3E;
// The kinds every page gets when the job needs the page store.
constexpr DWORD RJOB_REC_STORE_KINDS = 0x36;

// Page colour modes.
enum : LONG {
  RJOB_PAGE_COLOR_AUTO = 0,
  RJOB_PAGE_COLOR_MONO = 1,
  RJOB_PAGE_COLOR_COLOR = 2,
};

// The job's settings snapshot, taken at document start and again at job
// begin. This build holds the fields the output and the page store read.
struct JobSettings {
  DWORD nearGray;          // setting 1289: gray within a tolerance counts as gray
  LONG watermarkUnclipped;  // a watermark drawn over the application's clip (setting 1288 on)
  LONG watermarkClipped;    // a watermark drawn inside the clip
  DWORD pageStoreNeeded;   // collate by the driver, reverse order or manual duplex
  WCHAR documentName[MAX_PATH];
  WCHAR outputFileName[MAX_PATH];  // empty unless given
  HANDLE printerHandle;    // the spooler's handle of the device record
  HANDLE secondHandle;     // null
};

// The job and page state of the running job.
struct RenderJobState {
  DWORD jobFlags;                // RJOB_FLAG_*
  DWORD recordingState;          // RJOB_REC_*
  LONG pageColorMode;            // RJOB_PAGE_COLOR_*, recorded with the page
  ColorCollector colorCollector; // the page's distinct colours
  WORD groupFirstPage;           // page number at which the open recording group began
  WORD groupPageCount;           // pages recorded in the open group
  LONG watermarkMode;            // 1 while the user-interface driver draws the watermark
  LONG annotationMode;           // 1 while it draws the annotation
  LONG pageRotationCode;  // 2 = 180, 3 = 90, 4 = 270 degrees; anything else none
};

struct DeviceRecord {
  DWORD signature;                             // PDEV_SIGNATURE
  BYTE settings[PDEV_SETTINGS_BUFFER_SIZE];    // every setting of the job is read from here
  LPVOID printerSettings;                      // the printer's settings, on the record's heap
  HANDLE heap;                                 // the record's private heap; destroying it frees everything on it
  HANDLE printer;                              // the spooler's printer handle given at enable
  DWORD documentFlags;                         // PDEV_DOC_*
  ModelContext* modelContext;                  // the printer's open model database
  ModelDatabase* mainDatabase;                 // taken from the context
  ModelDatabase* companionDatabase;
  PaperRecord documentPaper;                   // the paper the application draws on
  PaperRecord outputPaper;                     // the paper the output is printed on
  DWORD deviceFontCount;                       // iFace runs 1..count; 0 until the list is built
  DeviceFontEntry** deviceFonts;               // on the heap, one block per font
  FontRecordEntry* fontRecords;                // on the heap, one per device-font record
  DWORD fontRecordCount;
  DownloadedFontList downloadedFonts;
  BYTE paperTrailer[12];                       // paper code, paper index, four margins, from the settings block
  DWORD paperListMode;                         // non-zero: papers come from the spooler's form list
  JobSettings jobSettings;
  RenderJobState jobState;
  OutputChannel* outputChannel;    // every byte of the page description passes through it
  WCHAR outputTempName[MAX_PATH];  // the temporary file the output was last sent into, for the document code
  XlPageTransform* pageTransform;  // made at document start, moved on a device reset
  ColorObject* colorObject;        // the document's colour corrections, made at document start
  INT* detectCell;                 // the last colour detection of a drawn object
  XlGraphicsStateCache xlState;
  DWORD signatureTail;  // PDEV_SIGNATURE again, in the last dword pair
};

static_assert(offsetof(DeviceRecord, signature) == 0);
static_assert(offsetof(DeviceRecord, signatureTail) + 2 * sizeof(DWORD) >= sizeof(DeviceRecord));

// 1 when the record is not null and carries its signature at its start and
// its end, else 0; every drawing and font entry body refuses a record that is not.
INT PDEV_IsValid(const DeviceRecord* pdev);

// Settings of the job through the data-manager client, from the record's
// settings buffer and printer settings. A value that cannot be read is 0.
SHORT PDEV_GetSettingShort(DeviceRecord* pdev, WORD wSetting);
INT PDEV_GetSettingInt(DeviceRecord* pdev, WORD wSetting);
// The address of a text setting inside the record's blocks, or null.
LPCWSTR PDEV_GetSettingString(DeviceRecord* pdev, WORD wSetting);
