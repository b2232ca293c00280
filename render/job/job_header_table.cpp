// The pre-built job headers of escape 0x5025.
#include "job/job_header_table.h"

#include "device_record.h"
#include "job/booklet_imposition.h"
#include "job/job_framing.h"
#include "job/page_replay.h"
#include "le_bytes.h"
#include "pclxl/xl_stream.h"
#include "pjl/pjl_header.h"

namespace {

// An entry: a u32 text length, then the text.
constexpr ULONGLONG kHdrTableLengthField = 4;
constexpr ULONGLONG kHdrTableHead = sizeof(JobHeaderTable);
constexpr ULONGLONG kHdrTablePatchField = 4;

struct HdrTableView {
  const BYTE* block;
  ULONGLONG size;
  DWORD count;
  DWORD entrySize;
  DWORD bookletTable;
  DWORD side2Table;
};

// Reads the head without checking anything, so `size` must already cover it; the counts and
// offsets returned prove nothing until RJOB_CheckJobHeaderTable has accepted the block.
HdrTableView HdrTableRead(const BYTE* block, SIZE_T size) {
  HdrTableView view{block, size, 0, 0, 0, 0};
  view.count = LE_ReadDword(block + offsetof(JobHeaderTable, dwCount));
  view.entrySize = LE_ReadDword(block + offsetof(JobHeaderTable, cbEntry));
  view.bookletTable = LE_ReadDword(block + offsetof(JobHeaderTable, dwBookletTableOffset));
  view.side2Table = LE_ReadDword(block + offsetof(JobHeaderTable, dwSide2TableOffset));
  return view;
}

ULONGLONG HdrTableEntry(const HdrTableView& view, DWORD index) {
  return kHdrTableHead + static_cast<ULONGLONG>(index) * view.entrySize;
}

// Subtracts from the size instead of adding offset and length, so no sum can wrap: with size 100,
// offset 90 and length 20, the 20 exceeds the 10 bytes left and the range is refused.
bool HdrTableFits(ULONGLONG offset, ULONGLONG length, ULONGLONG size) {
  return offset <= size && length <= size - offset;
}

}  // namespace

INT RJOB_CheckJobHeaderTable(const BYTE* block, SIZE_T size) {
  if (block == nullptr || size < kHdrTableHead) return 0;
  const HdrTableView view = HdrTableRead(block, size);
  // An empty table passes before its entry size and patch offsets are looked at; no copy index is
  // below a count of 0, so nothing reads through them later.
  if (view.count == 0) return 1;
  const ULONGLONG patchBytes = static_cast<ULONGLONG>(view.count) * kHdrTablePatchField;
  // An entry size of at least 4 keeps `entrySize - 4` in the loop below from wrapping, and the
  // loop may read each length field only because all entries are known to lie inside the block.
  // With 260-byte entries a text may hold up to 256 bytes.
  if (view.entrySize < kHdrTableLengthField ||
      !HdrTableFits(kHdrTableHead, static_cast<ULONGLONG>(view.count) * view.entrySize, view.size) ||
      !HdrTableFits(view.bookletTable, patchBytes, view.size) || !HdrTableFits(view.side2Table, patchBytes, view.size))
    return 0;
  for (DWORD i = 0; i < view.count; ++i) {
    if (LE_ReadDword(block + HdrTableEntry(view, i)) > view.entrySize - kHdrTableLengthField) return 0;
  }
  return 1;
}

// Checks the whole block again on each call and answers 0 for a missing and a refused table alike;
// RJOB_WritePjl then builds the header itself.
INT RJOB_HasPrebuiltHeader(const DeviceRecord* pdev, WORD copyIndex) {
  if (pdev == nullptr || pdev->jobHeaders == nullptr) return 0;
  const SIZE_T size = GlobalSize(pdev->jobHeaders);
  const BYTE* block = static_cast<const BYTE*>(pdev->jobHeaders);
  if (!RJOB_CheckJobHeaderTable(block, size)) return 0;
  return copyIndex < HdrTableRead(block, size).count ? 1 : 0;
}

INT RJOB_WritePrebuiltHeader(DeviceRecord* pdev, WORD copyIndex) {
  // This check also vouches for the entry, its stored length and both patch fields read below. The
  // patches go into the kept table itself, so they outlast the call.
  if (!RJOB_HasPrebuiltHeader(pdev, copyIndex)) return -1;
  BYTE* block = static_cast<BYTE*>(pdev->jobHeaders);
  const HdrTableView view = HdrTableRead(block, GlobalSize(pdev->jobHeaders));
  BYTE* entry = block + HdrTableEntry(view, copyIndex);
  const DWORD length = LE_ReadDword(entry);
  char* text = reinterpret_cast<char*>(entry + kHdrTableLengthField);
  const JobSettings& job = pdev->jobSettings;
  const RenderJobState& state = pdev->jobState;
  // Each patch keeps the text's length; one that would pass it is left out.
  // A manual-duplex job (or one whose manual duplex a paper change cancelled)
  // counts its sides first: the second side starts after them.
  if (job.manualDuplex != 0 || (state.duplexPass & RJOB_DUPLEX_CANCELLED) != 0) {
    if (RJOB_CountManualDuplexSides(pdev) != 0) return -1;
    const WORD start = RJOB_GetSide2Start(pdev);
    const DWORD offset = LE_ReadDword(block + view.side2Table + copyIndex * kHdrTablePatchField);
    PJL_PatchSide2Start(pdev->mainDatabase, pdev->companionDatabase, start, offset, text, length);
  }
  // Read even when no count is patched, since RJOB_WriteHeaderText needs the position to drop a
  // line that is still spaces.
  const DWORD bookletAt = LE_ReadDword(block + view.bookletTable + copyIndex * kHdrTablePatchField);
  if (job.bookletSheetsInHeader == 1) {
    const WORD sides = BOOK_HeaderSideCount(pdev);
    PJL_PatchBookletCount(pdev->mainDatabase, pdev->companionDatabase, sides, bookletAt, text, length);
  }
  // A placeholder left unpatched goes out as no line at all.
  return RJOB_WriteHeaderText(pdev, text, length, bookletAt);
}
