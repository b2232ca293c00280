// Reads stored pages made of arbitrary file bytes and index entries the way
// the session code replays them, and stops when a read leaves its page or
// answers bytes the file does not hold there. An input is a page count byte
// (taken modulo 5), that many index entries of three little-endian i32 (start,
// end, first record), and the file's bytes.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "le_bytes.h"
#include "output/page_store.h"

namespace {

constexpr WORD kFuzzMaxPages = 4;
constexpr int kFuzzMaxSteps = 100000;

// Stops unless `bytes` (of `length`) are the file's bytes at `at`, inside the
// page [start, end).
void CheckRead(const std::vector<BYTE>& file, INT start, INT end, INT at, const BYTE* bytes, INT length) {
  if (at < start || length < 0 || at + length > end || static_cast<std::size_t>(at + length) > file.size() ||
      (length > 0 && std::memcmp(file.data() + at, bytes, static_cast<std::size_t>(length)) != 0)) {
    std::abort();
  }
}

void ReplayPage(OutputChannel* channel, const std::vector<BYTE>& file, WORD page, const PageIndexEntry& index) {
  if (OUT_OpenStoredPage(channel, page) != 0) return;
  const PageStoreCursor& cursor = channel->cursor;
  for (int step = 0; step < kFuzzMaxSteps; ++step) {
    BYTE chunk[1024];
    INT read = 0;
    do {
      const INT at = cursor.position > cursor.dataEnd ? cursor.position : cursor.dataEnd;
      read = OUT_ReadStoredData(channel, sizeof chunk, chunk);
      if (read < 0) return;
      if (read > static_cast<INT>(sizeof chunk)) std::abort();
      CheckRead(file, index.start, index.end, at, chunk, read);
    } while (read == static_cast<INT>(sizeof chunk));
    const INT at = cursor.position > cursor.dataEnd ? cursor.position : cursor.dataEnd;
    BYTE header[OUT_RECORD_HEADER_SIZE];
    const INT answer = OUT_ReadStoredRecordHeader(channel, header);
    if (answer == OUT_STORE_PAGE_END || answer != 0) return;
    CheckRead(file, index.start, index.end, at, header, OUT_RECORD_HEADER_SIZE);
    StoredRecordHeader decoded;
    OUT_DecodeRecordHeader(header, &decoded);
    std::vector<BYTE> data(decoded.length);
    const INT dataAt = cursor.position;
    const INT got = OUT_ReadStoredRecordData(channel, decoded.length, data.data());
    if (got < 0) return;
    CheckRead(file, index.start, index.end, dataAt, data.data(), got);
  }
  std::abort();  // a page that never ends
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const WORD pages = static_cast<WORD>(data[0] % (kFuzzMaxPages + 1));
  const std::size_t indexBytes = 1 + static_cast<std::size_t>(pages) * sizeof(PageIndexEntry);
  if (size < indexBytes) return 0;
  OutputChannel* channel = OUT_CreateChannel(nullptr);
  if (channel == nullptr || OUT_BeginPageStore(channel, 0, sizeof(PageInfoEntry), kFuzzMaxPages) != 0) std::abort();
  const std::vector<BYTE> file(data + indexBytes, data + size);
  if (!file.empty() &&
      OUT_WriteTempFile(&channel->tempFile, file.data(), static_cast<DWORD>(file.size())) !=
          static_cast<INT>(file.size())) {
    std::abort();
  }
  std::vector<PageIndexEntry> index(pages);
  for (WORD i = 0; i < pages; ++i) {
    const BYTE* entry = data + 1 + i * sizeof(PageIndexEntry);
    index[i] = PageIndexEntry{static_cast<INT>(LE_ReadDword(entry)), static_cast<INT>(LE_ReadDword(entry + 4)),
                              static_cast<INT>(LE_ReadDword(entry + 8))};
    std::memcpy(channel->pageIndex.entries + i * sizeof(PageIndexEntry), &index[i], sizeof(PageIndexEntry));
  }
  channel->storedPageCount = pages;
  for (WORD i = 0; i < pages; ++i) {
    ReplayPage(channel, file, i, index[i]);
  }
  if (OUT_Destroy(channel) != 0) std::abort();
  return 0;
}
