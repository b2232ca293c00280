// The decoder reads every value form of the binary binding in both byte
// orders, ties attributes and embedded data to their operators, splits a job
// file, and stops at the first malformed byte with its offset.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "pclxl_decoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Joins byte runs so that a test can lay out a stream piece by piece. A braced part such as {0x42}
// is one byte of that value, whereas Bytes with a count in round brackets makes that many bytes.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The view built from a literal stops at its terminating zero, so none is added to the stream.
Bytes Ascii(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// One value written in both byte orders, with the type name and elements that both must decode to.
struct ValueCase {
  const char* what;
  Bytes littleEndian;  // value bytes with the attribute id 0xF8 0x03 and operator 0x6A after them
  Bytes bigEndian;
  const char* typeName;
  // A double holds every 32-bit integer exactly, so one list serves integer and real types and can
  // be compared without a tolerance.
  std::vector<double> elements;
};

TEST(PclxlDecoder, ReadsEveryValueFormInBothByteOrders) {
  // The tags follow a pattern: scalars start at 0xC0, arrays at 0xC8, pairs at 0xD0 and boxes at
  // 0xE0, and the low three bits count through the element types in the order of ElementType. So
  // 0xCB is an array (0xC8) of type 3, sint16. An array has a count of its own, itself a tagged
  // ubyte or uint16, before its elements.
  const ValueCase cases[] = {
      {"ubyte", {0xC0, 0xFE}, {0xC0, 0xFE}, "ubyte", {254}},
      {"uint16", {0xC1, 0x34, 0x12}, {0xC1, 0x12, 0x34}, "uint16", {0x1234}},
      {"uint32", {0xC2, 0x78, 0x56, 0x34, 0x12}, {0xC2, 0x12, 0x34, 0x56, 0x78}, "uint32", {0x12345678}},
      {"sint16", {0xC3, 0xFE, 0xFF}, {0xC3, 0xFF, 0xFE}, "sint16", {-2}},
      {"sint32", {0xC4, 0x00, 0x00, 0x00, 0x80}, {0xC4, 0x80, 0x00, 0x00, 0x00}, "sint32", {-2147483648.0}},
      {"real32", {0xC5, 0x00, 0x00, 0x80, 0x3F}, {0xC5, 0x3F, 0x80, 0x00, 0x00}, "real32", {1.0}},
      {"ubyte array with ubyte count",
       {0xC8, 0xC0, 0x02, 0x41, 0x42},
       {0xC8, 0xC0, 0x02, 0x41, 0x42},
       "ubyte_array",
       {0x41, 0x42}},
      {"uint16 array with uint16 count",
       {0xC9, 0xC1, 0x02, 0x00, 0x01, 0x00, 0xFF, 0xFF},
       {0xC9, 0xC1, 0x00, 0x02, 0x00, 0x01, 0xFF, 0xFF},
       "uint16_array",
       {1, 65535}},
      {"uint32 array",
       {0xCA, 0xC0, 0x01, 0x01, 0x00, 0x00, 0x00},
       {0xCA, 0xC0, 0x01, 0x00, 0x00, 0x00, 0x01},
       "uint32_array",
       {1}},
      {"sint16 array",
       {0xCB, 0xC0, 0x02, 0xFF, 0xFF, 0x05, 0x00},
       {0xCB, 0xC0, 0x02, 0xFF, 0xFF, 0x00, 0x05},
       "sint16_array",
       {-1, 5}},
      {"sint32 array",
       {0xCC, 0xC0, 0x01, 0xFE, 0xFF, 0xFF, 0xFF},
       {0xCC, 0xC0, 0x01, 0xFF, 0xFF, 0xFF, 0xFE},
       "sint32_array",
       {-2}},
      {"real32 array",
       {0xCD, 0xC0, 0x01, 0x00, 0x00, 0x20, 0xC1},
       {0xCD, 0xC0, 0x01, 0xC1, 0x20, 0x00, 0x00},
       "real32_array",
       {-10.0}},
      {"empty array", {0xC8, 0xC0, 0x00}, {0xC8, 0xC0, 0x00}, "ubyte_array", {}},
      {"ubyte xy", {0xD0, 0xFF, 0x00}, {0xD0, 0xFF, 0x00}, "ubyte_xy", {255, 0}},
      {"uint16 xy", {0xD1, 0x58, 0x02, 0x2C, 0x01}, {0xD1, 0x02, 0x58, 0x01, 0x2C}, "uint16_xy", {600, 300}},
      {"uint32 xy", {0xD2, 1, 0, 0, 0, 2, 0, 0, 0}, {0xD2, 0, 0, 0, 1, 0, 0, 0, 2}, "uint32_xy", {1, 2}},
      {"sint16 xy", {0xD3, 0xFF, 0xFF, 0x05, 0x00}, {0xD3, 0xFF, 0xFF, 0x00, 0x05}, "sint16_xy", {-1, 5}},
      {"sint32 xy",
       {0xD4, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0},
       {0xD4, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 3},
       "sint32_xy",
       {-1, 3}},
      {"real32 xy",
       {0xD5, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40},
       {0xD5, 0x3F, 0x80, 0, 0, 0x40, 0, 0, 0},
       "real32_xy",
       {1.0, 2.0}},
      {"ubyte box", {0xE0, 0, 0, 0xFF, 0xFF}, {0xE0, 0, 0, 0xFF, 0xFF}, "ubyte_box", {0, 0, 255, 255}},
      {"uint16 box",
       {0xE1, 1, 0, 2, 0, 3, 0, 4, 0},
       {0xE1, 0, 1, 0, 2, 0, 3, 0, 4},
       "uint16_box",
       {1, 2, 3, 4}},
      {"uint32 box",
       {0xE2, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0},
       {0xE2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4},
       "uint32_box",
       {1, 2, 3, 4}},
      {"sint16 box",
       {0xE3, 0xF6, 0xFF, 0, 1, 0, 0, 0xFF, 0x7F},
       {0xE3, 0xFF, 0xF6, 1, 0, 0, 0, 0x7F, 0xFF},
       "sint16_box",
       {-10, 256, 0, 32767}},
      {"sint32 box",
       {0xE4, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0},
       {0xE4, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2},
       "sint32_box",
       {-1, 1, 0, 2}},
      {"real32 box",
       {0xE5, 0, 0, 0, 0x3F, 0, 0, 0, 0, 0, 0, 0x80, 0xBF, 0, 0, 0x80, 0x3F},
       {0xE5, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xBF, 0x80, 0, 0, 0x3F, 0x80, 0, 0},
       "real32_box",
       {0.5, 0, -1, 1}},
  };
  for (const ValueCase& c : cases) {
    for (const bool big : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (big ? " (high byte first)" : " (low byte first)"));
      pclxl::DecodeOptions options;
      options.order = big ? pclxl::ByteOrder::kBigEndian : pclxl::ByteOrder::kLittleEndian;
      // The three bytes added turn the bare value into a complete operator: 0xF8 0x03 names it
      // ColorSpace and 0x6A is SetColorSpace. They are single-byte tokens, so they read the same
      // in either order. The decoder does not judge whether the type suits the attribute, which
      // lets one operator carry every form.
      const pclxl::DecodeResult r =
          pclxl::Decode(Cat({big ? c.bigEndian : c.littleEndian, {0xF8, 0x03, 0x6A}}), options);
      ASSERT_TRUE(r.ok) << r.error;
      ASSERT_EQ(r.operators.size(), 1u);
      const pclxl::Operator& op = r.operators[0];
      EXPECT_EQ(op.name, "SetColorSpace");
      ASSERT_EQ(op.attributes.size(), 1u);
      const pclxl::Value& v = op.At("ColorSpace");
      EXPECT_EQ(v.TypeName(), c.typeName);
      // The counts must agree before the loop below asks for elements, because Number throws past
      // the end.
      ASSERT_EQ(v.Count(), c.elements.size());
      for (std::size_t i = 0; i < c.elements.size(); ++i) EXPECT_EQ(v.Number(i), c.elements[i]) << i;
    }
  }
}

TEST(PclxlDecoder, TiesAttributesAndEmbeddedDataToTheirOperators) {
  Bytes data300(300);
  // The cast wraps at 256, so the data runs 0 to 255 and then 0 to 43; a block shifted or cut at a
  // byte boundary would not compare equal.
  for (std::size_t i = 0; i < data300.size(); ++i) data300[i] = static_cast<std::uint8_t>(i);
  // The offsets checked below come from this layout: the first row fills bytes 0 to 11, the second
  // 12 to 29, the third 30 to 40, the data 41 to 340, and the last tag stands at 341.
  const Bytes stream = Cat({
      {0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 137, 0xC0, 0x00, 0xF8, 134, 0x41},  // BeginSession
      {0xC1, 0x41, 0x00, 0xF8, 162, 0xC2, 0x03, 0x00, 0x00, 0x00, 0xF8, 163, 0x53, 0xFB, 0x03, 'a', 'b', 'c'},
      {0xC0, 0x07, 0xF9, 0x2C, 0x01, 0xB1, 0xFA, 0x2C, 0x01, 0x00, 0x00},  // 2-byte id, 4-byte length
      data300,
      {0x42},
  });
  const pclxl::DecodeResult r = pclxl::Decode(stream);
  ASSERT_TRUE(r.ok) << r.error << " at " << r.errorOffset;
  EXPECT_EQ(r.Names(),
            (std::vector<std::string_view>{"BeginSession", "ReadChar", "ReadImage", "EndSession"}));
  EXPECT_EQ(r.end, stream.size());
  EXPECT_FALSE(r.endedAtEscape);

  const pclxl::Operator& session = r.operators[0];
  // An operator's offset is that of its tag, which follows its attributes, so BeginSession is at
  // 11 and not at 0.
  EXPECT_EQ(session.offset, 11u);
  EXPECT_EQ(session.At("UnitsPerMeasure").Integer(1), 600);
  EXPECT_EQ(session.Find(134)->value.Integer(), 0);
  EXPECT_FALSE(session.hasData);

  const pclxl::Operator* readChar = r.First("ReadChar");
  ASSERT_NE(readChar, nullptr);
  EXPECT_EQ(readChar->At("CharCode").Integer(), 0x41);
  EXPECT_EQ(readChar->At("CharDataSize").Integer(), 3);
  EXPECT_TRUE(readChar->hasData);
  // The tag 0xFB brings a one-byte length, 0xFA a four-byte one; the image below uses the second.
  EXPECT_FALSE(readChar->longDataLength);
  // Tag 0x53 is at 24 and the length takes 25 and 26, so the first embedded byte is at 27.
  EXPECT_EQ(readChar->dataOffset, 27u);
  EXPECT_EQ(readChar->data, Ascii("abc"));

  const pclxl::Operator& image = r.operators[2];
  // Bytes 0x2C 0x01 after 0xF9 give 0x012C, or 300. The name table has no such identifier, so the
  // attribute is kept with an empty name and can be found by number only.
  const pclxl::Attribute* unnamed = image.Find(static_cast<std::uint16_t>(300));
  ASSERT_NE(unnamed, nullptr);
  EXPECT_TRUE(unnamed->longId);
  EXPECT_TRUE(unnamed->name.empty());
  // An attribute's offset is that of its value's tag, here 0xC0 at byte 30, not that of the
  // identifier at 32.
  EXPECT_EQ(unnamed->offset, 30u);
  EXPECT_TRUE(image.longDataLength);
  EXPECT_EQ(image.data, data300);
  EXPECT_EQ(r.operators[3].offset, stream.size() - 1);
}

// A reader that follows operators only may step over embedded data, and
// may take input that ends inside it as a piece of a longer stream.
TEST(PclxlDecoder, EmbeddedDataCanBeSteppedOverAndCutByTheEndOfThePiece) {
  // If the decoder misjudged the length, these bytes would show up as BeginPage in the list of
  // names.
  Bytes data300(300, 0x43);  // BeginPage tags, which only the data holds
  // Eleven bytes: an attribute with a two-byte identifier, the ReadImage tag at 5, and a four-byte
  // length of 300 from 6 to 10.
  const Bytes image = {0xC0, 0x07, 0xF9, 0x2C, 0x01, 0xB1, 0xFA, 0x2C, 0x01, 0x00, 0x00};
  const Bytes stream = Cat({image, data300, {0x42}});
  struct Case {
    const char* what;
    std::size_t length;  // of the input: the stream's first bytes
    bool keepData;
    bool cutDataEnds;
    bool ok;
    std::size_t dataLeft;
    std::vector<std::string_view> names;
    const char* error;
  };
  const std::size_t whole = stream.size();
  // Lengths are chosen around the 11 bytes before the data. At 111, 100 of the 300 data bytes have
  // come and 200 are left; at 11, none have. At 9, two of the four length bytes are missing, and
  // at 2 a value stands without its identifier: both are errors even with cutDataEnds, which
  // forgives a cut in the data alone.
  const Case cases[] = {
      {"whole, data kept", whole, true, false, true, 0, {"ReadImage", "EndSession"}, ""},
      {"whole, data stepped over", whole, false, false, true, 0, {"ReadImage", "EndSession"}, ""},
      {"whole, cut data allowed", whole, false, true, true, 0, {"ReadImage", "EndSession"}, ""},
      {"cut inside the data", 111, false, true, true, 200, {"ReadImage"}, ""},
      {"cut right after the length", 11, false, true, true, 300, {"ReadImage"}, ""},
      {"cut inside the data, cuts not allowed", 111, false, false, false, 0, {}, "truncated embedded data"},
      {"cut inside the length", 9, false, true, false, 0, {}, "truncated data length"},
      {"cut inside the attribute list", 2, false, true, false, 0, {}, "stream ends inside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<pclxl::Operator> handed;
    pclxl::DecodeOptions options;
    options.keepData = c.keepData;
    options.cutDataEnds = c.cutDataEnds;
    // The operators are copied here because a decoder given this callback does not keep them in
    // its result. Answering true lets the decoding go on.
    options.each = [&handed](const pclxl::Operator& op) {
      handed.push_back(op);
      return true;
    };
    const pclxl::DecodeResult r = pclxl::Decode(std::span<const std::uint8_t>(stream.data(), c.length), options);
    EXPECT_EQ(r.ok, c.ok) << r.error;
    if (!c.ok) {
      // Searching backwards from position 0 can match only at the start, so this asks whether the
      // error begins with the expected words.
      EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
      continue;
    }
    EXPECT_EQ(r.dataLeft, c.dataLeft);
    // Even when the data is cut, decoding counts as having reached the end of the input it was
    // given.
    EXPECT_EQ(r.end, c.length);
    std::vector<std::string_view> names;
    for (const pclxl::Operator& op : handed) names.push_back(op.name);
    EXPECT_EQ(names, c.names);
    ASSERT_FALSE(handed.empty());
    const pclxl::Operator& read = handed[0];
    EXPECT_TRUE(read.hasData);
    // The offset and the full length of 300 are reported whether the data was kept, stepped over
    // or cut, so a reader can work out where the next operator starts.
    EXPECT_EQ(read.dataOffset, image.size());
    EXPECT_EQ(read.dataLength, 300u);
    EXPECT_EQ(read.data, c.keepData ? data300 : Bytes());
  }
}

TEST(PclxlDecoder, ReadAccessorsRefuseWhatIsNotThere) {
  // A single SetFont whose CharSize is the real32 value 1.0, low byte first.
  const pclxl::DecodeResult r = pclxl::Decode(Bytes{0xC5, 0, 0, 0x80, 0x3F, 0xF8, 166, 0x6F});
  ASSERT_TRUE(r.ok);
  const pclxl::Operator& op = r.operators[0];
  EXPECT_EQ(op.At("CharSize").Number(), 1.0);
  // Reading a real as an integer is refused outright and not rounded, even though 1.0 is a whole
  // number.
  EXPECT_THROW((void)op.At("CharSize").Integer(), std::logic_error);
  EXPECT_THROW((void)op.At("CharSize").Number(1), std::out_of_range);
  // SymbolSet is a known name, but this operator does not carry it. At throws for that, while Has
  // and First report absence without throwing.
  EXPECT_THROW((void)op.At("SymbolSet"), std::out_of_range);
  EXPECT_FALSE(op.Has("FontName"));
  EXPECT_EQ(r.First("Text"), nullptr);
}

struct MalformedCase {
  const char* what;
  Bytes bytes;
  // Counted from the start of the bytes; the test adds the base offset itself.
  std::size_t offset;
  const char* message;  // a part of the error text
};

TEST(PclxlDecoder, StopsAtTheFirstMalformedByteWithItsOffset) {
  // The offset names the token at fault, not the byte where input ran out. A value cut short is
  // reported at its own tag, but a count of a wrong type at the count's tag, one byte later. An
  // attribute list cut by the end of input is reported at its first value, whereas one broken by
  // an escape is reported at the escape. The largest data length must fail by comparison with the
  // bytes left, here none.
  const MalformedCase cases[] = {
      {"value cut short", {0x41, 0xC1, 0x01}, 1, "truncated uint16 value"},
      {"xy cut short", {0xD3, 0x01, 0x00, 0x02}, 0, "truncated sint16_xy value"},
      {"array count missing", {0xC8}, 0, "truncated array length"},
      {"array count cut short", {0xC9, 0xC1, 0x05}, 0, "truncated array length"},
      {"array count of another type", {0xC8, 0xC2, 1, 0, 0, 0}, 1, "array length is not"},
      {"array elements cut short", {0xCB, 0xC0, 0x03, 1, 0, 2, 0}, 0, "needs 6 bytes, 4 left"},
      {"attribute id cut short", {0xC0, 0x01, 0xF9, 0x01}, 2, "truncated attribute identifier"},
      {"attribute id without value", {0xF8, 0x03}, 0, "without a value"},
      {"two values", {0xC0, 0x01, 0xC0, 0x02, 0xF8, 0x03}, 2, "a second value"},
      {"operator after a bare value", {0xC0, 0x01, 0x6A}, 2, "no attribute identifier"},
      {"cut after the attribute id", {0x41, 0xC0, 0x01, 0xF8, 0x03}, 1, "ends inside"},
      {"cut after a value", {0xC0, 0x01, 0xF8, 0x03, 0xC0, 0x02}, 0, "ends inside"},
      {"unknown data-type tag", {0xC6, 0x00}, 0, "unknown tag 0xC6"},
      {"unassigned operator tag", {0x41, 0x45}, 1, "unknown tag 0x45"},
      {"white space by default", {0x41, 0x20, 0x42}, 1, "unknown tag 0x20"},
      {"data before any operator", {0xFB, 0x00}, 0, "follows no operator"},
      {"data after an attribute", {0x41, 0xC0, 0x01, 0xF8, 0x03, 0xFB, 0x00}, 5, "follows no operator"},
      {"second data block", {0xB1, 0xFB, 0x01, 0xAA, 0xFB, 0x00}, 4, "follows no operator"},
      {"data length cut short", {0xB1, 0xFA, 0x01, 0x00}, 1, "truncated data length"},
      {"data beyond the end", {0xB1, 0xFB, 0x05, 1, 2}, 1, "needs 5 bytes, 2 left"},
      {"huge data length", {0xB1, 0xFA, 0xFF, 0xFF, 0xFF, 0xFF}, 1, "truncated embedded data"},
      {"escape inside an attribute list", {0xC0, 0x01, 0xF8, 0x03, 0x1B}, 4, "ends inside"},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.what);
    pclxl::DecodeOptions options;
    // A base other than zero shows that it is added to error offsets: the first case fails at byte
    // 1 and must report 101.
    options.baseOffset = 100;
    const pclxl::DecodeResult r = pclxl::Decode(c.bytes, options);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorOffset, 100 + c.offset);
    // Looks for the text anywhere in the message, so the wording around it may change.
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
  }
}

TEST(PclxlDecoder, WhiteSpaceSeparatesTokensWhenAllowed) {
  pclxl::DecodeOptions options;
  options.allowWhitespace = true;
  // White space stands after an operator and between a value and its identifier. The zero byte
  // counts as white space here, while the 0x01 before it is the value of the 0xC0 tag.
  const pclxl::DecodeResult r =
      pclxl::Decode(Bytes{0x41, 0x20, 0x0A, 0xC0, 0x01, 0x00, 0xF8, 0x03, 0x6A}, options);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.Names(), (std::vector<std::string_view>{"BeginSession", "SetColorSpace"}));
}

TEST(PclxlDecoder, SplitsAJobIntoPjlLinesAndStreams) {
  // The first line is 19 bytes long: 9 for the escape sequence, 8 for the PJL command and 2 for
  // the line end. That is why the second line is expected at offset 19. A stream header starting
  // with a closing bracket means low byte first.
  const Bytes header = Ascii("\x1b%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;2;1;test\n");
  const Bytes body = {0x41, 0xC0, 0x02, 0xF8, 0x03, 0x6A, 0x42};
  const Bytes trailer = Ascii("\x1b%-12345X@PJL EOJ\r\n\x1b%-12345X");  // the last UEL has no line end
  // An opening bracket means high byte first. This header follows the escape sequence directly, so
  // the splitter has to part the two without a line end.
  const Bytes second = Ascii("( HP-PCL XL;2;1\n");
  // The copies value 0x01 0x02 differs when read in the other order, 258 against 513, which shows
  // that the header's order reached the decoder. EndPage without a session passes, since splitting
  // and decoding do not check how operators nest.
  const Bytes secondBody = {0xC1, 0x01, 0x02, 0xF8, 0x31, 0x44};
  const pclxl::Job job = pclxl::DecodeJob(Cat({header, body, trailer, second, secondBody}));
  ASSERT_TRUE(job.ok) << job.error;
  ASSERT_EQ(job.pjl.size(), 4u);
  EXPECT_EQ(job.pjl[0].text, "\x1b%-12345X@PJL JOB");
  EXPECT_EQ(job.pjl[1].offset, 19u);
  EXPECT_EQ(job.pjl[2].text, "\x1b%-12345X@PJL EOJ");
  EXPECT_EQ(job.pjl[2].offset, header.size() + body.size());
  EXPECT_EQ(job.pjl[3].text, "\x1b%-12345X");
  ASSERT_EQ(job.streams.size(), 2u);
  EXPECT_EQ(job.streams[0].header.text, ") HP-PCL XL;2;1;test");
  EXPECT_TRUE(job.streams[0].body.endedAtEscape);
  // Offsets inside a stream count from the start of the job: the SetColorSpace tag is byte 5 of
  // the body.
  EXPECT_EQ(job.streams[0].body.operators[1].offset, header.size() + 5);
  EXPECT_EQ(job.streams[1].order, pclxl::ByteOrder::kBigEndian);
  EXPECT_EQ(job.streams[1].body.operators[0].At("PageCopies").Integer(), 0x0102);
  std::vector<std::string_view> names;
  for (const pclxl::Operator* op : job.Operators()) names.push_back(op->name);
  EXPECT_EQ(names, (std::vector<std::string_view>{"BeginSession", "SetColorSpace", "EndSession", "EndPage"}));
  // Four PJL lines and two streams. The first stream comes third, after the two opening lines, and
  // its index then leads into the list of streams.
  ASSERT_EQ(job.order.size(), 6u);
  EXPECT_EQ(job.order[2].kind, pclxl::JobItem::Kind::kStream);
}

TEST(PclxlDecoder, AJobStopsAtItsFirstBadStream) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::size_t offset;
    const char* message;
  } cases[] = {
      {"header without a line end", Ascii("@PJL\n) HP-PCL XL;2;1"), 5, "no line end"},
      {"ascii binding", Ascii("' HP-PCL XL;2;1\nBeginSession\n"), 0, "ASCII binding"},
      {"malformed body", Cat({Ascii(") HP-PCL XL;2;1\n"), {0x41, 0xC1, 0x01}}), 17, "truncated uint16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const pclxl::Job job = pclxl::DecodeJob(c.bytes);
    EXPECT_FALSE(job.ok);
    EXPECT_EQ(job.errorOffset, c.offset);
    EXPECT_NE(job.error.find(c.message), std::string::npos) << job.error;
  }
}

}  // namespace
