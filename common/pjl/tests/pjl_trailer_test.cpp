// The trailer: sizes and bytes by capability bit 18, in both text modes, and
// a failing text output passed on.
#include <gtest/gtest.h>

#include "pjl/pjl_trailer.h"
#include "pjl_test_env.h"

namespace pjl_test {
namespace {

// Compares the reported sizes of the trailer and the end-of-job text with what the writers really
// produce. Write runs one of the two writers on a guarded buffer, and the test repeats this for
// two fixtures in both text modes. The model must be opened first, since the context supplies the
// data that sizes and writers depend on.
class PjlTrailer : public PjlEnv {
 protected:
  std::pair<INT, std::string> Write(bool trailer, INT room) {
    std::vector<char> out(static_cast<size_t>(room) + kGuardBytes, kGuard);
    const INT result = trailer ? PJL_WriteTrailer(context->main, context->companion, out.data(), room)
                               : PJL_WriteEoj(context->main, context->companion, out.data(), room);
    for (size_t i = static_cast<size_t>(room); i < out.size(); ++i) EXPECT_EQ(out[i], kGuard);
    if (result > 0) {
      // If the result equalled the room, this would read a guard byte and fail, so it also proves
      // that the zero lies inside the room.
      EXPECT_EQ(out[static_cast<size_t>(result)], 0);
    }
    return {result, result > 0 ? std::string(out.data(), static_cast<size_t>(result)) : std::string()};
  }
};

TEST_F(PjlTrailer, EndOfJobTextBySyntaxInBothModes) {
  const struct {
    const char* fixture;
    INT eojSize;
    INT trailerSize;
    std::string eoj;
  } cases[] = {{"PJLPLAIN", 11, 20, "@EOJO\n"}, {"PJLLIBS", 14, 23, "@PJL EOJ\n"}};
  for (const auto& c : cases) {
    OpenModel(c.fixture);
    for (bool utf8 : {false, true}) {
      // The second fixture would otherwise begin its ANSI pass in the UTF-8 mode left by the
      // first.
      PJL_ResetTextMode();
      if (utf8) PJL_SetUtf8Mode();
      EXPECT_EQ(PJL_GetEojSize(context->main, context->companion), c.eojSize);
      EXPECT_EQ(PJL_GetTrailerSize(context->main, context->companion), c.trailerSize);
      const std::string trailer = "\x1B%-12345X" + c.eoj;  // 15 bytes without bit 18
      // Both sizes ask for 5 bytes beyond the text, one of them for the zero: 9 + 6 = 15 against
      // 20, and 9 + 9 = 18 against 23.
      EXPECT_EQ(static_cast<INT>(trailer.size()), c.trailerSize - 5);
      EXPECT_EQ(Write(true, c.trailerSize), std::make_pair(static_cast<INT>(trailer.size()), trailer));
      EXPECT_EQ(Write(false, c.eojSize), std::make_pair(static_cast<INT>(c.eoj.size()), c.eoj));
      // The text and its zero exactly fill the room; a byte less fails.
      EXPECT_EQ(Write(true, static_cast<INT>(trailer.size()) + 1).first, static_cast<INT>(trailer.size()));
      EXPECT_EQ(Write(true, static_cast<INT>(trailer.size())).first, PJL_ERR_CONVERT);
      EXPECT_EQ(Write(false, static_cast<INT>(c.eoj.size())).first, PJL_ERR_CONVERT);
    }
  }
}

}  // namespace
}  // namespace pjl_test
