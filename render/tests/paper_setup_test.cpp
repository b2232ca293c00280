// The document and output papers at enable time over the paper fixture: the
// device mode's paper fields, the spooler's forms and the model's records.
#include "paper_setup_world.h"

#include <string>

namespace paper_setup_test {
namespace {

using driver_env::WText;

// The spooler's A4 (form 9) in micrometres.
constexpr LONG kA4Width = 210000, kA4Length = 297000;

// One setting of a case: identifier and value.
struct SettingValue {
  WORD id;
  DWORD value;
};

// Document-paper cases over the fixture: the settings, then the paper expected.
struct DocumentCase {
  // `settings` lists only what a case needs; the other settings are zero. `granularity` goes to
  // the fixture, which is why it is built anew for each case.
  const char* what;
  int granularity;
  std::vector<SettingValue> settings;
  const char16_t* name;
  LONG width, length;  // 0.1 mm
  AreaTenths area;     // 0.1 mm positions
  DWORD kind;
};

class DocumentPaper : public PaperSetupWorld {};

TEST_F(DocumentPaper, EdgeCasesTable) {
  // The usual margin is 42, that is 4.2 mm. 2000 x 3000 is 5 off Near Paper in both directions,
  // within the tolerance of 10, so its size and margins replace the requested ones. Width 2260
  // exceeds 2159 + 84 = 2243, so the surplus of 101 is split into 51 on the left and 50 on the
  // right. With granularity 8 the left and top margins stay at 42, while the right grows to 47 and
  // the bottom to 46.
  const DocumentCase cases[] = {
      {"a model paper by code takes its size, margins and the form's name", 1,
       {{SETID_FIELDS, PAPER_DM_PAPERSIZE}, {SETID_PAPER_SIZE, 9}},
       u"A4", 2100, 2970, {42, 42, 2100 - 42, 2970 - 42}, PDEV_PAPER_MATCHED},
      {"a custom size within 1 mm of a model paper takes that paper's margins", 1,
       {{SETID_FIELDS, PAPER_DM_PAPERLENGTH_WIDTH}, {SETID_PAPER_WIDTH, 2000}, {SETID_PAPER_LENGTH, 3000}},
       u"Near Paper", 2005, 2995, {30, 40, 2005 - 50, 2995 - 60}, PDEV_PAPER_MATCHED},
      {"wider than the maximum plus margins: equal margins, the odd unit left", 1,
       {{SETID_FIELDS, PAPER_DM_PAPERLENGTH_WIDTH}, {SETID_PAPER_WIDTH, 2159 + 101}, {SETID_PAPER_LENGTH, 3000}},
       u"", 2260, 3000, {51, 42, 2260 - 50, 3000 - 42}, PDEV_PAPER_MATCHED},
      {"granularity 8: the right and bottom margins take the remainders", 8,
       {{SETID_FIELDS, PAPER_DM_PAPERLENGTH_WIDTH}, {SETID_PAPER_WIDTH, 2101}, {SETID_PAPER_LENGTH, 2500}},
       u"", 2101, 2500, {42, 42, 2101 - 47, 2500 - 46}, PDEV_PAPER_MATCHED},
      {"edge to edge: the whole paper is imageable", 1,
       {{SETID_FIELDS, PAPER_DM_PAPERSIZE}, {SETID_PAPER_SIZE, 9}, {PAPER_SETID_EDGE_TO_EDGE, 1}},
       u"A4", 2100, 2970, {0, 0, 2100, 2970}, PDEV_PAPER_MATCHED},
      {"a code the model has with two different sizes and no form of that index: the default", 1,
       {{SETID_FIELDS, PAPER_DM_PAPERSIZE}, {SETID_PAPER_SIZE, 150}},
       u"", 2100, 2970, {42, 42, 2100 - 42, 2970 - 42}, PDEV_PAPER_DEFAULT},
      {"no paper field: the model default", 1,
       {{SETID_FIELDS, 0}},
       u"", 2100, 2970, {42, 42, 2100 - 42, 2970 - 42}, PDEV_PAPER_DEFAULT},
  };
  for (const DocumentCase& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture(c.granularity);
    // Clears the settings, fields word included, so that only the listed ones take effect.
    settings.assign(settings.size(), 0);
    for (const SettingValue& s : c.settings) Set(s.id, s.value);
    // 1 means that both papers were set up; a paper that leaves no imageable area gives 0.
    ASSERT_EQ(SetUpPapers(), 1);
    const PaperRecord& paper = pdev->documentPaper;
    EXPECT_EQ(NameOf(paper), driver_env::W(c.name));
    EXPECT_EQ(paper.width, M(c.width));
    EXPECT_EQ(paper.length, M(c.length));
    ExpectArea(paper, c.area);
    EXPECT_EQ(paper.kind, c.kind);
    EXPECT_EQ(paper.landscape, 0u);
    ExpectNothingLeaked();
  }
}

// Turning swaps width and length and carries the margins round: left takes the old top, top is the
// old width less the old right, right takes the old bottom, and bottom is the old width less the
// old left.
TEST_F(DocumentPaper, LandscapeTurnsTheDocumentPaper) {
  Fixture(1);
  Set(SETID_FIELDS, PAPER_DM_PAPERSIZE | PAPER_DM_ORIENTATION);
  Set(SETID_PAPER_SIZE, 9);
  Set(SETID_ORIENTATION, DMORIENT_LANDSCAPE);
  ASSERT_EQ(SetUpPapers(), 1);
  const PaperRecord& paper = pdev->documentPaper;
  EXPECT_EQ(paper.landscape, 1u);
  EXPECT_EQ(paper.width, M(2970));
  EXPECT_EQ(paper.length, M(2100));
  EXPECT_EQ(paper.left, M(42));                   // the former top
  // Expected as a difference of two converted values and not as M(42), because rounding each value
  // on its own can leave the two a unit apart.
  EXPECT_EQ(paper.top, M(2100) - M(2100 - 42));   // width - former right
  EXPECT_EQ(paper.right, M(2970 - 42));           // the former bottom
  EXPECT_EQ(paper.bottom, M(2100) - M(42));       // width - former left
  EXPECT_EQ(pdev->outputPaper.landscape, 0u) << "the output paper is not turned";
  ExpectNothingLeaked();
}

TEST_F(DocumentPaper, FormNames) {
  // Form sizes are in micrometres: 200500 x 299500 is 2005 x 2995 in tenths of a millimetre,
  // exactly the model's Near Paper. Label's rectangle has its top (5000) and bottom (2000) the
  // wrong way round on purpose, for the paper-list part below.
  Fixture(1, {paper_test::Form(TEXT("Near Paper"), 200500, 299500, RECTL{0, 0, 200500, 299500}),
              paper_test::Form(TEXT("Label"), 100000, 60000, RECTL{1000, 5000, 99000, 2000})});
  struct Case {
    const char16_t* formName;
    DWORD listMode;
    const char16_t* name;
    LONG width, length;
    AreaTenths area;
    bool hasRecord;
  };
  const Case cases[] = {
      // A built-in form matches its model record by code.
      {u"A4", 0, u"A4", 2100, 2970, {42, 42, 2100 - 42, 2970 - 42}, true},
      // A user form named like a model paper matches by name.
      {u"Near Paper", 0, u"Near Paper", 2005, 2995, {30, 40, 2005 - 50, 2995 - 60}, true},
      // No model record: the custom margins.
      {u"Label", 0, u"Label", 1000, 600, {42, 42, 1000 - 42, 600 - 42}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.formName, c.formName + std::char_traits<char16_t>::length(c.formName)));
    // The fixture is shared by the cases here, so the settings of the previous one must be
    // cleared.
    settings.assign(settings.size(), 0);
    Set(SETID_FIELDS, PAPER_DM_FORMNAME);
    SetText(SETID_FORM_NAME, driver_env::W(c.formName));
    ASSERT_EQ(SetUpPapers(c.listMode), 1);
    const PaperRecord& paper = pdev->documentPaper;
    EXPECT_EQ(NameOf(paper), driver_env::W(c.name));
    EXPECT_EQ(paper.width, M(c.width));
    EXPECT_EQ(paper.length, M(c.length));
    ExpectArea(paper, c.area);
    // Label is known to the spooler only, so its paper has a name and a size but no model record
    // behind it.
    EXPECT_EQ(paper.modelPaper != nullptr, c.hasRecord);
    ExpectNothingLeaked();
  }
  // In paper-list mode the form list gives the area: top and bottom ordered.
  settings.assign(settings.size(), 0);
  Set(SETID_FIELDS, PAPER_DM_FORMNAME);
  SetText(SETID_FORM_NAME, TEXT("Label"));
  // The same form as in the last case, now in paper-list mode: the area comes from the form's own
  // rectangle and not from the 42 margins, and the reversed edges come out as top 2000 and bottom
  // 5000.
  ASSERT_EQ(SetUpPapers(1), 1);
  EXPECT_EQ(pdev->documentPaper.left, UNIT_FromMicrons(1000));
  EXPECT_EQ(pdev->documentPaper.top, UNIT_FromMicrons(2000));
  EXPECT_EQ(pdev->documentPaper.right, UNIT_FromMicrons(99000));
  EXPECT_EQ(pdev->documentPaper.bottom, UNIT_FromMicrons(5000));
  ExpectNothingLeaked();
  // A form the spooler lacks goes on with the paper code.
  settings.assign(settings.size(), 0);
  // Both fields are set, and the name is tried first; because it is unknown, code 1 decides and
  // gives Letter.
  Set(SETID_FIELDS, PAPER_DM_FORMNAME | PAPER_DM_PAPERSIZE);
  SetText(SETID_FORM_NAME, TEXT("No Such Form"));
  Set(SETID_PAPER_SIZE, 1);
  ASSERT_EQ(SetUpPapers(), 1);
  EXPECT_EQ(NameOf(pdev->documentPaper), TEXT("Letter"));
  ExpectNothingLeaked();
}

// The device mode's name field holds 32 characters, and here no terminator. Reading must stop at
// 31 characters plus a terminator, and the spooler has a form with just that name of 31, so only a
// correctly cut name finds it.
TEST_F(DocumentPaper, UnterminatedFormNameIsCutAtItsField) {
  const WText cut(31, u'Q');
  Fixture(1, {paper_test::Form(cut.c_str(), 100000, 150000, RECTL{0, 0, 100000, 150000})});
  Set(SETID_FIELDS, PAPER_DM_FORMNAME);
  SetText(SETID_FORM_NAME, TEXT("A4"));
  // The settings are bound first and then overwritten in place, so PAPER_Setup is called directly
  // below.
  Bind();
  // An application's name fills all 32 characters; the field after it is not text.
  BYTE* field = pdev->settings + offsetof(DEVMODEW, dmFormName);
  for (int i = 0; i < CCHFORMNAME; ++i) {
    // Characters are written as two bytes, low byte first, straight into the bound settings.
    field[2 * i] = 'Q';
    field[2 * i + 1] = 0;
  }
  // Gives the word behind the name the value 0x0258. It is not zero, so a read without a limit
  // would take it for a 33rd character and run on.
  field[2 * CCHFORMNAME] = 0x58;
  field[2 * CCHFORMNAME + 1] = 0x02;
  ASSERT_EQ(PAPER_Setup(pdev), 1);
  EXPECT_EQ(NameOf(pdev->documentPaper), cut);
  // 1000 is the width of the cut form's 100000 micrometres; the A4 set before would have given
  // 2100.
  EXPECT_EQ(pdev->documentPaper.width, M(1000));
  // The records come from the direct PAPER_Setup call, so they are released here with its
  // counterpart.
  PAPER_FreeRecords(pdev);
}

TEST_F(DocumentPaper, PaperCodesOutsideTheModel) {
  // One user form, so just the first code above DMPAPER_LAST has a form to lead to.
  Fixture(1, {paper_test::Form(TEXT("Postcard Wide"), 148000, 200000, RECTL{0, 0, 148000, 200000})});
  struct Case {
    DWORD code;
    LONG width, length;
    DWORD kind;
  };
  // A code that leads nowhere is no error: the setup still answers 1, takes the model default of
  // 2100 x 2970 and says so through the kind. Code 0 is treated the same way even though its field
  // bit is set.
  const Case cases[] = {
      {DMPAPER_LAST + 1, 1480, 2000, PDEV_PAPER_MATCHED},  // the user form of that index
      {DMPAPER_LAST + 5, 2100, 2970, PDEV_PAPER_DEFAULT},  // past the forms: the model default
      {0, 2100, 2970, PDEV_PAPER_DEFAULT},
      {30000, 2100, 2970, PDEV_PAPER_DEFAULT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    settings.assign(settings.size(), 0);
    Set(SETID_FIELDS, PAPER_DM_PAPERSIZE);
    Set(SETID_PAPER_SIZE, c.code);
    ASSERT_EQ(SetUpPapers(), 1);
    EXPECT_EQ(pdev->documentPaper.width, M(c.width));
    EXPECT_EQ(pdev->documentPaper.length, M(c.length));
    EXPECT_EQ(pdev->documentPaper.kind, c.kind);
    ExpectNothingLeaked();
  }
}

TEST_F(DocumentPaper, PaperWithoutImageableAreaFails) {
  // A form named like a model paper but smaller than that paper's margins.
  Fixture(1, {paper_test::Form(TEXT("Near Paper"), 6000, 9000, RECTL{0, 0, 6000, 9000})});
  struct Case {
    LONG width, length;  // 0.1 mm; 0: the form above instead
  };
  // Nothing or less; narrower or shorter than the 4.2 mm margins on both
  // sides; exactly the margins (an area of nothing).
  const Case cases[] = {{0, 2000}, {-1, 2000}, {2000, 23}, {83, 2000}, {84, 2000}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.length);
    settings.assign(settings.size(), 0);
    // Only a pair of zeros stands for the form; {0, 2000} is a custom size with no width and goes
    // to the other branch.
    if (c.width == 0 && c.length == 0) {
      Set(SETID_FIELDS, PAPER_DM_FORMNAME);
      SetText(SETID_FORM_NAME, TEXT("Near Paper"));
    } else {
      Set(SETID_FIELDS, PAPER_DM_PAPERLENGTH_WIDTH);
      // Cuts -1 to 0xFFFF, the pattern a negative width has in a 16-bit field of the device mode.
      Set(SETID_PAPER_WIDTH, static_cast<DWORD>(c.width) & 0xFFFF);
      Set(SETID_PAPER_LENGTH, static_cast<DWORD>(c.length));
    }
    EXPECT_EQ(SetUpPapers(), 0);
    // A failed setup must not leave half a paper behind: neither record is kept, and the width
    // stays 0.
    EXPECT_EQ(pdev->documentPaper.modelPaper, nullptr);
    EXPECT_EQ(pdev->outputPaper.modelPaper, nullptr);
    EXPECT_EQ(pdev->documentPaper.width, 0);
    ExpectNothingLeaked();
  }
  // The smallest custom size that leaves an area: one unit more than the margins.
  settings.assign(settings.size(), 0);
  Set(SETID_FIELDS, PAPER_DM_PAPERLENGTH_WIDTH);
  // 85 less the two margins of 42 leaves one unit, from 42 to 43, where 84 above left nothing.
  Set(SETID_PAPER_WIDTH, 85);
  Set(SETID_PAPER_LENGTH, 85);
  ASSERT_EQ(SetUpPapers(), 1);
  ExpectArea(pdev->documentPaper, {42, 42, 43, 43});
  ExpectNothingLeaked();
}

class OutputPaper : public PaperSetupWorld {};

TEST_F(OutputPaper, FollowsTheDocumentOrItsOwnSize) {
  struct Case {
    const char* what;
    std::vector<SettingValue> settings;
    DWORD listMode;
    LONG width, length;  // of the output paper
    DWORD kind;
    WORD recordCode;  // 0: none
    bool sameAsDocument;
  };
  // Output size 267 asks for the document's paper. Field bit 2 selects the paper code and 0xC
  // length and width. The size 1234 x 2345 keeps its measures on the output side only with paper
  // code 256 or in paper-list mode, where record 262 serves as the custom slot; without either,
  // the same size ends at the default record 9. The two rolls differ although both end at record
  // 9: code 152 leaves width and length 0, code 153 takes the default's size.
  const Case cases[] = {
      {"267: the document paper", {{SETID_FIELDS, 2}, {SETID_PAPER_SIZE, 9}, {PAPER_SETID_OUTPUT_SIZE, 267}},
       0, 2100, 2970, PDEV_PAPER_MATCHED, 9, true},
      {"a size of its own", {{SETID_FIELDS, 2}, {SETID_PAPER_SIZE, 9}, {PAPER_SETID_OUTPUT_SIZE, 1}},
       0, 2159, 2794, PDEV_PAPER_MATCHED, 1, false},
      {"a roll below the default: kind 1 without geometry",
       {{SETID_FIELDS, 2}, {SETID_PAPER_SIZE, 152}, {PAPER_SETID_OUTPUT_SIZE, 267}},
       0, 0, 0, PDEV_PAPER_DEFAULT, 9, false},
      {"a roll above the default: filled from it",
       {{SETID_FIELDS, 2}, {SETID_PAPER_SIZE, 153}, {PAPER_SETID_OUTPUT_SIZE, 267}},
       0, 2100, 2970, PDEV_PAPER_DEFAULT, 9, false},
      {"a user size: the custom slot",
       {{SETID_FIELDS, 0xC | 2}, {SETID_PAPER_SIZE, 256}, {SETID_PAPER_WIDTH, 1234}, {SETID_PAPER_LENGTH, 2345},
        {PAPER_SETID_OUTPUT_SIZE, 267}},
       0, 1234, 2345, PDEV_PAPER_MATCHED, 262, true},
      {"paper-list mode: the custom slot",
       {{SETID_FIELDS, 0xC}, {SETID_PAPER_WIDTH, 1234}, {SETID_PAPER_LENGTH, 2345}, {PAPER_SETID_OUTPUT_SIZE, 267}},
       1, 1234, 2345, PDEV_PAPER_MATCHED, 262, true},
      {"otherwise the model default",
       {{SETID_FIELDS, 0xC}, {SETID_PAPER_WIDTH, 1234}, {SETID_PAPER_LENGTH, 2345}, {PAPER_SETID_OUTPUT_SIZE, 267}},
       0, 2100, 2970, PDEV_PAPER_DEFAULT, 9, false},
  };
  // Built once for the whole table, so the cases also show that one setup leaves nothing behind
  // that changes the next.
  Fixture(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings.assign(settings.size(), 0);
    for (const SettingValue& s : c.settings) Set(s.id, s.value);
    ASSERT_EQ(SetUpPapers(c.listMode), 1);
    const PaperRecord& out = pdev->outputPaper;
    EXPECT_EQ(out.width, c.width == 0 ? 0 : M(c.width));
    EXPECT_EQ(out.length, c.length == 0 ? 0 : M(c.length));
    EXPECT_EQ(out.kind, c.kind);
    ASSERT_EQ(out.modelPaper != nullptr, c.recordCode != 0);
    if (out.modelPaper != nullptr) {
      EXPECT_EQ(out.modelPaper->wId, c.recordCode);
    }
    // Shared pointers would be released twice. Two null pointers would fail here as well, which is
    // fine because each case in the table expects an output record.
    EXPECT_NE(out.modelPaper, pdev->documentPaper.modelPaper) << "each paper owns its record";
    if (c.sameAsDocument) {
      const PaperRecord& doc = pdev->documentPaper;
      EXPECT_EQ(NameOf(out), NameOf(doc));
      EXPECT_EQ(out.left, doc.left);
      EXPECT_EQ(out.top, doc.top);
      EXPECT_EQ(out.right, doc.right);
      EXPECT_EQ(out.bottom, doc.bottom);
    }
    ExpectNothingLeaked();
  }
}

// The document paper comes from the form, 1000 x 1500. The output paper follows it and is matched
// to model record 150, since the size lies within that record's limits of 762 x 1270 to 2159 x
// 3556, as checked in ModelRecords.
TEST_F(OutputPaper, DocumentPaperWithTwoSizesWithinItsLimits) {
  Fixture(1, {paper_test::Form(TEXT("Two Sizes"), 100000, 150000, RECTL{0, 0, 100000, 150000})});
  Set(SETID_FIELDS, PAPER_DM_FORMNAME);
  SetText(SETID_FORM_NAME, TEXT("Two Sizes"));
  Set(PAPER_SETID_OUTPUT_SIZE, PAPER_OUTPUT_AS_DOCUMENT);
  ASSERT_EQ(SetUpPapers(), 1);
  const PaperRecord& doc = pdev->documentPaper;
  const PaperRecord& out = pdev->outputPaper;
  // The two sizes differ, so the document paper takes the custom margins.
  ExpectArea(doc, {42, 42, 1000 - 42, 1500 - 42});
  ASSERT_NE(out.modelPaper, nullptr);
  EXPECT_EQ(out.modelPaper->wId, 150);
  EXPECT_NE(out.modelPaper, doc.modelPaper);
  EXPECT_EQ(out.kind, PDEV_PAPER_MATCHED);
  EXPECT_EQ(out.width, doc.width);
  EXPECT_EQ(out.bottom, doc.bottom);
  ExpectNothingLeaked();
}

class PaperLookups : public PaperSetupWorld {};

TEST_F(PaperLookups, SpoolerForms) {
  Fixture(1, {paper_test::Form(TEXT("Label"), 100000, 60000)});
  FORM_INFO_1W* form = nullptr;
  EXPECT_EQ(PAPER_GetSpoolerForm(hPrinter, TEXT("A4"), &form), PAPER_FORMS_OK);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Size.cx, kA4Width);
  // The caller owns the form it gets and gives it back with GlobalFree.
  GlobalFree(form);
  EXPECT_EQ(PAPER_GetSpoolerForm(hPrinter, TEXT("No Such Form"), &form), PAPER_FORMS_BEYOND);
  // A failed search clears the pointer, so the address freed above does not linger in it.
  EXPECT_EQ(form, nullptr);
  // The error answers are kept apart: a null name gives PAPER_FORMS_NO_MEMORY, a bad printer
  // handle PAPER_FORMS_FAILED, and an unknown name PAPER_FORMS_BEYOND.
  EXPECT_EQ(PAPER_GetSpoolerForm(hPrinter, nullptr, &form), PAPER_FORMS_NO_MEMORY);
  EXPECT_EQ(PAPER_GetSpoolerForm(INVALID_HANDLE_VALUE, TEXT("A4"), &form), PAPER_FORMS_FAILED);

  WORD metrics[PAPER_METRIC_COUNT] = {};
  // The form is found by name here and by its index, with a null name, below. The metrics are
  // tenths of a millimetre, so 210000 micrometres become 2100.
  ASSERT_EQ(PAPER_GetFormMetrics(hPrinter, TEXT("A4"), 0, metrics), PAPER_FORMS_OK);
  EXPECT_EQ(metrics[PAPER_METRIC_WIDTH], 2100);
  EXPECT_EQ(metrics[PAPER_METRIC_LENGTH], 2970);
  ASSERT_EQ(PAPER_GetFormMetrics(hPrinter, nullptr, 9, metrics), PAPER_FORMS_OK);
  EXPECT_EQ(metrics[PAPER_METRIC_RIGHT], 2100);
  // There is one user form, so the index after the first already lies beyond the list.
  EXPECT_EQ(PAPER_GetFormMetrics(hPrinter, nullptr, paper_test::kFirstUserForm + 1, metrics), PAPER_FORMS_BEYOND);

  PaperRecord paper{};
  lstrcpyW(paper.name, TEXT("A4"));
  EXPECT_EQ(PAPER_FindFormIndex(hPrinter, &paper), 9u);
  lstrcpyW(paper.name, TEXT("Label"));
  EXPECT_EQ(PAPER_FindFormIndex(hPrinter, &paper), 0u) << "a user form has no code";
}

TEST_F(PaperLookups, ModelRecords) {
  Fixture(1);
  ModelDatabase* main = context->main;
  ModelDatabase* companion = context->companion;
  ModelRecord* record = nullptr;
  // Code 0 is refused as an error, unlike code 4, which is a valid question without a match.
  EXPECT_EQ(PAPER_FindRecordByCode(main, companion, 0, &record), DDD_ERROR);
  EXPECT_EQ(PAPER_FindRecordByCode(main, companion, 4, &record), DDD_NOT_FOUND);
  EXPECT_EQ(PAPER_FindRecordByName(main, companion, TEXT("Nothing"), &record), DDD_NOT_FOUND);
  ASSERT_EQ(PAPER_FindRecordByName(main, companion, TEXT("Two Sizes"), &record), DDD_OK);
  EXPECT_TRUE(PAPER_IsDifferentSecondSize(record));
  // The limits belong to the range: the smallest and the largest size both pass, and a single unit
  // more in width fails.
  EXPECT_TRUE(PAPER_SizeWithinLimits(record, M(762), M(1270)));
  EXPECT_TRUE(PAPER_SizeWithinLimits(record, M(2159), M(3556)));
  EXPECT_FALSE(PAPER_SizeWithinLimits(record, M(2159) + 1, M(3556)));
  EXPECT_TRUE(PAPER_IsSmallerThan(record, M(1000) + 1, M(1500)));
  // The comparison is strict, so a paper of the same size does not count as smaller.
  EXPECT_FALSE(PAPER_IsSmallerThan(record, M(1000), M(1500)));
  // Each record found has to be released before `record` is reused for the next search.
  DDD_ReleaseRecord(record);
  // Custom slots and the user size never match by size, even when exact.
  EXPECT_EQ(PAPER_FindRecordBySize(main, companion, 1111, 2222, &record), DDD_NOT_FOUND);
  // Record 287 can be found by its code, so the search by size passes it over by rule and not
  // because it does not exist.
  ASSERT_EQ(PAPER_FindRecordByCode(main, companion, 287, &record), DDD_OK);
  DDD_ReleaseRecord(record);
  EXPECT_EQ(PAPER_FindRecordBySize(main, companion, 2159, 2794, &record), DDD_OK);
  EXPECT_EQ(record->wId, 1);
  DDD_ReleaseRecord(record);
  // The tolerance is 10 tenths of a millimetre in both directions and includes its limit: +10 and
  // -10 still match, while +11 in one direction alone is too far.
  EXPECT_EQ(PAPER_FindRecordBySize(main, companion, 2100 + 10, 2970 - 10, &record), DDD_OK);
  EXPECT_EQ(record->wId, 9);
  DDD_ReleaseRecord(record);
  EXPECT_EQ(PAPER_FindRecordBySize(main, companion, 2100 + 11, 2970, &record), DDD_NOT_FOUND);
  ASSERT_EQ(PAPER_FindDefaultRecord(main, companion, &record), DDD_OK);
  EXPECT_EQ(record->wId, 9);
  DDD_ReleaseRecord(record);
}

}  // namespace
}  // namespace paper_setup_test
