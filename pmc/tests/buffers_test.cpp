// IPmcTextBuffer and CPmcByteBuffer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/pmc_buffers.h"

namespace {

// Checks the two byte containers: IPmcTextBuffer, used through its interface and given up with
// destroy, and CPmcByteBuffer, a plain object that keeps small content inside itself. TextBuffer
// ties destroy to scope, so a test that stops early still gives its buffers back. The cases centre
// on content with zero bytes, sources that lie inside the buffer being changed, and the exact
// capacity after each step.
struct DestroyBuffer {
  void operator()(IPmcTextBuffer* b) const { b->destroy(); }
};
using TextBuffer = std::unique_ptr<IPmcTextBuffer, DestroyBuffer>;

// EXPECT and not ASSERT, because a fatal assertion returns without a value and can't stand in a
// function that returns one.
TextBuffer NewBuffer() {
  TextBuffer b(CPmcTextBuffer::create());
  EXPECT_NE(b, nullptr);
  return b;
}

// An empty buffer has null data, which must not reach the std::string constructor.
std::string Content(IPmcTextBuffer* b) {
  return b->get_length() == 0 ? std::string() : std::string(b->get_data(), b->get_length());
}

TEST(PmcTextBuffer, AssignAppendAndTheTerminator) {
  TextBuffer b = NewBuffer();
  EXPECT_EQ(b->get_data(), nullptr);
  EXPECT_EQ(b->get_length(), 0u);
  ASSERT_EQ(b->assign_text("abc"), NPmcResult::kSuccess);
  EXPECT_EQ(b->get_length(), 3u);
  EXPECT_EQ(std::memcmp(b->get_data(), "abc", 4), 0);  // zero byte included
  ASSERT_EQ(b->append_text("de"), NPmcResult::kSuccess);
  EXPECT_STREQ(b->get_data(), "abcde");
  EXPECT_EQ(b->append("zz", 0), NPmcResult::kSuccess);
  EXPECT_EQ(b->append_text(nullptr), NPmcResult::kSuccess);
  EXPECT_EQ(b->append_buffer(nullptr), NPmcResult::kSuccess);
  EXPECT_EQ(Content(b.get()), "abcde");
  // A zero length empties the buffer even with a valid pointer, and the data goes back to null.
  ASSERT_EQ(b->assign("x", 0), NPmcResult::kSuccess);
  EXPECT_EQ(b->get_data(), nullptr);
  EXPECT_EQ(b->get_length(), 0u);
  b->assign_text("q");
  EXPECT_EQ(b->assign_text(nullptr), NPmcResult::kSuccess);
  EXPECT_EQ(b->get_length(), 0u);
}

TEST(PmcTextBuffer, BytesWithZerosAndSourcesInsideTheBuffer) {
  TextBuffer b = NewBuffer();
  b->assign("a\0b", 3);
  b->append_buffer(b.get());  // reads the old block before replacing it
  EXPECT_EQ(Content(b.get()), std::string("a\0ba\0b", 6));
  // The source is the tail of the buffer's own six bytes: offset 2 holds b, a, zero. It has to be
  // read before the old block goes.
  b->assign(b->get_data() + 2, 3);
  EXPECT_EQ(Content(b.get()), std::string("ba\0", 3));
  EXPECT_TRUE(b->equals("ba\0", 3));
  EXPECT_FALSE(b->equals("b\0\0", 3));
}

// Length counts as well as bytes: "abc" with a stored zero is four bytes and not equal to the text
// "abc".
TEST(PmcTextBuffer, Equality) {
  TextBuffer abc = NewBuffer();
  abc->assign_text("abc");
  TextBuffer abcZero = NewBuffer();
  abcZero->assign("abc\0", 4);
  TextBuffer empty = NewBuffer();
  EXPECT_TRUE(abc->equals_text("abc"));
  EXPECT_FALSE(abcZero->equals_text("abc"));
  EXPECT_FALSE(abc->equals_text("ab"));
  EXPECT_FALSE(abc->equals_text(nullptr));
  EXPECT_FALSE(abc->equals_buffer(abcZero.get()));
  EXPECT_FALSE(abc->equals_buffer(nullptr));
  EXPECT_TRUE(empty->equals(nullptr, 0));
  EXPECT_TRUE(empty->equals_text(""));
  EXPECT_FALSE(abc->equals("", 0));
  EXPECT_TRUE(empty->equals_buffer(empty.get()));
}

TEST(PmcTextBuffer, Clone) {
  TextBuffer empty = NewBuffer();
  // A made-up address, so the calls below only work if clone has stored a real object.
  IPmcTextBuffer* copy = reinterpret_cast<IPmcTextBuffer*>(1);
  ASSERT_EQ(empty->clone(&copy), NPmcResult::kSuccess);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->get_length(), 0u);
  copy->destroy();

  TextBuffer full = NewBuffer();
  full->assign("x\0y", 3);
  ASSERT_EQ(full->clone(&copy), NPmcResult::kSuccess);
  TextBuffer owned(copy);
  EXPECT_TRUE(owned->equals_buffer(full.get()));
  EXPECT_NE(owned->get_data(), full->get_data());
  EXPECT_EQ(full->clone(nullptr), NPmcResult::kInvalidArgument);
}

TEST(PmcByteBuffer, GrowsInStepsOf128) {
  CPmcByteBuffer b;
  EXPECT_EQ(b.capacity(), 0u);
  EXPECT_EQ(b.data(), nullptr);
  // The first 48 bytes stay inside the buffer; then a block grows by 128, the
  // inline bytes moved into it.
  const auto* inside = reinterpret_cast<const std::uint8_t*>(&b);
  // push_back returns the new length. Byte 49 moves the content to a block of 128, and byte 129
  // makes that 256.
  for (std::uint32_t i = 1; i <= 129; ++i) {
    ASSERT_EQ(b.push_back(static_cast<std::uint8_t>(i)), i);
    EXPECT_EQ(b.capacity(), i <= 48 ? 48u : (i <= 128 ? 128u : 256u)) << i;
    EXPECT_EQ(b.data() >= inside && b.data() < inside + sizeof b, i <= 48) << i;
  }
  for (std::uint32_t i = 0; i < 129; ++i) ASSERT_EQ(b.data()[i], static_cast<std::uint8_t>(i + 1));

  CPmcByteBuffer set;
  std::uint8_t bytes[128] = {};
  ASSERT_TRUE(set.set(bytes, 128));
  // set leaves room beyond its content: 128 bytes get 256 here, while 128 single pushes stayed at
  // 128.
  EXPECT_EQ(set.capacity(), 256u);
  EXPECT_EQ(set.length(), 128u);
}

TEST(PmcByteBuffer, ReserveSetAndRelease) {
  CPmcByteBuffer b;
  EXPECT_TRUE(b.reserve(0));
  EXPECT_EQ(b.capacity(), 0u);
  EXPECT_TRUE(b.reserve(1));
  EXPECT_EQ(b.capacity(), 48u);
  EXPECT_TRUE(b.reserve(100));
  EXPECT_EQ(b.capacity(), 128u);
  const std::uint8_t text[] = {1, 2, 3, 4, 5};
  ASSERT_TRUE(b.set(text, 5));
  // Bytes 2 to 5 move down by one within the same block.
  ASSERT_TRUE(b.set(b.data() + 1, 4));  // overlapping source
  EXPECT_EQ(std::memcmp(b.data(), text + 1, 4), 0);
  b.clear();
  EXPECT_EQ(b.length(), 0u);
  EXPECT_EQ(b.capacity(), 128u);  // the block stays
  ASSERT_TRUE(b.set(nullptr, 0));
  b.release();
  EXPECT_EQ(b.capacity(), 0u);
  EXPECT_EQ(b.data(), nullptr);
  // Rounding this size up to a multiple of 128 gives 2^32, which wraps to 0 in 32 bits. It must be
  // refused, not granted as a tiny block.
  EXPECT_FALSE(b.reserve(0xFFFFFFF0u));
  EXPECT_EQ(b.capacity(), 0u);
}

}  // namespace
