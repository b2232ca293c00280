// The PJL text output: the text mode, conversions, the room checks and the
// universal exit.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <string>
#include <vector>

#include "pjl/pjl_text.h"

namespace {

namespace pt = platform::testing;

// Checks the PJL text writers by letting them write into a buffer whose end is watched. Most calls
// go through Into, which hands a writer a pointer and a room, verifies the bytes behind that room
// and returns the result with the written text. The text mode outlives a single call, so the
// fixture resets it before and after a test and also puts code page 1252 back. A test therefore
// starts in ANSI mode and switches to UTF-8 itself.
const WCHAR* Wide(const char16_t* text) {
  return reinterpret_cast<const WCHAR*>(text);
}

class PjlText : public ::testing::Test {
 protected:
  void SetUp() override { PJL_ResetTextMode(); }
  void TearDown() override {
    PJL_ResetTextMode();
    pt::SetAnsiCodePage(1252);
  }

  // A room of `room` bytes followed by guard bytes; the result and the bytes.
  template <typename F>
  std::pair<INT, std::string> Into(INT room, F write) {
    // The extra eight bytes also keep the pointer usable for a room of 0, so that case reaches the
    // writer's room check with a real buffer.
    std::vector<char> buffer(static_cast<size_t>(room) + 8, '\x5A');
    const INT result = write(buffer.data(), room);
    for (size_t i = static_cast<size_t>(room); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '\x5A') << i;
    // A negative result is an error code and would turn into a huge length when cast to size_t, so
    // a failure returns an empty string.
    return {result, result >= 0 ? std::string(buffer.data(), static_cast<size_t>(result)) : std::string()};
  }
};

TEST_F(PjlText, ModeIsOffUntilSetAndStaysOn) {
  EXPECT_FALSE(PJL_IsUtf8Mode());
  PJL_SetUtf8Mode();
  EXPECT_TRUE(PJL_IsUtf8Mode());
  EXPECT_TRUE(PJL_IsUtf8Mode());
}

TEST_F(PjlText, WideAndAnsiTextInBothModes) {
  // "é" and "€": one byte each in 1252, two and three in UTF-8.
  const WCHAR* wide = Wide(u"x\u00E9\u20AC");
  const char ansi[] = "x\xE9\x80";
  auto ansiWide = Into(16, [&](char* out, INT room) { return PJL_AppendWide(wide, out, room); });
  EXPECT_EQ(ansiWide, std::make_pair(3, std::string(ansi)));
  auto ansiAnsi = Into(16, [&](char* out, INT room) { return PJL_AppendAnsi(ansi, out, room); });
  EXPECT_EQ(ansiAnsi, std::make_pair(3, std::string(ansi)));

  PJL_SetUtf8Mode();
  const std::string utf8 = "x\xC3\xA9\xE2\x82\xAC";
  EXPECT_EQ(Into(16, [&](char* out, INT room) { return PJL_AppendWide(wide, out, room); }),
            std::make_pair(6, utf8));
  // Single-byte text is converted here, not copied: the 1252 bytes E9 80 become C3 A9 E2 82 AC, so
  // three bytes in give 1 + 2 + 3 = 6 out.
  EXPECT_EQ(Into(16, [&](char* out, INT room) { return PJL_AppendAnsi(ansi, out, room); }),
            std::make_pair(6, utf8));
  EXPECT_EQ(Into(16, [&](char* out, INT room) { return PJL_AppendWidePair(Wide(u"A="), wide, out, room); }),
            std::make_pair(8, "A=" + utf8));
}

TEST_F(PjlText, ShiftJisAnsiTextBecomesUtf8) {
  // The code page has to change before the append, because it decides how the two input bytes are
  // read.
  ASSERT_TRUE(pt::SetAnsiCodePage(932));
  PJL_SetUtf8Mode();
  // U+3042 (hiragana a) is 0x82 0xA0 in 932 and E3 81 82 in UTF-8.
  EXPECT_EQ(Into(8, [](char* out, INT room) { return PJL_AppendAnsi("\x82\xA0", out, room); }),
            std::make_pair(3, std::string("\xE3\x81\x82")));
}

TEST_F(PjlText, TheRoomHoldsTheTextAndItsZero) {
  // The room includes the terminating zero but the result does not: "abc" needs 4 and returns 3,
  // the six UTF-8 bytes need 7 and return 6. One byte less is an error, not a shortened text.
  struct Case {
    bool utf8;
    INT room;
    INT expected;
  } cases[] = {{false, 4, 3}, {false, 3, PJL_ERR_CONVERT}, {true, 7, 6}, {true, 6, PJL_ERR_CONVERT},
               {true, 0, PJL_ERR_CONVERT}};
  for (const Case& c : cases) {
    // Without this reset a UTF-8 row would leave its mode on for whatever row follows it.
    PJL_ResetTextMode();
    if (c.utf8) PJL_SetUtf8Mode();
    const WCHAR* text = c.utf8 ? Wide(u"x\u00E9\u20AC") : Wide(u"abc");
    auto wide = Into(c.room, [&](char* out, INT room) { return PJL_AppendWide(text, out, room); });
    EXPECT_EQ(wide.first, c.expected) << c.utf8 << " " << c.room;
    auto ansi = Into(c.room, [&](char* out, INT room) { return PJL_AppendAnsi(c.utf8 ? "x\xE9\x80" : "abc", out, room); });
    EXPECT_EQ(ansi.first, c.expected) << c.utf8 << " " << c.room;
  }
  // A pair whose second text does not fit fails as a whole.
  EXPECT_EQ(Into(4, [](char* out, INT room) { return PJL_AppendWidePair(Wide(u"ab"), Wide(u"cd"), out, room); })
                .first,
            PJL_ERR_CONVERT);
}

TEST_F(PjlText, NullTextsAndBuffers) {
  // A null text counts as empty and succeeds with 0, while a null buffer below is a copy error.
  EXPECT_EQ(Into(4, [](char* out, INT room) { return PJL_AppendWide(nullptr, out, room); }),
            std::make_pair(0, std::string()));
  EXPECT_EQ(PJL_AppendWide(Wide(u"a"), nullptr, 4), PJL_ERR_COPY);
  EXPECT_EQ(PJL_AppendAnsi("a", nullptr, 4), PJL_ERR_COPY);
}

TEST_F(PjlText, UniversalExitInBothModes) {
  // The reported size is larger than strictly needed: the sequence has 9 bytes, so a room of 10
  // already holds it with its zero.
  EXPECT_EQ(PJL_GetUelSize(), 14);
  const std::string exit = "\x1B%-12345X";
  EXPECT_EQ(Into(10, [](char* out, INT room) { return PJL_WriteUel(out, room); }), std::make_pair(9, exit));
  PJL_SetUtf8Mode();
  EXPECT_EQ(Into(14, [](char* out, INT room) { return PJL_WriteUel(out, room); }), std::make_pair(9, exit));
  EXPECT_EQ(Into(9, [](char* out, INT room) { return PJL_WriteUel(out, room); }).first, PJL_ERR_CONVERT);
}

}  // namespace
