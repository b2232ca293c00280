// The form file reader over hand-made forms: the facts it reads, the bytes it
// writes for another resolution, reads across its 4,096-byte blocks, and the
// forms it refuses; and the macro download that checks the form it sends.
#include <gtest/gtest.h>
#include <windows.h>

#include <platform/testing.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "form/form_file.h"
#include "form/form_overlay.h"
#include "form_fixture.h"
#include "pclxl_decoder.h"

namespace {

namespace pt = platform::testing;
using form_test::Bytes;
using form_test::FormBytes;

constexpr const WCHAR* kFormPath = TEXT("C:\\Forms\\letter.kfm");
constexpr const WCHAR* kOutPath = TEXT("C:\\Out\\stream.bin");

class FormFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pt::ResetFileSystem();
    ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\Forms"), nullptr));
    ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\Out"), nullptr));
  }

  static Bytes ReadOut() {
    std::ifstream file(pt::LinuxPathOf(kOutPath), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }

  // The form measured, then written at `targetX` by `targetY`: the facts of
  // both passes must agree; the written bytes are answered.
  static Bytes Rewrite(const FormBytes& form, DWORD targetX, DWORD targetY, FormFacts* facts) {
    EXPECT_TRUE(form_test::WriteForm(kFormPath, form.bytes));
    EXPECT_EQ(FORM_ReadFacts(nullptr, kFormPath, facts, 0, 0), 1);
    EXPECT_EQ(facts->size, form.bytes.size());
    FormFacts written{};
    {
      form_test::FormRecord record(kOutPath);
      EXPECT_EQ(FORM_ReadFacts(record.pdev.get(), kFormPath, &written, targetX, targetY), 1);
      record.Close();
    }
    EXPECT_EQ(std::memcmp(&written, facts, sizeof written), 0);
    return ReadOut();
  }
};

// `form` with its origins and scales taken from the form's resolution to the
// target, as the printer must get them.
Bytes Rescaled(const FormBytes& form, int fromX, int fromY, int toX, int toY) {
  Bytes out = form.bytes;
  for (size_t at : form.origins) {
    const int from[2] = {fromX, fromY};
    const int to[2] = {toX, toY};
    for (int axis = 0; axis < 2; ++axis) {
      BYTE* p = out.data() + at + 2 * axis;
      const SHORT v = static_cast<SHORT>(p[0] | (p[1] << 8));
      const SHORT scaled = static_cast<SHORT>(MulDiv(v, to[axis], from[axis]));
      p[0] = static_cast<BYTE>(scaled);
      p[1] = static_cast<BYTE>(static_cast<WORD>(scaled) >> 8);
    }
  }
  for (size_t at : form.scales) {
    const int from[2] = {fromX, fromY};
    const int to[2] = {toX, toY};
    for (int axis = 0; axis < 2; ++axis) {
      FLOAT v = 0;
      std::memcpy(&v, out.data() + at + 4 * axis, sizeof v);
      v = static_cast<FLOAT>(to[axis]) * v / static_cast<FLOAT>(from[axis]);
      std::memcpy(out.data() + at + 4 * axis, &v, sizeof v);
    }
  }
  return out;
}

// A small form: the header line, the facts, a graphics state, two page
// origins around a scale, a rectangle, image data and comments.
FormBytes SmallForm(int x, int y, int mode) {
  FormBytes form;
  form.Header().Facts(x, y, mode).Op(form_test::kOpPushGs).Origin(1000, -2001).Scale(2.0f, 3.0f);
  form.Box(10, 20, 300, 400).Data(20).Origin(7, 9).Comment("Letterhead").Op(form_test::kOpPopGs);
  return form;
}

TEST_F(FormFileTest, AFormMadeAt600DpiUsedAt300DpiHasEveryOriginAndScaleHalved) {
  const FormBytes form = SmallForm(600, 600, 1);
  ASSERT_LT(form.bytes.size(), 200u);
  FormFacts facts{};
  const Bytes out = Rewrite(form, 300, 300, &facts);
  EXPECT_EQ(facts.resolutionX, 600u);
  EXPECT_EQ(facts.resolutionY, 600u);
  EXPECT_EQ(facts.colorMode, 1u);
  ASSERT_EQ(out.size(), form.bytes.size());
  // MulDiv rounds halves away from zero: -2001 gives -1001, 7 gives 4, 9 gives 5.
  Bytes expected = form.bytes;
  const BYTE origin1[4] = {0xF4, 0x01, 0x17, 0xFC};  // 500, -1001
  const BYTE origin2[4] = {4, 0, 5, 0};
  std::memcpy(expected.data() + form.origins[0], origin1, 4);
  std::memcpy(expected.data() + form.origins[1], origin2, 4);
  const FLOAT scale[2] = {1.0f, 1.5f};
  std::memcpy(expected.data() + form.scales[0], scale, 8);
  EXPECT_EQ(out, expected);
}

TEST_F(FormFileTest, EachAxisIsRewrittenOnlyWhereBothItsResolutionsAreKnown) {
  struct Case {
    int formX, formY, targetX, targetY;
  };
  const Case cases[] = {
      {600, 1200, 300, 300},  // x halved, y quartered
      {300, 300, 600, 600},   // doubled, within 16 bits
      {600, 600, 600, 600},   // the same resolution: the bytes as they are
      {0, 600, 300, 300},     // no x resolution: x left
      {600, 600, 0, 300},     // no x target: x left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.formX) + "x" + std::to_string(c.formY) + " to " + std::to_string(c.targetX) + "x" +
                 std::to_string(c.targetY));
    FormBytes form;
    form.Header().Facts(c.formX, c.formY, 2).Origin(1000, -2001).Scale(2.0f, 3.0f);
    FormFacts facts{};
    const Bytes out = Rewrite(form, static_cast<DWORD>(c.targetX), static_cast<DWORD>(c.targetY), &facts);
    Bytes expected = form.bytes;
    if (c.formX != 0 && c.targetX != 0 && c.formY != 0 && c.targetY != 0) {
      expected = Rescaled(form, c.formX, c.formY, c.targetX, c.targetY);
    } else if (c.formY != 0 && c.targetY != 0) {
      // Only y moves: rescale y alone by treating x as unchanged.
      expected = Rescaled(form, 1, c.formY, 1, c.targetY);
    }
    EXPECT_EQ(out, expected);
  }
}

TEST_F(FormFileTest, AnOriginThatWouldPass16BitsIsHeldAtTheEdge) {
  FormBytes form;
  form.Header().Facts(300, 300, 1).Origin(30000, -30000);
  FormFacts facts{};
  const Bytes out = Rewrite(form, 600, 600, &facts);
  ASSERT_EQ(out.size(), form.bytes.size());
  const size_t at = form.origins[0];
  EXPECT_EQ(static_cast<SHORT>(out[at] | (out[at + 1] << 8)), 32767);
  EXPECT_EQ(static_cast<SHORT>(out[at + 2] | (out[at + 3] << 8)), -32768);
}

// Values, comments and lengths that straddle the end of a 4,096-byte block
// are read whole and rewritten in place.
TEST_F(FormFileTest, TokensAcrossBlockEndsAreReadWhole) {
  for (DWORD pad = 3950; pad < 3990; ++pad) {
    SCOPED_TRACE(pad);
    FormBytes form;
    form.Header().Data(pad).Facts(600, 600, 2).Origin(-600, 1200).Scale(0.5f, 4.0f).Data(5000, 0x11);
    form.Origin(301, 303).Comment(std::string(40, 'c'));
    FormFacts facts{};
    const Bytes out = Rewrite(form, 300, 300, &facts);
    EXPECT_EQ(facts.colorMode, 2u);
    EXPECT_EQ(out, Rescaled(form, 600, 600, 300, 300));
  }
}

TEST_F(FormFileTest, OnlyCommentsOf32BytesOrLessAreRead) {
  const std::string read32 = "FormResoX=" + std::string(19, '0') + "300";
  const std::string copied33 = "FormResoY=" + std::string(20, '0') + "300";
  ASSERT_EQ(read32.size(), 32u);
  ASSERT_EQ(copied33.size(), 33u);
  FormBytes form;
  form.Header().Comment(read32).Comment(copied33).Origin(100, 100);
  FormFacts facts{};
  const Bytes out = Rewrite(form, 600, 600, &facts);
  EXPECT_EQ(facts.resolutionX, 300u);
  EXPECT_EQ(facts.resolutionY, 0u);
  // x doubles; y, whose resolution was never read, stays.
  EXPECT_EQ(out, Rescaled(form, 300, 1, 600, 1));
}

TEST_F(FormFileTest, AFactIsAPlainDecimalNumberUpTo65535) {
  struct Case {
    const char* text;
    DWORD value;
  };
  const Case cases[] = {{"FormResoX=600", 600},  {"FormResoX=65535", 65535}, {"FormResoX=0600", 600},
                        {"FormResoX=65536", 0},  {"FormResoX=-1", 0},        {"FormResoX=", 0},
                        {"FormResoX= 600", 0},   {"FormResoX=6a", 0},        {"FormResoX=4294967897", 0},
                        {"formresox=600", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FormBytes form;
    form.Header().Comment(c.text).Comment("ColorMode=2");
    ASSERT_TRUE(form_test::WriteForm(kFormPath, form.bytes));
    FormFacts facts{};
    EXPECT_EQ(FORM_ReadFacts(nullptr, kFormPath, &facts, 0, 0), 1);
    EXPECT_EQ(facts.resolutionX, c.value);
    EXPECT_EQ(facts.colorMode, 2u);
  }
}

TEST_F(FormFileTest, BrokenFormsFailCleanly) {
  const FormBytes good = SmallForm(600, 600, 1);
  auto with = [&](Bytes tail) {
    Bytes bytes = good.bytes;
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
  };
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"an unknown tag", with({0x30})},
      {"an attribute tag on its own", with({form_test::kTagAttr, 0x2A})},
      {"a uint16 array of 4 G elements", with({form_test::kTagUint16Array, form_test::kTagUint32, 0xFF, 0xFF, 0xFF,
                                               0xFF, 1, 2, 3, form_test::kTagAttr, 0x10})},
      {"an array length as real32", with({form_test::kTagUbyteArray, 0xC5, 0, 0, 0x80, 0x3F, 'a'})},
      {"embedded data longer than the file", with({0xB1, form_test::kTagData, 0x00, 0x10, 0x00, 0x00, 1, 2})},
      {"a data length cut short", with({0xB1, form_test::kTagData, 0x00, 0x10})},
      {"a value without its attribute", with({form_test::kTagSint16Xy, 1, 0, 2, 0, form_test::kOpSetPageOrigin})},
      {"an array without its attribute", with({form_test::kTagUbyteArray, form_test::kTagUbyte, 2, 'o', 'k', 0x47})},
      {"a long array without its attribute",
       with({form_test::kTagUbyteArray, form_test::kTagUbyte, 40, 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x',
             'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x',
             'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 0x47})},
      {"a value cut short", with({form_test::kTagReal32Xy, 0, 0, 0x80})},
      {"a header line without LF", with({')', ' ', 'H', 'P'})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(form_test::WriteForm(kFormPath, c.bytes));
    FormFacts facts{};
    EXPECT_EQ(FORM_ReadFacts(nullptr, kFormPath, &facts, 0, 0), 0);
    EXPECT_LE(facts.size, c.bytes.size());
    form_test::FormRecord record(kOutPath);
    EXPECT_EQ(FORM_ReadFacts(record.pdev.get(), kFormPath, &facts, 300, 300), 0);
  }
}

TEST_F(FormFileTest, MissingAndEmptyForms) {
  DWORD size = 7, mode = 7, x = 7, y = 7;
  EXPECT_EQ(FORM_ProcessFile(nullptr, TEXT("C:\\Forms\\none.kfm"), &size, &mode, &x, &y, 300, 300), 0);
  EXPECT_EQ(size + mode + x + y, 0u);
  EXPECT_EQ(FORM_ProcessFile(nullptr, TEXT(""), &size, &mode, &x, &y, 300, 300), 0);
  EXPECT_EQ(FORM_ProcessFile(nullptr, nullptr, &size, &mode, &x, &y, 300, 300), 0);
  // An empty file is read to its end: it is there, but there is nothing to send.
  ASSERT_TRUE(form_test::WriteForm(kFormPath, {}));
  EXPECT_EQ(FORM_ProcessFile(nullptr, kFormPath, &size, &mode, &x, &y, 300, 300), 1);
  EXPECT_EQ(size, 0u);
}

// The macro goes out with the size measured before; a form that no longer
// has that size ends the download before EndStream.
TEST_F(FormFileTest, TheMacroIsTheMeasuredFormOrNothingEndsIt) {
  const FormBytes form = SmallForm(600, 600, 1);
  ASSERT_TRUE(form_test::WriteForm(kFormPath, form.bytes));
  FormOverlay overlay{};
  overlay.active = 1;
  lstrcpynW(overlay.path, kFormPath, MAX_PATH);
  ASSERT_EQ(FORM_ReadFacts(nullptr, kFormPath, &overlay.facts, 0, 0), 1);
  overlay.usable = 1;
  for (DWORD announced : {overlay.facts.size, overlay.facts.size + 1}) {
    SCOPED_TRACE(announced);
    FormOverlay told = overlay;
    told.facts.size = announced;
    form_test::FormRecord record(kOutPath);
    record.pdev->layout.xResolution = record.pdev->layout.yResolution = 300;
    const INT result = FORM_DownloadMacro(record.pdev.get(), &told);
    record.Close();
    const Bytes out = ReadOut();
    const pclxl::DecodeResult decoded = pclxl::Decode(std::span<const std::uint8_t>(out.data(), out.size()));
    std::vector<std::string> names;
    for (const pclxl::Operator& op : decoded.operators) names.emplace_back(op.name);
    if (announced == form.bytes.size()) {
      EXPECT_EQ(result, 0);
      ASSERT_TRUE(decoded.ok) << decoded.error;
      EXPECT_EQ(names, (std::vector<std::string>{"BeginStream", "ReadStream", "EndStream"}));
      // The stream's data is the form at the job's resolution.
      const pclxl::Operator* read = decoded.First("ReadStream");
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->At("StreamDataLength").Integer(), static_cast<std::int64_t>(form.bytes.size()));
      EXPECT_EQ(read->data, Rescaled(form, 600, 600, 300, 300));
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(std::count(names.begin(), names.end(), "EndStream"), 0);
    }
  }
}

}  // namespace
