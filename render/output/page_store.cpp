// The page store: recording finished pages with their records into the
// channel's temporary print file, and reading them back for replay.
#include "output/page_store.h"

#include <climits>
#include <cstring>

#include "le_bytes.h"

namespace {

// ---- Growable arrays ------------------------------------------------------

INT CreateGrowArray(OutGrowArray* array, WORD entrySize, WORD capacity) {
  // GPTR memory is fixed and zero-filled, so the returned handle serves directly as the pointer
  // and new entries start as zeros.
  array->entries = static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(entrySize) * capacity));
  if (array->entries == nullptr) {
    return -1;
  }
  array->capacity = capacity;
  array->entrySize = entrySize;
  // Growth is linear by the initial capacity: 16 entries become 32, then 48. A zero capacity would
  // give a step that adds nothing, which OUT_BeginPageStore rules out.
  array->step = capacity;
  return 0;
}

void FreeGrowArray(OutGrowArray* array) {
  if (array->entries != nullptr) {
    GlobalFree(array->entries);
  }
  *array = OutGrowArray{};
}

// Adds the growth step to the capacity, keeping the entries. -1 (the array
// unchanged) when the capacity would pass 65,535 entries or memory is short.
INT GrowArray(OutGrowArray* array) {
  // Summed as a DWORD because a WORD would wrap: 60,000 + 10,000 gives 70,000 and is refused here,
  // where 16 bits would hold 4,464.
  const DWORD capacity = static_cast<DWORD>(array->capacity) + array->step;
  if (capacity > 0xFFFF) {
    return -1;
  }
  auto* entries = static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(array->entrySize) * capacity));
  if (entries == nullptr) {
    return -1;
  }
  std::memcpy(entries, array->entries, static_cast<SIZE_T>(array->entrySize) * array->capacity);
  // The old block goes only after the copy, so a failed allocation leaves the array intact.
  // Pointers obtained from EntryAt before a growth are dead from here on.
  GlobalFree(array->entries);
  array->entries = entries;
  array->capacity = static_cast<WORD>(capacity);
  return 0;
}

// Does no bounds check; callers compare the index with the capacity or the page count first.
BYTE* EntryAt(const OutGrowArray* array, DWORD index) {
  return array->entries + static_cast<SIZE_T>(array->entrySize) * index;
}

PageIndexEntry ReadIndex(const OutputChannel* channel, DWORD index) {
  PageIndexEntry entry;
  std::memcpy(&entry, EntryAt(&channel->pageIndex, index), sizeof entry);
  return entry;
}

void WriteIndex(OutputChannel* channel, DWORD index, const PageIndexEntry& entry) {
  std::memcpy(EntryAt(&channel->pageIndex, index), &entry, sizeof entry);
}

// ---- The file ---------------------------------------------------------------

TempPrintFile* StoreFile(OutputChannel* channel) {
  return &channel->tempFile;
}

// Writes `length` bytes at file offset `at`. 0 or -1.
INT WriteAt(OutputChannel* channel, INT at, const void* bytes, DWORD length) {
  // The seek refuses a negative offset or one past the tracked size, so a write can overwrite
  // bytes or append at the end but leaves no gap.
  if (OUT_SeekTempFile(StoreFile(channel), at) != at) {
    return -1;
  }
  return OUT_WriteTempFile(StoreFile(channel), bytes, length) == static_cast<INT>(length) ? 0 : -1;
}

// Reads exactly `length` bytes at file offset `at`. 0 or -1.
INT ReadAt(OutputChannel* channel, INT at, void* bytes, DWORD length) {
  if (OUT_SeekTempFile(StoreFile(channel), at) != at) {
    return -1;
  }
  return OUT_ReadTempFile(StoreFile(channel), bytes, length) == static_cast<INT>(length) ? 0 : -1;
}

// The value -1 means no record yet, since offset 0 is a valid place for one. The idle state makes
// the read and record calls fail until a page is begun or opened.
void ResetCursor(PageStoreCursor* cursor) {
  cursor->state = OUT_CURSOR_IDLE;
  cursor->firstRecord = -1;
  cursor->lastRecord = -1;
  cursor->position = 0;
  cursor->pageEnd = 0;
  cursor->nextRecord = 0;
  cursor->dataEnd = 0;
}

bool HasStore(const OutputChannel* channel) {
  return channel->pageIndex.entries != nullptr && channel->pageInfo.entries != nullptr;
}

// The information entry of `page` when the page lies in [first, first +
// capacity) and `size` is the entry size; else null.
BYTE* PageInfoSlot(const OutputChannel* channel, WORD page, WORD size) {
  // The bound is the capacity, not the count of finished pages, so the entry of the page still
  // being recorded can be reached. Testing page against the first page beforehand keeps the
  // difference from going negative.
  if (channel == nullptr || channel->pageInfo.entries == nullptr || size != channel->pageInfo.entrySize ||
      page < channel->firstStoredPage || page - channel->firstStoredPage >= channel->pageInfo.capacity) {
    return nullptr;
  }
  return EntryAt(&channel->pageInfo, page - channel->firstStoredPage);
}

// Reads `amount` bytes at the reading cursor into `buffer` and moves the
// cursor behind them. The amount, or -1.
INT ReadAtCursor(OutputChannel* channel, DWORD amount, void* buffer) {
  if (amount == 0) {
    return 0;
  }
  if (ReadAt(channel, channel->cursor.position, buffer, amount) != 0) {
    return -1;
  }
  // Moves only after a complete read, so a failed one leaves the cursor where it was.
  channel->cursor.position += static_cast<INT>(amount);
  return static_cast<INT>(amount);
}

bool IsReading(const OutputChannel* channel) {
  return channel != nullptr && channel->cursor.state == OUT_CURSOR_READING;
}

}  // namespace

void OUT_DecodeRecordHeader(const BYTE* bytes, StoredRecordHeader* header) {
  // For example, the bytes 03 00 18 00 2A 00 00 00 decode to id 3, length 24 and distance 42.
  header->id = static_cast<SHORT>(LE_ReadWord(bytes));
  header->length = LE_ReadWord(bytes + 2);
  header->distance = static_cast<INT>(LE_ReadDword(bytes + 4));
}

INT OUT_BeginPageStore(OutputChannel* channel, WORD firstPage, WORD entrySize, WORD initialCapacity) {
  // Arguments are checked before the old store is ended, so a bad call does not cost the caller
  // the store already held.
  if (channel == nullptr || entrySize == 0 || initialCapacity == 0 || firstPage > OUT_MAX_STORED_PAGE) {
    return -1;
  }
  OUT_EndPageStore(channel);
  channel->firstStoredPage = firstPage;
  channel->storedPageCount = 0;
  ResetCursor(&channel->cursor);
  // The file is made last, so an array failure leaves no file to delete. Freeing both arrays below
  // works at whichever step failed, because OUT_EndPageStore has cleared them.
  if (CreateGrowArray(&channel->pageInfo, entrySize, initialCapacity) != 0 ||
      CreateGrowArray(&channel->pageIndex, sizeof(PageIndexEntry), initialCapacity) != 0 ||
      OUT_CreateTempFile(StoreFile(channel)) != 0) {
    FreeGrowArray(&channel->pageInfo);
    FreeGrowArray(&channel->pageIndex);
    return -1;
  }
  return 0;
}

INT OUT_EndPageStore(OutputChannel* channel) {
  if (channel == nullptr) {
    return -1;
  }
  channel->storedPageCount = 0;
  FreeGrowArray(&channel->pageInfo);
  FreeGrowArray(&channel->pageIndex);
  ResetCursor(&channel->cursor);
  if (channel->mode == OUT_MODE_PAGE_STORE) {
    // Bytes on their way into a store that is going are dropped with it.
    channel->buffered = 0;
    channel->mode = OUT_MODE_PRINTER;
  }
  return OUT_DeleteTempFile(StoreFile(channel));
}

INT OUT_IsPageStoreUsable(const OutputChannel* channel) {
  return channel != nullptr && OUT_IsTempFileUsable(&channel->tempFile) == 1 ? 1 : 0;
}

INT OUT_BeginStoredPage(OutputChannel* channel, WORD page) {
  // Pages are recorded strictly in sequence: with first page 5 and three pages stored, only page 8
  // is accepted.
  if (channel == nullptr || !HasStore(channel) || channel->mode != OUT_MODE_PRINTER ||
      channel->cursor.state == OUT_CURSOR_WRITING || page > OUT_MAX_STORED_PAGE ||
      page != static_cast<DWORD>(channel->firstStoredPage) + channel->storedPageCount ||
      OUT_IsPageStoreUsable(channel) != 1) {
    return -1;
  }
  // Must run while the mode is still the printer's, or output that precedes the page would end up
  // inside its region.
  if (OUT_Flush(channel) != 0) {
    return -1;
  }
  const WORD slot = channel->storedPageCount;
  // Each array is tested against its own capacity, so if the index grows and the information array
  // cannot, a later attempt grows only the one still short.
  if ((slot >= channel->pageIndex.capacity && GrowArray(&channel->pageIndex) != 0) ||
      (slot >= channel->pageInfo.capacity && GrowArray(&channel->pageInfo) != 0)) {
    return -1;
  }
  const INT end = OUT_GetTempFileSize(StoreFile(channel));
  if (end < 0) {
    return -1;
  }
  // The slot may already hold data from an abandoned page or from an early OUT_PutPageInfo, so
  // information for this page has to be put after this call.
  std::memset(EntryAt(&channel->pageInfo, slot), 0, channel->pageInfo.entrySize);
  WriteIndex(channel, slot, PageIndexEntry{end, end, -1});
  ResetCursor(&channel->cursor);
  channel->cursor.state = OUT_CURSOR_WRITING;
  channel->cursor.position = end;
  channel->mode = OUT_MODE_PAGE_STORE;
  return 0;
}

INT OUT_WriteStoredRecord(OutputChannel* channel, SHORT id, WORD length, const void* data) {
  if (channel == nullptr || channel->cursor.state != OUT_CURSOR_WRITING ||
      channel->mode != OUT_MODE_PAGE_STORE || (data == nullptr && length != 0) ||
      OUT_IsPageStoreUsable(channel) != 1) {
    return -1;
  }
  // The page bytes written so far come before the record.
  if (OUT_Flush(channel) != 0) {
    return -1;
  }
  const INT at = OUT_GetTempFileSize(StoreFile(channel));
  // Summed in 64 bits, since file offsets are INT: at 2,147,483,600 a record with 39 data bytes
  // still fits, and one with 40 is refused.
  if (at < 0 || static_cast<LONGLONG>(at) + OUT_RECORD_HEADER_SIZE + length > INT_MAX) {
    return -1;
  }
  PageStoreCursor& cursor = channel->cursor;
  // The distance is unknown when a record is written, so it is patched in once the next one
  // starts. With the last record at 120 and this one at 162, the value 42 goes to offset 124,
  // behind the id and length.
  if (cursor.lastRecord >= 0) {
    BYTE distance[4];
    LE_WriteDword(distance, static_cast<DWORD>(at - cursor.lastRecord));
    if (WriteAt(channel, cursor.lastRecord + 4, distance, sizeof distance) != 0) {
      return -1;
    }
  }
  BYTE header[OUT_RECORD_HEADER_SIZE];
  LE_WriteWord(header, static_cast<WORD>(id));
  LE_WriteWord(header + 2, length);
  // Zero marks the page's last record and stays unless a later record patches it.
  LE_WriteDword(header + 4, 0);
  // Seeks back to the old end, because the patch above may have moved the file position. The data
  // needs no seek of its own: it follows the header directly.
  if (WriteAt(channel, at, header, sizeof header) != 0 ||
      (length != 0 && OUT_WriteTempFile(StoreFile(channel), data, length) != length)) {
    return -1;
  }
  if (cursor.firstRecord < 0) {
    cursor.firstRecord = at;
  }
  cursor.lastRecord = at;
  // Both writes were meant to append, so the file must have grown by exactly the header and the
  // data.
  return OUT_GetTempFileSize(StoreFile(channel)) == at + static_cast<INT>(OUT_RECORD_HEADER_SIZE) + length ? 0
                                                                                                          : -1;
}

INT OUT_EndStoredPage(OutputChannel* channel) {
  if (channel == nullptr || channel->cursor.state != OUT_CURSOR_WRITING ||
      channel->mode != OUT_MODE_PAGE_STORE) {
    return -1;
  }
  // Flushed before the mode changes back, so that the remaining bytes still belong to this page.
  // The result is judged only after the channel is restored, so a failed page does not leave it
  // stuck in recording.
  const INT flushed = OUT_Flush(channel);
  const INT end = OUT_GetTempFileSize(StoreFile(channel));
  const WORD slot = channel->storedPageCount;
  // Saved here because the reset below clears it.
  const INT firstRecord = channel->cursor.firstRecord;
  ResetCursor(&channel->cursor);
  channel->mode = OUT_MODE_PRINTER;
  if (flushed != 0 || end < 0) {
    return -1;
  }
  PageIndexEntry entry = ReadIndex(channel, slot);
  entry.end = end;
  entry.firstRecord = firstRecord;
  WriteIndex(channel, slot, entry);
  // Counting comes last: a page that failed keeps its slot uncounted, and the next attempt at the
  // same page number reuses that slot with a new start at the file's end.
  ++channel->storedPageCount;
  return 0;
}

INT OUT_PutPageInfo(OutputChannel* channel, WORD page, WORD size, const void* data) {
  BYTE* entry = PageInfoSlot(channel, page, size);
  if (entry == nullptr || data == nullptr) {
    return -1;
  }
  std::memcpy(entry, data, size);
  return 0;
}

INT OUT_GetPageInfo(const OutputChannel* channel, WORD page, WORD size, void* data) {
  const BYTE* entry = PageInfoSlot(channel, page, size);
  if (entry == nullptr || data == nullptr) {
    return -1;
  }
  std::memcpy(data, entry, size);
  return 0;
}

INT OUT_OpenStoredPage(OutputChannel* channel, WORD page) {
  if (channel == nullptr || !HasStore(channel) || channel->cursor.state == OUT_CURSOR_WRITING ||
      OUT_IsPageStoreUsable(channel) != 1 || page < channel->firstStoredPage ||
      page - channel->firstStoredPage >= channel->storedPageCount) {
    return -1;
  }
  const PageIndexEntry entry = ReadIndex(channel, page - channel->firstStoredPage);
  const INT size = OUT_GetTempFileSize(StoreFile(channel));
  const bool recordInside =
      entry.firstRecord == -1 || (entry.firstRecord >= entry.start && entry.firstRecord <= entry.end);
  // Checks the region against the present file size before the cursor takes it over; the later
  // reads rely on start, end and first record being in order.
  if (entry.start < 0 || entry.end < entry.start || entry.end > size || !recordInside) {
    return -1;
  }
  PageStoreCursor& cursor = channel->cursor;
  ResetCursor(&cursor);
  cursor.state = OUT_CURSOR_READING;
  cursor.position = entry.start;
  cursor.dataEnd = entry.start;
  cursor.pageEnd = entry.end;
  // Without records the page is one run of bytes, so the page end stands in as the next stop.
  cursor.nextRecord = entry.firstRecord >= 0 ? entry.firstRecord : entry.end;
  return 0;
}

INT OUT_ReadStoredData(OutputChannel* channel, DWORD max, void* buffer) {
  if (!IsReading(channel) || (buffer == nullptr && max != 0)) {
    return -1;
  }
  PageStoreCursor& cursor = channel->cursor;
  // Data of a record that its reader skipped is no page byte.
  if (cursor.position < cursor.dataEnd) {
    cursor.position = cursor.dataEnd;
  }
  if (cursor.position > cursor.nextRecord || cursor.position > cursor.pageEnd) {
    return -1;
  }
  // Callers loop until 0 comes back: at position 152 with the next record at 162, a request for
  // 4,096 bytes yields 10, and the following call yields 0.
  const DWORD left = static_cast<DWORD>(cursor.nextRecord - cursor.position);
  return ReadAtCursor(channel, max < left ? max : left, buffer);
}

INT OUT_ReadStoredRecordHeader(OutputChannel* channel, BYTE* header) {
  if (!IsReading(channel) || header == nullptr) {
    return -1;
  }
  PageStoreCursor& cursor = channel->cursor;
  if (cursor.position < cursor.dataEnd) {
    cursor.position = cursor.dataEnd;
  }
  // The page bytes before a record must be read up first; unlike leftover record data, they are
  // not skipped.
  if (cursor.position != cursor.nextRecord) {
    return -1;
  }
  // After the last record nextRecord equals pageEnd, so arriving there means the page is finished.
  // The reset makes further reads answer -1 until a page is opened again.
  if (cursor.position == cursor.pageEnd) {
    ResetCursor(&cursor);
    return OUT_STORE_PAGE_END;
  }
  const LONGLONG at = cursor.position;
  if (at + OUT_RECORD_HEADER_SIZE > cursor.pageEnd ||
      ReadAt(channel, cursor.position, header, OUT_RECORD_HEADER_SIZE) != 0) {
    return -1;
  }
  StoredRecordHeader decoded;
  OUT_DecodeRecordHeader(header, &decoded);
  const LONGLONG dataEnd = at + OUT_RECORD_HEADER_SIZE + decoded.length;
  if (dataEnd > cursor.pageEnd) {
    return -1;
  }
  LONGLONG next = cursor.pageEnd;
  if (decoded.distance != 0) {
    // The next record starts behind this one's data and inside the page.
    next = at + decoded.distance;
    // A negative or too small distance also fails here, so the chain only moves forward and cannot
    // loop.
    if (next < dataEnd || next + OUT_RECORD_HEADER_SIZE > cursor.pageEnd) {
      return -1;
    }
  }
  // Set only after the checks passed. With a record at 120, length 24 and distance 42, position
  // becomes 128, dataEnd 152 and nextRecord 162, leaving ten page bytes between the data and the
  // next record.
  cursor.position = static_cast<INT>(at + OUT_RECORD_HEADER_SIZE);
  cursor.dataEnd = static_cast<INT>(dataEnd);
  cursor.nextRecord = static_cast<INT>(next);
  return 0;
}

INT OUT_ReadStoredRecordData(OutputChannel* channel, DWORD length, void* buffer) {
  if (!IsReading(channel) || (buffer == nullptr && length != 0)) {
    return -1;
  }
  PageStoreCursor& cursor = channel->cursor;
  // The first test keeps the subtraction from going negative and turning into a huge DWORD once
  // page bytes behind the data have been read. Data may be taken in pieces, but a request beyond
  // what remains fails whole instead of being shortened.
  if (cursor.position > cursor.dataEnd || length > static_cast<DWORD>(cursor.dataEnd - cursor.position)) {
    return -1;
  }
  return ReadAtCursor(channel, length, buffer);
}
