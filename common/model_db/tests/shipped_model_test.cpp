// The model the package ships, read through the queries the pages, the
// renderer and the printer-option query use: every setting they read is
// described, the media types are one list that all their readers share, and
// an untouched printer's user paper size lies within the custom paper's
// limits.
#include <set>
#include <vector>

#include "ddd_test_support.h"
#include "model_db/model_queries.h"
#include "settings_ids.h"

using namespace ddd_test;

namespace {

constexpr const WCHAR* kShipped = TEXT("L:\\ZQM5530P.DDD");

class ShippedModel : public DddTest {};

// The numeric values of an item's choices, in order.
std::vector<DWORD> ChoiceValues(ModelContext* context, WORD setting) {
  std::vector<DWORD> values;
  WORD count = 0;
  WORD status = 0;
  ModelRecord* feature = nullptr;
  if (!DDD_GetFeature(context, setting, nullptr, &count, nullptr, &feature, &status)) return values;
  DDD_ReleaseRecord(feature);
  for (WORD i = 1; i <= count; ++i) {
    OptionInfo* info = nullptr;
    if (!DDD_GetOption(context, setting, i, &info, &status)) break;
    LPCVOID value = nullptr;
    SHORT type = 0;
    DDD_GetOptionInfoFields(info, &value, nullptr, &type, nullptr);
    DWORD number = 0;
    if (value != nullptr) {
      if (type == 8) number = *static_cast<const BYTE*>(value);
      else if (type == 2 || type == 3) number = *static_cast<const WORD*>(value);
      else number = *static_cast<const DWORD*>(value);
    }
    values.push_back(number);
    DDD_FreeOptionInfo(&info);
  }
  return values;
}

// Each setting that a page, a dialog, the renderer or the print host's option
// list reads has a feature with choices and a default among them.
TEST_F(ShippedModel, DescribesEverySettingItsReadersRead) {
  OpenContext db(kShipped);
  ASSERT_NE(db.context, nullptr);
  const WORD settings[] = {
      // the paper, the copies and the job (main page, paper dialogs, print host)
      7, 8, 13, 14, 16, 18, 20, 24, 265, 270, 295, 384, 385, 334, 335, 388, 438, 453, 1349, 1863, 1864,
      // output and finishing
      320, 331, 341, 342, 343, 444, 445, 448, 449, 450, 1329,
      // layout page and its dialogs
      262, 263, 264, 267, 268, 269, 296, 321, 322, 323, 324, 327, 328, 332, 333, 382, 383, 437, 446, 459, 460, 461,
      465, 1281, 1283, 1285, 1291, 1292, 1328, 1337,
      // the layout options' slip sheets
      389, 441, 1313,
      // job-type dialogs
      435, 436, 451, 452, 1831, 1858, 5129, 5130, 5159,
      // device settings page: accounts and the administrator lock
      5121, 5127, 5138, 5148, 5150, 5152, 5160, 5161, 5163, 5164, 5165, 5166, 5167, 5178, 5179, 5180, 5181,
      5182, 5199, 5202, 5203, 8209, 8212,
      // the check boxes of the device settings page, the Further Settings page and its font dialog
      1320, 1334, 1335, 5146, 5147, 5153, 5200,
      // installable options: lower tray unit, finisher, punch unit
      4097, 4359, 4363, 4364,
      // colour page and its adjustment, level and profile pages
      272, 274, 275, 276, 277, 278, 279, 280, 281, 282, 283, 284, 285, 286, 287, 288, 291, 391, 392, 393, 394, 395,
      396, 397, 398, 399, 400, 401, 402, 403, 1289, 1314, 1315,
      // the profile switches the colour profiles page's combos write
      1303, 1304, 1305};
  for (const WORD setting : settings) {
    SCOPED_TRACE(::testing::Message() << "setting " << setting);
    WORD count = 0;
    WORD status = 0;
    LPCWSTR name = nullptr;
    ModelRecord* feature = nullptr;
    ASSERT_TRUE(DDD_GetFeature(db.context, setting, nullptr, &count, &name, &feature, &status)) << status;
    EXPECT_NE(TextOf(name), WText());
    DDD_ReleaseRecord(feature);
    EXPECT_GE(count, 1);
    ULONG_PTR value = 0;
    WORD type = 0;
    EXPECT_TRUE(DDD_GetDefaultValue(db.context, setting, &value, &type, &status)) << status;
    DDD_FreeDefaultValue(value, type);
  }
}

// A page writes a choice with the value type of its option, and the setting
// change first compares it with the stored value as the data manager delivers
// it: an option of another type makes every change of the setting fail (the
// user's pick is not kept). So each numeric document feature's options carry
// the type the data manager reports for the setting.
TEST_F(ShippedModel, EveryChoiceHasTheTypeItsSettingIsReadAs) {
  OpenContext db(kShipped);
  ASSERT_NE(db.context, nullptr);
  int checked = 0;
  for (WORD i = 1; i <= DDD_GetRecordCount(db.main(), DDD_REC_DOCUMENT_FEATURE); ++i) {
    Record feature;
    ASSERT_EQ(DDD_ReadRecordByIndex(TRUE, db.main(), db.companion(), DDD_REC_DOCUMENT_FEATURE, i, &feature.p),
              DDD_OK);
    const WORD setting = feature.p->wId;
    const DmaIdEntry* entry = nullptr;
    WORD block = 0;
    if (SETID_FindSetting(g_DmaIdRanges, setting, &entry, &block) != 0) continue;  // no stored value
    const WORD read = entry->wReportedType != DMA_TYPE_NONE ? entry->wReportedType : entry->wType;
    if (read == DMA_TYPE_TEXT || read == DMA_TYPE_FONT) continue;  // lengths and texts, not choices
    SCOPED_TRACE(::testing::Message() << "setting " << setting);
    const WORD count = feature.as<DddFeatureRecord>()->wOptionCount;
    for (WORD n = 1; n <= count; ++n) {
      OptionInfo* info = nullptr;
      WORD status = 0;
      ASSERT_TRUE(DDD_GetOption(db.context, setting, n, &info, &status)) << status;
      SHORT type = 0;
      DDD_GetOptionInfoFields(info, nullptr, nullptr, &type, nullptr);
      EXPECT_EQ(type, static_cast<SHORT>(read)) << "option " << n;
      DDD_FreeOptionInfo(&info);
    }
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

// The media types are the flagged-name records: the choices of dmMediaType
// (24), of the manual feed (388), of the automatic tray (453, also 48 for
// any media) and of Tray 1's and Tray 2's media (6175, 6176) are exactly
// their codes, and each code finds its record through
// the item the renderer and the banner note read (0x800B) with its back-side
// flag; the printer-option query reads the same section as the model's media.
TEST_F(ShippedModel, MediaTypesAreOneListThatEveryReaderShares) {
  OpenContext db(kShipped);
  ASSERT_NE(db.context, nullptr);
  std::set<DWORD> codes;
  const WORD count = DDD_GetRecordCount(db.main(), DDD_REC_FLAGGED_NAME);
  ASSERT_GT(count, 0);
  for (WORD i = 1; i <= count; ++i) {
    Record media;
    ASSERT_EQ(DDD_ReadRecordByIndex(TRUE, db.main(), db.companion(), DDD_REC_FLAGGED_NAME, i, &media.p), DDD_OK);
    EXPECT_NE(TextOf(media.as<DddFlaggedNameRecord>()->pszName), WText()) << "a media type has its keyword";
    codes.insert(media.p->wId);
  }
  for (const WORD setting : {WORD{24}, WORD{388}, WORD{453}, WORD{6175}, WORD{6176}}) {
    SCOPED_TRACE(::testing::Message() << "setting " << setting);
    std::set<DWORD> offered;
    for (const DWORD value : ChoiceValues(db.context, setting))
      if (!(setting == 453 && value == 48)) offered.insert(value);
    EXPECT_EQ(offered, codes);
  }
  struct Case {
    WORD code;
    BYTE backSide;
  };
  for (const Case c : {Case{1, 1}, Case{257, 1}, Case{258, 1}, Case{2, 0}}) {
    SCOPED_TRACE(c.code);
    WORD type = 0;
    ModelRecord* record = nullptr;
    WORD key = c.code;
    ASSERT_EQ(DDD_FindItemRecord(FALSE, db.main(), db.companion(), DDD_ITEM_FLAGGED_NAME, &key, &type, &record),
              DDD_OK);
    BYTE flag = 0xEE;
    EXPECT_EQ(DDD_GetRecordFlagByte(record, &flag), DDD_OK);
    EXPECT_EQ(flag, c.backSide);
    DDD_ReleaseRecord(record);
  }
  WORD unknown = 48;
  WORD type = 0;
  ModelRecord* none = nullptr;
  EXPECT_EQ(DDD_FindItemRecord(FALSE, db.main(), db.companion(), DDD_ITEM_FLAGGED_NAME, &unknown, &type, &none),
            DDD_NOT_FOUND);
}

// An untouched printer's user paper size is A4, inside the limits of the
// custom paper (256) and of its first slot (262), which are one record.
TEST_F(ShippedModel, TheUserPaperSizeStartsAsA4WithinTheCustomPaperLimits) {
  OpenContext db(kShipped);
  ASSERT_NE(db.context, nullptr);
  ULONG_PTR width = 0, length = 0;
  WORD type = 0, status = 0;
  ASSERT_TRUE(DDD_GetDefaultValue(db.context, 1863, &width, &type, &status));
  ASSERT_TRUE(DDD_GetDefaultValue(db.context, 1864, &length, &type, &status));
  EXPECT_EQ(width, 2100u);
  EXPECT_EQ(length, 2970u);
  for (const WORD code : {WORD{256}, WORD{262}}) {
    SCOPED_TRACE(code);
    Record paper;
    ASSERT_EQ(DDD_ReadRecord(FALSE, db.main(), db.companion(), DDD_REC_PAPER, code, 0, &paper.p), DDD_OK);
    const DddPair* least = DDD_GetPaperMinimum(paper.p);
    const DddPair* most = DDD_GetPaperMaximum(paper.p);
    ASSERT_NE(least, nullptr);
    ASSERT_NE(most, nullptr);
    EXPECT_GT(least->wFirst, 0);
    EXPECT_GE(width, least->wFirst);
    EXPECT_LE(width, most->wFirst);
    EXPECT_GE(length, least->wSecond);
    EXPECT_LE(length, most->wSecond);
    // The width and length items offer the same limits as the paper record.
    EXPECT_EQ(ChoiceValues(db.context, 1863), (std::vector<DWORD>{least->wFirst, most->wFirst, 2100}));
    EXPECT_EQ(ChoiceValues(db.context, 1864), (std::vector<DWORD>{least->wSecond, most->wSecond, 2970}));
  }
}

// Which papers a tray takes is said by its tray record: the custom paper's
// setting (262) first, so the custom-size range applies to the tray, then
// fixed papers that lie within the tray's least and largest size, each with
// its feed code beside it: 0 for the trays (the feed left to the job's
// settings, the tooltip showing what the tray holds), 3 for the manual feed,
// whose papers go in as its feed edge says. The configuration page's papers
// of Tray 1 (6145) and Tray 2 (tray code 3, 6146) are those papers in the
// same order.
TEST_F(ShippedModel, EachTraysPapersAreTheOnesItsTrayRecordTakes) {
  OpenContext db(kShipped);
  ASSERT_NE(db.context, nullptr);
  struct Case {
    WORD tray;
    WORD papers;  // the configuration page's setting, 0 for none
    WORD feed;    // the feed code of each of its papers
  };
  for (const Case c : {Case{1, 6145, 0}, Case{3, 6146, 0}, Case{4, 0, 3}, Case{7, 0, 0}}) {
    SCOPED_TRACE(c.tray);
    Record tray;
    ASSERT_EQ(DDD_ReadRecord(TRUE, db.main(), db.companion(), DDD_REC_RANGE, c.tray, 0, &tray.p), DDD_OK);
    const DddPair* least = DDD_GetRangeMinimum(tray.p);
    const DddPair* most = DDD_GetRangeMaximum(tray.p);
    ASSERT_NE(least, nullptr);
    ASSERT_NE(most, nullptr);
    std::vector<DWORD> taken;
    const DddCell* cell = nullptr;
    WORD i = 1;
    for (; DDD_GetRangeListEntry(tray.p, i, &cell) == DDD_OK; ++i) {
      WORD rule = 0;
      EXPECT_EQ(DDD_GetRangeCode(tray.p, i, &rule), DDD_OK) << "paper " << cell->wFirst << " has its rule";
      EXPECT_EQ(rule, c.feed) << "paper " << cell->wFirst << ": its feed code";
      if (i == 1) {
        EXPECT_EQ(cell->wFirst, 262) << "the custom paper's setting comes first";
        continue;
      }
      taken.push_back(cell->wFirst);
      Record paper;
      ASSERT_EQ(DDD_ReadRecord(FALSE, db.main(), db.companion(), DDD_REC_PAPER, cell->wFirst, 0, &paper.p), DDD_OK)
          << cell->wFirst;
      const DddPair* size = DDD_GetPaperSize(paper.p);
      ASSERT_NE(size, nullptr);
      EXPECT_TRUE(size->wFirst >= least->wFirst && size->wFirst <= most->wFirst && size->wSecond >= least->wSecond &&
                  size->wSecond <= most->wSecond)
          << "paper " << cell->wFirst << " does not fit the tray";
    }
    EXPECT_GT(taken.size(), 1u);
    if (c.papers != 0) {
      EXPECT_EQ(ChoiceValues(db.context, c.papers), taken);
    }
  }
}

}  // namespace
