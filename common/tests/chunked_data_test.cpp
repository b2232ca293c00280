// The chunked printer-data store and the font substitution list kept in it.
#include <cstring>

#include "store_env.h"
#include "stores/chunked_data.h"
#include "stores/font_substitution.h"

namespace {

using namespace store_env;

class ChunkedData : public StoreEnv {};

// Builds a chunk's value name from the base and its one-based number without a leading zero, for n
// from 1 to 99: 7 gives PrinterData7, and 12 gives PrinterData12.
std::u16string Name(const char16_t* base, int n) {
  return std::u16string(base) + (n >= 10 ? std::u16string(1, u'0' + n / 10) : u"") + char16_t(u'0' + n % 10);
}

TEST_F(ChunkedData, BlocksSplitIntoChunksOf768Bytes) {
  // Each row gives a block length, the chunks it must split into and the size of the last one. For
  // 5312 bytes, six full chunks hold 4608 and the seventh takes the remaining 704; 76032 is
  // exactly 99 * 768, the largest block a set can hold.
  const struct {
    DWORD length;
    DWORD chunks;
    DWORD last;
  } cases[] = {{768, 1, 768}, {769, 2, 1}, {76032, 99, 768}, {5312, 7, 704}, {980, 2, 212}};
  for (const auto& c : cases) {
    // Each case needs an empty store: writing a shorter block leaves the chunks of a longer one
    // behind, so after the 76032-byte case the check for an absent eighth chunk of the 5312-byte
    // case would fail.
    pt::ResetSpooler();
    UsePrinter(u"STFONTS");
    const std::vector<BYTE> block = Pattern(c.length);
    ASSERT_TRUE(PRND_WriteChunkedData(printer, block.data(), c.length, W(u"PrinterData"), W(u"PrinterDataSize")));
    // The size is stored as four bytes, lowest first. 76032 is 0x12900, so its value holds 00 29
    // 01 00; the top byte is zero for every length here.
    EXPECT_EQ(Data(u"PrinterDataSize"), (std::vector<BYTE>{BYTE(c.length), BYTE(c.length >> 8), BYTE(c.length >> 16), 0}));
    for (DWORD i = 1; i <= c.chunks; ++i) {
      auto chunk = Data(Name(u"PrinterData", i).c_str());
      ASSERT_TRUE(chunk) << c.length << " chunk " << i;
      // Only the last chunk may be short, and a length that divides evenly by 768 still ends in a
      // full chunk, not an empty one.
      EXPECT_EQ(chunk->size(), i == c.chunks ? c.last : 768u);
    }
    EXPECT_FALSE(Data(Name(u"PrinterData", c.chunks + 1).c_str())) << c.length;
    BYTE* read = nullptr;
    DWORD length = 0;
    // This read allocates the block itself and reports its length, so the caller passes a null
    // pointer and frees the result with GlobalFree.
    ASSERT_TRUE(PRND_ReadChunkedData(printer, &read, &length, W(u"PrinterData"), W(u"PrinterDataSize")));
    EXPECT_EQ(std::vector<BYTE>(read, read + length), block);
    GlobalFree(read);
  }
}

TEST_F(ChunkedData, ABlockOver99ChunksWritesNothing) {
  // One byte more than 99 * 768 would need a hundredth chunk. The length has to be refused before
  // the first value is stored, or a partial set would remain; hence the checks on both the size
  // and chunk 1.
  const std::vector<BYTE> block = Pattern(76033);
  EXPECT_FALSE(PRND_WriteChunkedData(printer, block.data(), 76033, W(u"N_Dev"), W(u"N_DevSize")));
  EXPECT_FALSE(Data(u"N_DevSize"));
  EXPECT_FALSE(Data(u"N_Dev1"));
}

TEST_F(ChunkedData, AShorterBlockOverALongerOneReadsBackExactly) {
  // 2000 bytes take three chunks (768, 768, 464) and 800 take two (768, 32), so the second write
  // replaces chunks 1 and 2 and leaves chunk 3 of the longer block.
  const std::vector<BYTE> longer = Pattern(2000, 1), shorter = Pattern(800, 9);
  ASSERT_TRUE(PRND_WriteIndexedData(printer, longer.data(), 2000, PRND_PRINTER_SETTINGS));
  ASSERT_TRUE(PRND_WriteIndexedData(printer, shorter.data(), 800, PRND_PRINTER_SETTINGS));
  EXPECT_TRUE(Data(u"PrinterData3"));  // the stale chunk stays
  std::vector<BYTE> read(2000, 0xEE);
  // The length goes in as the buffer's capacity and comes back as the stored size. That size
  // bounds the read, which is why the stale third chunk does no harm.
  DWORD length = 2000;
  ASSERT_TRUE(PRND_ReadIndexedData(printer, PRND_PRINTER_SETTINGS, read.data(), &length));
  EXPECT_EQ(length, 800u);
  EXPECT_EQ(std::vector<BYTE>(read.begin(), read.begin() + 800), shorter);
  // A buffer smaller than the stored block reads nothing.
  std::vector<BYTE> small(799, 0xEE);
  // One byte short of the stored 800. The fill pattern must survive whole, so the capacity is
  // compared before any chunk is copied into the caller's buffer.
  length = 799;
  EXPECT_FALSE(PRND_ReadIndexedData(printer, PRND_PRINTER_SETTINGS, small.data(), &length));
  EXPECT_EQ(small, std::vector<BYTE>(799, 0xEE));
}

TEST_F(ChunkedData, AMissingSetIsAbsent) {
  // Starts from a nonzero value so that the reset to 0 on a missing set can be seen.
  DWORD length = 77;
  EXPECT_FALSE(PRND_ReadIndexedData(printer, PRND_USER_SETTINGS, nullptr, &length));
  EXPECT_EQ(length, 0u);
  // Deleting a set that was never stored counts as success, so callers need not test for it first.
  EXPECT_TRUE(PRND_DeleteIndexedData(printer, PRND_USER_SETTINGS));
  // Three separate refusals: a set index of 5, a zero length and a null printer handle.
  EXPECT_FALSE(PRND_WriteIndexedData(printer, Pattern(4).data(), 4, 5));
  EXPECT_FALSE(PRND_WriteIndexedData(printer, Pattern(4).data(), 0, PRND_PAPER_MARGINS));
  EXPECT_FALSE(PRND_WriteIndexedData(nullptr, Pattern(4).data(), 4, PRND_PAPER_MARGINS));
}

TEST_F(ChunkedData, AReadMakesOneCallPerChunkAndOneForTheSize) {
  const std::vector<BYTE> block = Pattern(2000);
  ASSERT_TRUE(PRND_WriteIndexedData(printer, block.data(), 2000, PRND_PRINTER_SETTINGS));  // three chunks
  // The stored set needs four calls, one for the size and three for the chunks. Failing any of
  // calls 1 to 4 must fail the whole read; a failure armed for call 5 is never reached, which
  // proves that no further call is made.
  for (unsigned failing = 1; failing <= 5; ++failing) {
    pt::FailNthCall("GetPrinterDataW", failing);
    std::vector<BYTE> read(2000);
    DWORD length = 2000;
    EXPECT_EQ(PRND_ReadIndexedData(printer, PRND_PRINTER_SETTINGS, read.data(), &length), failing > 4)
        << "failing call " << failing;
    pt::ClearFailures();
  }
}

TEST_F(ChunkedData, BadStoredSetsFailTheRead) {
  BYTE* read = nullptr;
  DWORD length = 0;
  // A chunk longer than its slot; a missing chunk; an 8-byte size value; 100 chunks.
  SetSize(u"N_DevSize", 10);
  // The size value promises 10 bytes but the chunk holds 11, so copying it would run past its
  // slot.
  SetData(u"N_Dev1", REG_BINARY, Pattern(11));
  EXPECT_FALSE(PRND_ReadChunkedData(printer, &read, &length, W(u"N_Dev"), W(u"N_DevSize")));
  SetSize(u"N_DevSize", 800);
  // 800 bytes need a second chunk of 32 bytes, and N_Dev2 was never stored.
  SetData(u"N_Dev1", REG_BINARY, Pattern(768));
  EXPECT_FALSE(PRND_ReadChunkedData(printer, &read, &length, W(u"N_Dev"), W(u"N_DevSize")));
  SetData(u"N_DevSize", REG_BINARY, Pattern(8));
  EXPECT_FALSE(PRND_ReadChunkedData(printer, &read, &length, W(u"N_Dev"), W(u"N_DevSize")));
  SetSize(u"N_DevSize", 76033);
  EXPECT_FALSE(PRND_ReadChunkedData(printer, &read, &length, W(u"N_Dev"), W(u"N_DevSize")));
  // A size no set can have does not even answer a size query.
  SetSize(u"PrinterDataSize", 0x7FFFFFFF);
  length = 5;
  EXPECT_FALSE(PRND_ReadIndexedData(printer, PRND_PRINTER_SETTINGS, nullptr, &length));
  EXPECT_EQ(length, 0u);
  // None of the failed reads above may hand out a buffer; the pointer is still null, so there is
  // nothing to free before the next read.
  EXPECT_EQ(read, nullptr);
  // A shorter chunk is accepted; the rest of its slot stays zero.
  SetSize(u"N_DevSize", 10);
  SetData(u"N_Dev1", REG_BINARY, {1, 2, 3});
  ASSERT_TRUE(PRND_ReadChunkedData(printer, &read, &length, W(u"N_Dev"), W(u"N_DevSize")));
  EXPECT_EQ(std::vector<BYTE>(read, read + length), (std::vector<BYTE>{1, 2, 3, 0, 0, 0, 0, 0, 0, 0}));
  GlobalFree(read);
}

TEST_F(ChunkedData, DeletionRemovesChunksThenTheSizeAndStopsAtAFailure) {
  // Three chunks of 768, 768 and 64 bytes, so that a failure at the second deletion leaves work on
  // both sides of it.
  const std::vector<BYTE> block = Pattern(1600);
  ASSERT_TRUE(PRND_WriteIndexedData(printer, block.data(), 1600, PRND_PAPER_MARGINS));
  // Chunk 1 is gone when the second deletion fails, while chunk 2 and the size remain. Because the
  // size goes last, a repeated call still finds the set and can finish, and it must accept that
  // chunk 1 is already missing.
  pt::FailNthCall("DeletePrinterDataW", 2);
  EXPECT_FALSE(PRND_DeleteIndexedData(printer, PRND_PAPER_MARGINS));
  EXPECT_TRUE(Data(u"PaperMarginArraySize"));
  EXPECT_FALSE(Data(u"PaperMarginArray1"));
  EXPECT_TRUE(Data(u"PaperMarginArray2"));
  EXPECT_TRUE(PRND_DeleteIndexedData(printer, PRND_PAPER_MARGINS));
  for (const char16_t* name : {u"PaperMarginArraySize", u"PaperMarginArray2", u"PaperMarginArray3"})
    EXPECT_FALSE(Data(name));
}

// ---- font substitution list --------------------------------------------------------

WText List(std::initializer_list<const char16_t*> texts) {
  WText list;
  // Faces and substitutes alternate, each with its own terminator, and one more zero closes the
  // list. An empty list is therefore a single zero code unit.
  for (const char16_t* t : texts) list += WText(W(t)) + WCHAR(0);
  return list + WCHAR(0);
}

WText Copy(LPCWSTR list) {
  // The size is in bytes and counts the closing zero, so halving it gives the code units to copy,
  // including the zeros inside the list.
  const DWORD cb = UTIL_FontSubstitutionSize(list);
  return WText(list, cb / 2);
}

class FontSubstitution : public StoreEnv {};

TEST_F(FontSubstitution, DefaultsComeFromTheDeviceFontRecords) {
  // A table that could not be built (null) differs from one that was built without pairs (a lone
  // terminator); STNONAME and STNOFONT cover the two.
  const struct {
    const char16_t* fixture;
    bool built;
    WText list;
  } cases[] = {
      {u"STFONTS", true,
       List({u"Arial", u"Device Gothic", u"Helvetica", u"Device Gothic", u"Times New Roman", u"Device Roman"})},
      {u"STNOFONT", true, List({})},
      {u"STNONAME", false, WText()},
      {u"STLONG", true, List({std::u16string(1000, u'W').c_str(), u"Device Long"})},
  };
  for (const auto& c : cases) {
    UsePrinter(c.fixture);
    LPWSTR list = DDD_BuildFontSubstitutionTable(context);
    ASSERT_EQ(list != nullptr, c.built) << driver_env::Linux(W(c.fixture));
    if (list == nullptr) continue;
    EXPECT_EQ(Copy(list), c.list);
    GlobalFree(list);
  }
}

TEST_F(FontSubstitution, InitialisationWritesTheDefaultOnceAndReadsFallBackToIt) {
  LPWSTR fallback = PRND_GetFontSubstitutionTable(printer);  // nothing stored: the model default
  ASSERT_NE(fallback, nullptr);
  // This reader looks only at the stored value and gives null when there is none, whereas
  // PRND_GetFontSubstitutionTable falls back to the model's default.
  EXPECT_EQ(PRND_ReadFontSubstitutionTable(printer), nullptr);
  ASSERT_TRUE(PRND_InitFontSubstitutionTable(printer, context));
  LPWSTR stored = PRND_ReadFontSubstitutionTable(printer);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(Copy(stored), Copy(fallback));
  // A stored list stays as it is.
  const WText mine = List({u"Arial", u"Mine"});
  ASSERT_TRUE(PRND_WriteFontSubstitutionTable(printer, mine.c_str()));
  ASSERT_TRUE(PRND_InitFontSubstitutionTable(printer, context));
  LPWSTR again = PRND_GetFontSubstitutionTable(printer);
  EXPECT_EQ(Copy(again), mine);
  // The empty list is two bytes in one chunk.
  const WText empty = List({});
  ASSERT_TRUE(PRND_WriteFontSubstitutionTable(printer, empty.c_str()));
  EXPECT_EQ(Data(u"FontSubTable1"), (std::vector<BYTE>{0, 0}));
  for (LPWSTR p : {fallback, stored, again}) GlobalFree(p);
}

TEST_F(FontSubstitution, UnreadableStoredListsGiveWayToTheDefault) {
  const std::vector<std::vector<BYTE>> bad = {
      {'A', 0, 0},                       // odd size
      {0},                               // under 2 bytes
      {'A', 0, 0, 0, 'B', 0},            // the pair's substitute runs past the end
      {'A', 0, 0, 0, 'B', 0, 0, 0},      // no closing empty string
  };
  for (const auto& bytes : bad) {
    // The size matches the bytes stored, so the chunked read itself succeeds and it is the check
    // of the list's structure that rejects them.
    SetSize(u"FontSubTableSize", static_cast<DWORD>(bytes.size()));
    SetData(u"FontSubTable1", REG_BINARY, bytes);
    EXPECT_EQ(PRND_ReadFontSubstitutionTable(printer), nullptr) << bytes.size();
    LPWSTR list = PRND_GetFontSubstitutionTable(printer);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(UTIL_FindFontSubstitute(list, W(u"Arial")), WText(W(u"Device Gothic")));
    GlobalFree(list);
  }
}

TEST_F(FontSubstitution, ChangesMakeNewLists) {
  const WText list = List({u"Arial", u"Gothic", u"Times", u"Roman"});
  EXPECT_EQ(WText(UTIL_FindFontSubstitute(list.c_str(), W(u"Times"))), WText(W(u"Roman")));
  EXPECT_EQ(UTIL_FindFontSubstitute(list.c_str(), W(u"arial")), nullptr);  // case matters
  // A known face gets its substitute replaced in place, a null substitute removes the pair, and an
  // unknown face is appended at the end. Removing an unknown face still yields a new list, equal
  // to the old one.
  const struct {
    const char16_t* face;
    const char16_t* substitute;
    WText expected;
  } cases[] = {
      {u"Arial", u"Sans", List({u"Arial", u"Sans", u"Times", u"Roman"})},
      {u"Arial", nullptr, List({u"Times", u"Roman"})},
      {u"Courier", u"Mono", List({u"Arial", u"Gothic", u"Times", u"Roman", u"Courier", u"Mono"})},
      {u"Courier", nullptr, list},
  };
  for (const auto& c : cases) {
    LPWSTR changed = UTIL_SetFontSubstitute(list.c_str(), W(c.face), c.substitute ? W(c.substitute) : nullptr);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(Copy(changed), c.expected);
    GlobalFree(changed);
  }
  // A new pair takes at most 76 code units with its terminators.
  const std::u16string face(37, u'F'), fits(37, u'S'), over(38, u'S');
  LPWSTR ok = UTIL_SetFontSubstitute(list.c_str(), W(face.c_str()), W(fits.c_str()));
  EXPECT_NE(ok, nullptr);
  GlobalFree(ok);
  EXPECT_EQ(UTIL_SetFontSubstitute(list.c_str(), W(face.c_str()), W(over.c_str())), nullptr);
  EXPECT_EQ(UTIL_SetFontSubstitute(nullptr, W(u"Arial"), W(u"X")), nullptr);
}

}  // namespace
