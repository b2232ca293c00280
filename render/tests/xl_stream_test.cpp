// Exact bytes of the value encoders, the form chosen by value, and a
// composite writer stopping at its first failed step.
#include <gtest/gtest.h>

#include <functional>

#include "pclxl/xl_stream.h"
#include "xl_fixture.h"

namespace {

using XlStreamEncoding = XlStreamTest;

// A table of encoder calls and their exact output drives the first test; the other two make a
// four-coordinate box fail partway. The tests share the fixture's device and channel, and Take
// hands back what has reached the output, so each comparison covers only the bytes since the last
// Take. The failure cases depend on the channel's 2048-byte buffer: they fill it to a chosen level
// first, so that a known field of the box is the one that has to flush.
struct EncodingCase {
  const char* what;
  // The encoder's own return value is passed through, so the loop can check the status apart from
  // the bytes.
  std::function<INT(DeviceRecord*)> write;
  Bytes expected;
};

TEST_F(XlStreamEncoding, WritesEachFormExactly) {
  // Static storage lets the lambdas below name these arrays without a capture. Two cases send only
  // 2 of the 5 letters, which shows that the count argument decides the length.
  static const BYTE kName[] = {'F', 'o', 'r', 'm', '1'};
  // 0x0203 has two different bytes, so swapped byte order would show: it must come out as 03 02.
  static const WORD kWords[] = {1, 0x0203};
  static const SHORT kShorts[] = {-2};
  // Neighbouring values pin the switch between forms: a count of 255 fits one byte (C0 FF), while
  // 256 takes two (C1 00 01). For points and boxes, one coordinate outside 0 to 255 moves all of
  // them to signed 16-bit, so the box ending in 256 grows from 5 bytes to 9.
  const EncodingCase cases[] = {
      {"ubyte", [](DeviceRecord* p) { return XL_WriteUbyte(p, 0x7F); }, {0xC0, 0x7F}},
      {"uint16", [](DeviceRecord* p) { return XL_WriteUint16(p, 0x1234); }, {0xC1, 0x34, 0x12}},
      {"uint32",
       [](DeviceRecord* p) { return XL_WriteUint32(p, 0x12345678); },
       {0xC2, 0x78, 0x56, 0x34, 0x12}},
      {"sint16", [](DeviceRecord* p) { return XL_WriteSint16(p, -2); }, {0xC3, 0xFE, 0xFF}},
      {"real32 1.0", [](DeviceRecord* p) { return XL_WriteReal32(p, 1.0f); }, {0xC5, 0x00, 0x00, 0x80, 0x3F}},
      {"real32_xy",
       [](DeviceRecord* p) { return XL_WriteReal32Xy(p, 1.0f, -2.0f); },
       {0xD5, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0}},
      {"uint16_xy",
       [](DeviceRecord* p) { return XL_WriteUint16Xy(p, 600, 1); },
       {0xD1, 0x58, 0x02, 0x01, 0x00}},
      {"sint16_xy",
       [](DeviceRecord* p) { return XL_WriteSint16Xy(p, -32768, 32767); },
       {0xD3, 0x00, 0x80, 0xFF, 0x7F}},
      {"array of 255 counted C0 FF",
       [](DeviceRecord* p) { return XL_WriteUbyteArrayHeader(p, 255); },
       {0xC8, 0xC0, 0xFF}},
      {"array of 256 counted C1 00 01",
       [](DeviceRecord* p) { return XL_WriteUbyteArrayHeader(p, 256); },
       {0xC8, 0xC1, 0x00, 0x01}},
      {"uint16 array of 256",
       [](DeviceRecord* p) { return XL_WriteUint16ArrayHeader(p, 256); },
       {0xC9, 0xC1, 0x00, 0x01}},
      {"sint16 array of 255",
       [](DeviceRecord* p) { return XL_WriteSint16ArrayHeader(p, 255); },
       {0xCB, 0xC0, 0xFF}},
      {"uint16 array",
       [](DeviceRecord* p) { return XL_WriteUint16Array(p, 2, kWords); },
       {0xC9, 0xC0, 0x02, 0x01, 0x00, 0x03, 0x02}},
      {"sint16 array",
       [](DeviceRecord* p) { return XL_WriteSint16Array(p, 1, kShorts); },
       {0xCB, 0xC0, 0x01, 0xFE, 0xFF}},
      {"ubyte array",
       [](DeviceRecord* p) { return XL_WriteUbyteArray(p, 2, kName); },
       {0xC8, 0xC0, 0x02, 'F', 'o'}},
      {"data length 255", [](DeviceRecord* p) { return XL_WriteDataLength(p, 255); }, {0xFB, 0xFF}},
      {"data length 256",
       [](DeviceRecord* p) { return XL_WriteDataLength(p, 256); },
       {0xFA, 0x00, 0x01, 0x00, 0x00}},
      {"data", [](DeviceRecord* p) { return XL_WriteData(p, 2, kName); }, {0xFB, 0x02, 'F', 'o'}},
      {"attribute 255", [](DeviceRecord* p) { return XL_WriteAttribute(p, 255); }, {0xF8, 0xFF}},
      {"attribute 256", [](DeviceRecord* p) { return XL_WriteAttribute(p, 256); }, {0xF9, 0x00, 0x01}},
      {"point (255, 0)", [](DeviceRecord* p) { return XL_WritePointXy(p, 255, 0); }, {0xD0, 0xFF, 0x00}},
      {"point (256, 0)",
       [](DeviceRecord* p) { return XL_WritePointXy(p, 256, 0); },
       {0xD3, 0x00, 0x01, 0x00, 0x00}},
      {"point (-1, 5)",
       [](DeviceRecord* p) { return XL_WritePointXy(p, -1, 5); },
       {0xD3, 0xFF, 0xFF, 0x05, 0x00}},
      {"box (0, 0, 255, 255)",
       [](DeviceRecord* p) { return XL_WritePointBox(p, 0, 0, 255, 255); },
       {0xE0, 0x00, 0x00, 0xFF, 0xFF}},
      {"box with one 256",
       [](DeviceRecord* p) { return XL_WritePointBox(p, 0, 0, 255, 256); },
       {0xE3, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x01}},
      {"box with one negative",
       [](DeviceRecord* p) { return XL_WritePointBox(p, -1, 0, 1, 1); },
       {0xE3, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00}},
      {"stream name of 5",
       [](DeviceRecord* p) { return XL_WriteName(p, 5, kName); },
       {0xC8, 0xC1, 0x05, 0x00, 'F', 'o', 'r', 'm', '1'}},
      {"raw uint32", [](DeviceRecord* p) { return XL_PutUint32(p, 0xA1B2C3D4); }, {0xD4, 0xC3, 0xB2, 0xA1}},
      {"raw real32", [](DeviceRecord* p) { return XL_PutReal32(p, -0.5f); }, {0x00, 0x00, 0x00, 0xBF}},
      {"operator", [](DeviceRecord* p) { return XL_WriteOperator(p, 0x41); }, {0x41}},
  };
  for (const EncodingCase& c : cases) {
    // Adds the case's label to a failure message; as the checks are EXPECTs, the remaining cases
    // still run.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.write(pdev()), 0);
    EXPECT_EQ(Take(), c.expected);
  }
}

TEST_F(XlStreamEncoding, ACompositeWriterStopsAtTheFirstFailedStep) {
  // Fill the buffer so that the box's third field must flush, and fail that flush.
  const Bytes filler(2048 - 3, 0x20);
  // An ASSERT, because the position of the failing field depends on exactly 2045 bytes waiting in
  // the buffer.
  ASSERT_EQ(OUT_Write(channel_, static_cast<DWORD>(filler.size()), filler.data()), 2045);
  platform::testing::FailNthCall("WriteFile", 1);
  // The tag makes 2046 bytes and the first coordinate 2048, so the second coordinate finds no room
  // and triggers the failing flush. Had the writer carried on, coordinates 3 and 4 would be left
  // in the buffer.
  EXPECT_EQ(XL_WriteSint16Box(pdev(), 1, 2, 3, 4), -1);
  // Nothing after the failed field was handed to the channel.
  EXPECT_EQ(channel_->buffered, 0u);
  // The filler is gone too: the failed flush wrote nothing and its bytes were not kept for another
  // try.
  EXPECT_TRUE(Take().empty());
}

TEST_F(XlStreamEncoding, BytesHandedOverBeforeAFailureStay) {
  const Bytes filler(2048, 0x20);
  ASSERT_EQ(OUT_Write(channel_, 2048, filler.data()), 2048);
  // The buffer fits on the drive, the box's tag after it no longer does.
  platform::testing::SetFreeSpaceCap(2048);
  // Unlike the test above, the filler leaves no room even for the tag, so the box fails at its
  // first byte.
  EXPECT_EQ(XL_WriteUbyteBox(pdev(), 1, 2, 3, 4), -1);
  platform::testing::ClearFreeSpaceCap();
  // The filler arrives whole and no byte of the box follows it.
  EXPECT_EQ(Take(), filler);
}

}  // namespace
