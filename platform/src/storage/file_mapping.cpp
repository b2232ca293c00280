// Read-only file mappings: CreateFileMappingW over a file handle, and views of
// it. A view keeps its mapping (and so the file) alive until it is unmapped.
#include <sys/mman.h>
#include <sys/stat.h>

#include <memoryapi.h>
#include <map>
#include <mutex>

#include "../failure_injection.h"
#include "files.h"

namespace platform::storage {
namespace {

// Windows wants view offsets in 64 KiB steps, coarser than the usual page mmap works with: offset
// 0x1000 is refused by MapViewOfFile, 0x10000 passes.
constexpr std::uint64_t kAllocationGranularity = 0x10000;

// Shares ownership of the FileObject, so its descriptor and share record outlast the caller's
// closing of the file handle.
class MappingObject : public KernelObject {
 public:
  MappingObject(std::shared_ptr<FileObject> file, std::uint64_t size) : file(std::move(file)), size(size) {}
  const char* Kind() const override { return "file mapping"; }
  std::shared_ptr<FileObject> file;
  // Not zero and not above the file's length when the mapping was made; views are checked against
  // this, not against the file's current length.
  std::uint64_t size;
};

struct View {
  std::shared_ptr<MappingObject> mapping;
  // The caller of UnmapViewOfFile gives just an address, so the length munmap needs is kept here.
  std::size_t length;
};

// Live views by base address; both maps and unmaps take the lock.
struct ViewTable {
  std::mutex lock;
  std::map<const void*, View> views;
};

ViewTable& Views() {
  // Allocated once and not freed, so views can still be unmapped while static destructors run.
  static ViewTable* table = new ViewTable;
  return *table;
}

}  // namespace
}  // namespace platform::storage

using namespace platform::storage;

extern "C" {

HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES /*lpFileMappingAttributes*/,
                                 DWORD flProtect, DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow,
                                 LPCWSTR lpName) {
  if (platform::ShouldFail("CreateFileMappingW")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Only read-only views of real files are used by the package.
  if (flProtect != PAGE_READONLY || lpName != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto file = platform::LookupHandleAs<FileObject>(hFile);
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!file->CanRead()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  struct stat st {};
  if (fstat(file->fd(), &st) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // Joins the two halves: high 1 and low 0x10 give 0x100000010. Both zero asks for the whole file
  // as it is now.
  std::uint64_t size = (static_cast<std::uint64_t>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
  const auto fileSize = static_cast<std::uint64_t>(st.st_size);
  if (size == 0) size = fileSize;
  if (size == 0) {
    SetLastError(ERROR_FILE_INVALID);  // an empty file cannot be mapped
    return nullptr;
  }
  if (size > fileSize) {
    SetLastError(ERROR_ACCESS_DENIED);  // a read-only mapping cannot grow the file
    return nullptr;
  }
  // Callers may test for ERROR_ALREADY_EXISTS after a successful create, so a stale error must not
  // remain.
  SetLastError(ERROR_SUCCESS);
  return platform::InsertHandle(std::make_shared<MappingObject>(file, size));
}

LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                            DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap) {
  if (platform::ShouldFail("MapViewOfFile")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto mapping = platform::LookupHandleAs<MappingObject>(hFileMappingObject);
  if (!mapping) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (dwDesiredAccess != FILE_MAP_READ) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const std::uint64_t offset = (static_cast<std::uint64_t>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
  if (offset % kAllocationGranularity != 0) {
    SetLastError(ERROR_MAPPED_ALIGNMENT);
    return nullptr;
  }
  if (offset >= mapping->size) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // With size 0x18000 and offset 0x10000, a request for 0 bytes becomes 0x8000, the rest of the
  // mapping.
  std::uint64_t length = dwNumberOfBytesToMap == 0 ? mapping->size - offset : dwNumberOfBytesToMap;
  // Compared by subtraction because offset + length could overflow; the offset test above keeps
  // the difference above zero.
  if (length > mapping->size - offset) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  void* base = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, mapping->file->fd(), static_cast<off_t>(offset));
  if (base == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  ViewTable& v = Views();
  std::lock_guard<std::mutex> guard(v.lock);
  // Storing the mapping pointer is what keeps the file open after the mapping handle is closed.
  v.views[base] = View{mapping, static_cast<std::size_t>(length)};
  return base;
}

BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress) {
  View view;
  {
    ViewTable& v = Views();
    std::lock_guard<std::mutex> guard(v.lock);
    auto it = v.views.find(lpBaseAddress);
    if (it == v.views.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    // Moved out so that the last reference to the mapping, and perhaps the file, is dropped after
    // the table lock is released.
    view = std::move(it->second);
    v.views.erase(it);
  }
  // Comes after the erase: until munmap the address cannot be handed out again, so a new view
  // cannot meet the old entry.
  munmap(const_cast<void*>(lpBaseAddress), view.length);
  return TRUE;
}

}  // extern "C"
