// The PCL XL operators that frame a job and its pages: the session at the
// job's start and end, each page's start (colour comment and BeginPage) and
// end, written at once or, while the page store records the page, captured
// as records; and the replay of a recorded page, which turns those records
// back into operators.
#pragma once

#include <windows.h>

struct DeviceRecord;
struct PaperGeometry;

// The media size code of a custom size, sent with CustomMediaSize.
constexpr BYTE RJOB_MEDIA_SIZE_CUSTOM = 0x51;

// Bytes of the page-begin record of the page store.
constexpr WORD RJOB_PAGE_BEGIN_RECORD_BYTES = 52;

// Replay kinds.
constexpr DWORD RJOB_REPLAY_BEGIN_PAGE = 0x1;
constexpr DWORD RJOB_REPLAY_END_PAGE = 0x2;
constexpr DWORD RJOB_REPLAY_MATRICES = 0x8;
// A page number or media source that stands for "none".
constexpr WORD RJOB_REPLAY_NONE = 0x8000;

// A paper geometry record as the 32 little-endian bytes the page-begin
// record and the page information keep, and back.
void RJOB_PackPaper(const PaperGeometry& paper, BYTE* bytes);
void RJOB_UnpackPaper(const BYTE* bytes, PaperGeometry* paper);

// BeginSession and OpenDataSource; CloseDataSource and EndSession (nothing
// for a form-creation job). 0 or -1.
INT RJOB_BeginSession(DeviceRecord* pdev);
INT RJOB_EndSession(DeviceRecord* pdev);

// The page start: its page-begin record and a PushGS while the open page
// record captures page starts, else the colour comment, BeginPage and the
// page's job-information entry. `customWidth` and `customLength` (mm) go out
// for the custom size code only. -1 unless the job has begun.
INT RJOB_StartPage(DeviceRecord* pdev, BYTE colorCode, BYTE mediaSource, BYTE mediaSize, FLOAT customWidth,
                   FLOAT customLength);
// The written page start itself. OR of the three results.
INT RJOB_WritePageStart(DeviceRecord* pdev, BYTE colorCode, BYTE mediaSource, BYTE mediaSize, FLOAT customWidth,
                        FLOAT customLength);
// EndPage, or PopGS and its record while the page record captures page ends.
INT RJOB_FinishPage(DeviceRecord* pdev);
// The end-of-page marker record while the page record captures it.
INT RJOB_MarkPageEnd(DeviceRecord* pdev);

// Replays recorded page `pageA` (and decides its colour together with
// `pageB`; RJOB_REPLAY_NONE for none) with the replay kinds `kinds`;
// `cellMatrix` (six floats, may be null) follows every recorded matrix;
// `forceUnstated` sends colour code 3; `mediaSource` replaces the recorded
// source unless it is RJOB_REPLAY_NONE. 0 or -1.
INT RJOB_ReplayPage(DeviceRecord* pdev, WORD pageA, DWORD kinds, const FLOAT* cellMatrix, WORD pageB,
                    INT forceUnstated, WORD mediaSource);
// The same for a page of several cells: `cellMatrices` holds `cellCount`
// transformations of six floats (at least 1); the page's k-th recorded
// matrix follows the k-th, matrices past the last follow the last.
INT RJOB_ReplayPageCells(DeviceRecord* pdev, WORD pageA, DWORD kinds, const FLOAT* cellMatrices, WORD cellCount,
                         WORD pageB, INT forceUnstated, WORD mediaSource);

// Before each drawing operation: once the colour of a page held back only
// for its colour is known, the page is replayed with its BeginPage and the
// rest of it goes straight to the output. -1 unless a logical page is open
// in a begun job, or when ending the record, the replay or the recording
// fails; else 0.
INT RJOB_FlushColourPendingPage(DeviceRecord* pdev);

// The protocol version colour processing is set up with.
DWORD RJOB_GetColorVersion(DWORD version, LPVOID settings, LPVOID printerSettings);
