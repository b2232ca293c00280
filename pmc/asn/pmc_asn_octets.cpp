// CPmcAsnOctetString; CPmcAsnOpaque keeps every one of its answers but the
// class's own type, identifier and clone.
#include "asn/pmc_asn_octets.h"

#include <cstring>

#include "asn/pmc_asn_object_id.h"

using NPmcResult::ECode;

// The part comes back as a void pointer and is cast straight to this class, so get_interface has
// to answer kOctetString with a CPmcAsnOctetString pointer; any other base would be misread. A
// source without that part is refused before the bytes are touched.
ECode CPmcAsnOctetString::copy_data(IPmcAsnValue* source) {
  void* part = nullptr;
  source->get_interface(NPmcAsnInterface::kOctetString, &part);
  if (part == nullptr) return NPmcResult::kInvalidArgument;
  const CPmcByteBuffer& from = static_cast<CPmcAsnOctetString*>(part)->m_bytes;
  return m_bytes.set(from.data(), from.length()) ? NPmcResult::kSuccess : NPmcResult::kOutOfMemory;
}

bool CPmcAsnOctetString::equal_data(IPmcAsnValue* other) {
  std::uint32_t length = 0;
  const std::uint8_t* bytes = other->get_bytes(&length, nullptr);
  if (length != m_bytes.length()) return false;
  // An empty string may have a null data pointer, which memcmp must not be given even for length
  // 0.
  return length == 0 || std::memcmp(bytes, m_bytes.data(), length) == 0;
}

ECode CPmcAsnOctetString::write_text(IPmcTextBuffer* buffer) {
  if (buffer == nullptr) return NPmcResult::kInvalidArgument;
  // The length goes along because the bytes carry no terminator and may contain zeros.
  return buffer->assign(reinterpret_cast<const char*>(m_bytes.data()), m_bytes.length());
}

const std::uint8_t* CPmcAsnOctetString::get_bytes(std::uint32_t* length, ECode* result) {
  if (length == nullptr) {
    pmc_report(result, NPmcResult::kInvalidArgument);
    return nullptr;
  }
  *length = m_bytes.length();
  pmc_report(result, NPmcResult::kSuccess);
  // Points into the object's own storage, so it holds only until the bytes next change. Null can
  // accompany kSuccess for an empty string; judge by the result, not the pointer.
  return m_bytes.data();
}

ECode CPmcAsnOctetString::set_text(const char* text) {
  if (text == nullptr) {
    m_bytes.clear();
    return NPmcResult::kSuccess;
  }
  // strlen stops at the first zero byte, so data containing zeros has to come in through
  // set_bytes.
  return set_bytes(reinterpret_cast<const std::uint8_t*>(text),
                   static_cast<std::uint32_t>(std::strlen(text)));
}

ECode CPmcAsnOctetString::set_bytes(const std::uint8_t* bytes, std::uint32_t length) {
  if (bytes == nullptr) {
    m_bytes.clear();
    return NPmcResult::kSuccess;
  }
  return m_bytes.set(bytes, length) ? NPmcResult::kSuccess : NPmcResult::kOutOfMemory;
}

std::uint32_t CPmcAsnOctetString::get_length() {
  return m_bytes.length();
}

std::uint32_t CPmcAsnOctetString::get_index_length(std::int32_t implied) {
  // Must agree with what append_to_index adds: three bytes take 4 sub-identifiers, or 3 when
  // implied.
  return implied != 0 ? m_bytes.length() : m_bytes.length() + 1;
}

std::uint32_t CPmcAsnOctetString::get_element(std::uint32_t index, ECode* result) {
  if (index >= m_bytes.length()) {
    pmc_report(result, NPmcResult::kInvalidArgument);
    // Lies outside the byte range 0 to 255, so it can't be mistaken for an element.
    return 0xFFFFFFFFu;
  }
  pmc_report(result, NPmcResult::kSuccess);
  return m_bytes.data()[index];
}

// The bytes 97, 98 add 2.97.98, or 97.98 when implied. Sub-identifiers added before a failure stay
// in the target.
ECode CPmcAsnOctetString::append_to_index(IPmcAsnObjectID* target, std::int32_t implied) {
  if (target == nullptr) return NPmcResult::kInvalidArgument;
  const std::uint32_t length = m_bytes.length();
  if (implied == 0) {
    const ECode code = target->append_subid(length);
    if (code != NPmcResult::kSuccess) return code;
  }
  for (std::uint32_t i = 0; i < length; ++i) {
    const ECode code = target->append_subid(m_bytes.data()[i]);
    if (code != NPmcResult::kSuccess) return code;
  }
  return NPmcResult::kSuccess;
}

ECode CPmcAsnOctetString::set_as_index(IPmcAsnObjectID* target, std::int32_t implied) {
  return replace_with_index(target, implied);
}

ECode CPmcAsnOctetString::set_from_index(IPmcAsnObjectID* source, std::int32_t implied, std::int32_t count) {
  if (source == nullptr) return NPmcResult::kInvalidArgument;
  m_bytes.clear();
  const std::uint32_t available = source->get_length();
  std::uint32_t take = 0;
  std::uint32_t first = 0;
  if (implied != 0) {
    // -1, or more than there is, takes every element.
    take = count == -1 || static_cast<std::uint32_t>(count) > available ? available
                                                                        : static_cast<std::uint32_t>(count);
  } else {
    ECode code = NPmcResult::kSuccess;
    take = source->get_element(0, &code);
    if (code != NPmcResult::kSuccess) return code;
    // Checked against what the source holds before any storage is reserved; in
    // 64 bits so that a leading 4294967295 does not wrap.
    if (static_cast<std::uint64_t>(available) < static_cast<std::uint64_t>(take) + 1) {
      // For example, 3.97.98 announces three bytes but holds 3 elements where 4 are needed.
      return NPmcResult::kBadObjectId;
    }
    first = 1;
  }
  if (!m_bytes.reserve(take)) return NPmcResult::kOutOfMemory;
  for (std::uint32_t i = 0; i < take; ++i) {
    ECode code = NPmcResult::kSuccess;
    const std::uint32_t element = source->get_element(first + i, &code);
    if (code != NPmcResult::kSuccess) return code;
    // A sub-identifier can exceed a byte; without this check the cast would turn 256 into 0.
    if (element > 0xFF) return NPmcResult::kBadObjectId;
    if (m_bytes.push_back(static_cast<std::uint8_t>(element)) == 0) return NPmcResult::kOutOfMemory;
  }
  return NPmcResult::kSuccess;
}
