// Writes the page-store fuzz target's seeds: real stored pages (with and
// without records, bytes past 1,024) recorded through the channel, as a page
// count, the index entries and the file's bytes.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "le_bytes.h"
#include "output/page_store.h"

namespace {

// Lays a seed out as one byte of page count, then start, end and firstRecord of each index entry
// as little-endian DWORDs, then the whole store file. The entries are written field by field
// through LE_WriteDword, so the byte order does not depend on the host.
bool WriteSeed(const std::string& path, OutputChannel* channel) {
  std::vector<BYTE> seed(1 + channel->storedPageCount * sizeof(PageIndexEntry));
  // One byte holds at most 255 pages; main stores one and three.
  seed[0] = static_cast<BYTE>(channel->storedPageCount);
  for (WORD i = 0; i < channel->storedPageCount; ++i) {
    PageIndexEntry entry;
    std::memcpy(&entry, channel->pageIndex.entries + i * sizeof entry, sizeof entry);
    BYTE* out = seed.data() + 1 + i * sizeof entry;
    LE_WriteDword(out, static_cast<DWORD>(entry.start));
    LE_WriteDword(out + 4, static_cast<DWORD>(entry.end));
    LE_WriteDword(out + 8, static_cast<DWORD>(entry.firstRecord));
  }
  const INT size = OUT_GetTempFileSize(&channel->tempFile);
  std::vector<BYTE> file(static_cast<std::size_t>(size));
  // Recording leaves the file position wherever its last write ended, so the read must seek to 0
  // first. An empty file skips the read.
  if (OUT_SeekTempFile(&channel->tempFile, 0) != 0 ||
      (size > 0 && OUT_ReadTempFile(&channel->tempFile, file.data(), static_cast<DWORD>(size)) != size)) {
    return false;
  }
  seed.insert(seed.end(), file.begin(), file.end());
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool ok = std::fwrite(seed.data(), 1, seed.size(), out) == seed.size();
  // fclose stands first so that the file is closed even after a short fwrite, and a failed close
  // also fails the seed.
  return std::fclose(out) == 0 && ok;
}

bool Record(OutputChannel* channel, WORD page, DWORD bytes, bool records) {
  std::vector<BYTE> data(bytes);
  // The page number shifts the pattern, so equal offsets differ between pages: byte 0 is 0 on page
  // 0 and 2 on page 2.
  for (DWORD i = 0; i < bytes; ++i) data[i] = static_cast<BYTE>(i * 5 + page);
  BYTE begin[52] = {2, 1, 4};
  BYTE matrix[24] = {0};
  if (OUT_BeginStoredPage(channel, page) != 0) return false;
  if (records && OUT_WriteStoredRecord(channel, OUT_RECORD_PAGE_BEGIN, sizeof begin, begin) != 0) return false;
  if (OUT_Write(channel, bytes, data.data()) < 0) return false;
  if (records && (OUT_WriteStoredRecord(channel, OUT_RECORD_MATRIX, sizeof matrix, matrix) != 0 ||
                  OUT_Write(channel, 3, "abc") != 3 || OUT_WriteStoredRecord(channel, OUT_RECORD_PAGE_END, 0, nullptr) != 0 ||
                  OUT_WriteStoredRecord(channel, OUT_RECORD_END_MARKER, 0, nullptr) != 0)) {
    return false;
  }
  return OUT_EndStoredPage(channel) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  OutputChannel* channel = OUT_CreateChannel(nullptr);
  if (channel == nullptr) return 1;
  // A channel whose sink is the page store only: no printer is needed.
  channel->mode = OUT_MODE_PRINTER;
  // Pages must be recorded in ascending order from 0, and one_page.bin must be written before page
  // 1 is recorded, because WriteSeed dumps whatever the store holds by then. The first failure
  // skips the remaining steps.
  bool ok = OUT_BeginPageStore(channel, 0, sizeof(PageInfoEntry), 4) == 0 && Record(channel, 0, 40, true) &&
            WriteSeed(folder + "/one_page.bin", channel) && Record(channel, 1, 1500, false) &&
            Record(channel, 2, 2100, true) && WriteSeed(folder + "/three_pages.bin", channel);
  channel->mode = OUT_MODE_CLOSED;
  // OUT_Destroy stands left of the && so that the channel is released after a failure too.
  ok = OUT_Destroy(channel) == 0 && ok;
  return ok ? 0 : 1;
}
