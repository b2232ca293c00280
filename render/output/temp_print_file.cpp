// The job's temporary print file: creation, positioned reads and writes with
// a tracked size, and deletion.
#include "output/temp_print_file.h"

#include <climits>

namespace {

bool HasHandle(const TempPrintFile* file) {
  return file->file != nullptr && file->file != INVALID_HANDLE_VALUE;
}

// Forgets the file: no handle, no name, nothing written, not usable.
void ForgetFile(TempPrintFile* file) {
  file->file = INVALID_HANDLE_VALUE;
  file->name[0] = 0;
  file->size = 0;
  file->position = 0;
  file->usable = 0;
}

// Moves the file pointer to `position`; true when it landed there.
bool MoveTo(HANDLE handle, INT position) {
  SetLastError(NO_ERROR);
  const DWORD now = SetFilePointer(handle, position, nullptr, FILE_BEGIN);
  if (now == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) {
    return false;
  }
  return now == static_cast<DWORD>(position);
}

}  // namespace

INT OUT_CreateTempFile(TempPrintFile* file) {
  if (file == nullptr) {
    return -1;
  }
  if (HasHandle(file) || file->name[0] != 0) {
    OUT_DeleteTempFile(file);
  }
  ForgetFile(file);

  WCHAR folder[MAX_PATH];
  const DWORD folderLength = GetTempPathW(MAX_PATH, folder);
  if (folderLength == 0 || folderLength >= MAX_PATH) {
    return -1;
  }
  // The name function creates the file, so that the name stays ours.
  if (GetTempFileNameW(folder, TEXT("ZQP"), 0, file->name) == 0) {
    file->name[0] = 0;
    return -1;
  }
  const HANDLE handle = CreateFileW(file->name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Leave no empty file behind under the name we reserved.
    DeleteFileW(file->name);
    file->name[0] = 0;
    return -1;
  }
  file->file = handle;
  file->usable = 1;
  return 0;
}

INT OUT_DeleteTempFile(TempPrintFile* file) {
  if (file == nullptr) {
    return -1;
  }
  INT result = 0;
  if (HasHandle(file) && !CloseHandle(file->file)) {
    result = -1;
  }
  if (file->name[0] != 0 && !DeleteFileW(file->name)) {
    result = -1;
  }
  ForgetFile(file);
  return result;
}

INT OUT_IsTempFileUsable(const TempPrintFile* file) {
  return file != nullptr && HasHandle(file) && file->usable == 1 ? 1 : -1;
}

INT OUT_WriteTempFile(TempPrintFile* file, const void* bytes, DWORD length) {
  if (OUT_IsTempFileUsable(file) != 1 || (bytes == nullptr && length != 0)) {
    return -1;
  }
  if (length == 0) {
    return 0;
  }
  // Size and position are 32-bit signed: refuse what would pass them.
  if (length > static_cast<DWORD>(INT_MAX - file->position)) {
    return -1;
  }
  DWORD written = 0;
  const BOOL ok = WriteFile(file->file, bytes, length, &written, nullptr);
  file->position += static_cast<INT>(written);
  if (file->position > file->size) {
    file->size = file->position;
  }
  if (!ok || written != length) {
    return -1;
  }
  return static_cast<INT>(length);
}

INT OUT_ReadTempFile(TempPrintFile* file, void* buffer, DWORD length) {
  if (OUT_IsTempFileUsable(file) != 1 || (buffer == nullptr && length != 0)) {
    return -1;
  }
  if (length > static_cast<DWORD>(file->size - file->position)) {
    return -1;
  }
  if (length == 0) {
    return 0;
  }
  DWORD read = 0;
  const BOOL ok = ReadFile(file->file, buffer, length, &read, nullptr);
  file->position += static_cast<INT>(read);
  if (!ok) {
    return -1;
  }
  return static_cast<INT>(read);
}

INT OUT_SeekTempFile(TempPrintFile* file, INT position) {
  if (OUT_IsTempFileUsable(file) != 1 || position < 0 || position > file->size) {
    return -1;
  }
  if (!MoveTo(file->file, position)) {
    return -1;
  }
  file->position = position;
  return position;
}
