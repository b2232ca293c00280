// The lists built from a model database's device-font records: databases are
// compiled by dddc at test time from records whose attribute blocks come from
// the testsupport writer, so each test shows the records it depends on.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fonts/device_fonts.h"
#include "driver_env.h"
#include "font_fixture.h"
#include "le_bytes.h"
#include "model_db/model_db.h"

namespace {

namespace fs = std::filesystem;
namespace pt = platform::testing;
using font_test::Bytes;

// Setting numbers for Set(). The default-font test stores the resolution in dpi, the id of the
// default font and its size in tenths of a point under them.
constexpr WORD kResolution = 20;
constexpr WORD kDefaultFont = 384;
constexpr WORD kDefaultSize = 385;

// One font record as Open() writes it. The text in `values` is copied verbatim after the
// attributes line, so it has to bring its own indentation and line ends.
struct FontRecord {
  std::string name;  // the record's own (wide) name
  std::vector<BYTE> block;
  std::string values;  // "value" lines, or empty
};

// Writes two lowercase digits per byte, high half first, so 0x1A becomes "1a". An empty block
// still gives the "hex:" prefix.
std::string Hex(const std::vector<BYTE>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out = "hex:";
  for (BYTE b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Changes only the names and the id of the basic spec. The id is text that is read back as
// hexadecimal: "1A2B" is expected as 0x1A2B and "80" as 0x80.
font_block::Spec Family(const std::string& face, const std::string& family, const std::string& id) {
  font_block::Spec s = font_test::BasicSpec();
  s.faceName = face;
  s.familyName = family;
  s.fontId = id;
  return s;
}

// Fixture that owns one open model context and one device record pointing into it. Its working
// directory is mapped as drive F, so the driver code opens the compiled database by a drive path
// while the test writes it by a host path.
class FontList : public driver_env::DriverEnv {
 protected:
  void SetUp() override {
    DriverEnv::SetUp();
    // The process id keeps test processes that run at the same time out of each other's directory.
    work = fs::temp_directory_path() / ("font_list_test_" + std::to_string(getpid()));
    fs::create_directories(work);
    pt::MapDrive('F', work.string());
  }
  void TearDown() override {
    // The context is null when the test never opened one or has already closed it.
    if (context != nullptr) DDD_CloseModelContext(context);
    holder.reset();
    fs::remove_all(work);
    DriverEnv::TearDown();
  }

  // Compiles the records into F:\FONTS.DDD and opens it for the device record.
  void Open(const std::vector<FontRecord>& records) {
    const fs::path source = work / "fonts.ddds";
    {
      // The inner scope closes the stream, so the whole source is on disk before the compiler
      // process reads it.
      std::ofstream out(source);
      out << "level 5632\nversion \"FT:1.0.0\"\nidentification \"Fonts\"\nmodel \"Font model\"\n";
      // Record ids count from 1 in the order of the vector, while the tests index the built
      // records from 0.
      int id = 1;
      for (const FontRecord& r : records) {
        out << "record font " << id++ << "\n  name \"" << r.name << "\"\n  attributes " << Hex(r.block) << "\n"
            << r.values;
      }
    }
    const std::string command = std::string(KEST_DDDC) + " -o '" + (work / "FONTS.DDD").string() + "' '" +
                                source.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Attach(TEXT("F:\\FONTS.DDD"));
  }

  // Opens a database for a new device record.
  void Attach(LPCWSTR path) {
    // Overwrites the context without closing the previous one, so a test that opens a second
    // database must close the first itself.
    context = DDD_OpenModelContextFromPath(path);
    ASSERT_NE(context, nullptr);
    holder = std::make_unique<font_test::PdevHolder>();
    holder->pdev()->modelContext = context;
    // Both database pointers come out of the context, so the record is for use only while that
    // context is open.
    holder->pdev()->mainDatabase = context->main;
    holder->pdev()->companionDatabase = context->companion;
  }

  DeviceRecord* pdev() { return holder->pdev(); }

  // Two records share the family "F1", one names a TrueType family and one has another character
  // set and pitch. The value lines exist only in the second and fourth records: value 6 supplies
  // the PCL name and value 3 the symbol set, so the other two show what a record gets without
  // them.
  std::vector<FontRecord> FourRecords() {
    font_block::Spec jis = Family("Mincho", "Mincho", "80");
    jis.charset = SHIFTJIS_CHARSET;
    jis.pitchFamily = 0x10;
    return {
        {"F1 Roman", Bytes(font_block::Write(Family("F1 Roman", "F1", "1A2B"))), ""},
        {"F1 Bold", Bytes(font_block::Write(Family("F1 Bold", "F1", "1A2C"))),
         "  value 6 \"LinePrinter\"\n  value 3 600\n"},
        {"Arial", Bytes(font_block::Write(Family("Arial", "Arial", "3"))), ""},
        {"Mincho", Bytes(font_block::Write(jis)), "  value 6 \"Mincho\"\n  value 3 1000\n"},
    };
  }

  fs::path work;
  ModelContext* context = nullptr;
  std::unique_ptr<font_test::PdevHolder> holder;
};

TEST_F(FontList, RecordsAndDistinctDeviceFonts) {
  Open(FourRecords());
  ASSERT_EQ(FONT_BuildDeviceFontList(pdev()), 1);
  EXPECT_EQ(pdev()->fontRecordCount, 4u);
  // F1 twice is one font; "Arial" is an installed TrueType family.
  ASSERT_EQ(pdev()->deviceFontCount, 2u);
  struct Expected {
    const char16_t* face;
    const char* pclName;
    WORD symbolSet;
    DWORD id;
    BYTE charset;
  };
  // Name and symbol set carry over from one record to the next. The first record has no values and
  // shows the starting pair, Courier and 590; Arial has none either and repeats the pair of F1
  // Bold. A new name overwrites only its own length of the 16 characters: "Mincho" replaces
  // "LinePr" and leaves "inter" and the padding behind it.
  const Expected expected[] = {
      {u"F1 Roman", "Courier         ", 590, 0x1A2B, 0},
      {u"F1 Bold", "LinePrinter     ", 600, 0x1A2C, 0},
      {u"Arial", "LinePrinter     ", 600, 3, 0},
      {u"Mincho", "Minchointer     ", 1000, 0x80, SHIFTJIS_CHARSET},  // over "LinePrinter"
  };
  for (DWORD i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const FontRecordEntry& r = pdev()->fontRecords[i];
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(r.faceName)), expected[i].face);
    EXPECT_STREQ(r.pclName, expected[i].pclName);
    EXPECT_EQ(r.symbolSet, expected[i].symbolSet);
    EXPECT_EQ(r.fontId, expected[i].id);
    EXPECT_EQ(r.charset, expected[i].charset);
    EXPECT_EQ(r.weight, 400);
  }
  ULONG_PTR id = 0;
  // Faces are numbered from 1 over the distinct device fonts, not over the records. With Arial
  // left out, face 2 is Mincho, which the character set confirms.
  const IFIMETRICS* first = FONT_QueryFont(pdev(), 0, 1, &id);
  const IFIMETRICS* second = FONT_QueryFont(pdev(), 0, 2, &id);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->jWinCharSet, 0);
  EXPECT_EQ(second->jWinCharSet, SHIFTJIS_CHARSET);
  EXPECT_EQ(second->flInfo, 0x10482010u);

  // The search answers with an index into all records, counted from 0, and -1 for an unknown id.
  // Mincho is therefore record 3 although it is face 2.
  EXPECT_EQ(FONT_FindRecordById(pdev(), 0x1A2C), 1);
  EXPECT_EQ(FONT_FindRecordById(pdev(), 0x80), 3);
  EXPECT_EQ(FONT_FindRecordById(pdev(), 0x77), -1);
}

TEST_F(FontList, NoDeviceFontRecordsOrABadOneBuildNothing) {
  Open({});
  EXPECT_EQ(FONT_BuildDeviceFontList(pdev()), 0);
  EXPECT_EQ(pdev()->deviceFontCount, 0u);
  EXPECT_EQ(pdev()->fontRecords, nullptr);
  ULONG_PTR id = 0;
  EXPECT_EQ(FONT_QueryFont(pdev(), 0, 1, &id), nullptr);
  // Open() replaces the context, so the first one is closed here. Setting it to null keeps
  // TearDown from closing it again should the second Open() fail early.
  DDD_CloseModelContext(context);
  context = nullptr;
  holder.reset();

  // The third record's metrics block lies past its end: nothing stays.
  std::vector<FontRecord> records = FourRecords();
  // The offset is damaged before compiling, so the database still opens and only the build meets
  // the error, after two good records.
  LE_WriteDword(records[2].block.data() + FONT_AT_METRICS, 0x10000);
  Open(records);
  EXPECT_EQ(FONT_BuildDeviceFontList(pdev()), 0);
  // The database's own caches are warm now: a second failed build leaves
  // every block as it found it.
  const std::size_t opened = pt::LiveHeapBlockCount();
  EXPECT_EQ(FONT_BuildDeviceFontList(pdev()), 0);
  EXPECT_EQ(pdev()->deviceFontCount, 0u);
  EXPECT_EQ(pdev()->fontRecordCount, 0u);
  EXPECT_EQ(pdev()->deviceFonts, nullptr);
  EXPECT_EQ(pt::LiveHeapBlockCount(), opened);
}

TEST_F(FontList, DefaultLogicalFontFromSettings384And385) {
  Open(FourRecords());
  LoadDataManager();
  struct Case {
    DWORD size;  // tenths of a point
    LONG height;
  };
  // The height is the negated size times the resolution over 720, cut to a whole number: 120 x 600
  // / 720 is 100, 115 gives 95.8 and so 95, and 1 gives 0.8 and so 0.
  const Case cases[] = {{120, -100}, {115, -95}, {1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Set(kResolution, 600);
    Set(kDefaultFont, 0x80);
    Set(kDefaultSize, c.size);
    // Set() changes the fixture's settings block, but the device record reads its own copy, so
    // each change has to be copied across before the call.
    std::memcpy(pdev()->settings, settings.data(), settings.size());
    pdev()->printerSettings = printer.data();
    DEVINFO info{};
    ASSERT_EQ(FONT_FillDefaultLogFont(pdev(), &info), 1);
    const LOGFONTW& f = info.lfDefaultFont;
    EXPECT_EQ(f.lfHeight, c.height);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(f.lfFaceName)), u"Mincho");
    EXPECT_EQ(f.lfCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(f.lfPitchAndFamily, 0x10);
    EXPECT_EQ(f.lfWeight, 400);
    EXPECT_EQ(f.lfWidth, 0);
  }
  Set(kDefaultFont, 0x77);
  std::memcpy(pdev()->settings, settings.data(), settings.size());
  DEVINFO info{};
  // No record has the id 0x77. The odd height is a marker which shows that a failed call leaves
  // the caller's structure alone.
  info.lfDefaultFont.lfHeight = 1234;
  EXPECT_EQ(FONT_FillDefaultLogFont(pdev(), &info), 0);
  EXPECT_EQ(info.lfDefaultFont.lfHeight, 1234);
}

TEST_F(FontList, TheDefaultDatabasesResidentFontsBuild) {
  pt::MapDrive('G', KEST_DM_LIBRARY_DIR);
  // This database is already compiled, so it is attached directly and drive F stays unused.
  Attach(TEXT("G:\\ZQM5530P.DDD"));
  ASSERT_EQ(FONT_BuildDeviceFontList(pdev()), 1);
  EXPECT_EQ(pdev()->fontRecordCount, 3u);
  ASSERT_EQ(pdev()->deviceFontCount, 3u);
  const char16_t* faces[] = {u"Courier", u"CG Times", u"Univers"};
  // All three records become device fonts here, so face n belongs to record n - 1. That holds only
  // because none is merged or left out.
  for (ULONG face = 1; face <= 3; ++face) {
    ULONG_PTR id = 0;
    const IFIMETRICS* ifi = FONT_QueryFont(pdev(), 0, face, &id);
    ASSERT_NE(ifi, nullptr);
    // The face name is stored as a byte offset from the start of the metrics, hence the step
    // through a byte pointer.
    const auto* name = reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
    EXPECT_EQ(std::u16string(name), faces[face - 1]);
    EXPECT_STREQ(pdev()->fontRecords[face - 1].pclName,
                 face == 1 ? "Courier         " : face == 2 ? "CG Times        " : "Univers         ");
    EXPECT_EQ(pdev()->fontRecords[face - 1].symbolSet, 629);
  }
  // Courier is fixed pitch without a width table; Univers has its widths and kerning.
  EXPECT_EQ(FONT_QueryFont(pdev(), 0, 1, nullptr)->flInfo, 0x483010u);
  EXPECT_EQ(pdev()->deviceFonts[0]->charWidths[static_cast<unsigned char>('i')], 600);
  EXPECT_EQ(pdev()->deviceFonts[2]->charWidths[static_cast<unsigned char>('i')], 222);
  EXPECT_NE(FONT_QueryFontTree(pdev(), 0, 3, QFT_KERNPAIRS, nullptr), nullptr);
}

}  // namespace
