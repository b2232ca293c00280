// The sub-identifiers of an identifier as numbers, kept beside its dotted
// text (the text stays the contract's form) for the BER codec, which reads and
// writes numbers: read from the text, or given by the decoder. Up to kInline
// numbers live in the object itself; the identifier says which of its forms
// are filled.
#pragma once

#include <cstdint>

class CPmcOidNumbers {
 public:
  CPmcOidNumbers() = default;
  CPmcOidNumbers(const CPmcOidNumbers&) = delete;
  CPmcOidNumbers& operator=(const CPmcOidNumbers&) = delete;
  ~CPmcOidNumbers();

  // Reads length bytes of text (read): decimal groups that each fit in 32
  // bits, separated by single dots, or nothing. Text of another shape is
  // remembered as such. false without memory; nothing is known then.
  bool fill(const char* text, std::uint32_t length);
  // Room for most numbers, to be written and then handed to filled; null
  // without memory. Nothing is known until then.
  std::uint32_t* room(std::uint32_t most);
  // The first count numbers of the room are the identifier's.
  void filled(std::uint32_t count) {
    m_count = count;
    m_state = kValid;
  }

  // Whether the text had the shape fill reads (numbers given count as read).
  bool valid() const { return m_state == kValid; }
  const std::uint32_t* values() const { return m_values; }
  std::uint32_t count() const { return m_count; }

 private:
  static constexpr std::int8_t kUnknown = 0;
  static constexpr std::int8_t kValid = 1;
  static constexpr std::int8_t kRefused = 2;
  static constexpr std::uint32_t kInline = 20;

  // Room for count numbers in m_values; false without memory.
  bool reserve(std::uint32_t count);

  // Only the first m_count entries are ever read.
  std::uint32_t m_inline[kInline];
  std::uint32_t* m_values = m_inline;
  std::uint32_t m_capacity = kInline;
  std::uint32_t m_count = 0;
  std::int8_t m_state = kUnknown;
};
