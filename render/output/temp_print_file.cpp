// The job's temporary print file: reset, creation with its registry record,
// positioned reads and writes with a tracked size, the disk-space box that
// lets the user retry a write that fell short, and deletion.
#include "output/temp_print_file.h"

#include <climits>

#include "output/temp_file_records.h"
#include "utilities.h"

namespace {

constexpr WCHAR kErrorCaption[] = TEXT("Error");
constexpr WCHAR kDiskFullText[] =
    TEXT("Unable to write to print file. \n")
    TEXT("Check that you have sufficient disk space on %c drive. \n")
    TEXT("\n")
    TEXT("Click \"OK\" to try again or \n")
    TEXT("\"Cancel\" to stop printing.");

// Texts of the box: a resource string may be as long as this.
constexpr int kTextCapacity = 512;

bool HasHandle(const TempPrintFile* file) {
  return file->file != nullptr && file->file != INVALID_HANDLE_VALUE;
}

// Forgets the file: no handle, no name, no record, nothing written, not usable.
void ForgetFile(TempPrintFile* file) {
  file->file = INVALID_HANDLE_VALUE;
  file->name[0] = 0;
  file->registryBase[0] = 0;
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

// The drive letter the box names: the first character of a name whose second
// is ":", upper-cased; a blank for any other name.
WCHAR DriveLetter(LPCWSTR name) {
  if (name[0] == 0 || name[1] != TEXT(':')) {
    return TEXT(' ');
  }
  const WCHAR letter = name[0];
  return letter >= TEXT('a') && letter <= TEXT('z') ? static_cast<WCHAR>(letter - TEXT('a') + TEXT('A')) : letter;
}

// Asks the user to free space on the file's drive. True for OK.
bool AskToFreeDiskSpace(const TempPrintFile* file) {
  WCHAR caption[kTextCapacity];
  if (file->module == nullptr || LoadStringW(file->module, OUT_IDS_DISK_FULL_CAPTION, caption, kTextCapacity) <= 0) {
    lstrcpynW(caption, kErrorCaption, kTextCapacity);
  }
  WCHAR format[kTextCapacity];
  if (file->module == nullptr || LoadStringW(file->module, OUT_IDS_DISK_FULL_TEXT, format, kTextCapacity) <= 0) {
    lstrcpynW(format, kDiskFullText, kTextCapacity);
  }
  // wsprintfW writes at most 1,024 characters, terminator included.
  WCHAR text[1024];
  wsprintfW(text, format, DriveLetter(file->name));
  const int answer =
      MessageBoxW(GetActiveWindow(), text, caption, MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND);
  return answer == IDOK;
}

}  // namespace

INT OUT_ResetTempFile(TempPrintFile* file, INT cleanUp, HMODULE module) {
  if (file == nullptr) {
    return -1;
  }
  if (cleanUp != 0) {
    OUT_CleanStaleTempFiles();
  }
  ForgetFile(file);
  file->module = module;
  return 0;
}

INT OUT_CreateTempFile(TempPrintFile* file) {
  if (file == nullptr) {
    return -1;
  }
  if (HasHandle(file) || file->name[0] != 0) {
    OUT_DeleteTempFile(file);
  }
  ForgetFile(file);

  // The name function creates the file, so that the name stays ours.
  if (!UTIL_MakeTempFileName(file->name, TEXT("ZQP"))) {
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
  // Without its record the file works the same; only a clean-up after a crash
  // would miss it.
  OutCopyRegistryBase(file->registryBase);
  if (OutRegisterTempFileUnder(file->registryBase, file->name) != 0) {
    file->registryBase[0] = 0;
  }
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
  if (file->name[0] != 0) {
    if (!DeleteFileW(file->name)) {
      result = -1;
    } else if (file->registryBase[0] != 0) {
      OutUnregisterTempFileUnder(file->registryBase, file->name);
    }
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
  const BYTE* next = static_cast<const BYTE*>(bytes);
  DWORD left = length;
  for (;;) {
    // A failed or short write shows as bytes left over.
    DWORD written = 0;
    WriteFile(file->file, next, left, &written, nullptr);
    if (written > left) {
      written = left;
    }
    file->position += static_cast<INT>(written);
    if (file->position > file->size) {
      file->size = file->position;
    }
    next += written;
    left -= written;
    if (left == 0) {
      return static_cast<INT>(length);
    }
    if (!AskToFreeDiskSpace(file)) {
      file->usable = 0;
      return -1;
    }
    if (!MoveTo(file->file, file->position)) {
      return -1;
    }
  }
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

INT OUT_SeekTempFileEnd(TempPrintFile* file) {
  if (OUT_IsTempFileUsable(file) != 1) {
    return -1;
  }
  return OUT_SeekTempFile(file, file->size);
}

INT OUT_GetTempFileSize(const TempPrintFile* file) {
  return OUT_IsTempFileUsable(file) == 1 ? file->size : -1;
}
