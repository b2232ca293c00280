// Choosing a resident font for a TrueType face: the printer's list, the alias
// groups and the scoring stages, over the real data manager for the method
// setting.

#include "fonts/font_substitution.h"

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_engine.h>

#include <cstring>
#include <string>
#include <vector>

#include "default_model.h"
#include "device_record.h"
#include "fonts/device_fonts.h"
#include "setting_names.h"
#include "settings/event_settings_block.h"

namespace {

namespace pt = platform::testing;

// One resident font as a test states it; Records() turns it into a FontRecordEntry. The defaults
// describe an upright font of normal weight in charset 0, so a test spells out only what it
// varies.
struct SubRecord {
  std::u16string face;
  BYTE charset = 0;
  BYTE pitchAndFamily = 0;
  WORD weight = 400;
  BYTE italic = 0;
};

// IFIMETRICS with its face name after it.
class SubMetrics {
 public:
  // The block is sized for the structure, the name and one more character, and starts as zeros, so
  // the name is terminated without a separate write. For "Arial" that is 2 * (5 + 1) = 12 bytes
  // after the structure.
  SubMetrics(const std::u16string& face, BYTE pitchAndFamily = VARIABLE_PITCH | FF_SWISS, WORD weight = 400,
             USHORT selection = 0, BYTE charset = 0)
      : block_(sizeof(IFIMETRICS) + 2 * (face.size() + 1), 0) {
    IFIMETRICS ifi{};
    ifi.cjThis = static_cast<ULONG>(block_.size());
    // The face name is found by a byte offset from the start of the structure, not by a pointer,
    // so it must sit in the same block, directly behind it.
    ifi.dpwszFaceName = sizeof(IFIMETRICS);
    ifi.jWinPitchAndFamily = pitchAndFamily;
    ifi.usWinWeight = weight;
    ifi.fsSelection = selection;
    ifi.jWinCharSet = charset;
    std::memcpy(block_.data(), &ifi, sizeof ifi);
    std::memcpy(block_.data() + sizeof(IFIMETRICS), face.data(), 2 * face.size());
  }
  // Points into block_, so it is valid only while this object lives; the tests therefore keep each
  // SubMetrics in a named local.
  IFIMETRICS* get() { return reinterpret_cast<IFIMETRICS*>(block_.data()); }

 private:
  std::vector<BYTE> block_;
};

// The caller owns the font and must release it with pt::DeleteFont.
FONTOBJ* SubDejaVuSans() {
  pt::FontSpec spec;
  spec.path = pt::DejaVuSansPath();
  return pt::BuildFont(spec);
}

class FontSubstitutionTest : public driver_env::DefaultModel {
 protected:
  DeviceRecord* pdev = nullptr;
  // Backing store for pdev->fontRecords, which only points here; it has to stay unchanged while
  // the substitution functions run.
  std::vector<FontRecordEntry> records;
  // Carries nothing but the TrueType flag. That is enough for the list and scoring calls, which
  // are handed their metrics separately.
  FONTOBJ plainFont{};

  void SetUp() override {
    DefaultModel::SetUp();
    Open();
    pdev = static_cast<DeviceRecord*>(GlobalAlloc(GPTR, sizeof(DeviceRecord)));
    ASSERT_NE(pdev, nullptr);
    pdev->signature = PDEV_SIGNATURE;
    pdev->signatureTail = PDEV_SIGNATURE;
    pdev->printerSettings = printer.data();
    plainFont.flFontType = FO_TYPE_TRUETYPE;
    // The selected alias table is not part of the device record, so a choice made by one test
    // would carry over to the next; each test starts from the full table.
    FONT_SelectSubstitutionTable(FONT_ALIAS_TABLE_ALL);
  }

  // Runs even when the allocation in SetUp failed, hence the null check. The list is freed first
  // because its pointer is held in the record.
  void TearDown() override {
    if (pdev != nullptr) {
      if (pdev->fontSubstitutionTable != nullptr) GlobalFree(pdev->fontSubstitutionTable);
      GlobalFree(pdev);
    }
    FONT_SelectSubstitutionTable(FONT_ALIAS_TABLE_ALL);
    DefaultModel::TearDown();
  }

  void Records(const std::vector<SubRecord>& list) {
    records.assign(list.size(), FontRecordEntry{});
    for (std::size_t i = 0; i < list.size(); ++i) {
      // Copies the characters without a terminator and relies on the zeroed entry for it, so a
      // name must be shorter than the faceName field.
      std::memcpy(records[i].faceName, list[i].face.data(), 2 * list[i].face.size());
      records[i].charset = list[i].charset;
      records[i].pitchAndFamily = list[i].pitchAndFamily;
      records[i].weight = list[i].weight;
      records[i].italic = list[i].italic;
    }
    // Set again on each call, because assign may have moved the vector's storage.
    pdev->fontRecords = records.data();
    pdev->fontRecordCount = static_cast<DWORD>(records.size());
  }

  // The record's list from face/substitute pairs.
  void Table(const std::vector<std::u16string>& pairs) {
    // Each string ends in a zero character and one more zero ends the list. {"Helvetica",
    // "Univers"} gives 9 + 1 + 7 + 1 + 1 = 19 characters, 38 bytes.
    std::u16string text;
    for (const auto& s : pairs) text += s + u'\0';
    text += u'\0';
    // Comes from GlobalAlloc because TearDown releases the list with GlobalFree.
    auto* list = static_cast<LPWSTR>(GlobalAlloc(GPTR, 2 * text.size()));
    std::memcpy(list, text.data(), 2 * text.size());
    pdev->fontSubstitutionTable = list;
  }

  void Method(DWORD value) {
    ASSERT_TRUE(kest_test::SetSettingNumber(pdev->settings, pdev->printerSettings, SETID_FONT_SUBSTITUTION, value));
  }

  // Expects scoring to find a record and returns its index. The starting value of -1 matches no
  // record, so a call that leaves the index alone cannot look like a hit on record 0.
  INT Score(SubMetrics& metrics, FONTOBJ* font = nullptr) {
    INT index = -1;
    EXPECT_EQ(FONT_SubstituteByScore(pdev, font ? font : &plainFont, metrics.get(), &index), FONT_SUB_FOUND);
    return index;
  }
};

// The face and the records encode pitch differently: a proportional swiss face is 0x22 here, while
// the matching record is 0x21.
constexpr BYTE kSwissVariable = VARIABLE_PITCH | FF_SWISS;
// Record pitch bytes: bit 0 marks a proportional font.
constexpr BYTE kRecordSwissProportional = 1 | FF_SWISS;
constexpr BYTE kRecordModernFixed = FF_MODERN;

// One face meets three record lists. All the records are upright, of weight 400 and in charset 0,
// so only name, pitch and family can separate them.
TEST_F(FontSubstitutionTest, AliasGroupSkipsThePitchStageAndTiesGoToTheFirst) {
  FONT_SelectSubstitutionTable(FONT_ALIAS_TABLE_LATIN);
  // Both records meet the face through its alias group (2 points each, the
  // best rising from 16 to 18): the pitch stage, which would lift the second,
  // is skipped and the tie goes to the first.
  Records({{u"Arial", 0, kRecordModernFixed}, {u"Helv", 0, kRecordSwissProportional}});
  SubMetrics helvetica(u"Helvetica", kSwissVariable);
  EXPECT_EQ(Score(helvetica), 0);
  // A record outside the group scores 1 and loses to the alias.
  Records({{u"Courier", 0, kRecordSwissProportional}, {u"Arial", 0, kRecordModernFixed}});
  EXPECT_EQ(Score(helvetica), 1);
  // Without the name stage deciding, the pitch and family stage picks.
  Records({{u"Plain", 0, kRecordModernFixed}, {u"Other", 0, kRecordSwissProportional}});
  EXPECT_EQ(Score(helvetica), 1);
}

TEST_F(FontSubstitutionTest, VerticalFacesScoreOnlyVerticalNames) {
  Records({{u"Arial", 0, kRecordSwissProportional}, {u"@Mincho", 0, kRecordModernFixed}});
  SubMetrics vertical(u"@Arial", kSwissVariable);
  // Record 0 matches the pitch, the family and the name behind the '@', yet it loses to an
  // unrelated record because its own name lacks the '@'.
  EXPECT_EQ(Score(vertical), 1);
  SubMetrics horizontal(u"Arial", kSwissVariable);
  EXPECT_EQ(Score(horizontal), 0);
}

TEST_F(FontSubstitutionTest, ItalicAndWeightStage) {
  // Name, pitch and family are the same in all three, which leaves italic and weight to decide.
  Records({{u"Univers", 0, kRecordSwissProportional, 400, 0},
           {u"Univers", 0, kRecordSwissProportional, 400, 1},
           {u"Univers", 0, kRecordSwissProportional, 700, 0}});
  SubMetrics upright(u"Univers", kSwissVariable, 400);
  // Record 2 is upright as well, but its 700 lies above the face's 400.
  EXPECT_EQ(Score(upright), 0);
  SubMetrics italic(u"Univers", kSwissVariable, 400, FM_SEL_ITALIC);
  EXPECT_EQ(Score(italic), 1);
  // The metrics stay upright here; only the font object asks for slanting. The italic record must
  // win through this flag just as it does through FM_SEL_ITALIC.
  FONTOBJ simulated{};
  simulated.flFontType = FO_TYPE_TRUETYPE | FO_SIM_ITALIC;
  EXPECT_EQ(Score(upright, &simulated), 1);
  // A bold face takes the bold record: not above its weight, and closest.
  SubMetrics bold(u"Univers", kSwissVariable, 700);
  // Record 0 is also allowed, being 300 below the face, but record 2 is 0 away.
  EXPECT_EQ(Score(bold), 2);
}

TEST_F(FontSubstitutionTest, AliasTablesHoldTheirGroups) {
  struct Case {
    INT table;
    std::u16string face;
    std::u16string alias;
    INT expected;  // 1: the alias record; 0: the plain record the pitch stage favours
  };
  // Several faces appear under two tables with opposite results, which shows that the selected
  // table, and not some likeness of the names, makes the match.
  const Case cases[] = {
      {FONT_ALIAS_TABLE_ALL, u"ZQ リョービ P本明朝-L", u"ＭＳ Ｐ明朝", 1},
      {FONT_ALIAS_TABLE_JAPANESE, u"ZQ リョービ P本明朝-L", u"ＭＳ Ｐ明朝", 0},
      {FONT_ALIAS_TABLE_JAPANESE, u"平成明朝", u"ＭＳ 明朝", 1},
      {FONT_ALIAS_TABLE_JAPANESE, u"@平成角ゴシック", u"@ＭＳ ゴシック", 1},
      {FONT_ALIAS_TABLE_LATIN, u"平成明朝", u"ＭＳ 明朝", 0},
      {FONT_ALIAS_TABLE_JAPANESE, u"Times", u"Times New Roman", 1},
      {FONT_ALIAS_TABLE_LATIN, u"Bookman", u"ITC Bookman", 0},
      {FONT_ALIAS_TABLE_ALL, u"Bookman", u"ITC Bookman", 1},
      {FONT_ALIAS_TABLE_ALL, u"paratino", u"Modern", 1},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(FONT_SelectSubstitutionTable(c.table), 1);
    // A vertical face scores only '@' names. Without the prefix the plain record would drop out,
    // and the alias would win even if its group were missing from the table.
    const bool vertical = c.face[0] == u'@';
    Records({{vertical ? u"@Plain" : u"Plain", 0, kRecordSwissProportional}, {c.alias, 0, kRecordModernFixed}});
    SubMetrics face(c.face, kSwissVariable);
    EXPECT_EQ(Score(face), c.expected) << c.table << " " << static_cast<int>(c.face.size());
  }
  // An unknown type changes nothing: the Latin table stays selected.
  ASSERT_EQ(FONT_SelectSubstitutionTable(FONT_ALIAS_TABLE_LATIN), 1);
  EXPECT_EQ(FONT_SelectSubstitutionTable(3), 0);
  EXPECT_EQ(FONT_SelectSubstitutionTable(-1), 0);
  Records({{u"Plain", 0, kRecordSwissProportional}, {u"ITC Bookman", 0, kRecordModernFixed}});
  SubMetrics bookman(u"Bookman", kSwissVariable);
  // With the full table selected the same pair gives 1, as in the cases above, so 0 shows that the
  // refused calls did not fall back to it.
  EXPECT_EQ(Score(bookman), 0);
}

TEST_F(FontSubstitutionTest, TableNamesTheRecordThenCharsetAndItalicDecide) {
  Table({u"Helvetica", u"Univers", u"Times New Roman", u"CG Times"});
  Records({{u"Arial", 0},
           {u"Univers", 0, 0, 400, 0},
           {u"Univers", 0, 0, 400, 1},
           {u"univers", 0, 0, 400, 1},
           {u"CG Times", 128},
           {u"CG Times", 0}});
  INT index = -1;
  SubMetrics upright(u"Helvetica");
  EXPECT_EQ(FONT_SubstituteByTable(pdev, &plainFont, upright.get(), &index), FONT_SUB_FOUND);
  EXPECT_EQ(index, 1);
  // Records 1 and 2 both carry the substitute's exact name, so the italic flag moves the choice
  // from 1 to 2.
  SubMetrics italic(u"Helvetica", kSwissVariable, 400, FM_SEL_ITALIC);
  EXPECT_EQ(FONT_SubstituteByTable(pdev, &plainFont, italic.get(), &index), FONT_SUB_FOUND);
  EXPECT_EQ(index, 2);
  // The charset bonus: both below 3, or equal from 3 on.
  SubMetrics times(u"Times New Roman");
  EXPECT_EQ(FONT_SubstituteByTable(pdev, &plainFont, times.get(), &index), FONT_SUB_FOUND);
  EXPECT_EQ(index, 5);
  // 177 is not below 3 and so needs an equal charset. The CG Times records have 128 and 0, so the
  // list names a substitute but no record qualifies.
  SubMetrics timesHebrew(u"Times New Roman", kSwissVariable, 400, 0, 177);
  EXPECT_EQ(FONT_SubstituteByTable(pdev, &plainFont, timesHebrew.get(), &index), FONT_SUB_NONE);
  SubMetrics timesShiftJis(u"Times New Roman", kSwissVariable, 400, 0, 128);
  EXPECT_EQ(FONT_SubstituteByTable(pdev, &plainFont, timesShiftJis.get(), &index), FONT_SUB_FOUND);
  EXPECT_EQ(index, 4);
  // Misses: a face the list lacks, a substitute no record carries (the name
  // compares case-sensitively), an empty face.
  SubMetrics unknown(u"Garamond");
  EXPECT_EQ(FONT_SubstituteByTable(pdev, &plainFont, unknown.get(), &index), FONT_SUB_NONE);
  Table({u"Helvetica", u"UNIVERS"});
  EXPECT_EQ(FONT_SubstituteByTable(pdev, &plainFont, upright.get(), &index), FONT_SUB_NONE);
  SubMetrics empty(u"");
  EXPECT_EQ(FONT_SubstituteByTable(pdev, &plainFont, empty.get(), &index), FONT_SUB_NONE);
  EXPECT_EQ(FONT_SubstituteByTable(pdev, &plainFont, nullptr, &index), FONT_SUB_NO_METRICS);
  pdev->fontRecordCount = 0;
  // An empty record list is reported as bad input, not as a miss, although the metrics are valid.
  EXPECT_EQ(FONT_SubstituteByTable(pdev, &plainFont, upright.get(), &index), FONT_SUB_BAD_INPUT);
}

TEST_F(FontSubstitutionTest, ManyRecordsScoreOnTheHeap) {
  // The fillers and the Arial record share pitch, family and weight, so only the alias group can
  // single out index 150.
  std::vector<SubRecord> many(200, SubRecord{u"Filler", 0, kRecordModernFixed});
  many[150] = {u"Arial", 0, kRecordModernFixed};
  Records(many);
  SubMetrics helvetica(u"Helvetica");
  FONT_SelectSubstitutionTable(FONT_ALIAS_TABLE_LATIN);
  EXPECT_EQ(Score(helvetica), 150);
}

TEST_F(FontSubstitutionTest, ChooseFollowsTheMethodSetting) {
  // FONT_ChooseSubstitute takes no metrics argument, so this test needs a real font in place of
  // plainFont.
  FONTOBJ* font = SubDejaVuSans();
  ASSERT_NE(font, nullptr);
  Records({{u"Courier", 0, kRecordModernFixed}, {u"Arial", 0, kRecordSwissProportional}});
  // 7 is neither a record nor the "none" value -1, so it shows whether the call wrote the index.
  INT index = 7;

  // List only: a hit, then a miss answers 0 without a record.
  Method(2);
  Table({u"DejaVu Sans", u"Arial"});
  EXPECT_EQ(FONT_ChooseSubstitute(pdev, font, &index), 0);
  EXPECT_EQ(index, 1);
  // TearDown frees only the list the record holds at the end, so this one is released before Table
  // replaces it.
  GlobalFree(pdev->fontSubstitutionTable);
  Table({u"DejaVu Serif", u"Courier"});
  EXPECT_EQ(FONT_ChooseSubstitute(pdev, font, &index), 0);
  EXPECT_EQ(index, -1);
  // List, then scoring: the proportional swiss record.
  Method(0);
  EXPECT_EQ(FONT_ChooseSubstitute(pdev, font, &index), 0);
  EXPECT_EQ(index, 1);
  // Method 1 is not this step's.
  Method(1);
  EXPECT_EQ(FONT_ChooseSubstitute(pdev, font, &index), 1);
  EXPECT_EQ(index, -1);
  // A device font, or a record without a list: nothing to choose.
  Method(0);
  const FLONG type = font->flFontType;
  font->flFontType = FO_TYPE_DEVICE;
  // The index is already -1 from the step before; setting it to 7 proves that this call writes it.
  index = 7;
  EXPECT_EQ(FONT_ChooseSubstitute(pdev, font, &index), 0);
  EXPECT_EQ(index, -1);
  font->flFontType = type;
  pdev->fontRecordCount = 0;
  EXPECT_EQ(FONT_ChooseSubstitute(pdev, font, &index), 0);
  EXPECT_EQ(index, -1);
  pt::DeleteFont(font);
}

// The substitution list is searched by face name, so the method test's "DejaVu Sans" entry can hit
// only if the font reports exactly this name.
TEST_F(FontSubstitutionTest, LayerFontsNameTheirFullFace) {
  FONTOBJ* font = SubDejaVuSans();
  ASSERT_NE(font, nullptr);
  IFIMETRICS* ifi = FONTOBJ_pifi(font);
  ASSERT_NE(ifi, nullptr);
  // The offset counts bytes, so it is added to a BYTE pointer before the cast to characters.
  const auto* face = reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
  EXPECT_EQ(std::u16string(face), u"DejaVu Sans");
  pt::DeleteFont(font);
}

}  // namespace
