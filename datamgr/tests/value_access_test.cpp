// dma_GetValue and dma_SetValue over caller-owned blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "le_bytes.h"
#include "setting_footprint.h"
#include "value_access.h"

namespace {

// Checks reads and writes of single settings against fixed offsets and byte patterns. The fixture
// owns a settings buffer, which holds block 0 and behind it block 1, and a printer buffer for
// block 2; its helpers call the access functions on them and Read gathers the four out words with
// the result. Tests write through the helpers, or poke bytes directly, and then compare both the
// answer and the raw bytes. The early tests pin down individual rules, and the last one walks the
// whole identifier table.
struct Read {
  WORD result;
  WORD type;
  DWORD size;
  ULONG_PTR value;
  WORD block;
};

// GoogleTest builds a new fixture for each test, so both blocks start as zeros and no test depends
// on what another one wrote.
class ValueAccess : public ::testing::Test {
 protected:
  std::vector<BYTE> settings = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printer = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);

  // Turns a reported block number into its base address, to which the offset from a text or font
  // read can be added.
  BYTE* Block(WORD block) {
    if (block == 0) return settings.data();
    if (block == 1) return settings.data() + DMA_DEVMODE_SIZE;
    return printer.data();
  }

  Read Get(WORD id, bool withSettings = true, bool withPrinter = true) {
    // The sentinels show which words a failed read left alone. The value starts at 0 instead,
    // because a read fills just the delivered width and the tests compare the whole word.
    Read r{0xFFFF, 0xFFFF, 0xFFFFFFFF, 0, 0xFFFF};
    r.result = dma_GetValue(id, withSettings ? settings.data() : nullptr,
                            withPrinter ? printer.data() : nullptr, &r.type, &r.size, &r.value, &r.block);
    return r;
  }

  // All eight bytes are encoded whatever the size says, so a test can pass a wrong size without
  // the callee running out of value bytes.
  WORD Set(WORD id, WORD type, INT size, ULONGLONG value) {
    BYTE bytes[8];
    LE_WriteBytes(bytes, value, 8);
    return dma_SetValue(id, settings.data(), printer.data(), type, size, bytes);
  }

  // The value argument is the address of the pointer, not of the characters. The size is given
  // separately so that it can disagree with the text's real length.
  WORD SetText(WORD id, const std::basic_string<WCHAR>& text, INT size) {
    const WCHAR* p = text.c_str();
    return dma_SetValue(id, settings.data(), printer.data(), DMA_TYPE_TEXT, size, &p);
  }

  WORD Word(DWORD offset) { return LE_ReadWord(settings.data() + offset); }
  DWORD Dword(DWORD offset) { return LE_ReadDword(settings.data() + offset); }
};

// Each case reads and then writes the same identifier with the same blocks. Only the block that
// holds the setting has to be present: 4097 works without settings and 1 can be read without
// printer settings.
TEST_F(ValueAccess, LookupFailures) {
  struct Case {
    WORD id;
    bool withSettings;
    bool withPrinter;
    WORD getResult;
    WORD setResult;  // writing a flag value of size 4
  };
  // The block check comes before the type check: a flag write to 1 gives DMA_ERR_FAILED without
  // settings, but DMA_ERR_TYPE once they are there.
  const Case cases[] = {
      {0, true, true, DMA_ERR_NO_RANGE, DMA_ERR_NO_RANGE},
      {26, true, true, DMA_ERR_NO_RANGE, DMA_ERR_NO_RANGE},
      {471, true, true, DMA_ERR_NO_RANGE, DMA_ERR_NO_RANGE},
      {289, true, true, DMA_ERR_FAILED, DMA_ERR_FAILED},
      {1, false, true, DMA_ERR_FAILED, DMA_ERR_FAILED},
      {1795, false, true, DMA_ERR_FAILED, DMA_ERR_FAILED},
      {4097, true, false, DMA_ERR_FAILED, DMA_ERR_FAILED},
      {1, true, false, DMA_OK, DMA_ERR_TYPE},
      {4097, false, true, DMA_OK, DMA_OK},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Get(c.id, c.withSettings, c.withPrinter).result, c.getResult) << c.id;
    const BYTE value[4] = {1, 0, 0, 0};
    EXPECT_EQ(dma_SetValue(c.id, c.withSettings ? settings.data() : nullptr,
                           c.withPrinter ? printer.data() : nullptr, DMA_TYPE_FLAG, 4, value),
              c.setResult)
        << c.id;
  }
  const BYTE value[4] = {1, 0, 0, 0};
  // The last case above stored 1 at printer offset 8. The write with a null value must fail and
  // leave that 1 in place.
  EXPECT_EQ(dma_SetValue(4097, settings.data(), printer.data(), DMA_TYPE_FLAG, 4, nullptr), DMA_ERR_FAILED);
  EXPECT_EQ(LE_ReadDword(printer.data() + 8), 1u);
  EXPECT_EQ(dma_SetValue(0, settings.data(), printer.data(), DMA_TYPE_FLAG, 4, value), DMA_ERR_NO_RANGE);
}

// Each call omits a different out argument. The sentinels must survive all four, so nothing may be
// stored before every pointer has been checked.
TEST_F(ValueAccess, OutArgumentsAreAllRequired) {
  WORD type = 0x7777;
  DWORD size = 0x7777;
  ULONG_PTR value = 0x7777;
  WORD block = 0x7777;
  EXPECT_EQ(dma_GetValue(7, settings.data(), printer.data(), nullptr, &size, &value, &block), DMA_ERR_FAILED);
  EXPECT_EQ(dma_GetValue(7, settings.data(), printer.data(), &type, nullptr, &value, &block), DMA_ERR_FAILED);
  EXPECT_EQ(dma_GetValue(7, settings.data(), printer.data(), &type, &size, nullptr, &block), DMA_ERR_FAILED);
  EXPECT_EQ(dma_GetValue(7, settings.data(), printer.data(), &type, &size, &value, nullptr), DMA_ERR_FAILED);
  EXPECT_EQ(type, 0x7777);
  EXPECT_EQ(size, 0x7777u);
  EXPECT_EQ(value, 0x7777u);
  EXPECT_EQ(block, 0x7777);
  // A range that is found reports its block even when the read then fails.
  EXPECT_EQ(dma_GetValue(4200, settings.data(), printer.data(), &type, &size, &value, &block), DMA_ERR_FAILED);
  EXPECT_EQ(block, 2);
  EXPECT_EQ(type, 0x7777);
}

TEST_F(ValueAccess, TextsComeBackAsOffsetAndLength) {
  ASSERT_EQ(SetText(297, TEXT("Draft"), 66), DMA_OK);
  Read r = Get(297);
  EXPECT_EQ(r.result, DMA_OK);
  EXPECT_EQ(r.type, DMA_TYPE_TEXT);
  // Five characters and the terminator make 6 units of 2 bytes.
  EXPECT_EQ(r.size, 12u);
  EXPECT_EQ(r.value, 382u);
  EXPECT_EQ(r.block, 0);
  EXPECT_EQ(Get(298).size, 12u) << "297 and 298 are one field";

  ASSERT_EQ(SetText(1795, TEXT("C:\\x"), 258), DMA_OK);
  r = Get(1795);
  // The offset counts from the start of block 1, so the raw check below adds DMA_DEVMODE_SIZE to
  // reach the same character in the settings buffer.
  EXPECT_EQ(r.value, 4u);
  EXPECT_EQ(r.block, 1);
  EXPECT_EQ(r.size, 10u);
  EXPECT_EQ(LE_ReadWord(settings.data() + DMA_DEVMODE_SIZE + 4), 'C');
}

TEST_F(ValueAccess, TextLengthRules) {
  // 32 characters plus the terminator are 33 units, or 66 bytes, exactly the capacity of setting
  // 297.
  const std::basic_string<WCHAR> max(32, u'w');
  struct Case {
    std::basic_string<WCHAR> text;
    INT size;
    WORD result;
  };
  const Case cases[] = {
      {max + u'w', 68, DMA_ERR_TOO_LONG},                   // 33 characters need 68 bytes
      {max + u'w', 66, DMA_ERR_TOO_LONG}, {max, 66, DMA_OK},  // 32 characters and the terminator fill the field
      {max, 64, DMA_ERR_TOO_LONG},                          // longer than the size the caller gives
      {max, 67, DMA_ERR_TOO_LONG},                          // a size above the capacity
      {u"", 2, DMA_OK},                   {u"", -1, DMA_ERR_TOO_LONG},
  };
  for (const Case& c : cases) {
    // The pattern reveals stray writes: after a rejected text the first byte of the field is still
    // 0x55, and after a short one so is the byte behind the terminator.
    std::fill(settings.begin(), settings.end(), 0x55);
    EXPECT_EQ(SetText(297, c.text, c.size), c.result) << c.text.size() << "/" << c.size;
    if (c.result == DMA_OK) {
      EXPECT_EQ(Word(382 + 2 * c.text.size()), 0);
      // The rest of the field keeps its old bytes.
      if (c.text.size() < 32) {
        // With 32 characters this position would be 382 + 66 = 448, already past the field, hence
        // the condition.
        EXPECT_EQ(settings[382 + 2 * c.text.size() + 2], 0x55);
      }
    } else {
      EXPECT_EQ(settings[382], 0x55);
    }
  }
  // The first call passes a valid value holding a null text pointer, the second no value at all.
  // Both must be refused.
  const WCHAR* null = nullptr;
  EXPECT_EQ(dma_SetValue(297, settings.data(), printer.data(), DMA_TYPE_TEXT, 66, &null), DMA_ERR_FAILED);
  EXPECT_EQ(dma_SetValue(297, settings.data(), printer.data(), DMA_TYPE_TEXT, 66, nullptr), DMA_ERR_FAILED);
}

TEST_F(ValueAccess, UnterminatedTextIsMeasuredInsideItsField) {
  // An exact-size settings buffer whose last text field and the bytes behind it
  // hold no terminator: the size stops at the field's capacity.
  std::unique_ptr<BYTE[]> exact(new BYTE[DMA_SETTINGS_BUFFER_SIZE]);
  // Without a zero byte anywhere, a scan that ignored the capacity would run on through the buffer
  // and past its end.
  std::memset(exact.get(), 0x41, DMA_SETTINGS_BUFFER_SIZE);
  WORD type = 0;
  DWORD size = 0;
  ULONG_PTR value = 0;
  WORD block = 0;
  ASSERT_EQ(dma_GetValue(1865, exact.get(), nullptr, &type, &size, &value, &block), DMA_OK);
  EXPECT_EQ(size, 58u);
  EXPECT_EQ(value, 3824u);
  // 329 has an odd capacity: the size never passes it either.
  ASSERT_EQ(dma_GetValue(329, exact.get(), nullptr, &type, &size, &value, &block), DMA_OK);
  // 49 bytes hold 24 whole units and one spare byte. No terminator is found, so the capacity
  // itself is the answer.
  EXPECT_EQ(size, 49u);
  // The field starts at the odd offset 693. The bytes A and B form one 16-bit unit and the two
  // zeros the terminator, which gives 4 bytes; counting single bytes would give 3.
  exact[693] = 'A';
  exact[694] = 'B';
  exact[695] = 0;
  exact[696] = 0;
  ASSERT_EQ(dma_GetValue(329, exact.get(), nullptr, &type, &size, &value, &block), DMA_OK);
  EXPECT_EQ(size, 4u) << "single-byte text counted as wide";
}

TEST_F(ValueAccess, ValueAreaIsWrittenInTheDeliveredWidthOnly) {
  settings[300] = 0xF0;  // 264, a byte delivered as an unsigned 16-bit value
  WORD type = 0;
  DWORD size = 0;
  ULONG_PTR value = static_cast<ULONG_PTR>(0xAAAAAAAAAAAAAAAAull);
  WORD block = 0;
  ASSERT_EQ(dma_GetValue(264, settings.data(), printer.data(), &type, &size, &value, &block), DMA_OK);
  EXPECT_EQ(type, DMA_TYPE_WORD);
  EXPECT_EQ(size, 2u);
  // The stored byte 0xF0 is widened without sign to 0x00F0 and replaces the low two bytes. The
  // upper bytes keep the caller's 0xAA, so a caller that wants the whole word must clear it first.
  EXPECT_EQ(value, static_cast<ULONG_PTR>(0xAAAAAAAAAAAA00F0ull));

  value = static_cast<ULONG_PTR>(0xAAAAAAAAAAAAAAAAull);
  ASSERT_EQ(dma_GetValue(297, settings.data(), printer.data(), &type, &size, &value, &block), DMA_OK);
  EXPECT_EQ(value, 382u) << "an offset fills the whole pointer-width word";
}

// Setting 14 combines two separate 16-bit fields, at 90 for the high half and 96 for the low half.
TEST_F(ValueAccess, ResolutionPacksAndSplits) {
  LE_WriteWord(settings.data() + 90, 600);
  LE_WriteWord(settings.data() + 96, 600);
  Read r = Get(14);
  EXPECT_EQ(r.type, DMA_TYPE_DWORD);
  EXPECT_EQ(r.value, (600u << 16) | 600u);
  LE_WriteWord(settings.data() + 90, static_cast<WORD>(-3));
  // As a 16-bit number -3 is 0xFFFD and lands in the high half, while 600 is 0x0258 in the low
  // half.
  EXPECT_EQ(Get(14).value, 0xFFFD0258u);
  // A negative low half is added with its sign, borrowing from the high half.
  LE_WriteWord(settings.data() + 90, 600);
  LE_WriteWord(settings.data() + 96, static_cast<WORD>(-1));
  // 600 shifted up is 0x02580000, and adding -1 turns it into 0x0257FFFF. Joining the halves with
  // OR would give 0x0258FFFF.
  EXPECT_EQ(Get(14).value, 0x0257FFFFu);

  settings[92] = 0x77;  // dmColor sits between the two fields
  // The halves differ so that swapping them would show. The marker at 92 proves that the write
  // does not run across the bytes between the fields.
  ASSERT_EQ(Set(14, DMA_TYPE_DWORD, 4, (300u << 16) | 600u), DMA_OK);
  EXPECT_EQ(Word(90), 300);
  EXPECT_EQ(Word(96), 600);
  EXPECT_EQ(settings[92], 0x77);
  // Settings 20 and 21 read the two fields one at a time and confirm the split.
  EXPECT_EQ(Get(20).value, 300u);
  EXPECT_EQ(Get(21).value, 600u);
}

TEST_F(ValueAccess, SharedWordBytesAreMaskedNotShifted) {
  // The four bytes form the little-endian word 0x78563412, shared by 392, 393 and 394.
  settings[356] = 0x12;
  settings[357] = 0x34;
  settings[358] = 0x56;
  settings[359] = 0x78;
  // 393 owns the second byte, so the caller passes 0x12 already in place as 0x1200. The byte 0x34
  // is replaced and the other three stay.
  ASSERT_EQ(Set(393, DMA_TYPE_DWORD, 4, 0x1200), DMA_OK);
  EXPECT_EQ(Dword(356), 0x78561212u);
  EXPECT_EQ(Get(393).value, 0x1200u);
  EXPECT_EQ(Get(392).value, 0x12u);
  EXPECT_EQ(Get(394).value, 0x560000u);
  // 403 owns the third byte of the word at 368. The 0xFF above it lies outside the mask and is
  // dropped.
  ASSERT_EQ(Set(403, DMA_TYPE_DWORD, 4, 0xFFAB0000), DMA_OK);
  EXPECT_EQ(Dword(368), 0x00AB0000u);
  // 398 owns the lowest byte of its word, so just 0x01 of the value arrives.
  ASSERT_EQ(Set(398, DMA_TYPE_DWORD, 4, 0xFFFFFF01), DMA_OK);
  EXPECT_EQ(Dword(364), 0x00000001u);
}

TEST_F(ValueAccess, FlagsOfTheFlagRanges) {
  // Bit 0 belongs to 1281 and starts out set, so the first write must visibly clear it.
  LE_WriteDword(settings.data() + 288, 0x1);
  // Only the first byte of the value counts.
  ASSERT_EQ(Set(1281, DMA_TYPE_FLAG, 4, 0x100), DMA_OK);
  EXPECT_EQ(Dword(288), 0u);
  // A first byte other than 0 sets the bit, and the read then reports a plain 1, not the 2 that
  // was written.
  ASSERT_EQ(Set(1281, DMA_TYPE_FLAG, 4, 2), DMA_OK);
  EXPECT_EQ(Dword(288), 1u);
  Read r = Get(1281);
  EXPECT_EQ(r.type, DMA_TYPE_FLAG);
  EXPECT_EQ(r.size, 4u);
  EXPECT_EQ(r.value, 1u);
  // Without a reported type the size is not checked.
  EXPECT_EQ(Set(1281, DMA_TYPE_FLAG, 1, 0), DMA_OK);
  EXPECT_EQ(Set(1281, DMA_TYPE_FLAG, 0, 1), DMA_OK);
  EXPECT_EQ(Dword(288), 1u);

  // 1284 is stored inverted and written by bit 0: 2 sets its bit and reads 0.
  ASSERT_EQ(Set(1284, DMA_TYPE_FLAG, 4, 2), DMA_OK);
  EXPECT_EQ(Dword(288), 0x9u);
  r = Get(1284);
  EXPECT_EQ(r.type, DMA_TYPE_DWORD);
  EXPECT_EQ(r.value, 0u);
  // Bit 0 of the value is now 1, so the inverted bit is cleared and the setting reads as 1. The
  // reported type is accepted for writing as well.
  ASSERT_EQ(Set(1284, DMA_TYPE_DWORD, 4, 1), DMA_OK);
  EXPECT_EQ(Dword(288), 0x1u);
  EXPECT_EQ(Get(1284).value, 1u);
  // Unlike 1281 this setting has a reported type, and that is enough to make the size count.
  EXPECT_EQ(Set(1284, DMA_TYPE_DWORD, 2, 1), DMA_ERR_SIZE);

  // 1296 is delivered as a byte and written as a byte or as a full flag.
  r = Get(1296);
  EXPECT_EQ(r.type, DMA_TYPE_BYTE);
  EXPECT_EQ(r.size, 1u);
  EXPECT_EQ(Set(1296, DMA_TYPE_BYTE, 1, 1), DMA_OK);
  EXPECT_EQ(Dword(288) & (1u << 15), 1u << 15);
  // The size must match the type the caller names: 1 for a byte and 4 for a flag. Mixing the two
  // fails although both types are allowed.
  EXPECT_EQ(Set(1296, DMA_TYPE_BYTE, 4, 1), DMA_ERR_SIZE);
  EXPECT_EQ(Set(1296, DMA_TYPE_FLAG, 1, 1), DMA_ERR_SIZE);
  EXPECT_EQ(Set(1296, DMA_TYPE_FLAG, 4, 0), DMA_OK);
  EXPECT_EQ(Dword(288) & (1u << 15), 0u);
  EXPECT_EQ(Set(1296, DMA_TYPE_WORD, 2, 1), DMA_ERR_TYPE);

  // Flags of the printer settings and whole words outside the flag ranges.
  ASSERT_EQ(Set(4640, DMA_TYPE_FLAG, 4, 1), DMA_OK);
  EXPECT_EQ(LE_ReadDword(printer.data() + 2988), 0x80000000u);
  // 5168 is stored as a whole word, so 0x10002 survives unchanged instead of shrinking to one bit,
  // and its size is checked.
  ASSERT_EQ(Set(5168, DMA_TYPE_FLAG, 4, 0x10002), DMA_OK);
  EXPECT_EQ(LE_ReadDword(printer.data() + 3980), 0x10002u);
  EXPECT_EQ(Set(5168, DMA_TYPE_FLAG, 2, 1), DMA_ERR_SIZE);
}

TEST_F(ValueAccess, TypeAndSizeChecks) {
  struct Case {
    WORD id;
    WORD type;
    INT size;
    WORD result;
  };
  // Setting 7 shows that a type of equal width is still refused. Setting 264 is stored as a byte
  // and reported as a word, so it takes either, each with its own size, while 4 bytes fit neither.
  const Case cases[] = {
      {7, DMA_TYPE_SHORT, 2, DMA_OK},
      {7, DMA_TYPE_WORD, 2, DMA_ERR_TYPE},
      {7, DMA_TYPE_SHORT, 4, DMA_ERR_SIZE},
      {264, DMA_TYPE_BYTE, 1, DMA_OK},
      {264, DMA_TYPE_WORD, 2, DMA_OK},
      {264, DMA_TYPE_WORD, 1, DMA_ERR_SIZE},
      {264, DMA_TYPE_DWORD, 4, DMA_ERR_TYPE},
      {346, DMA_TYPE_WORD, 2, DMA_ERR_TYPE},
      {1825, DMA_TYPE_LONG, 4, DMA_OK},
      {306, DMA_TYPE_INT, 4, DMA_OK},
      {306, DMA_TYPE_INT, 2, DMA_ERR_SIZE},
      {6, DMA_TYPE_DWORD, 4, DMA_OK},
      {6, 7, 4, DMA_ERR_TYPE},
  };
  for (const Case& c : cases) EXPECT_EQ(Set(c.id, c.type, c.size, 1), c.result) << c.id << "/" << c.type;
  // A byte written as a 16-bit value keeps its low byte only.
  ASSERT_EQ(Set(264, DMA_TYPE_WORD, 2, 0x1234), DMA_OK);
  EXPECT_EQ(settings[300], 0x34);
  // The high byte 0x12 must not spill into the neighbour at 301.
  EXPECT_EQ(settings[301], 0);
}

TEST_F(ValueAccess, FontRecords) {
  LOGFONTW font{};
  font.lfHeight = -40;
  // Escapement and orientation are given the same angle because the read of 311 further down fails
  // when they differ.
  font.lfEscapement = 450;
  font.lfOrientation = 450;
  font.lfWeight = 700;
  font.lfItalic = 1;
  // Copies five characters and the terminator, 12 bytes in all.
  std::memcpy(font.lfFaceName, TEXT("Arial"), 12);
  const LOGFONTW* p = &font;
  // As with texts, the value is the address of a pointer to the record. 92 is the size of
  // LOGFONTW.
  ASSERT_EQ(dma_SetValue(304, settings.data(), printer.data(), DMA_TYPE_FONT, 92, &p), DMA_OK);
  Read r = Get(304);
  EXPECT_EQ(r.type, DMA_TYPE_FONT);
  EXPECT_EQ(r.size, 92u);
  EXPECT_EQ(r.value, 588u);
  // 306, 307, 308, 311 and 305 read single members of the record just stored, so these checks also
  // confirm its layout inside the settings.
  EXPECT_EQ(static_cast<LONG>(Get(306).value), -40);
  EXPECT_EQ(Get(307).value, 700u);
  EXPECT_EQ(Get(308).value, 1u);
  EXPECT_EQ(Get(311).value, 450u);
  EXPECT_EQ(Get(305).size, 12u);
  // The size is an upper bound only: the record is always copied whole.
  std::memset(settings.data() + 588, 0, 92);
  ASSERT_EQ(dma_SetValue(357, settings.data(), printer.data(), DMA_TYPE_FONT, 0, &p), DMA_OK);
  // The weight lies 16 bytes into LOGFONTW, which puts this second record at 816. Finding 700
  // there proves the copy took place despite size 0.
  EXPECT_EQ(LE_ReadDword(settings.data() + 832), 700u);
  EXPECT_EQ(Get(358).size, 12u);
  EXPECT_EQ(dma_SetValue(304, settings.data(), printer.data(), DMA_TYPE_FONT, 93, &p), DMA_ERR_TOO_LONG);
  const LOGFONTW* null = nullptr;
  EXPECT_EQ(dma_SetValue(304, settings.data(), printer.data(), DMA_TYPE_FONT, 92, &null), DMA_ERR_FAILED);
}

TEST_F(ValueAccess, AnglesMirrorIntoOrientation) {
  // One write has to fill both words, escapement at 596 and orientation at 600, or the next read
  // would fail.
  ASSERT_EQ(Set(311, DMA_TYPE_INT, 4, 900), DMA_OK);
  EXPECT_EQ(Dword(596), 900u);
  EXPECT_EQ(Dword(600), 900u);
  EXPECT_EQ(Get(311).value, 900u);
  // 310 changes just one word of the pair, so 0 now stands against 900 and 311 has no single
  // answer. Writing 311 again brings the words back together.
  ASSERT_EQ(Set(310, DMA_TYPE_INT, 4, 0), DMA_OK);
  EXPECT_EQ(Get(311).result, DMA_ERR_FAILED);
  ASSERT_EQ(Set(311, DMA_TYPE_INT, 4, 0xFFFFFF00), DMA_OK);
  EXPECT_EQ(Get(311).value, 0xFFFFFF00u);

  // 364 mirrors too, and its read has no such check.
  ASSERT_EQ(Set(364, DMA_TYPE_INT, 4, 1800), DMA_OK);
  EXPECT_EQ(Dword(824), 1800u);
  EXPECT_EQ(Dword(828), 1800u);
  // 363 does not disturb the word that 364 is read from, so 364 still answers 1800.
  ASSERT_EQ(Set(363, DMA_TYPE_INT, 4, 5), DMA_OK);
  EXPECT_EQ(Get(364).value, 1800u);
}

TEST_F(ValueAccess, Setting267DrivesSetting325) {
  // Indexed by the value written to 267. For example 7 must store 4 in the byte of 325 at offset
  // 686.
  const WORD expected325[] = {0, 3, 4, 3, 2, 1, 1, 4, 2};
  for (WORD v = 0; v < 9; ++v) {
    // A marker that is not in the table shows that the derived byte is really written each time,
    // including when the expected value is 0.
    settings[686] = 0xEE;
    ASSERT_EQ(Set(267, DMA_TYPE_BYTE, 1, v), DMA_OK) << v;
    EXPECT_EQ(settings[308], v);
    EXPECT_EQ(settings[686], expected325[v]) << v;
  }
  settings[686] = 0xEE;
  // 9 is one past the last valid choice. The setting's own byte is stored before the choice is
  // looked up, so the error does not undo it.
  EXPECT_EQ(Set(267, DMA_TYPE_BYTE, 1, 9), DMA_ERR_FAILED);
  EXPECT_EQ(settings[308], 9) << "267 keeps its new value";
  EXPECT_EQ(settings[686], 0xEE);
  // Given as a 16-bit value the whole value selects the column.
  EXPECT_EQ(Set(267, DMA_TYPE_WORD, 2, 0x0107), DMA_ERR_FAILED);
  EXPECT_EQ(settings[308], 7);
  EXPECT_EQ(settings[686], 0xEE);
  ASSERT_EQ(Set(267, DMA_TYPE_WORD, 2, 7), DMA_OK);
  EXPECT_EQ(settings[686], 4);
}

// Every writable setting, written over a block of noise: exactly its own bytes
// (and those of the settings derived from it) change, and reading it gives back
// what was written.
TEST_F(ValueAccess, EverySettingWritesOnlyItsOwnBytesAndReadsBack) {
  // A fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 noise(1234);
  // The table ends its ranges with a null pEntries and its rows with identifier 0. A row added to
  // it is tested here without further work, provided that the values chosen below suit it.
  for (const DmaIdRange* range = g_DmaIdRanges; range->pEntries != nullptr; ++range) {
    for (const DmaIdEntry* row = range->pEntries; row->wId != 0; ++row) {
      for (auto& b : settings) b = static_cast<BYTE>(noise());
      for (auto& b : printer) b = static_cast<BYTE>(noise());
      // The staple and punch codes need a valid orientation and edge.
      LE_WriteWord(settings.data() + 76, 1);
      settings[379] = 1;
      const std::vector<BYTE> oldSettings = settings;
      const std::vector<BYTE> oldPrinter = printer;

      const WORD id = row->wId;
      WORD result = 0;
      ULONGLONG written = 0;
      std::basic_string<WCHAR> text;
      LOGFONTW font{};
      switch (row->wType) {
        case DMA_TYPE_TEXT:
          // The longest text that fits: a capacity of 66 gives 32 characters, and an odd 49 gives
          // 23, which take 48 bytes with the terminator.
          text.assign(row->dwCapacity / 2 - 1, u'x');
          result = SetText(id, text, static_cast<INT>(row->dwCapacity));
          break;
        case DMA_TYPE_FONT: {
          font.lfHeight = 12;
          font.lfFaceName[0] = u'F';
          const LOGFONTW* p = &font;
          result = dma_SetValue(id, settings.data(), printer.data(), DMA_TYPE_FONT, 92, &p);
          break;
        }
        case DMA_TYPE_FLAG:
          // The noise decides the flag, so over the many rows both setting and clearing can occur.
          written = (oldSettings[0] & 1) ? 1 : 0;
          result = Set(id, DMA_TYPE_FLAG, 4, written);
          break;
        case DMA_TYPE_BYTE:
          // 267, 320 and 341 derive another setting from their value and refuse ones they cannot
          // map, so 0xA5 would not do for them.
          written = id == 267 ? 7 : (id == 320 || id == 341) ? 1 : 0xA5;
          result = Set(id, DMA_TYPE_BYTE, 1, written);
          break;
        case DMA_TYPE_SHORT:
        case DMA_TYPE_WORD:
          written = 0x2345;
          result = Set(id, row->wType, 2, written);
          break;
        default:
          written = 0x01234567;
          // These settings read back one byte in place, so the expectation is cut down in the same
          // way: for 393, 0x01234567 becomes 0x4500.
          if (id >= 392 && id <= 403) written &= 0xFFu << (8 * ((id - 392) % 3));
          // 1284 can read back nothing but 0 or 1.
          if (id == 1284) written = 1;
          result = Set(id, row->wType, 4, written);
          break;
      }
      ASSERT_EQ(result, DMA_OK) << id;

      // Starts from the blocks after the write and puts the old bytes back where this setting was
      // allowed to write. Whatever still differs from the snapshot was changed outside that
      // footprint.
      std::vector<BYTE> expectedSettings = settings;
      std::vector<BYTE> expectedPrinter = printer;
      RestoreFootprint(*row, range->wBlock, oldSettings, expectedSettings, oldPrinter, expectedPrinter);
      EXPECT_TRUE(expectedSettings == oldSettings) << id << ": a byte outside the setting changed";
      EXPECT_TRUE(expectedPrinter == oldPrinter) << id << ": a byte outside the setting changed";

      const Read r = Get(id);
      ASSERT_EQ(r.result, DMA_OK) << id;
      EXPECT_EQ(r.block, range->wBlock) << id;
      if (row->wType == DMA_TYPE_TEXT) {
        // The size covers whole 2-byte units, so an odd capacity of 49 is expected to report 48.
        EXPECT_EQ(r.size, row->dwCapacity & ~1u) << id;
        // A capacity of 2 leaves room for the terminator alone, so the first unit is then 0.
        EXPECT_EQ(LE_ReadWord(Block(r.block) + r.value), text.empty() ? 0 : u'x') << id;
      } else if (row->wType == DMA_TYPE_FONT) {
        // The height is the first member of the record, so the 12 written there appears directly
        // at the reported offset.
        EXPECT_EQ(LE_ReadDword(Block(r.block) + r.value), 12u) << id;
      } else {
        const DWORD width = r.size;
        // Compares in the delivered width, which may differ from the stored one. The test for 8
        // avoids a shift by 64, which is undefined.
        const ULONGLONG mask = width >= 8 ? ~0ull : ((1ull << (8 * width)) - 1);
        EXPECT_EQ(r.value & mask, written & mask) << id;
      }
    }
  }
}

}  // namespace
