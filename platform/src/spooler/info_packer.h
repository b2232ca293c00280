// Lays out spooler information records the way callers of GetPrinterW,
// EnumFormsW and their kin expect: the fixed records side by side at the start
// of the caller's buffer, the texts and device modes they point to behind them,
// and every pointer aimed inside the same buffer. The needed size is known
// before anything is written, so a short buffer is refused untouched.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace platform::spooler {

class InfoRecord {
 public:
  explicit InfoRecord(std::size_t size) : size_(size) {}

  // A 32-bit field at `offset` of the record.
  InfoRecord& Dword(std::size_t offset, DWORD value);
  // A wide-text pointer at `offset`; `present` false leaves it null.
  InfoRecord& Text(std::size_t offset, const std::basic_string<WCHAR>& text, bool present = true);
  // A pointer to a block of bytes (a device mode); null when `bytes` is empty.
  InfoRecord& Bytes(std::size_t offset, const std::vector<BYTE>& bytes);
  // A pointer to a list of texts, each with its terminator, closed by one more
  // terminator (REG_MULTI_SZ form).
  InfoRecord& TextList(std::size_t offset, const std::vector<std::basic_string<WCHAR>>& texts);

  std::size_t Size() const { return size_; }

 private:
  friend class InfoPacker;
  struct Field {
    std::size_t offset;
    enum Kind { kDword, kPointer } kind;
    DWORD value;
    std::vector<BYTE> data;  // pointed-to bytes; empty with kPointer means null
    std::size_t align;
  };
  std::size_t size_;
  std::vector<Field> fields_;
};

class InfoPacker {
 public:
  void Add(InfoRecord record) { records_.push_back(std::move(record)); }
  std::size_t Count() const { return records_.size(); }

  // Bytes the records need.
  std::size_t Needed() const;

  // Follows the size-query protocol of the spooler's BOOL calls: stores the
  // needed size (when pcbNeeded is given), and with a buffer of at least that
  // size writes the records and answers TRUE; otherwise sets
  // ERROR_INSUFFICIENT_BUFFER and answers FALSE. A buffer of 0 bytes may be null.
  BOOL Deliver(LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded) const;

 private:
  void WriteTo(LPBYTE buffer) const;
  std::vector<InfoRecord> records_;
};

// Checks the outputs of an enumeration: both must be given (else
// ERROR_INVALID_PARAMETER); the count starts at 0.
bool EnumOutputsValid(LPDWORD pcbNeeded, LPDWORD pcReturned);

// False with ERROR_INVALID_LEVEL set when the level is not one the call knows.
bool LevelKnown(bool known);

// Delivers the records of an enumeration and, when they fit, their count.
BOOL DeliverList(const InfoPacker& packer, LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);

}  // namespace platform::spooler
