// Where a profile's bytes come from: a file opened read-only through the
// layer's file functions, or a block of memory (the fuzz target and tests).
// The reader only reads forward from a position it sets, so both behave alike.
#pragma once

#include <windows.h>

class IccByteSource {
 public:
  virtual ~IccByteSource() = default;
  // Reads up to count bytes at the current position into buffer (written);
  // *got (written) is the number read, 0 at the end. FALSE on a read error.
  virtual BOOL Read(BYTE* buffer, DWORD count, DWORD* got) = 0;
  // Moves to offset bytes from the start; FALSE when that fails.
  virtual BOOL Seek(DWORD offset) = 0;
  // Total size in bytes, known once the source is open.
  virtual DWORD Size() const = 0;
};

class IccMemorySource final : public IccByteSource {
 public:
  // data (read, not copied) must outlive the source.
  IccMemorySource(const BYTE* data, DWORD size) : data_(data), size_(size), position_(0) {}
  BOOL Read(BYTE* buffer, DWORD count, DWORD* got) override;
  BOOL Seek(DWORD offset) override;
  DWORD Size() const override { return size_; }

 private:
  const BYTE* data_;
  DWORD size_;
  DWORD position_;
};

class IccFileSource final : public IccByteSource {
 public:
  IccFileSource() : file_(INVALID_HANDLE_VALUE), size_(0) {}
  ~IccFileSource() override;
  // Opens path (read) read-only in binary mode and learns its size. Returns 0,
  // -2 when the file cannot be opened, or -3 when its size cannot be found (the
  // file is closed again).
  int Open(LPCSTR path);
  BOOL Read(BYTE* buffer, DWORD count, DWORD* got) override;
  BOOL Seek(DWORD offset) override;
  DWORD Size() const override { return size_; }
  // Closes the file; FALSE when closing fails. Closing twice is harmless.
  BOOL Close();

 private:
  HANDLE file_;
  DWORD size_;
};
