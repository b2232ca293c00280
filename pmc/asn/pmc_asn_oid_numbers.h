// The sub-identifiers of an identifier as numbers, kept beside its dotted
// text (the text stays the contract's form) for the BER codec, which reads and
// writes numbers: filled once from the text when first asked for and dropped
// whenever the text changes, or given by the decoder together with the text it
// formats from them. Up to kInline numbers live in the object itself.
#pragma once

#include <cstdint>

class CPmcOidNumbers {
 public:
  CPmcOidNumbers() = default;
  CPmcOidNumbers(const CPmcOidNumbers&) = delete;
  CPmcOidNumbers& operator=(const CPmcOidNumbers&) = delete;
  ~CPmcOidNumbers();

  // Whether the numbers (or the text's refusal) are known.
  bool known() const { return m_state != kUnknown; }
  // Forgets them: the text has changed.
  void forget() { m_state = kUnknown; }
  // Reads length bytes of text (read): decimal groups that each fit in 32
  // bits, separated by single dots, or nothing. Text of another shape is
  // remembered as such. false without memory; nothing is known then.
  bool fill(const char* text, std::uint32_t length);
  // Takes count numbers (read); false without memory, nothing known then.
  bool assign(const std::uint32_t* values, std::uint32_t count);

  // Whether the text had the shape fill reads (only once known).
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
