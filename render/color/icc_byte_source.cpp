// The two byte sources of the profile reader.
#include <windows.h>

#include <cstring>

#include "color/icc_byte_source.h"
#include "color/icc_conversion.h"

BOOL IccMemorySource::Read(BYTE* buffer, DWORD count, DWORD* got) {
  const DWORD left = size_ - position_;
  const DWORD n = count < left ? count : left;
  if (n > 0) {
    std::memcpy(buffer, data_ + position_, n);
  }
  position_ += n;
  *got = n;
  return TRUE;
}

BOOL IccMemorySource::Seek(DWORD offset) {
  if (offset > size_) {
    return FALSE;
  }
  position_ = offset;
  return TRUE;
}

IccFileSource::~IccFileSource() {
  Close();
}

int IccFileSource::Open(LPCSTR path) {
  if (path == nullptr) {
    return ICC_ERR_OPEN;
  }
  // Read-only and shared for reading: the profile is never written.
  file_ = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                      nullptr);
  if (file_ == INVALID_HANDLE_VALUE) {
    return ICC_ERR_OPEN;
  }
  // The size bounds every offset and length the profile claims; a file too
  // large for a 32-bit position fails here.
  const DWORD end = SetFilePointer(file_, 0, nullptr, FILE_END);
  if (end == INVALID_SET_FILE_POINTER || SetFilePointer(file_, 0, nullptr, FILE_BEGIN) != 0) {
    Close();
    return ICC_ERR_READ;
  }
  size_ = end;
  return ICC_OK;
}

BOOL IccFileSource::Read(BYTE* buffer, DWORD count, DWORD* got) {
  return ReadFile(file_, buffer, count, got, nullptr);
}

BOOL IccFileSource::Seek(DWORD offset) {
  if (offset > size_) {
    return FALSE;
  }
  // With the high half given, the low half counts as unsigned, so offsets of
  // 2 GiB and more are not taken as negative.
  LONG high = 0;
  const DWORD pos = SetFilePointer(file_, static_cast<LONG>(offset), &high, FILE_BEGIN);
  return pos == offset && high == 0 ? TRUE : FALSE;
}

BOOL IccFileSource::Close() {
  if (file_ == INVALID_HANDLE_VALUE) {
    return TRUE;
  }
  HANDLE file = file_;
  file_ = INVALID_HANDLE_VALUE;
  return CloseHandle(file);
}
