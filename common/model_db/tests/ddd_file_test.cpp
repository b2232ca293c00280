// The container: opening a pair, the header and its version text, the
// property block, strings and the string cache, sections, and closing.
#include <cstring>
#include <sstream>

#include "ddd_test_support.h"

using namespace ddd_test;

namespace {

// Reads the hand-written hex notation of handmade.hex.
Bytes ReadHexFixture(const std::string& path) {
  // A file that cannot be opened gives no lines and so an empty result, which the size check in
  // the first test catches.
  std::ifstream in(path);
  Bytes bytes;
  std::string line;
  while (std::getline(in, line)) {
    // Everything from '#' on is dropped. Without a '#', find answers npos and substr keeps the
    // whole line.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string word;
    while (words >> word) {
      // A word such as "@228" adds no byte; it checks that exactly 228 bytes precede it, so a
      // miscounted line is reported where it occurs.
      if (word[0] == '@') {
        EXPECT_EQ(bytes.size(), std::stoul(word.substr(1))) << "layout check " << word;
      } else if (word.rfind("0*", 0) == 0) {
        bytes.insert(bytes.end(), std::stoul(word.substr(2)), 0);
      } else {
        bytes.push_back(static_cast<BYTE>(std::stoul(word, nullptr, 16)));
      }
    }
  }
  return bytes;
}

Bytes Handmade() {
  return ReadHexFixture(std::string(KEST_DDD_SOURCES) + "/handmade.hex");
}

class DddFile : public DddTest {};

TEST_F(DddFile, HandWrittenBytesPinTheEncoding) {
  const Bytes bytes = Handmade();
  // The size is asserted first, since every later expectation depends on the exact layout of these
  // bytes.
  ASSERT_EQ(bytes.size(), 534u);
  WriteWindowsFile(TEXT("C:\\HAND.DDD"), bytes);
  {
    OpenContext db(TEXT("C:\\HAND.DDD"));
    ASSERT_NE(db.context, nullptr);
    EXPECT_EQ(db.main()->level, 1280u);  // 00 00 05 00 big-endian
    EXPECT_EQ(db.main()->version, (1u << 24) + (2u << 16) + 3u);
    // The header names no companion, so its structure exists in the context but was never opened.
    EXPECT_EQ(db.companion()->open, 0u);
    EXPECT_EQ(DDD_GetPropertyValue(db.main(), 4, 2, 0), 99u);
    EXPECT_EQ(DDD_GetPropertyValue(db.main(), 5, 1, 0), 2u);
    EXPECT_EQ(PropertyText(db.main(), 17), W(u"Hi"));
    EXPECT_EQ(PropertyText(db.main(), 18), W(u"Text from library one"));

    // The directory at 228 + L leads to the one pairs record.
    EXPECT_EQ(DDD_GetRecordCount(db.main(), DDD_REC_PAIRS), 1);
    Record pairs;
    ASSERT_EQ(DDD_ReadRecord(TRUE, db.main(), db.companion(), DDD_REC_PAIRS, 7, 0, &pairs.p), DDD_OK);
    EXPECT_EQ(pairs.as<DddPairsRecord>()->first.wFirst, 1234);
    EXPECT_EQ(pairs.as<DddPairsRecord>()->first.wSecond, 5678);
    // The field is an unsigned WORD; without the cast the stored 0xFFF6 would compare as 65526
    // instead of -10.
    EXPECT_EQ(static_cast<SHORT>(pairs.as<DddPairsRecord>()->second.wFirst), -10);
    EXPECT_EQ(pairs.p->wSource, DDD_KIND_MAIN);

    DddHeaderRecord* header = nullptr;
    ASSERT_EQ(DDD_ReadHeaderRecord(db.main(), &header), DDD_OK);
    EXPECT_EQ(TextOf(header->pszIdentification), W(u"HAND"));
    EXPECT_EQ(TextOf(header->pszModelName), W(u"Hand"));
    EXPECT_EQ(TextOf(header->pszCompanionName), W(u""));
    EXPECT_EQ(header->wVersionA, 1);
    EXPECT_EQ(header->wVersionC, 3);
    // The head is the first member of every record, so its address stands for the whole header
    // record, which this test has to free itself.
    ModelRecord* record = &header->head;
    EXPECT_EQ(DDD_FreeRecord(&record, DDD_REC_HEADER), DDD_OK);
  }
  // Counted after the inner scope, once the context and the pairs record have been released.
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocksAtStart);
}

TEST_F(DddFile, PathsAndVersionTextsDecideWhetherAPairOpens) {
  const Bytes good = Handmade();
  // Clears the 24-byte version field at offset 64 before writing, so that no tail of the old text
  // survives a shorter one. The text must stay below 24 bytes to keep a terminator; the longest
  // here has 15.
  auto withVersion = [&](const char* text) {
    Bytes b = good;
    std::memset(b.data() + 64, 0, 24);
    std::memcpy(b.data() + 64, text, std::strlen(text));
    return b;
  };
  struct Case {
    const WCHAR* path;
    Bytes bytes;
    WORD status;
  };
  CreateDirectoryW(TEXT("C:\\dir.DDD"), nullptr);
  // The version limits follow from the packing: the first two numbers get 8 bits each and the
  // third 16, so 255.255.65535 opens while 256 in either of the first two places, or 65536 in the
  // third, is refused.
  const Case cases[] = {
      {TEXT("C:\\lower.ddd"), good, DDD_OK},
      {TEXT("C:\\mixed.dDd"), good, DDD_OK},
      {TEXT("C:\\other.ddx"), good, DDD_ERROR},
      {TEXT("C:\\noextension"), good, DDD_ERROR},
      {TEXT("C:\\dir.DDD\\inside"), good, DDD_ERROR},  // the only '.' is in a folder
      {TEXT("C:\\missing.DDD"), {}, DDD_ERROR},
      {TEXT("C:\\empty.DDD"), Bytes{}, DDD_ERROR},
      {TEXT("C:\\short.DDD"), Bytes(good.begin(), good.begin() + 200), DDD_ERROR},
      {TEXT("C:\\v1.DDD"), withVersion("X:1.2.3"), DDD_OK},
      {TEXT("C:\\v2.DDD"), withVersion("X:256.0.0"), DDD_ERROR},
      {TEXT("C:\\v3.DDD"), withVersion("X:1.2"), DDD_ERROR},
      {TEXT("C:\\v4.DDD"), withVersion("1.2.3"), DDD_ERROR},
      {TEXT("C:\\v5.DDD"), withVersion("X:1.2."), DDD_ERROR},
      {TEXT("C:\\v6.DDD"), withVersion("X:1.256.0"), DDD_ERROR},
      {TEXT("C:\\v7.DDD"), withVersion("X:255.255.65535"), DDD_OK},
      {TEXT("C:\\v8.DDD"), withVersion("X:1.2.65536"), DDD_ERROR},
  };
  for (const Case& c : cases) {
    // The missing and the empty file carry the same empty bytes; skipping the write for the first
    // is what makes them two different cases.
    if (std::u16string(reinterpret_cast<const char16_t*>(c.path)) != u"C:\\missing.DDD")
      WriteWindowsFile(c.path, c.bytes);
    ModelDatabase main{}, companion{};
    const WORD status = DDD_OpenDatabasePair(c.path, &main, &companion);
    EXPECT_EQ(status, c.status) << pt::LinuxPathOf(c.path);
    if (status == DDD_OK) {
      // The companion is closed before the main file, which owns the string cache the two share.
      EXPECT_EQ(DDD_CloseDatabase(&companion), DDD_ERROR);  // never opened
      EXPECT_EQ(DDD_CloseDatabase(&main), DDD_OK);
    }
    // Holds after a refusal as well, where nothing was closed here: a failed open has to leave the
    // main file closed by itself.
    EXPECT_EQ(main.open, 0u);
  }
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocksAtStart);
  // The largest accepted version fills all 32 bits exactly: 0xFF000000 + 0x00FF0000 + 0xFFFF.
  EXPECT_EQ(DDD_ComposeVersion(255, 255, 65535), 0xFFFFFFFFu);
}

TEST_F(DddFile, CompanionNamesThatLeaveTheFolderAreRefused) {
  ModelDatabase main{}, companion{};
  // No close follows, so the refused call itself has to give back whatever it had loaded of the
  // main file.
  EXPECT_EQ(DDD_OpenDatabasePair(TEXT("F:\\badcompanion\\BADCOMPANION.DDD"), &main, &companion), DDD_ERROR);
  EXPECT_EQ(main.open, 0u);
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocksAtStart);
}

TEST_F(DddFile, PropertiesByCountIndexAndShape) {
  OpenContext edges(TEXT("F:\\edges\\EDGES.DDD"));
  ASSERT_NE(edges.context, nullptr);
  ModelDatabase* db = edges.main();
  // The 0xEE filler reveals a failed read that still writes to its destination.
  BYTE element[2] = {0xEE, 0xEE};
  // Stored count 0: count 0 and no element.
  EXPECT_EQ(DDD_GetPropertyCount(db, 3), 0);
  EXPECT_EQ(DDD_ReadProperty(db, 3, 2, 0, element), DDD_ERROR);
  EXPECT_EQ(element[0], 0xEE);
  WORD count = 0;
  LPVOID all = nullptr;
  EXPECT_EQ(DDD_ReadPropertyArray(db, 3, 2, &count, &all), DDD_ERROR);
  EXPECT_EQ(all, nullptr);
  // Two elements: an index at or beyond the count reads the first.
  EXPECT_EQ(DDD_GetPropertyCount(db, 34), 2);
  EXPECT_EQ(DDD_GetPropertyValue(db, 34, 2, 1), 6u);
  EXPECT_EQ(DDD_GetPropertyValue(db, 34, 2, 3), 5u);
  ASSERT_EQ(DDD_ReadPropertyArray(db, 34, 2, &count, &all), DDD_OK);
  EXPECT_EQ(count, 2);
  // The second u16 begins at byte 2. Finding 6 there shows the array is handed out with the low
  // byte first; in big-endian order that byte would be 0.
  EXPECT_EQ(static_cast<BYTE*>(all)[2], 6);
  DDD_FreeMemory(all);
  // Strings past their count are missing; so is a property past the table.
  EXPECT_EQ(PropertyText(db, 35, 0), W(u"kestnone.dll"));
  // Starts as a non-null pointer, so the null expected below must have been written by the failing
  // call.
  LPWSTR text = reinterpret_cast<LPWSTR>(1);
  EXPECT_EQ(DDD_GetPropertyString(db, 35, 1, &text), DDD_ERROR);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(DDD_GetPropertyValue(db, 42, 2, 0), 0u);
  EXPECT_EQ(DDD_ReadProperty(db, 35, 2, 0, element), DDD_ERROR);  // a string property has no numbers
}

TEST_F(DddFile, SecondCapabilityWordExistsFromLevel5632) {
  OpenContext high(TEXT("F:\\L5632\\ROUNDTRP.DDD"));
  OpenContext low(TEXT("F:\\L4096\\ROUNDTRP.DDD"));
  ASSERT_NE(high.context, nullptr);
  ASSERT_NE(low.context, nullptr);
  EXPECT_EQ(DDD_GetPropertyValue(high.main(), 39, 4, 0), 0x200u);
  DWORD word = 0;
  // At level 4096 the property is reported as an error, not as a value of 0, which
  // DDD_GetPropertyValue alone could not tell apart.
  EXPECT_EQ(DDD_ReadProperty(low.main(), 39, 4, 0, &word), DDD_ERROR);
  // The properties after it are in place at every level.
  EXPECT_EQ(DDD_GetPropertyValue(high.main(), 41, 2, 0), 40u);
  EXPECT_EQ(DDD_GetPropertyValue(low.main(), 41, 2, 0), 40u);
}

TEST_F(DddFile, StoredStringsAtTheirEdges) {
  OpenContext edges(TEXT("F:\\edges\\EDGES.DDD"));
  ASSERT_NE(edges.context, nullptr);
  struct Case {
    WORD property;
    const char16_t* text;
  };
  const Case cases[] = {
      {17, u"ABC"},                   // no terminator inside its 3 bytes: exactly 3 characters
      {18, u"AB\u00FE\u00FF\u00FF"},  // ends in 0 but only 5 bytes long: text
      {19, u"A"},                     // library number 0: text
      {20, u"B"},                     // string identifier 0: text
  };
  for (const Case& c : cases) {
    LPWSTR text = DDD_GetPropertyText(edges.main(), c.property, 0);
    ASSERT_NE(text, nullptr) << c.property;
    EXPECT_EQ(TextOf(text), W(c.text)) << c.property;
    // lstrlenW stops at the terminator, so this also shows that "ABC", stored without one, is
    // terminated in the copy.
    EXPECT_EQ(lstrlenW(text), static_cast<int>(std::char_traits<char16_t>::length(c.text)));
    DDD_FreeMemory(text);
  }
}

TEST_F(DddFile, AllFourCacheSlotsHeldRefusesAStringAndKeepsTheSlots) {
  OpenContext edges(TEXT("F:\\edges\\EDGES.DDD"));
  ASSERT_NE(edges.context, nullptr);
  ModelStringCache* cache = edges.main()->strings;
  EXPECT_EQ(PropertyText(edges.main(), 35), W(u"kestnone.dll"));  // gives one slot a buffer
  // A plain copy of the structure: it keeps the buffer addresses and capacities for comparison and
  // owns none of them.
  ModelStringCache before = *cache;
  // Marks every slot as taken by hand, as if four strings were being decoded at once.
  for (ModelStringSlot& slot : cache->slots) slot.fInUse = 1;
  LPWSTR text = nullptr;
  EXPECT_EQ(DDD_GetPropertyString(edges.main(), 35, 0, &text), DDD_NO_MEMORY);
  EXPECT_EQ(text, nullptr);
  for (int i = 0; i < DDD_STRING_SLOTS; ++i) {
    EXPECT_EQ(cache->slots[i].pBuffer, before.slots[i].pBuffer);
    EXPECT_EQ(cache->slots[i].cbCapacity, before.slots[i].cbCapacity);
    // The marks are taken back here; otherwise the last read of this test would be refused too.
    cache->slots[i].fInUse = 0;
  }
  // The name read above has only 12 characters, so a slot's buffer is given far more room than its
  // first string needs.
  EXPECT_GE(before.slots[0].cbCapacity, 1024);
  EXPECT_EQ(PropertyText(edges.main(), 35), W(u"kestnone.dll"));
}

TEST_F(DddFile, WithoutCompanionItsRecordsFailAndClosingAnswersZero) {
  {
    ModelContext* context = DDD_OpenModelContextFromPath(TEXT("F:\\edges\\EDGES.DDD"));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->companion->open, 0u);
    EXPECT_EQ(context->overrides, nullptr);
    Record companionPairs;
    // Record 2 belongs to the companion. With that file not open the answer is an error, not
    // DDD_NOT_FOUND, while record 1 of the main file can still be read.
    EXPECT_EQ(
        DDD_ReadRecord(FALSE, context->main, context->companion, DDD_REC_PAIRS, 2, 0, &companionPairs.p),
        DDD_ERROR);
    Record mainPairs;
    EXPECT_EQ(DDD_ReadRecord(FALSE, context->main, context->companion, DDD_REC_PAIRS, 1, 0, &mainPairs.p),
              DDD_OK);
    // Released by hand because the wrapper outlives the context closed below; the null pointer
    // keeps it from releasing the record a second time.
    DDD_ReleaseRecord(mainPairs.p);
    mainPairs.p = nullptr;
    // FALSE here only tells that the two files were not both open. The main file and the context
    // are freed all the same, as the block count shows.
    EXPECT_FALSE(DDD_CloseModelContext(context));
  }
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocksAtStart);
  ModelContext* pair = DDD_OpenModelContextFromPath(TEXT("F:\\L5632\\ROUNDTRP.DDD"));
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->companion->open, 1u);
  // The companion reaches the main file through this link and decodes its strings in the main
  // file's cache, so it cannot outlive the main file.
  EXPECT_EQ(pair->companion->mainLink, pair->main);
  EXPECT_EQ(pair->companion->strings, pair->main->strings);
  EXPECT_TRUE(DDD_CloseModelContext(pair));
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocksAtStart);
}

TEST_F(DddFile, OutOfMemoryWhileOpeningLeavesNothing) {
  const std::size_t handles = pt::LiveHandleCount();
  // Each round makes a later allocation fail, from the first to the eleventh, so that every stage
  // reached by then has to undo the ones before it.
  for (unsigned n = 1; n < 12; ++n) {
    pt::FailNthCall("GlobalAlloc", n);
    ModelContext* context = DDD_OpenModelContextFromPath(TEXT("F:\\L5632\\ROUNDTRP.DDD"));
    // The failure is lifted before closing, so that it cannot strike a later call.
    pt::ClearFailures();
    // A context may still come back, since a section index that could not be built is tolerated
    // and a late round may never reach its failing allocation.
    if (context != nullptr) DDD_CloseModelContext(context);
    EXPECT_EQ(pt::LiveHeapBlockCount(), blocksAtStart) << "failing allocation " << n;
  }
  // Compared once after all rounds, so a file handle leaked in any of them shows here.
  EXPECT_EQ(pt::LiveHandleCount(), handles);
}

}  // namespace
