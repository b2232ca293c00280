// Soft-font download: the TrueType reader's checks, the font headers and
// character records as they reach the stream, glyph codes per font, and the
// removal of the page's fonts.

#include "fonts/font_download.h"

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_engine.h>
#include <platform/testing_kernel.h>

#include <cstring>
#include <string>
#include <vector>

#include "fonts/sfnt_builder.h"
#include "fonts/truetype_tables.h"
#include "pclxl_decoder.h"
#include "utilities.h"
#include "xl_fixture.h"

namespace {

namespace pt = platform::testing;

// Checks soft-font download by taking font files apart with the sfnt helpers and comparing their
// tables with what the reader, the header builder and the stream produce. The first tests call
// TT_ReadTables and the builders directly; the later ones go through FONT_EnsureFontDownloaded and
// then FONT_DownloadGlyphs, in that order and with the same name record, and decode the output.
// Both calls work on the list in pdev()->downloadedFonts, which FONT_RemoveDownloadedFonts
// empties. Take() discards what was written so far, so that a later decode shows one step alone.
// The DejaVu fonts must be installed in this folder.
const std::string kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";

sfnt::Bytes DlTestFile(const char* name) { return sfnt::ReadFile(kDejaVuDir + name); }

// The callers keep the file bytes alive for as long as they use the tables. A failed read is
// reported by EXPECT and the tables are returned regardless, since a function with a result cannot
// use ASSERT.
TrueTypeTables DlTestRead(const sfnt::Bytes& file, const char16_t* face = u"DejaVu Sans") {
  TrueTypeTables tables{};
  EXPECT_EQ(TT_ReadTables(file.data(), static_cast<DWORD>(file.size()), face, &tables), 0);
  return tables;
}

FontNameRecord DlTrueTypeName(const char* text) {
  FontNameRecord name{};
  // strncpy writes no terminator when the text fills all FONT_NAME_BYTES; the zeroed record
  // supplies it.
  std::strncpy(name.name, text, FONT_NAME_BYTES);
  name.method = FONT_METHOD_TRUETYPE;
  name.symbolSet = FONT_SYMBOL_SET_TRUETYPE;
  return name;
}

// ---- The header ------------------------------------------------------------

TEST(TrueTypeHeader, LongAndShortListsOfDejaVuSans) {
  const sfnt::Bytes file = DlTestFile("DejaVuSans.ttf");
  ASSERT_FALSE(file.empty());
  const sfnt::Font parsed = sfnt::Parse(file);
  const TrueTypeTables tables = DlTestRead(file);
  struct Case {
    BOOL shortList;
    std::uint16_t tables, searchRange, entrySelector, rangeShift;
    std::uint32_t segment;
  };
  // The search fields follow from the table count. For 6 tables the largest power of two is 4, so
  // searchRange is 4 x 16 = 64, entrySelector is 2 and rangeShift is 6 x 16 - 64 = 32; 8 is itself
  // a power of two, which leaves a shift of 0.
  for (const Case& c : {Case{FALSE, 8, 128, 3, 0, 27316}, Case{TRUE, 6, 64, 2, 32, 2264}}) {
    DWORD size = 0;
    // The builder returns a global memory block that the caller owns, so it is copied and freed
    // before any check can leave the test.
    BYTE* raw = FONT_BuildTrueTypeHeader(&tables, c.shortList, 1024, &size);
    ASSERT_NE(raw, nullptr);
    const sfnt::Bytes h(raw, raw + size);
    GlobalFree(raw);
    EXPECT_EQ(sfnt::Be16(h, 2), 590);
    EXPECT_EQ(h[4], 1);
    EXPECT_EQ(sfnt::Be16(h, 6), 1024);
    EXPECT_EQ(h[8], 'G');
    EXPECT_EQ(h[9], 'T');
    EXPECT_EQ(sfnt::Be32(h, 10), c.segment);
    EXPECT_EQ(sfnt::Be32(h, 14), 0x00010000u);
    EXPECT_EQ(sfnt::Be16(h, 18), c.tables);
    EXPECT_EQ(sfnt::Be16(h, 20), c.searchRange);
    EXPECT_EQ(sfnt::Be16(h, 22), c.entrySelector);
    EXPECT_EQ(sfnt::Be16(h, 24), c.rangeShift);
    // 14 bytes come before the segment's data and the 6-byte null segment after it: 14 + 27316 + 6
    // = 27336 for the long list.
    ASSERT_EQ(size, 14 + c.segment + 6);
    // The null segment closes the header.
    EXPECT_EQ(sfnt::Bytes(h.end() - 6, h.end()), (sfnt::Bytes{0xFF, 0xFF, 0, 0, 0, 0}));
    for (std::size_t r = 0; r < c.tables; ++r) {
      // The segment's data starts at byte 14 with a 12-byte offset table, so the 16-byte directory
      // records start at 26.
      const std::size_t at = 26 + 16 * r;
      const std::uint32_t tag = sfnt::Be32(h, at);
      if (tag == sfnt::Tag("gdir")) {
        // The gdir record has no data: ORing its checksum, offset and length tests all three for
        // zero at once. The glyphs follow later as character records.
        EXPECT_EQ(sfnt::Be32(h, at + 4) | sfnt::Be32(h, at + 8) | sfnt::Be32(h, at + 12), 0u);
        continue;
      }
      ASSERT_TRUE(parsed.tables.count(tag)) << tag;
      const sfnt::Bytes& data = parsed.tables.at(tag);
      EXPECT_EQ(sfnt::Be32(h, at + 12), data.size());
      // Table offsets count from the start of the segment's data, not of the header, hence the 14.
      const std::size_t offset = 14 + sfnt::Be32(h, at + 8);
      EXPECT_EQ(sfnt::Bytes(h.begin() + offset, h.begin() + offset + data.size()), data);
      if (tag == sfnt::Tag("head")) {
        // The file's checksum for head is taken with its checkSumAdjustment field as zero, so the
        // sum over the bytes as they stand differs, although the data just compared equal.
        EXPECT_NE(sfnt::Be32(h, at + 4), parsed.storedChecksums.at(tag));
      } else {
        EXPECT_EQ(sfnt::Be32(h, at + 4), parsed.storedChecksums.at(tag)) << tag;
      }
    }
  }
}

TEST(TrueTypeHeader, BitmapHeader) {
  BYTE header[24];
  FONT_BuildBitmapHeader(1024, 600, 600, header);
  // Numbers are big-endian: 0x0135 is symbol set 309, 0x0400 the 1024 characters, and each 0x0258
  // a resolution of 600. The BR segment states a length of 4 for its two resolutions, and the null
  // segment ends the 24 bytes.
  EXPECT_EQ(sfnt::Bytes(header, header + 24),
            (sfnt::Bytes{0, 0, 0x01, 0x35, 254, 0, 0x04, 0x00, 'B', 'R', 0, 0, 0, 4, 0x02, 0x58, 0x02, 0x58, 0xFF, 0xFF,
                         0, 0, 0, 0}));
}

// ---- The reader's checks ---------------------------------------------------

TEST(TrueTypeReader, MalformedFilesFallBack) {
  const sfnt::Font sans = sfnt::Parse(DlTestFile("DejaVuSans.ttf"));
  const std::uint16_t glyphs = sfnt::Be16(sans.tables.at(sfnt::Tag("maxp")), 4);
  struct Case {
    const char* what;
    // A plain function pointer, which lambdas convert to only without captures; that is why the
    // glyph count is passed as an argument.
    void (*change)(sfnt::Font&, std::uint16_t);
  };
  // Each size case stops just short of its limit, so a check that is off by one shows. The loca
  // case keeps 4 x n bytes, room for n long offsets where n + 1 are needed to end the last glyph.
  // Byte 34 of hhea holds the number of long metrics, which must lie between 1 and the glyph
  // count.
  const Case cases[] = {
      {"maxp under 6", [](sfnt::Font& f, std::uint16_t) { f.tables[sfnt::Tag("maxp")].resize(5); }},
      {"hhea under 36", [](sfnt::Font& f, std::uint16_t) { f.tables[sfnt::Tag("hhea")].resize(35); }},
      {"head under 54", [](sfnt::Font& f, std::uint16_t) { f.tables[sfnt::Tag("head")].resize(53); }},
      {"no hhea", [](sfnt::Font& f, std::uint16_t) { f.tables.erase(sfnt::Tag("hhea")); }},
      {"no glyf", [](sfnt::Font& f, std::uint16_t) { f.tables.erase(sfnt::Tag("glyf")); }},
      {"loca short of numGlyphs + 1",
       [](sfnt::Font& f, std::uint16_t n) { f.tables[sfnt::Tag("loca")].resize(4u * n); }},
      {"hmtx short", [](sfnt::Font& f, std::uint16_t) {
         auto& t = f.tables[sfnt::Tag("hmtx")];
         t.resize(t.size() - 1);
       }},
      {"no long metric", [](sfnt::Font& f, std::uint16_t) { sfnt::Put16(f.tables[sfnt::Tag("hhea")], 34, 0); }},
      {"more long metrics than glyphs",
       [](sfnt::Font& f, std::uint16_t n) { sfnt::Put16(f.tables[sfnt::Tag("hhea")], 34, n + 1); }},
  };
  for (const Case& c : cases) {
    // A fresh copy each time, so that a file carries one defect and the failure can be put down to
    // it.
    sfnt::Font font = sans;
    c.change(font, glyphs);
    const sfnt::Bytes file = sfnt::Build(font);
    TrueTypeTables tables{};
    EXPECT_EQ(TT_ReadTables(file.data(), static_cast<DWORD>(file.size()), u"DejaVu Sans", &tables), -1) << c.what;
  }
  // A directory or a table past the end of the file.
  const sfnt::Bytes whole = sfnt::Build(sans);
  TrueTypeTables tables{};
  // The file is cut after three directory records, while its header still announces all of them.
  EXPECT_EQ(TT_ReadTables(whole.data(), 12 + 16 * 3, u"", &tables), -1);
  sfnt::Bytes pastEnd = whole;
  std::size_t glyfRecord = 12;
  while (sfnt::Be32(pastEnd, glyfRecord) != sfnt::Tag("glyf")) glyfRecord += 16;
  // Byte 8 of a directory record is the table's offset. Moved to 2 bytes before the end of the
  // file, glyf runs past it with its length unchanged.
  sfnt::Put32(pastEnd, glyfRecord + 8, static_cast<std::uint32_t>(whole.size() - 2));
  EXPECT_EQ(TT_ReadTables(pastEnd.data(), static_cast<DWORD>(pastEnd.size()), u"", &tables), -1);
  // The unchanged rebuild is read without error, so the failures above come from the changes and
  // not from the builder. A single font is accepted with an empty face name.
  EXPECT_EQ(TT_ReadTables(whole.data(), static_cast<DWORD>(whole.size()), u"", &tables), 0);
}

TEST(TrueTypeReader, CollectionMemberByFullName) {
  const sfnt::Font sans = sfnt::Parse(DlTestFile("DejaVuSans.ttf"));
  const sfnt::Font serif = sfnt::Parse(DlTestFile("DejaVuSerif.ttf"));
  const sfnt::Bytes ttc = sfnt::BuildCollection({sans, serif});
  // A leading @, which Windows puts before the names of vertical fonts, must not stop the match.
  for (const char16_t* face : {u"DejaVu Serif", u"@DejaVu Serif"}) {
    TrueTypeTables tables = DlTestRead(ttc, face);
    EXPECT_EQ(tables.sfntVersion, TT_TAG_COLLECTION);
    const TrueTypeTable* head = TT_FindTable(&tables, TT_Tag('h', 'e', 'a', 'd'));
    ASSERT_NE(head, nullptr);
    // Serif is the second member, so finding its head table shows that the name chose the member
    // rather than its position.
    EXPECT_EQ(sfnt::Bytes(head->data, head->data + head->length), serif.tables.at(sfnt::Tag("head")));
  }
  TrueTypeTables tables{};
  EXPECT_EQ(TT_ReadTables(ttc.data(), static_cast<DWORD>(ttc.size()), u"DejaVu Mono", &tables), -1);

  // Full names of 67 characters can match; 68 never do.
  for (std::size_t length : {67u, 68u}) {
    // The same name goes into the font and into the request, so at 68 characters it is the length
    // alone that prevents the match.
    std::u16string name(length, u'N');
    sfnt::Font named = serif;
    named.tables[sfnt::Tag("name")] = sfnt::FullNameTable(name);
    const sfnt::Bytes file = sfnt::BuildCollection({sans, named});
    EXPECT_EQ(TT_ReadTables(file.data(), static_cast<DWORD>(file.size()), name.c_str(), &tables),
              length == 67 ? 0 : -1);
  }
}

// ---- Through the stream ----------------------------------------------------

class FontDownloadTest : public XlStreamTest {
 protected:
  void TearDown() override {
    // Injected failures go first, or the removal below could fail to write and leave fonts listed.
    pt::ClearFailures();
    FONT_RemoveDownloadedFonts(pdev());
    XlStreamTest::TearDown();
  }

  std::vector<const pclxl::Operator*> Ops(const pclxl::DecodeResult& r, const char* name) { return r.All(name); }
};

TEST_F(FontDownloadTest, HeaderOverThePieceLimitGoesInPieces) {
  sfnt::Font font = sfnt::Parse(DlTestFile("DejaVuSans.ttf"));
  // A 70,000-byte prep table pushes the header past the 65,535 bytes one piece may carry.
  font.tables[sfnt::Tag("prep")] = sfnt::Bytes(70000, 0xB0);
  const sfnt::Bytes file = sfnt::Build(font);
  const TrueTypeTables tables = DlTestRead(file);
  const FontNameRecord name = DlTrueTypeName("DejaVu Sans:OL");
  ASSERT_EQ(FONT_EnsureFontDownloaded(pdev(), FONT_METHOD_TRUETYPE, 5, &name, &tables), 0);
  const pclxl::DecodeResult r = TakeDecoded();
  const auto pieces = r.All("ReadFontHeader");
  ASSERT_GE(pieces.size(), 2u);
  sfnt::Bytes joined;
  for (const pclxl::Operator* p : pieces) {
    EXPECT_LE(p->data.size(), 65535u);
    joined.insert(joined.end(), p->data.begin(), p->data.end());
  }
  DWORD size = 0;
  // The reference is built with capacity 1024 and the long table list, which is what a run of 5
  // glyphs led to. The joined pieces must equal it byte for byte.
  BYTE* expected = FONT_BuildTrueTypeHeader(&tables, FALSE, 1024, &size);
  EXPECT_EQ(joined, sfnt::Bytes(expected, expected + size));
  GlobalFree(expected);
  EXPECT_EQ(r.Names().front(), "BeginFontHeader");
  EXPECT_EQ(r.Names().back(), "EndFontHeader");
  // Known now: asking again writes nothing.
  ASSERT_EQ(FONT_EnsureFontDownloaded(pdev(), FONT_METHOD_TRUETYPE, 5, &name, &tables), 0);
  EXPECT_TRUE(Take().empty());
}

TEST_F(FontDownloadTest, CharacterRecordsCarryTheGlyphs) {
  struct Case {
    const char* file;
    BOOL shortHeader;
    WORD glyph;
  };
  // The cases cover both record headers and, with ExtraLight, the short loca format.
  for (const Case& c : {Case{"DejaVuSans.ttf", FALSE, 36}, Case{"DejaVuSansMono.ttf", TRUE, 100},
                        Case{"DejaVuSans-ExtraLight.ttf", FALSE, 36}}) {
    const sfnt::Bytes file = DlTestFile(c.file);
    ASSERT_FALSE(file.empty()) << c.file;
    const sfnt::Font parsed = sfnt::Parse(file);
    const TrueTypeTables tables = DlTestRead(file, u"");
    const FontNameRecord name = DlTrueTypeName(c.file);
    ASSERT_EQ(FONT_EnsureFontDownloaded(pdev(), FONT_METHOD_TRUETYPE, 1, &name, &tables), 0);
    // The header kind is set by hand on the entry just added, which is the list's head because the
    // font list is emptied after each case.
    pdev()->downloadedFonts.head->shortHeader = c.shortHeader;
    Take();
    WORD values[1] = {c.glyph};
    ASSERT_EQ(FONT_DownloadGlyphs(pdev(), nullptr, nullptr, 1, nullptr, &name, &tables, values), 0);
    // The array is used both ways: glyph indices go in and character codes come out. The first
    // glyph of a font gets code 0.
    EXPECT_EQ(values[0], 0);
    const pclxl::DecodeResult r = TakeDecoded();
    EXPECT_EQ(r.Names(), (std::vector<std::string_view>{"BeginChar", "ReadChar", "EndChar"})) << c.file;
    const sfnt::Bytes& record = r.First("ReadChar")->data;

    // The glyph through loca, read here by its own format.
    const sfnt::Bytes& loca = parsed.tables.at(sfnt::Tag("loca"));
    const bool shortLoca = sfnt::Be16(parsed.tables.at(sfnt::Tag("head")), 50) == 0;
    if (std::string(c.file).find("ExtraLight") != std::string::npos) {
      EXPECT_TRUE(shortLoca);
    }
    // Short loca entries hold half the offset. Glyph 36 has its start at byte 72 and its end at
    // byte 74, both doubled; in the long format the entries are at bytes 144 and 148 and count
    // bytes directly.
    const std::size_t start = shortLoca ? 2u * sfnt::Be16(loca, 2 * c.glyph) : sfnt::Be32(loca, 4 * c.glyph);
    const std::size_t end = shortLoca ? 2u * sfnt::Be16(loca, 2 * c.glyph + 2) : sfnt::Be32(loca, 4 * c.glyph + 4);
    const sfnt::Bytes& glyf = parsed.tables.at(sfnt::Tag("glyf"));
    const sfnt::Bytes glyph(glyf.begin() + start, glyf.begin() + end);
    ASSERT_GT(glyph.size(), 0u);
    const std::size_t header = c.shortHeader ? 10 : 6;
    ASSERT_EQ(record.size(), header + glyph.size());
    EXPECT_EQ(record[0], 1);
    EXPECT_EQ(record[1], c.shortHeader ? 1 : 0);
    // The length field leaves out the two bytes in front of it but counts itself.
    EXPECT_EQ(sfnt::Be16(record, 2), record.size() - 2);
    EXPECT_EQ(sfnt::Be16(record, c.shortHeader ? 8 : 4), c.glyph);
    EXPECT_EQ(sfnt::Bytes(record.begin() + header, record.end()), glyph);
    if (c.shortHeader) {
      // Sans Mono has 4 long metrics: glyph 100 takes the last advance and
      // the bearing at byte 2 x (4 + 100).
      const sfnt::Bytes& hmtx = parsed.tables.at(sfnt::Tag("hmtx"));
      ASSERT_EQ(sfnt::Be16(parsed.tables.at(sfnt::Tag("hhea")), 34), 4);
      EXPECT_EQ(sfnt::Be16(record, 4), sfnt::Be16(hmtx, 208));
      // The last of the 4 long metrics begins at byte 4 x 3 = 12 and opens with the advance width.
      EXPECT_EQ(sfnt::Be16(record, 6), sfnt::Be16(hmtx, 12));
    }
    ASSERT_EQ(FONT_RemoveDownloadedFonts(pdev()), 0);
    Take();
  }
}

// The components of a glyph as its composite records name them.
std::vector<WORD> DlTestComponents(const TrueTypeTables& tables, WORD glyph) {
  std::vector<WORD> out;
  // TT_WalkComponents takes a plain callback, so the vector travels through the context pointer.
  // Components of components are listed too, which the nested search below relies on.
  TT_WalkComponents(&tables, glyph, [](void* context, WORD g) -> INT {
    static_cast<std::vector<WORD>*>(context)->push_back(g);
    return 0;
  }, &out);
  return out;
}

TEST_F(FontDownloadTest, CompositesSendTheirComponentsEveryTime) {
  const sfnt::Bytes file = DlTestFile("DejaVuSans.ttf");
  const TrueTypeTables tables = DlTestRead(file);
  // A composite whose component is itself composite.
  WORD nested = 0;
  std::vector<WORD> components;
  for (WORD g = 1; g < tables.numGlyphs && nested == 0; ++g) {
    const BYTE* data = nullptr;
    DWORD length = 0;
    TT_GlyphData(&tables, g, &data, &length);
    // A glyph starts with a signed big-endian contour count, negative for a composite, in a
    // 10-byte header. Anything shorter, such as an empty glyph, has no header to read.
    if (length < 10 || static_cast<SHORT>((data[0] << 8) | data[1]) >= 0) continue;
    const BYTE* first = data + 10;
    // After the glyph header come a flags word and then the index of the first component. Looking
    // at that first component alone is enough to find one nested composite.
    const WORD direct = static_cast<WORD>((first[2] << 8) | first[3]);
    TT_GlyphData(&tables, direct, &data, &length);
    if (length >= 10 && static_cast<SHORT>((data[0] << 8) | data[1]) < 0) {
      nested = g;
      components = DlTestComponents(tables, g);
    }
  }
  ASSERT_NE(nested, 0);
  ASSERT_GE(components.size(), 3u);  // the direct ones and at least one of theirs

  const FontNameRecord name = DlTrueTypeName("DejaVu Sans:OL");
  // The second round starts after the font was removed, so the composite has to be sent again
  // together with its whole set of components.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(FONT_EnsureFontDownloaded(pdev(), FONT_METHOD_TRUETYPE, 1, &name, &tables), 0);
    Take();
    WORD values[1] = {nested};
    ASSERT_EQ(FONT_DownloadGlyphs(pdev(), nullptr, nullptr, 1, nullptr, &name, &tables, values), 0);
    const pclxl::DecodeResult sent = TakeDecoded();
    const auto chars = sent.All("ReadChar");
    ASSERT_EQ(chars.size(), 1 + components.size());
    EXPECT_EQ(chars[0]->At("CharCode").Integer(), 0);
    for (std::size_t i = 0; i < components.size(); ++i) {
      // Components are fetched by glyph index and not printed by code, so they carry 0xFFFF and
      // take up no code of their own.
      EXPECT_EQ(chars[1 + i]->At("CharCode").Integer(), 0xFFFF);
      EXPECT_EQ(sfnt::Be16(chars[1 + i]->data, 4), components[i]);
    }
    ASSERT_EQ(FONT_RemoveDownloadedFonts(pdev()), 0);
  }
}

TEST_F(FontDownloadTest, GlyphTablesCodesAndRefills) {
  const sfnt::Bytes file = DlTestFile("DejaVuSans.ttf");
  const TrueTypeTables tables = DlTestRead(file);
  const FontNameRecord name = DlTrueTypeName("DejaVu Sans:OL");
  std::vector<WORD> run(1000);
  // Glyphs 3 to 1002 receive codes 0 to 999 in run order, so a glyph's code here is its index less
  // 3.
  for (WORD i = 0; i < 1000; ++i) run[i] = static_cast<WORD>(3 + i);
  ASSERT_EQ(FONT_EnsureFontDownloaded(pdev(), FONT_METHOD_TRUETYPE, 1000, &name, &tables), 0);
  ASSERT_EQ(FONT_DownloadGlyphs(pdev(), nullptr, nullptr, 1000, nullptr, &name, &tables, run.data()), 0);
  EXPECT_EQ(run[999], 999);
  Take();

  // Known glyphs keep their codes and send nothing.
  std::vector<WORD> again = {3 + 7, 3 + 500};
  ASSERT_EQ(FONT_DownloadGlyphs(pdev(), nullptr, nullptr, 2, nullptr, &name, &tables, again.data()), 0);
  EXPECT_EQ(again, (std::vector<WORD>{7, 500}));
  EXPECT_TRUE(Take().empty());

  // 1,000 held and a run of 30 (known or not): removed, sent again, codes from 0.
  std::vector<WORD> thirty(30);
  // Even places hold glyphs the font already has and odd places new ones. That makes 1000 held +
  // 30 asked = 1030, over the capacity of 1024, even though half of the run is known.
  for (WORD i = 0; i < 30; ++i) thirty[i] = static_cast<WORD>(i % 2 == 0 ? 3 + i : 2000 + i);
  ASSERT_EQ(FONT_EnsureFontDownloaded(pdev(), FONT_METHOD_TRUETYPE, 30, &name, &tables), 0);
  ASSERT_EQ(FONT_DownloadGlyphs(pdev(), nullptr, nullptr, 30, nullptr, &name, &tables, thirty.data()), 0);
  // Known glyphs lose their old codes as well, so codes from before a refill must not be used
  // after it.
  for (WORD i = 0; i < 30; ++i) EXPECT_EQ(thirty[i], i);
  const pclxl::DecodeResult r = TakeDecoded();
  const auto names = r.Names();
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(names[0], "RemoveFont");
  EXPECT_EQ(names[1], "BeginFontHeader");
  // All 30 characters share one BeginChar and EndChar pair. The count of 1 further down shows that
  // the font was replaced in the list and not added beside the old entry.
  EXPECT_EQ(r.All("BeginChar").size(), 1u);
  EXPECT_EQ(names.back(), "EndChar");
  EXPECT_EQ(pdev()->downloadedFonts.count, 1);

  // A run of 1,024 makes a table of the font's glyph count.
  const FontNameRecord big = DlTrueTypeName("DejaVu Sans:OL:B");
  // 1,000 glyphs still got the standard capacity of 1024; at 1,024 the capacity becomes the font's
  // 6253 glyphs, both in the header and in the list entry.
  ASSERT_EQ(FONT_EnsureFontDownloaded(pdev(), FONT_METHOD_TRUETYPE, 1024, &big, &tables), 0);
  const pclxl::DecodeResult bigSent = TakeDecoded();
  const auto header = bigSent.First("ReadFontHeader");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(sfnt::Be16(header->data, 6), 6253);
  EXPECT_EQ(pdev()->downloadedFonts.head->capacity, 6253u);
  EXPECT_EQ(pdev()->downloadedFonts.count, 2);
}

TEST_F(FontDownloadTest, RemovalLeastRecentlyUsedFirstThenTheFontStateIsForced) {
  const sfnt::Bytes file = DlTestFile("DejaVuSans.ttf");
  const TrueTypeTables tables = DlTestRead(file);
  const FontNameRecord a = DlTrueTypeName("A:OL");
  const FontNameRecord b = DlTrueTypeName("B:OL");
  ASSERT_EQ(FONT_EnsureFontDownloaded(pdev(), FONT_METHOD_TRUETYPE, 1, &a, &tables), 0);
  ASSERT_EQ(FONT_EnsureFontDownloaded(pdev(), FONT_METHOD_TRUETYPE, 1, &b, &tables), 0);
  // Asking for a known font writes nothing but marks it as used, which makes B the older of the
  // two.
  ASSERT_EQ(FONT_EnsureFontDownloaded(pdev(), FONT_METHOD_TRUETYPE, 1, &a, &tables), 0);  // A used last
  // The cache holds a font the printer was told of.
  std::strcpy(state().fontName, "A:OL");
  state().fontStateForced = 0;
  Take();

  // A write failure: -1 with the fonts still listed.
  const Bytes filler(2047, 0x20);
  // With 2,047 bytes waiting in the channel, the removal's output brings on a WriteFile call, and
  // that call is made to fail. Without the filler the small operators could stay in the buffer and
  // the failure would not show.
  ASSERT_EQ(OUT_Write(channel_, static_cast<DWORD>(filler.size()), filler.data()), 2047);
  pt::FailNthCall("WriteFile", 1, true);
  EXPECT_EQ(FONT_RemoveDownloadedFonts(pdev()), -1);
  EXPECT_EQ(pdev()->downloadedFonts.count, 2);
  EXPECT_STREQ(state().fontName, "A:OL");
  pt::ClearFailures();
  // Drops the bytes that could not be written, so that the next decode starts with the second
  // removal.
  channel_->buffered = 0;
  Take();

  ASSERT_EQ(FONT_RemoveDownloadedFonts(pdev()), 0);
  const pclxl::DecodeResult r = TakeDecoded();
  EXPECT_EQ(r.Names(), (std::vector<std::string_view>{"RemoveFont", "RemoveFont"}));
  const auto removed = r.All("RemoveFont");
  EXPECT_EQ(removed[0]->At("FontName").Text(), "B:OL");
  EXPECT_EQ(removed[1]->At("FontName").Text(), "A:OL");
  // The font state is forced: the next SetFont is written whatever it names.
  EXPECT_EQ(state().fontStateForced, 1);
  EXPECT_STRNE(state().fontName, "A:OL");
  EXPECT_EQ(pdev()->downloadedFonts.head, nullptr);
  EXPECT_EQ(pdev()->downloadedFonts.count, 0);
}

TEST(FontNames, TrueTypeAndBitmapNames) {
  FontNameRecord name{};
  FONT_NameTrueTypeFont(TEXT("DejaVu Sans"), FM_SEL_REGULAR, &name);
  EXPECT_STREQ(name.name, "DejaVu Sans:OL");
  EXPECT_EQ(name.symbolSet, 590);
  FONT_NameTrueTypeFont(TEXT("DejaVu Sans"), FM_SEL_BOLD | FM_SEL_ITALIC, &name);
  EXPECT_STREQ(name.name, "DejaVu Sans:OL:B:I");
  FONT_NameBitmapFont(TEXT("DejaVu Sans"), 100.0f, 0, 1.0f, 0, &name);
  // Size and stretch appear as the bits of the float: 42C80000 is 100.0 and 3F800000 is 1.0. The
  // angle between them is hexadecimal too, so 90 becomes 005A in the name below.
  EXPECT_STREQ(name.name, "DejaVu Sans:42C80000:0000:3F800000:BM");
  EXPECT_EQ(name.symbolSet, 309);
  FONT_NameBitmapFont(TEXT("DejaVu Sans"), 100.0f, 90, 1.0f, FO_SIM_BOLD | FO_SIM_ITALIC, &name);
  EXPECT_STREQ(name.name, "DejaVu Sans:42C80000:005A:3F800000:BM:B:I");
  // A long face is cut so that its suffixes still fit.
  const std::u16string longFace(100, u'x');
  FONT_NameTrueTypeFont(longFace.c_str(), FM_SEL_BOLD | FM_SEL_ITALIC, &name);
  EXPECT_EQ(std::strlen(name.name), FONT_NAME_BYTES);
  // 86 + 8 = 94 bytes in all: 87 characters of the face and the 7 of :OL:B:I. Cutting the suffixes
  // instead would give the bold and regular fonts of a long face the same name.
  EXPECT_EQ(std::string(name.name).substr(86), "x:OL:B:I");
  FONT_NameBitmapFont(longFace.c_str(), 100.0f, 0, 1.0f, FO_SIM_BOLD, &name);
  EXPECT_EQ(std::strlen(name.name), FONT_NAME_BYTES);
  EXPECT_EQ(std::string(name.name).substr(FONT_NAME_BYTES - 5), ":BM:B");
}

// ---- Bitmap glyphs ---------------------------------------------------------

TEST(BitmapBold, GrowthBySize) {
  struct Case {
    LONG size;
    FontBoldGrowth grow;
  };
  // Sizes on both sides of 650 and 1500 pin the limits. The total growth across equals the total
  // growth down; an odd pixel goes to the top and the right, so 3 pixels at 2100 become left 1,
  // right 2, top 2, bottom 1.
  const Case cases[] = {{649, {0, 0, 0, 0}},  {650, {0, 1, 1, 0}},  {1499, {0, 1, 1, 0}}, {1500, {1, 1, 1, 1}},
                        {2100, {1, 2, 2, 1}}, {2500, {2, 2, 2, 2}}, {2900, {2, 3, 3, 2}}, {3500, {3, 3, 3, 3}}};
  for (const Case& c : cases) {
    const FontBoldGrowth g = FONT_BoldGrowth(c.size);
    EXPECT_EQ(g.left, c.grow.left) << c.size;
    EXPECT_EQ(g.top, c.grow.top) << c.size;
    EXPECT_EQ(g.right, c.grow.right) << c.size;
    EXPECT_EQ(g.bottom, c.grow.bottom) << c.size;
  }
}

// A glyph of 3 x 2 pixels: X.. / .X.
struct DlTestGlyph {
  // GLYPHBITS ends in an array declared with one byte, so the pixel rows run on into the 8 extra
  // bytes; the alignment lets the storage be used as that structure.
  alignas(GLYPHBITS) BYTE storage[sizeof(GLYPHBITS) + 8];
  GLYPHBITS* bits() { return reinterpret_cast<GLYPHBITS*>(storage); }
  BYTE* rows() { return storage + offsetof(GLYPHBITS, aj); }
};

TEST_F(FontDownloadTest, BitmapGlyphsGrowForBoldBeforeXp) {
  DlTestGlyph glyph{};
  glyph.bits()->ptlOrigin = {1, -2};
  glyph.bits()->sizlBitmap = {3, 2};
  // Rows start at the high bit: 0x80 is X.. and 0x40 is .X. in a width of 3.
  glyph.rows()[0] = 0x80;
  glyph.rows()[1] = 0x40;
  GLYPHDEF def{};
  def.pgb = glyph.bits();
  GLYPHPOS position{};
  position.hg = 5;
  position.pgdf = &def;
  FONTOBJ bold{};
  bold.flFontType = FO_TYPE_TRUETYPE | FO_SIM_BOLD;
  struct Case {
    pt::WindowsVersion version;
    FLOAT charSize;
    sfnt::Bytes expected;  // the record
  };
  // A record holds left, top, width and height as big-endian words from byte 2, then the rows. At
  // 900 the top goes from 2 to 3, the width from 3 to 4 and the height from 2 to 3; each pixel
  // spreads one to the right and one up, giving XX.., XXX. and .XX., or 0xC0, 0xE0, 0x60. Under XP
  // nothing grows whatever the size, and 600 is below the limit of 650.
  const Case cases[] = {
      // s = 100 x 7200 / 72 (no resolution setting): 10000 -> d = 17, growth 8, 9, 9, 8.
      {pt::WindowsVersion::XP, 100.0f, {0, 0, 0, 1, 0, 2, 0, 3, 0, 2, 0x80, 0x40}},
      // s = 9 x 7200 / 72 = 900: a row on top and a column on the right.
      {pt::WindowsVersion::Win2000, 9.0f, {0, 0, 0, 1, 0, 3, 0, 4, 0, 3, 0xC0, 0xE0, 0x60}},
      {pt::WindowsVersion::Win2000, 6.0f, {0, 0, 0, 1, 0, 2, 0, 3, 0, 2, 0x80, 0x40}},
  };
  for (const Case& c : cases) {
    pt::SetWindowsVersion(c.version);
    // The Windows version is kept in a process-wide cache, so a new version takes effect only
    // after the reset.
    UTIL_ResetProcessCaches();
    // The size is part of the name, so each case is a new font with its own header and the glyph
    // is sent each time.
    FontNameRecord name{};
    FONT_NameBitmapFont(TEXT("DejaVu Sans"), c.charSize, 0, 1.0f, FO_SIM_BOLD, &name);
    ASSERT_EQ(FONT_EnsureFontDownloaded(pdev(), FONT_METHOD_BITMAP, 1, &name, nullptr), 0);
    Take();
    WORD values[1] = {5};
    ASSERT_EQ(FONT_DownloadGlyphs(pdev(), &bold, nullptr, 1, &position, &name, nullptr, values), 0);
    const pclxl::DecodeResult r = TakeDecoded();
    ASSERT_NE(r.First("ReadChar"), nullptr);
    EXPECT_EQ(r.First("ReadChar")->data, c.expected) << c.charSize;
  }
  // Puts back the version and clears the cache, since both outlive this test and would change the
  // ones after it.
  pt::SetWindowsVersion(pt::WindowsVersion::XP);
  UTIL_ResetProcessCaches();
}

}  // namespace
