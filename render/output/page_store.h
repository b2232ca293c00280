// The page store: finished pages recorded into the output channel's temporary
// print file, to be replayed later in the order the job needs. Each page is
// one region [start, end) of the file holding the page's output bytes with
// small records between them where page state must be re-created on replay:
//   i16 record id, u16 data length L, i32 distance from this record's first
//   byte to the next record's (0 for the page's last record), then L bytes;
// all little-endian. Pages are numbered first .. first + count - 1.
//
// The file is read as untrusted: an id, length or distance that would leave
// the page answers -1, and nothing is ever read past the page's end.
#pragma once

#include <windows.h>

#include <cstddef>

#include "color/color_collector.h"
#include "output/output_channel.h"

// Record ids written by the document and session code.
enum : SHORT {
  OUT_RECORD_PAGE_BEGIN = 0,  // 52 bytes: the PCL XL page-begin parameters
  OUT_RECORD_PAGE_END = 1,    // no data
  OUT_RECORD_END_MARKER = 2,  // no data: the sequencing code's end-of-page marker
  OUT_RECORD_MATRIX = 3,      // 24 bytes: six f32, the page matrix
};

constexpr DWORD OUT_RECORD_HEADER_SIZE = 8;

// OUT_ReadStoredRecordHeader at the page's end.
constexpr INT OUT_STORE_PAGE_END = 3;

// Page numbers are 16-bit with bit 0x8000 meaning "none": the highest page a
// store may hold.
constexpr WORD OUT_MAX_STORED_PAGE = 0x7FFF;

// One index entry per stored page (memory only).
struct PageIndexEntry {
  INT start;        // the page's first byte
  INT end;          // one past its last byte
  INT firstRecord;  // its first record, -1 when it has none
};
static_assert(sizeof(PageIndexEntry) == 12);

// One page-information entry per stored page (memory only).
struct PageInfoEntry {
  BYTE pageParams[32];           // the sequencing code's page parameters
  DWORD value;                   // a value the sequencing code keeps with them
  ColorCollector colorCollector; // the page's colours, stored when it is finished
  LONG pageColorMode;            // 0 automatic, 1 monochrome, 2 colour
};
static_assert(sizeof(PageInfoEntry) == 116);
static_assert(offsetof(PageInfoEntry, value) == 32);
static_assert(offsetof(PageInfoEntry, colorCollector) == 36);
static_assert(offsetof(PageInfoEntry, pageColorMode) == 112);

// A record header as read back.
struct StoredRecordHeader {
  SHORT id;
  WORD length;
  INT distance;
};

// Decodes the 8 bytes `bytes` (read) of a record header into `header` (written).
void OUT_DecodeRecordHeader(const BYTE* bytes, StoredRecordHeader* header);

// Opens a store whose pages start at `firstPage`: page count 0, the
// page-information array with entries of `entrySize` bytes and the index, both
// of `initialCapacity` entries, an idle cursor and a fresh temporary print
// file. A store already held is ended first. -1 for a null channel, a zero
// size or capacity or a first page past 0x7FFF (the store as it was), or when
// the arrays or the file cannot be made (nothing held then).
INT OUT_BeginPageStore(OutputChannel* channel, WORD firstPage, WORD entrySize, WORD initialCapacity);

// Page count 0, frees both arrays and deletes the temporary print file. 0, or
// -1 for a null channel or a file that could not be deleted.
INT OUT_EndPageStore(OutputChannel* channel);

// 1 when the store's temporary print file is open and usable, else 0.
INT OUT_IsPageStoreUsable(const OutputChannel* channel);

// Begins recording page `page`, which must be first + count, from mode 1: the
// buffered bytes go to the printer, the arrays grow when full (by their
// initial capacity, never past 65,535 entries), the page's information entry
// is zeroed and its index entry is {file end, file end, -1}; the channel then
// sends its bytes to the end of the file, mode 2. -1 otherwise.
INT OUT_BeginStoredPage(OutputChannel* channel, WORD page);

// Writes record `id` with `length` data bytes at `data` (read) into the page
// being recorded, after the page bytes written so far, and links it from the
// page's previous record. -1 when no page is being recorded, the file is not
// usable, a write fails, or the record would end past 2,147,483,647.
INT OUT_WriteStoredRecord(OutputChannel* channel, SHORT id, WORD length, const void* data);

// Finishes the page being recorded: flushes into it, completes its index
// entry, counts it and returns the channel to mode 1. -1 (the page not
// counted, the channel back in mode 1) when a write failed; -1 with nothing
// changed when no page is being recorded.
INT OUT_EndStoredPage(OutputChannel* channel);

// Write or read (`data` read, written) the whole information entry of `page`,
// which lies in [first, first + capacity); `size` must be the entry size.
INT OUT_PutPageInfo(OutputChannel* channel, WORD page, WORD size, const void* data);
INT OUT_GetPageInfo(const OutputChannel* channel, WORD page, WORD size, void* data);

// Opens stored page `page` for reading at its start. -1 when the store is not
// usable, a page is being recorded, the page is not stored, or its index entry
// does not lie inside the file.
INT OUT_OpenStoredPage(OutputChannel* channel, WORD page);

// Reads at most `max` page bytes into `buffer` (written), never past the next
// record. The bytes read; 0 when the next item is a record or the page end;
// -1 when no page is open for reading or the read fails.
INT OUT_ReadStoredData(OutputChannel* channel, DWORD max, void* buffer);

// At the next record: reads its 8-byte header into `header` (written) and
// answers 0. At the page's end: answers OUT_STORE_PAGE_END and closes the
// cursor. -1 when not positioned at either, or when the record's data or its
// successor would leave the page.
INT OUT_ReadStoredRecordHeader(OutputChannel* channel, BYTE* header);

// Reads `length` bytes of the data of the record whose header was read last
// into `buffer` (written). The bytes read, or -1 past the record's data.
INT OUT_ReadStoredRecordData(OutputChannel* channel, DWORD length, void* buffer);
