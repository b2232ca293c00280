// kestpsw's allocator: the process heap through HeapAlloc, so that a failed
// allocation answers null (never an exception across the flat interface) and
// the status library's objects live and die inside it, whatever run time its
// caller uses.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace psw_memory {

// A new block of size bytes, or null without memory (or for size 0).
inline void* Allocate(std::size_t size) { return size == 0 ? nullptr : HeapAlloc(GetProcessHeap(), 0, size); }
// Frees a block of Allocate; null is ignored.
inline void Free(void* block) {
  if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}

}  // namespace psw_memory

// The base of every class the library allocates: only the nothrow form of new
// exists, so creation answers null when memory runs out.
class CPswHeapObject {
 public:
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return psw_memory::Allocate(size); }
  static void operator delete(void* block) noexcept { psw_memory::Free(block); }
  static void operator delete(void* block, const std::nothrow_t&) noexcept { psw_memory::Free(block); }
};

// A growable array of fixed-size records (plain bytes, record_size each) on
// the process heap. Growing reports false when memory runs out and keeps what
// the array holds.
class CPswRecordStore {
 public:
  explicit CPswRecordStore(std::uint32_t record_size) : m_recordSize(record_size) {}
  ~CPswRecordStore() { psw_memory::Free(m_records); }
  CPswRecordStore(const CPswRecordStore&) = delete;
  CPswRecordStore& operator=(const CPswRecordStore&) = delete;

  // Empties the store (its block is kept for the next fill).
  void clear() { m_count = 0; }
  std::int32_t count() const { return static_cast<std::int32_t>(m_count); }
  std::uint32_t record_size() const { return m_recordSize; }
  // The record at index, or null when index is not below the count (a
  // negative index included).
  const std::uint8_t* at(std::int32_t index) const {
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_count) return nullptr;
    return m_records + static_cast<std::size_t>(index) * m_recordSize;
  }
  // Appends a copy of record_size bytes of record (read); false without memory.
  bool append(const void* record) {
    if (m_count == m_capacity && !grow()) return false;
    std::memcpy(m_records + static_cast<std::size_t>(m_count) * m_recordSize, record, m_recordSize);
    ++m_count;
    return true;
  }

 private:
  bool grow() {
    const std::uint32_t capacity = m_capacity == 0 ? 8 : m_capacity * 2;
    if (capacity > 0x7FFFFFFFu / m_recordSize) return false;
    auto* fresh = static_cast<std::uint8_t*>(psw_memory::Allocate(static_cast<std::size_t>(capacity) * m_recordSize));
    if (fresh == nullptr) return false;
    if (m_count > 0) std::memcpy(fresh, m_records, static_cast<std::size_t>(m_count) * m_recordSize);
    psw_memory::Free(m_records);
    m_records = fresh;
    m_capacity = capacity;
    return true;
  }

  std::uint32_t m_recordSize;
  std::uint8_t* m_records = nullptr;
  std::uint32_t m_count = 0;
  std::uint32_t m_capacity = 0;
};
