// The two small buffers of kestpmc: IPmcTextBuffer hands text or bytes to
// callers, CPmcByteBuffer is the growable storage inside octet-string values.
#pragma once

#include <cstdint>

#include "base/pmc_result.h"

// A block of bytes handed to a caller, kept exactly as large as its content plus
// a terminating zero byte. The caller releases it with destroy.
class IPmcTextBuffer {
 public:
  virtual void destroy() = 0;
  virtual std::uint32_t get_length() = 0;
  // The bytes followed by a zero byte, or null when the buffer is empty.
  virtual const char* get_data() = 0;
  virtual NPmcResult::ECode assign(const char* bytes, std::uint32_t length) = 0;
  virtual NPmcResult::ECode assign_text(const char* text) = 0;
  virtual NPmcResult::ECode append(const char* bytes, std::uint32_t length) = 0;
  virtual NPmcResult::ECode append_text(const char* text) = 0;
  virtual NPmcResult::ECode append_buffer(IPmcTextBuffer* other) = 0;
  virtual NPmcResult::ECode clone(IPmcTextBuffer** out) = 0;
  virtual bool equals(const char* bytes, std::uint32_t length) = 0;
  virtual bool equals_text(const char* text) = 0;
  virtual bool equals_buffer(IPmcTextBuffer* other) = 0;

 protected:
  ~IPmcTextBuffer() = default;
};

class CPmcTextBuffer final : public IPmcTextBuffer {
 public:
  // A new empty buffer, or null when there is no memory.
  static IPmcTextBuffer* create();

  void destroy() override;
  std::uint32_t get_length() override;
  const char* get_data() override;
  NPmcResult::ECode assign(const char* bytes, std::uint32_t length) override;
  NPmcResult::ECode assign_text(const char* text) override;
  NPmcResult::ECode append(const char* bytes, std::uint32_t length) override;
  NPmcResult::ECode append_text(const char* text) override;
  NPmcResult::ECode append_buffer(IPmcTextBuffer* other) override;
  NPmcResult::ECode clone(IPmcTextBuffer** out) override;
  bool equals(const char* bytes, std::uint32_t length) override;
  bool equals_text(const char* text) override;
  bool equals_buffer(IPmcTextBuffer* other) override;

 private:
  CPmcTextBuffer() = default;
  ~CPmcTextBuffer();

  // Replaces the block with a new one: the first keep bytes of the old content,
  // then length bytes from bytes. On failure (-3) the content stays as it was.
  NPmcResult::ECode rebuild(std::uint32_t keep, const char* bytes, std::uint32_t length);

  std::uint32_t m_length = 0;
  char* m_data = nullptr;
};

// Growable bytes in steps of 128, so that appending one byte at a time rarely
// reallocates. The block never shrinks while the buffer lives. Up to kInline
// bytes (most decoded strings and addresses) live in the buffer itself.
class CPmcByteBuffer {
 public:
  CPmcByteBuffer() = default;
  ~CPmcByteBuffer();
  CPmcByteBuffer(const CPmcByteBuffer&) = delete;
  CPmcByteBuffer& operator=(const CPmcByteBuffer&) = delete;

  // Makes room for at least size bytes; false (and unchanged) without memory.
  bool reserve(std::uint32_t size);
  // Appends one byte and returns the new length; 0 without memory.
  std::uint32_t push_back(std::uint8_t byte);
  // Replaces the content with n bytes (which may lie inside this buffer).
  bool set(const std::uint8_t* bytes, std::uint32_t n);
  // Frees the block.
  void release();
  // Forgets the content and keeps the block.
  void clear() { m_length = 0; }

  const std::uint8_t* data() const { return m_data; }
  std::uint32_t length() const { return m_length; }
  std::uint32_t capacity() const { return m_capacity; }

 private:
  static constexpr std::uint32_t kInline = 48;

  // Null until the buffer first holds storage: the inline bytes or a block.
  std::uint8_t* m_data = nullptr;
  std::uint32_t m_length = 0;
  std::uint32_t m_capacity = 0;
  std::uint8_t m_inline[kInline];
};
