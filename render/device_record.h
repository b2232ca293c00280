// The renderer's device record (the driver's PDEV): one per device context,
// zero-filled on the record's private heap, with the job records it holds and
// the operations every part of the renderer reads the record through.
#pragma once

#include <windows.h>
#include <winddi.h>

#include <cstddef>

#include "color/color_collector.h"
#include "escape_protocol.h"
#include "job/job_owner.h"
#include "pclxl/xl_state_cache.h"
#include "vector/clip_cache.h"

struct OutputChannel;
struct DddRecordHead;
struct XlPageTransform;
struct DownloadedFont;
struct ModelContext;
struct ModelDatabase;
struct DeviceFontEntry;
struct FontRecordEntry;
struct TextRecordWidths;
struct ColorObject;
struct TempPrintFile;
struct RotateBuffer;
struct JobInfoRecord;

// The job's settings buffer: the driver device mode, then its extension block.
constexpr DWORD PDEV_SETTINGS_BUFFER_SIZE = 5456;

// "DLPR" as the four bytes of the record's first and last signature dwords.
constexpr DWORD PDEV_SIGNATURE = 0x52504C44;

// Document flags.
constexpr DWORD PDEV_DOC_STARTED = 0x4;
constexpr DWORD PDEV_DOC_FAILED = 0x8;
constexpr DWORD PDEV_DOC_JOB_TO_FINISH = 0x4000;
constexpr DWORD PDEV_DOC_PAGE_OPEN = 0x8000;
constexpr DWORD PDEV_DOC_DRAWING_OFF = 0x10000;  // drawing calls of the open page draw nothing; cleared at page start
constexpr DWORD PDEV_DOC_CONTINUED = 0x100000;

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
constexpr DWORD RJOB_FLAG_LAYOUT_STALE = 0x40;  // re-read the page layout before the next physical page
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
constexpr DWORD RJOB_REC_BLANK_PAGE = 0x80;  // a blank page's BeginPage is being written
// The kinds every page gets when the job needs the page store.
constexpr DWORD RJOB_REC_STORE_KINDS = 0x36;

// Page colour modes.
enum : LONG {
  RJOB_PAGE_COLOR_AUTO = 0,
  RJOB_PAGE_COLOR_MONO = 1,
  RJOB_PAGE_COLOR_COLOR = 2,
  RJOB_PAGE_COLOR_UNSTATED = 3,
};

// Duplex pass bits of the RenderJobState (manual two-sided printing).
constexpr DWORD RJOB_DUPLEX_FIRST_PASS = 0x1;
constexpr DWORD RJOB_DUPLEX_SECOND_PASS = 0x2;
constexpr DWORD RJOB_DUPLEX_COUNTING = 0x4;
constexpr DWORD RJOB_DUPLEX_CANCELLED = 0x100;

// Characters of the job's document and output file names.
constexpr int RJOB_NAME_CHARS = 260;
// Insert pages of the job (settings 1834-1853).
constexpr int RJOB_INSERT_PAGES = 20;

// The job's settings snapshot, taken at document start and again at job begin.
struct JobSettings {
  DWORD pclXlVersion;        // setting 8205 brought into 0x02000000..0x02010000
  SHORT osMajor;
  SHORT osMinor;
  LONG colorMode;            // from setting 270: 0 automatic per page, 1, 2
  DWORD nearGray;            // setting 1289: gray within a tolerance counts as gray
  LONG colorCountRequested;
  SHORT colorCountCapacity;
  LONG colorCountMode;
  SHORT duplex;              // 1 one-sided, 2 two-sided
  WORD nup;                  // 1, 2, 4, 8, 16 or 32
  LONG skipBlankPages;
  LONG poster;
  SHORT posterColumns;
  SHORT posterRows;
  LONG posterMarks;
  LONG booklet;
  LONG bookletSplit;
  SHORT sheetsPerSignature;
  LONG bookletOutsideIn;
  LONG singleSidedCover;
  LONG bookletSheetsInHeader;
  LONG watermarkUnclipped;
  LONG watermarkClipped;
  LONG watermarkTreatment1;
  LONG watermarkTreatment2;
  LONG followPageSize;
  LONG followPageSource;
  LONG srFirst;              // settings 1293 and 1294 for the "ZQSR=%02d" comment
  LONG srSecond;
  LONG formJob;              // setting 339 is 1
  LONG formOverlay;
  LONG coverMode;
  LONG pageOverridesPresent;
  SHORT pageOverrides[6];    // settings 351-356 where switched on, else -1
  DWORD paperCheck;
  SHORT paperCheckValues[2];  // settings 326 and 344
  DWORD edgeToEdge;
  DWORD useMarginRecord;
  SHORT copies;
  DWORD pageStoreNeeded;     // collate by the driver, reverse order or manual duplex
  LONG collateByDriver;
  LONG reverseOrder;
  DWORD manualDuplex;
  WORD coverTray;
  WORD firstPageSource;
  LONG informOrientation;
  BYTE transferFlags[8];     // the ignore flag of the settings transfer
  BYTE paperBlockKey[8];     // escape 0x5030's key of the paper block
  DWORD formDataValue;
  DWORD jobInfoInTrailer;
  DWORD collate;
  DWORD setting1320;
  LONG jobType;
  LONG setting1313Mode;
  WCHAR documentName[RJOB_NAME_CHARS];
  WCHAR outputFileName[RJOB_NAME_CHARS];  // empty unless given
  HANDLE printerHandle;    // the spooler's handle of the device record
  HANDLE secondHandle;     // null
  DWORD backCover;
  DWORD inserts;
  WORD backCoverTray;
  WORD insertTray;
  WORD insertPages[RJOB_INSERT_PAGES];
};

// A paper of the page layout, in 0.1 mm. Two are equal when their paper
// value, width and height are.
struct PaperGeometry {
  SHORT paperValue;
  SHORT width;
  SHORT height;
  SHORT printableWidth;
  SHORT printableHeight;
  SHORT leftOffset;
  SHORT topOffset;
  SHORT leftMargin;
  SHORT rightMargin;
  SHORT topMargin;
  SHORT bottomMargin;
  LONG knownPaper;
  BYTE reserved[4];  // the page-begin record and the page information hold 32 bytes
};
static_assert(sizeof(PaperGeometry) == 32);
static_assert(offsetof(PaperGeometry, knownPaper) == 24);

// The margins and paper value of the page-margin record (escape 0x5010).
struct PageMargins {
  SHORT left;
  SHORT right;
  SHORT top;
  SHORT bottom;
  WORD paperValue;
};

// The imposition state of the job, in 0.1 mm.
struct LayoutRecord {
  PaperGeometry pagePaper;
  DWORD landscape;
  PaperGeometry currentPaper;
  BYTE mirror;
  DWORD binding;
  DWORD placement;
  WORD placementAmounts[2];
  DWORD scalingOn;
  WORD scale;
  DWORD setting1283;
  SHORT mediaSource;
  DWORD nupOrder;
  WORD nup;
  DWORD nupRotated;
  SHORT columns;
  SHORT rows;
  DWORD nupLandscape;
  DWORD cellLandscape;
  WORD xResolution;
  WORD yResolution;
  DWORD gutterOn;
  DWORD setting1292;
  WORD gutter;
  LONG bookletBinding;
  SHORT posterColumns;
  SHORT posterRows;
  DWORD cellOrder;
  PageMargins marginRecord;
  DWORD shiftMode;
  SHORT shiftX;
  SHORT shiftY;
};

// The job and page state of the running job.
struct RenderJobState {
  DWORD jobFlags;                // RJOB_FLAG_*
  DWORD recordingState;          // RJOB_REC_*
  LONG pageColorMode;            // RJOB_PAGE_COLOR_*, recorded with the page
  ColorCollector colorCollector; // the page's distinct colours
  WORD sheetCount;
  WORD physicalPageCount;
  WORD logicalPageCount;
  WORD cellIndex;
  WORD sideIndex;
  WORD groupFirstPage;           // page number at which the open recording group began
  WORD groupPageCount;           // pages recorded in the open group
  LONG watermarkMode;
  DWORD startTick;
  LONG annotationMode;
  LONG paperMismatch;           // also the page's image-rotation flag: images turn by 90 degrees
  LONG formAreaFlag;
  SHORT colorCount;
  WORD pageMediaSource;
  LONG pageKind;
  LONG pageRotationCode;  // 2 = 180, 3 = 90, 4 = 270 degrees; anything else none
  LONG lastDuplexValue;
  LONG unclippedOverlayOnSheet;
  WORD countedSides;
  DWORD duplexPass;
  PaperGeometry firstPaper;
  WORD storedBlankPages;  // inserts recorded in the open group, outside the physical page count
  WORD blankSheets;       // cover, back-cover and insert sheets of one copy, beside the sheet count
};

// The state of the feature escapes; its first three values travel as the
// 12-byte FeatureState of escapes 0x5028 and 0x5029.
struct FeatureRecord {
  DWORD enabled;
  DWORD protocolVersion;  // the job's PCL XL version, set when GDIINFO is filled
  DWORD optionFlag;       // setting 4103
  DWORD deviceFlag;       // 1 when the model database's property 5 is 2
  WORD lastImage;
  WORD receivingImage;
  DWORD imageLength;
  DWORD imageReceived;
  SHORT imageRotation;    // of the image being received: 0, 90, 180 or 270
  SHORT overrides[6];     // settings 295, 264, 294, 321, 296, 16; -1 none
  WORD pageGroupValue;
  DWORD pageGroupMode;
  DWORD saved;
  SHORT savedValues[7];   // settings 295, 264, 294, 321, 296, 16, 270
};

// The fax options of the job, taken when escape 0x5024 delivers the
// recipient list, and the document pages' media size kept at job begin for
// the covers of a job with one cover per recipient.
struct FaxJobOptions {
  LONG coverOnly;        // setting 381 is 1: the job is the cover sheet alone
  LONG coverOn;          // setting 376 is 1
  LONG coverKind;        // 2 (the model's cover file) when setting 377 is not 0, else 1 (the text block)
  WORD recipients;       // setting 380
  LONG perRecipient;     // a cover and a job of its own for each recipient
  LONG timedSend;        // setting 1800 is 1, for the job information
  BYTE jobMediaSize;     // the media size code of the document pages at job begin
  FLOAT jobMediaWidth;   // and, for a custom size, its millimetres
  FLOAT jobMediaLength;
};

// Sizes of the records the record keeps whole.
constexpr DWORD PDEV_PRINTER_SETTINGS_SIZE = 5312;
constexpr DWORD PDEV_JOB_DETAILS_SIZE = 2112;

struct DeviceRecord {
  DWORD signature;                             // PDEV_SIGNATURE
  BYTE settings[PDEV_SETTINGS_BUFFER_SIZE];    // every setting of the job is read from here
  LPVOID printerSettings;                      // the printer's settings, on the record's heap
  HANDLE heap;                                 // the record's private heap; destroying it frees everything on it
  HANDLE printer;                              // the spooler's printer handle given at enable
  LONG logicalResolution;                      // dmPrintQuality x dmScale / 100
  LONG copyCount;                              // dmCopies at enable; SETCOPYCOUNT replaces it
  HDEV hdev;                                   // the engine's device
  HSURF surface;                               // made by DrvEnableSurface
  HPALETTE palette;                            // the default palette of DEVINFO
  DWORD documentFlags;                         // PDEV_DOC_*
  PaperRecord documentPaper;                   // the paper the application draws on
  PaperRecord outputPaper;                     // the paper the output is printed on
  ModelContext* modelContext;                  // the printer's open model database
  ModelDatabase* mainDatabase;                 // taken from the context
  ModelDatabase* companionDatabase;
  DWORD deviceFontCount;                       // iFace runs 1..count; 0 until the list is built
  DeviceFontEntry** deviceFonts;               // on the heap, one block per font
  FontRecordEntry* fontRecords;                // on the heap, one per device-font record
  DWORD fontRecordCount;
  DownloadedFontList downloadedFonts;
  LPWSTR fontSubstitutionTable;                // global memory
  TextRecordWidths* recordWidths;              // the records' width tables text has read, on the heap
  JobSettings jobSettings;
  LayoutRecord layout;
  RenderJobState jobState;
  BYTE paperTrailer[PDEV_TRAILER_SIZE];        // paper code, paper index, four margins, from the settings block
  DWORD paperListMode;                         // non-zero: papers come from the spooler's form list
  DWORD modelColorMode;                        // the model default of setting 270, from the settings block
  // The job's own state and the blocks it owns. Blocks kept by escape are
  // global memory; the record that holds a pointer releases it.
  LPVOID annotation;                           // escape 0x5007's copy
  DWORD faxDevice;                             // 1 when the model's device kind is 2
  DWORD uiStartedDoc;                          // the user-interface driver began the document (0x5020)
  FeatureRecord features;
  XlPageTransform* pageTransform;              // made at document start, moved on a device reset
  LPVOID jobHeaders;                           // pre-built PJL job headers (0x5025)
  LPVOID ownerTable;                           // job-owner table (0x502F)
  LPVOID featureBlock;                         // 0x5031 / 4216
  DWORD featureBlockLength;
  LPVOID paperBlock;                           // 0x502D
  DWORD paperBlockLength;
  RenderOwnerContext ownerContext;             // the job owner's context
  LPVOID faxData;                              // fax data of escape 0x5024
  FaxJobOptions faxOptions;                    // what 0x5024 set up for the job
  DWORD faxValue;                              // fax and job values carried with the job
  DWORD jobValue;
  ColorObject* colorObject;
  LPVOID colorDetect;                          // the colour-detection result
  LPVOID imageQueue;                           // the pending-image queue
  RotateBuffer* rotateBuffer;                  // reused by every image turned on a rotated page
  TempPrintFile* imageTempFile;                // the image temporary file
  LPVOID jobBlock;                             // one further job block
  JobInfoRecord* jobInfo;                      // the job's information block, from document set-up
  OutputChannel* outputChannel;                // every byte of the page description passes through it
  WCHAR outputTempName[MAX_PATH];              // the temporary file the output was last sent into
  DWORD jobId;                                 // the spooler's job identity, stored at DrvStartDoc
  BYTE savedSettings[PDEV_SETTINGS_BUFFER_SIZE];  // the settings saved for the job by the document code
  BYTE jobDetails[PDEV_JOB_DETAILS_SIZE];         // escape 0x502C's block
  XlGraphicsStateCache xlState;
  ClipCache clipCache;                         // the clip the printer holds; reset at every page start
  DWORD signatureTail;  // PDEV_SIGNATURE again, in the last dword pair
};

static_assert(offsetof(DeviceRecord, signature) == 0);
static_assert(offsetof(DeviceRecord, settings) == sizeof(DWORD));
static_assert(offsetof(DeviceRecord, signatureTail) + 2 * sizeof(DWORD) >= sizeof(DeviceRecord));
static_assert(sizeof(DeviceRecord::jobDetails) == PDEV_JOB_DETAILS_SIZE);
static_assert(sizeof(DeviceRecord::paperTrailer) == PDEV_TRAILER_SIZE);

// 1 when the record is not null and carries its signature at its start and
// its end, else 0; every drawing and font entry body refuses a record that is not.
INT PDEV_IsValid(const DeviceRecord* pdev);

// Settings of the job through the data-manager client, from the record's
// settings buffer and printer settings. A value that cannot be read is 0.
SHORT PDEV_GetSettingShort(DeviceRecord* pdev, WORD wSetting);
INT PDEV_GetSettingInt(DeviceRecord* pdev, WORD wSetting);
// The address of a text setting inside the record's blocks, or null.
LPCWSTR PDEV_GetSettingString(DeviceRecord* pdev, WORD wSetting);
// Writes a type-2 value of 2 bytes; the data manager's status (DMA_OK on success).
WORD PDEV_SetSettingShort(DeviceRecord* pdev, WORD wSetting, SHORT value);
// Writes a number in the setting's own value type and size (a 16-bit setting
// takes the low 16 bits); the data manager's status (DMA_OK on success).
WORD PDEV_SetSettingNumber(DeviceRecord* pdev, WORD wSetting, LONG value);

// Copies one setting from another settings buffer (with its printer settings)
// into the record's; texts and font records travel as their contents.
// 0, or -1 when it cannot be read or written.
INT PDEV_CopySetting(DeviceRecord* target, LPVOID sourceSettings, LPVOID sourcePrinterSettings, WORD wSetting);
