// CPmcTextBuffer and CPmcByteBuffer.
#include "base/pmc_buffers.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Implements a text buffer that is reallocated to its exact size at each change and a byte buffer
// that grows in steps. In the text buffer, assign and append both end in rebuild, which fills a
// new block before freeing the old one; the text and buffer variants only work out pointer and
// length first. The byte buffer starts without storage, uses its inline array for small content
// and moves to the heap beyond that, with reserve as the one place that changes storage upwards.
std::uint32_t TextSize(const char* text) {
  return static_cast<std::uint32_t>(std::strlen(text));
}

}  // namespace

IPmcTextBuffer* CPmcTextBuffer::create() {
  return new (std::nothrow) CPmcTextBuffer();
}

CPmcTextBuffer::~CPmcTextBuffer() {
  std::free(m_data);
}

void CPmcTextBuffer::destroy() {
  delete this;
}

std::uint32_t CPmcTextBuffer::get_length() {
  return m_length;
}

const char* CPmcTextBuffer::get_data() {
  return m_length == 0 ? nullptr : m_data;
}

NPmcResult::ECode CPmcTextBuffer::rebuild(std::uint32_t keep, const char* bytes, std::uint32_t length) {
  const std::uint64_t total = static_cast<std::uint64_t>(keep) + length;
  char* block = nullptr;
  if (total > 0) {
    // The sum is taken in 64 bits so it cannot wrap, and the limit leaves room for the terminating
    // zero in a 32-bit size.
    if (total >= 0xFFFFFFFFu) return NPmcResult::kOutOfMemory;
    block = static_cast<char*>(std::malloc(static_cast<std::size_t>(total) + 1));
    if (block == nullptr) return NPmcResult::kOutOfMemory;
    if (keep > 0) std::memcpy(block, m_data, keep);
    // bytes may point into the old block, which is still alive here.
    if (length > 0) std::memcpy(block + keep, bytes, length);
    block[total] = 0;
  }
  std::free(m_data);
  m_data = block;
  m_length = static_cast<std::uint32_t>(total);
  return NPmcResult::kSuccess;
}

NPmcResult::ECode CPmcTextBuffer::assign(const char* bytes, std::uint32_t length) {
  return rebuild(0, bytes, length);
}

NPmcResult::ECode CPmcTextBuffer::assign_text(const char* text) {
  return text == nullptr ? assign(nullptr, 0) : assign(text, TextSize(text));
}

NPmcResult::ECode CPmcTextBuffer::append(const char* bytes, std::uint32_t length) {
  return length == 0 ? NPmcResult::kSuccess : rebuild(m_length, bytes, length);
}

NPmcResult::ECode CPmcTextBuffer::append_text(const char* text) {
  return text == nullptr ? NPmcResult::kSuccess : append(text, TextSize(text));
}

NPmcResult::ECode CPmcTextBuffer::append_buffer(IPmcTextBuffer* other) {
  if (other == nullptr) return NPmcResult::kSuccess;
  // Appending a buffer to itself reads the old block before it is replaced.
  return append(other->get_data(), other->get_length());
}

NPmcResult::ECode CPmcTextBuffer::clone(IPmcTextBuffer** out) {
  if (out == nullptr) return NPmcResult::kInvalidArgument;
  IPmcTextBuffer* copy = create();
  if (copy == nullptr) return NPmcResult::kOutOfMemory;
  const NPmcResult::ECode result = copy->assign(m_data, m_length);
  if (result != NPmcResult::kSuccess) {
    copy->destroy();
    *out = nullptr;
    return result;
  }
  *out = copy;
  return NPmcResult::kSuccess;
}

bool CPmcTextBuffer::equals(const char* bytes, std::uint32_t length) {
  // Empty content is settled by length alone, since either pointer may be null then and must not
  // reach memcmp.
  if (length == 0) return m_length == 0;
  return length == m_length && std::memcmp(m_data, bytes, length) == 0;
}

bool CPmcTextBuffer::equals_text(const char* text) {
  // Null text equals nothing, not even an empty buffer, although assign_text treats null as empty.
  return text != nullptr && equals(text, TextSize(text));
}

bool CPmcTextBuffer::equals_buffer(IPmcTextBuffer* other) {
  return other != nullptr && equals(other->get_data(), other->get_length());
}

CPmcByteBuffer::~CPmcByteBuffer() {
  release();
}

bool CPmcByteBuffer::reserve(std::uint32_t size) {
  // A size of 0 succeeds without storage, so data() may still be null afterwards.
  if (size == 0 || (m_data != nullptr && m_capacity >= size)) return true;
  if (m_data == nullptr && size <= kInline) {
    m_data = m_inline;
    m_capacity = kInline;
    return true;
  }
  // The next multiple of 128 strictly above size.
  if (size >= 0xFFFFFF80u) return false;
  // 49 gives 128 and 128 gives 256. The limit above stops the product from wrapping to 0.
  const std::uint32_t grown = (size / 128 + 1) * 128;
  const bool onHeap = m_data != nullptr && m_data != m_inline;
  auto* block = static_cast<std::uint8_t*>(onHeap ? std::realloc(m_data, grown) : std::malloc(grown));
  // A failed realloc leaves the old block valid, and no member has changed yet.
  if (block == nullptr) return false;
  // realloc carries heap content over by itself; inline bytes have to be copied by hand.
  if (!onHeap && m_length > 0) std::memcpy(block, m_data, m_length);
  m_data = block;
  m_capacity = grown;
  return true;
}

std::uint32_t CPmcByteBuffer::push_back(std::uint8_t byte) {
  if (m_length == m_capacity && !reserve(m_length + 1)) return 0;
  m_data[m_length] = byte;
  return ++m_length;
}

bool CPmcByteBuffer::set(const std::uint8_t* bytes, std::uint32_t n) {
  if (n > 0) {
    if (!reserve(n)) return false;
    // Source and destination may overlap. Bytes inside this buffer already fit its capacity, so
    // reserve did not move them.
    std::memmove(m_data, bytes, n);
  }
  m_length = n;
  return true;
}

void CPmcByteBuffer::release() {
  // The inline array was not allocated and must not reach free.
  if (m_data != m_inline) std::free(m_data);
  m_data = nullptr;
  m_length = 0;
  m_capacity = 0;
}
