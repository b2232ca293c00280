// CPmcRawPacket: a buffer with a cursor and the rule that frees it.
#pragma once

#include <cstdint>

#include "base/pmc_memory.h"
#include "snmp/pmc_snmp_codec.h"

// Holds a byte block, a cursor and the block's ownership code behind the IPmcRawPacket interface.
// The private destructor makes destroy() the way to end an object, so objects have to come from
// new.
class CPmcRawPacket final : public IPmcRawPacket, public CPmcHeapObject {
 public:
  CPmcRawPacket() = default;

  void destroy() override;
  void attach(std::uint8_t* buffer, std::uint32_t length, std::int32_t ownership) override;
  std::uint8_t* detach(std::uint32_t* length) override;
  void release() override;
  std::uint8_t* get_buffer() override;
  const std::uint8_t* get_buffer() const override;
  std::uint32_t get_length() const override;
  bool allocate(std::uint32_t n) override;
  std::uint8_t* get_cursor() override;
  std::uint8_t* seek(std::uint32_t offset) override;
  std::uint32_t remaining() const override;

 private:
  ~CPmcRawPacket() override;

  std::uint8_t* m_buffer = nullptr;
  // Stays between m_buffer and m_buffer + m_length, both included; null when m_buffer is null.
  // remaining() relies on this.
  std::uint8_t* m_cursor = nullptr;
  // Zero whenever m_buffer is null.
  std::uint32_t m_length = 0;
  std::int32_t m_ownership = NPmcRawOwnership::kLibraryHeap;
};
