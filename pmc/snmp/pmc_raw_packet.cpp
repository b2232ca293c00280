// CPmcRawPacket.
#include "snmp/pmc_raw_packet.h"

#include <cstdlib>

// Keeps one block of bytes with a cursor into it and an ownership code that decides how the block
// is freed. attach and the destructor go through release, and allocate reaches it through attach
// unless it can reuse the block; detach hands the block out unfreed.
CPmcRawPacket::~CPmcRawPacket() {
  release();
}

void CPmcRawPacket::destroy() {
  delete this;
}

void CPmcRawPacket::attach(std::uint8_t* buffer, std::uint32_t length, std::int32_t ownership) {
  // The held block goes first, so buffer must not be a block this packet already owns.
  release();
  m_buffer = buffer;
  m_cursor = buffer;
  // Without bytes there is nothing to span.
  m_length = buffer == nullptr ? 0 : length;
  m_ownership = ownership;
}

std::uint8_t* CPmcRawPacket::detach(std::uint32_t* length) {
  std::uint8_t* buffer = m_buffer;
  if (length != nullptr) *length = m_length;
  // With the pointer cleared, a later release frees nothing; freeing the block is now up to the
  // caller.
  m_buffer = nullptr;
  m_cursor = nullptr;
  m_length = 0;
  return buffer;
}

void CPmcRawPacket::release() {
  if (m_buffer != nullptr) {
    if (m_ownership == NPmcRawOwnership::kLibraryHeap) {
      pmc_memory::Free(m_buffer);
    } else if (m_ownership == NPmcRawOwnership::kRuntimeHeap) {
      std::free(m_buffer);
    }
  }
  m_buffer = nullptr;
  m_cursor = nullptr;
  m_length = 0;
}

std::uint8_t* CPmcRawPacket::get_buffer() {
  return m_buffer;
}

const std::uint8_t* CPmcRawPacket::get_buffer() const {
  return m_buffer;
}

std::uint32_t CPmcRawPacket::get_length() const {
  return m_length;
}

bool CPmcRawPacket::allocate(std::uint32_t n) {
  // A block of our own allocator and of that very size serves again: an
  // encoder fills the same packet message after message.
  if (n > 0 && m_buffer != nullptr && m_ownership == NPmcRawOwnership::kLibraryHeap && m_length == n) {
    m_cursor = m_buffer;
    return true;
  }
  std::uint8_t* block = nullptr;
  if (n > 0) {
    block = static_cast<std::uint8_t*>(pmc_memory::Allocate(n));
    // The old block is still attached here, so a failed allocation leaves buffer, length and
    // cursor unchanged.
    if (block == nullptr) return false;
  }
  // For n = 0 block is null: the packet is emptied and the call still succeeds.
  attach(block, n, NPmcRawOwnership::kLibraryHeap);
  return true;
}

std::uint8_t* CPmcRawPacket::get_cursor() {
  return m_cursor;
}

std::uint8_t* CPmcRawPacket::seek(std::uint32_t offset) {
  if (m_buffer == nullptr) return nullptr;
  // An offset past the end is clamped: with length 10, seek(12) leaves the cursor at 10 and
  // remaining() returns 0.
  m_cursor = m_buffer + (offset < m_length ? offset : m_length);
  return m_cursor;
}

std::uint32_t CPmcRawPacket::remaining() const {
  if (m_buffer == nullptr) return 0;
  return static_cast<std::uint32_t>(m_length - (m_cursor - m_buffer));
}
