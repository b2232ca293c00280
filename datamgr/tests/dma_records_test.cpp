// Stored records of the three builds: sizes and layouts, the enumeration of
// public identifiers, watermarks, cover texts, margins and fax recipients
// between the caller's lists and the settings, the fax count and the user
// record.
#include "dma_builds.h"
#include "old_item_map.h"

namespace dma_test {
namespace {

class StoredRecords : public DmaBuildTest {
 protected:
  void SetUp() override {
    DmaBuildTest::SetUp();
    watermarks.Resize(3, StructSize(2));
    covers.Resize(2, StructSize(3));
    margins.Resize(2, StructSize(4));
    entries.Resize(3, StructSize(5));
    Attach();
  }
  void Attach() {
    context.watermarks = watermarks.View();
    context.coverTexts = covers.View();
    context.margins = margins.View();
    context.faxEntries = entries.View();
  }
  // A record's name in this build's text.
  void Name(CallerList& list, DWORD index, const std::string& name, BYTE flag) {
    PutText(list.Record(index), name);
    list.flags[index] = flag;
  }
  void FaxCount(WORD count) {
    ASSERT_EQ(fn.setString(&context, 0xA001, "", 1), 1);  // writes the signature
    LE_WriteWord(faxList.data() + (B().ansi ? 8 : 16), count);
  }

  CallerList watermarks;
  CallerList covers;
  CallerList margins;
  CallerList entries;
};

TEST_P(StoredRecords, StructSizes) {
  for (INT target = 2; target <= 6; ++target) EXPECT_EQ(fn.queryStructSize(target), static_cast<INT>(StructSize(target)));
  EXPECT_EQ(fn.queryStructSize(1), 0);
  EXPECT_EQ(fn.queryStructSize(7), 0);
}

TEST_P(StoredRecords, EnumerationOfPublicIdentifiers) {
  DWORD count = 0;
  EXPECT_EQ(fn.enumIds(&context, 4, &count, nullptr), -5);
  ASSERT_EQ(count, 4u);
  // The kind word keeps the caller's bits above the two low ones.
  std::vector<DWORD> pairs(8, 0xFFFFFFFF);
  EXPECT_EQ(fn.enumIds(&context, 4, &count, pairs.data()), 1);
  const WORD margins4[] = {1827, 1828, 1826, 1825};
  for (int i = 0; i < 4; ++i) {
    WORD old = 0;
    ASSERT_TRUE(UTIL_TranslateToOldItemId(margins4[i], &old));
    EXPECT_EQ(pairs[2 * i], old);
    EXPECT_EQ(pairs[2 * i + 1], 0xFFFFFFFCu);
  }
  // Too small an output.
  count = 3;
  EXPECT_EQ(fn.enumIds(&context, 4, &count, pairs.data()), -5);
  EXPECT_EQ(fn.enumIds(&context, 7, &count, pairs.data()), -19);
  EXPECT_EQ(fn.enumIds(&context, 4, nullptr, pairs.data()), -10);

  // The whole table: the first pair wins, so 5159 reports 0x0427.
  count = 0;
  ASSERT_EQ(fn.enumIds(&context, 1, &count, nullptr), -5);
  ASSERT_GT(count, 700u);
  pairs.assign(2 * static_cast<size_t>(count), 0);
  ASSERT_EQ(fn.enumIds(&context, 1, &count, pairs.data()), 1);
  bool saw427 = false;
  for (DWORD i = 0; i < count; ++i) {
    EXPECT_NE(pairs[2 * i], 0x9001u);
    if (pairs[2 * i] == 0x0427) {
      saw427 = true;
      EXPECT_EQ(pairs[2 * i + 1], 1u) << "a text";
    }
    if (pairs[2 * i] == 304) {
      EXPECT_EQ(pairs[2 * i + 1], 2u) << "a font";
    }
    if (pairs[2 * i] == 7) {
      EXPECT_EQ(pairs[2 * i + 1], 0u) << "a number";
    }
  }
  EXPECT_TRUE(saw427);
  // Watermark records: nine fields, all with public identifiers.
  count = 0;
  EXPECT_EQ(fn.enumIds(&context, 2, &count, nullptr), -5);
  EXPECT_EQ(count, 9u);
}

TEST_P(StoredRecords, WatermarksByName) {
  Name(watermarks, 0, "Draft", DMA_RECORD_DELETED);
  Name(watermarks, 1, "Draft", DMA_RECORD_USED);
  Name(watermarks, 2, "Other", DMA_RECORD_USED);
  // The font at the end of the record, its face at the font's face offset.
  const DWORD fontAt = B().ansi ? 112 : 216;
  const DWORD faceAt = fontAt + (B().ansi ? 18 : 28);
  PutText(watermarks.Record(1) + fontAt + faceAt - fontAt, "Arial");
  LE_WriteWord(watermarks.Record(1) + (B().ansi ? 108 : 210), 77);  // 303
  ASSERT_EQ(fn.accessible(&context, 2, "Draft"), 1);
  EXPECT_EQ(FieldText(297), "Draft");
  EXPECT_EQ(FieldText(305), "Arial");
  EXPECT_EQ(LE_ReadWord(Field(303)), 77);
  EXPECT_EQ(fn.accessible(&context, 2, "Missing"), -22);
  EXPECT_EQ(fn.accessible(&context, 9, "Draft"), -19);

  // Store the settings into the existing "Other", then under a new name.
  ASSERT_EQ(Set(303, DMA_TYPE_WORD, 2, 5), DMA_OK);
  ASSERT_EQ(fn.apply(&context, 2, 0, "Other"), 1);
  EXPECT_EQ(LE_ReadWord(watermarks.Record(2) + (B().ansi ? 108 : 210)), 5);
  EXPECT_EQ(StoredText(watermarks.Record(2), 66), "Other");
  EXPECT_EQ(fn.apply(&context, 2, 0, "Nothing"), -22);
  EXPECT_EQ(fn.apply(&context, 2, 2, "Other"), -23);
  ASSERT_EQ(fn.apply(&context, 2, 1, "Last"), 1);
  EXPECT_EQ(StoredText(watermarks.Record(2), 66), "Last");
  EXPECT_EQ(watermarks.flags[2], DMA_RECORD_USED);
  // A name that does not fit its field with the terminator.
  EXPECT_EQ(fn.apply(&context, 2, 1, std::string(33, 'n').c_str()), -10);

  // The name of a record, sized by the caller.
  DWORD length = 0;
  EXPECT_EQ(fn.getName(watermarks.Record(1), 2, &length, nullptr), -5);
  EXPECT_EQ(length, 6u);
  char out[16];
  ASSERT_EQ(fn.getName(watermarks.Record(1), 2, &length, out), 1);
  EXPECT_STREQ(out, "Draft");
  EXPECT_EQ(fn.getName(watermarks.Record(1), 5, &length, out), -19);

  // Deleting finds records of any flag; a deleted record is not loaded.
  ASSERT_EQ(fn.remove(&context, 2, "Draft"), 1);
  EXPECT_EQ(watermarks.flags[0], DMA_RECORD_DELETED);
  EXPECT_EQ(fn.remove(&context, 2, "Nope"), -22);
  EXPECT_EQ(fn.remove(&context, 5, "Draft"), -19);
}

TEST_P(StoredRecords, CoverTextsRoundTrip) {
  ASSERT_EQ(fn.setStringStrLength(&context, 1821 - 1793 + 513, "Body text"), 1);
  ASSERT_EQ(fn.apply(&context, 3, 1, "Cover"), 1);
  EXPECT_EQ(StoredText(covers.Record(1), 82), "Cover");
  EXPECT_EQ(StoredText(covers.Record(1) + (B().ansi ? 82 : 164), 418), "Body text");
  ASSERT_EQ(fn.setStringStrLength(&context, 1821 - 1793 + 513, "Changed"), 1);
  ASSERT_EQ(fn.accessible(&context, 3, "Cover"), 1);
  EXPECT_EQ(FieldText(1821), "Body text");
  EXPECT_EQ(FieldText(1819), "Cover");
  EXPECT_EQ(fn.accessible(&context, 3, "cover"), -22) << "names compare byte for byte";
}

TEST_P(StoredRecords, PaperMarginsByCode) {
  LE_WriteWord(Field(7), 1);  // portrait
  const DWORD at = B().ansi ? 2 : 4;
  LE_WriteWord(margins.Record(0), 9);
  margins.flags[0] = DMA_RECORD_USED;
  for (int i = 0; i < 4; ++i) LE_WriteDword(margins.Record(0) + at + 4 * i, static_cast<DWORD>(10 + i));
  ASSERT_EQ(fn.accessible(&context, 4, "9"), 1);
  // Portrait: the caller's order is (s0, s1, s3, s2) in 1827, 1828, 1826, 1825.
  EXPECT_EQ(LE_ReadDword(Field(1827)), 10u);
  EXPECT_EQ(LE_ReadDword(Field(1828)), 11u);
  EXPECT_EQ(LE_ReadDword(Field(1826)), 13u);
  EXPECT_EQ(LE_ReadDword(Field(1825)), 12u);
  EXPECT_EQ(fn.accessible(&context, 4, "10"), -21);

  LE_WriteWord(margins.Record(0), 8);
  EXPECT_EQ(fn.apply(&context, 4, 0, "9"), -21);
  // Mode 1 stores into the last record, then refuses the paper code "0".
  EXPECT_EQ(fn.apply(&context, 4, 1, "0"), -10);
  EXPECT_EQ(margins.flags[1], DMA_RECORD_USED);
  EXPECT_EQ(LE_ReadDword(margins.Record(1) + at + 12), 13u) << "back in stored order";
  EXPECT_EQ(LE_ReadWord(margins.Record(1)), 0) << "no code written";
  for (const char* bad : {"", "123456", "65536", "12a", "-1"}) EXPECT_EQ(fn.apply(&context, 4, 1, bad), -10) << bad;
  ASSERT_EQ(fn.apply(&context, 4, 1, "65535"), 1);
  EXPECT_EQ(LE_ReadWord(margins.Record(1)), 65535);
  ASSERT_EQ(fn.apply(&context, 4, 0, "65535"), 1);
  // A bad orientation cannot order the margins.
  LE_WriteWord(Field(7), 3);
  EXPECT_EQ(fn.accessible(&context, 4, "65535"), -10);
}

TEST_P(StoredRecords, FaxRecipientsByPosition) {
  FaxCount(2);
  entries.flags[0] = DMA_RECORD_USED;
  entries.flags[1] = DMA_RECORD_DELETED;
  PutText(entries.Record(0) + 2, "0123");  // 1795
  PutText(entries.Record(0) + (B().ansi ? 263 : 516), "ext");  // 1813, a 10-byte setting
  auto position = [](ULONG_PTR p) { return reinterpret_cast<LPCSTR>(p); };
  ASSERT_EQ(fn.accessible(&context, 5, position(0x10001)), 1) << "the low 16 bits are the position";
  EXPECT_EQ(FieldText(1795), "0123");
  EXPECT_EQ(FieldText(1813), "ext");
  EXPECT_EQ(fn.accessible(&context, 5, position(2)), -20) << "marked only deleted";
  EXPECT_EQ(fn.accessible(&context, 5, position(0)), -20);
  EXPECT_EQ(fn.accessible(&context, 5, position(3)), -20) << "past the fax list's count";

  ASSERT_EQ(fn.setStringStrLength(&context, 1795 - 1793 + 513, "555"), 1);
  ASSERT_EQ(fn.apply(&context, 5, 0, position(2)), 1);
  EXPECT_EQ(StoredText(entries.Record(1) + 2, 258), "555");
  EXPECT_EQ(entries.flags[1], DMA_RECORD_USED);
  // Mode 1 takes the last record, which must lie within the fax list's count.
  EXPECT_EQ(fn.apply(&context, 5, 1, nullptr), -20);
  FaxCount(3);
  ASSERT_EQ(fn.apply(&context, 5, 1, nullptr), 1);
  EXPECT_EQ(StoredText(entries.Record(2) + 2, 258), "555");
  // A position within the fax list but past the caller's records.
  FaxCount(5);
  EXPECT_EQ(fn.accessible(&context, 5, position(4)), -20);
  EXPECT_EQ(fn.apply(&context, 5, 0, position(4)), -20);
}

TEST_P(StoredRecords, RefusedListsWriteNothing) {
  const std::vector<BYTE> before = settings;
  // No fax list.
  context.pFaxList = nullptr;
  EXPECT_EQ(fn.setFaxNum(&context, 1, FALSE), -10);
  EXPECT_EQ(fn.accessible(&context, 5, reinterpret_cast<LPCSTR>(1)), -10);
  EXPECT_EQ(fn.apply(&context, 5, 1, nullptr), -10);
  context.pFaxList = faxList.data();
  // An empty list has no last record.
  watermarks.Resize(0, StructSize(2));
  covers.Resize(0, StructSize(3));
  margins.Resize(0, StructSize(4));
  entries.Resize(0, StructSize(5));
  Attach();
  EXPECT_EQ(fn.apply(&context, 2, 1, "x"), -22);
  EXPECT_EQ(fn.apply(&context, 3, 1, "x"), -22);
  EXPECT_EQ(fn.apply(&context, 4, 1, "1"), -21);
  EXPECT_EQ(fn.apply(&context, 5, 1, nullptr), -20);
  // A record size below the target's: every store would run past the array.
  watermarks.Resize(2, StructSize(2) - 1);
  Name(watermarks, 0, "Draft", DMA_RECORD_USED);
  Attach();
  EXPECT_EQ(fn.accessible(&context, 2, "Draft"), -10);
  EXPECT_EQ(fn.apply(&context, 2, 1, "Draft"), -10);
  EXPECT_EQ(fn.remove(&context, 2, "Draft"), -10);
  EXPECT_EQ(settings, before);
}

TEST_P(StoredRecords, FaxCount) {
  WORD count = 0;
  EXPECT_EQ(fn.getFaxNum(faxList.data(), &count), -10) << "no signature";
  FaxCount(0);
  LE_WriteWord(Field(380), 2);
  EXPECT_EQ(fn.setFaxNum(&context, -3, TRUE), -10);
  EXPECT_EQ(LE_ReadWord(Field(380)), 2);
  ASSERT_EQ(fn.setFaxNum(&context, 3, TRUE), 1);
  EXPECT_EQ(LE_ReadWord(Field(380)), 5);
  ASSERT_EQ(fn.getFaxNum(faxList.data(), &count), 1);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(fn.setFaxNum(&context, -1, FALSE), -10);
  EXPECT_EQ(fn.setFaxNum(&context, 0x10000, FALSE), -10);
  ASSERT_EQ(fn.setFaxNum(&context, 1, FALSE), 1);
  EXPECT_EQ(LE_ReadWord(Field(380)), 1);
  EXPECT_EQ(fn.getFaxNum(nullptr, &count), -10);
  EXPECT_EQ(fn.setFaxNum(nullptr, 1, FALSE), -10);
}

TEST_P(StoredRecords, UserRecordOutAndIn) {
  const DWORD size = B().userRecordSize;
  DWORD length = 0;
  EXPECT_EQ(fn.getUser(&context, nullptr, &length), -5);
  EXPECT_EQ(length, size);
  length = 1;
  EXPECT_EQ(fn.getUser(&context, nullptr, &length), -10);
  std::vector<BYTE> record(size, 0xCC);
  length = size - 1;
  EXPECT_EQ(fn.getUser(&context, record.data(), &length), -5);

  std::strcpy(context.szModelName, "A model name longer than thirty-two characters");
  LE_WriteWord(Field(8203), 0x2186);
  LE_WriteWord(Field(5178), 4);
  Field(5183)[0] = 9;
  PutText(Field(5185), "last");
  length = size;
  ASSERT_EQ(fn.getUser(&context, record.data(), &length), 1);
  EXPECT_EQ(LE_ReadWord(record.data()), 3);
  EXPECT_EQ(StoredText(record.data() + 8, B().ansi ? 32 : 64), std::string(context.szModelName).substr(0, 31));
  EXPECT_EQ(LE_ReadWord(record.data() + 2), 0x2186);
  EXPECT_EQ(LE_ReadWord(record.data() + (B().ansi ? 325 : 640)), 4);
  EXPECT_EQ(record[B().ansi ? 452 : 892], 9);
  EXPECT_EQ(StoredText(record.data() + (B().ansi ? 478 : 944), 34), "last");
  EXPECT_EQ(LE_ReadWord(record.data() + (B().ansi ? 40 : 72)), 0) << "part lengths stay 0";

  // Back in over cleared printer settings.
  std::fill(printer.begin(), printer.end(), 0);
  ASSERT_EQ(fn.setUser(&context, record.data()), 1);
  EXPECT_EQ(LE_ReadWord(Field(8203)), 0x2186);
  EXPECT_EQ(LE_ReadWord(Field(5178)), 4);
  EXPECT_EQ(Field(5183)[0], 9);
  EXPECT_EQ(FieldText(5185), "last");
  EXPECT_EQ(fn.setUser(&context, nullptr), -10);
  LE_WriteWord(record.data(), 4);
  EXPECT_EQ(fn.setUser(&context, record.data()), -10);
}

TEST_P(StoredRecords, OlderUserRecordsAreConverted) {
  // Version 1: 5147 (the last of its six fields) at 226 wide, 118 ANSI.
  struct Case {
    WORD version;
    DWORD size;
    DWORD at5147;
    WORD conversion;  // setting 5163
    WORD expected5178;
  };
  const Case cases[] = {
      {1, B().ansi ? 247u : 484u, B().ansi ? 118u : 226u, 1, 7},
      {1, B().ansi ? 247u : 484u, B().ansi ? 118u : 226u, 0, 0},
      {2, B().ansi ? 284u : 556u, B().ansi ? 74u : 136u, 1, 7},
      {3, B().userRecordSize, B().ansi ? 74u : 136u, 1, 4},
  };
  for (const Case& c : cases) {
    std::fill(printer.begin(), printer.end(), 0);
    LE_WriteWord(Field(5163), c.conversion);
    // An exact-size record of its version: nothing past it is read.
    std::vector<BYTE> record(c.size, 0);
    LE_WriteWord(record.data(), c.version);
    PutText(record.data() + c.at5147, "share");
    if (c.version == 3) LE_WriteWord(record.data() + (B().ansi ? 325 : 640), 4);
    ASSERT_EQ(fn.setUser(&context, record.data()), 1) << c.version;
    EXPECT_EQ(FieldText(5147), "share") << c.version;
    EXPECT_EQ(LE_ReadWord(Field(5178)), c.expected5178) << c.version << "/" << c.conversion;
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, StoredRecords, ::testing::ValuesIn(kBuilds), BuildName);

}  // namespace
}  // namespace dma_test
