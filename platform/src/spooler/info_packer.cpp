// Packing of spooler information records into a caller's buffer.
#include "info_packer.h"

#include <cstring>
#include <limits>

namespace platform::spooler {
namespace {

// Lays out records in one caller-supplied block: the fixed parts stand side by side at the front,
// and the texts and byte blocks they point to follow, each rounded up to its alignment. An
// InfoRecord only collects fields with their offsets; InfoPacker then measures them with Needed
// and copies them with WriteTo, which Deliver calls only when the buffer is large enough. The
// helpers at the end give the enumeration calls their shared argument checks and returned count.
std::size_t AlignUp(std::size_t v, std::size_t a) {
  return (v + a - 1) / a * a;
}

}  // namespace

InfoRecord& InfoRecord::Dword(std::size_t offset, DWORD value) {
  fields_.push_back({offset, Field::kDword, value, {}, 1});
  return *this;
}

// An absent text keeps its data empty and becomes a null pointer; a present but empty one still
// holds its terminator and gets a real address.
InfoRecord& InfoRecord::Text(std::size_t offset, const std::basic_string<WCHAR>& text, bool present) {
  Field f{offset, Field::kPointer, 0, {}, alignof(WCHAR)};
  if (present) {
    const std::size_t bytes = (text.size() + 1) * sizeof(WCHAR);
    f.data.resize(bytes, 0);
    std::memcpy(f.data.data(), text.data(), text.size() * sizeof(WCHAR));
  }
  fields_.push_back(std::move(f));
  return *this;
}

InfoRecord& InfoRecord::Bytes(std::size_t offset, const std::vector<BYTE>& bytes) {
  // Device modes hold DWORD fields: keep them aligned for the reader.
  fields_.push_back({offset, Field::kPointer, 0, bytes, 8});
  return *this;
}

InfoRecord& InfoRecord::TextList(std::size_t offset, const std::vector<std::basic_string<WCHAR>>& texts) {
  std::basic_string<WCHAR> joined;
  for (const auto& t : texts) {
    joined += t;
    joined.push_back(0);
  }
  // Text adds the final terminator that ends the list: "a" and "b" join to four characters, and
  // the fifth closes them.
  return Text(offset, joined, true);
}

std::size_t InfoPacker::Needed() const {
  std::size_t pos = 0;
  for (const InfoRecord& r : records_) pos += r.size_;
  for (const InfoRecord& r : records_) {
    for (const auto& f : r.fields_) {
      if (f.kind != InfoRecord::Field::kPointer || f.data.empty()) continue;
      // Must advance exactly as WriteTo does, or the copy would run past the size reported here.
      // With alignment 8, position 42 moves to 48 before the data is added.
      pos = AlignUp(pos, f.align) + f.data.size();
    }
  }
  return pos;
}

void InfoPacker::WriteTo(LPBYTE buffer) const {
  std::size_t fixed = 0;
  for (const InfoRecord& r : records_) fixed += r.size_;
  // Fields that no one set therefore read as zero or null.
  std::memset(buffer, 0, fixed);
  std::size_t recordStart = 0;
  std::size_t pos = fixed;
  for (const InfoRecord& r : records_) {
    for (const auto& f : r.fields_) {
      if (f.kind == InfoRecord::Field::kDword) {
        std::memcpy(buffer + recordStart + f.offset, &f.value, sizeof(DWORD));
        continue;
      }
      void* pointer = nullptr;
      if (!f.data.empty()) {
        pos = AlignUp(pos, f.align);
        std::memcpy(buffer + pos, f.data.data(), f.data.size());
        // An absolute address inside the caller's buffer, so the records are valid only where they
        // were written.
        pointer = buffer + pos;
        pos += f.data.size();
      }
      std::memcpy(buffer + recordStart + f.offset, &pointer, sizeof(pointer));
    }
    recordStart += r.size_;
  }
}

BOOL InfoPacker::Deliver(LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded) const {
  const std::size_t needed = Needed();
  if (needed > std::numeric_limits<DWORD>::max()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  if (pcbNeeded != nullptr) *pcbNeeded = static_cast<DWORD>(needed);
  // An empty result needs no bytes and succeeds even with a null buffer.
  if (needed > cbBuf || (buffer == nullptr && needed > 0)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (needed > 0) WriteTo(buffer);
  return TRUE;
}

bool EnumOutputsValid(LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (pcbNeeded == nullptr || pcReturned == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  *pcReturned = 0;
  return true;
}

bool LevelKnown(bool known) {
  if (!known) SetLastError(ERROR_INVALID_LEVEL);
  return known;
}

BOOL DeliverList(const InfoPacker& packer, LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded,
                 LPDWORD pcReturned) {
  // On failure the count keeps the zero that EnumOutputsValid stored.
  if (!packer.Deliver(buffer, cbBuf, pcbNeeded)) return FALSE;
  *pcReturned = static_cast<DWORD>(packer.Count());
  return TRUE;
}

}  // namespace platform::spooler
