// The stamp store and the document's watermark settings: a record written
// into the settings and read back, the modes of applying a stored stamp, the
// changed settings a watermark change reports, and the reconciliation that
// runs when the watermark page opens, as a table of the store's answers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "watermark_env.h"

namespace stamp_sync_test {

using namespace watermark_env;

// The page, the store and the settings all come from WatermarkEnv; Use puts a record into the
// settings and Store puts one into the store.
class StampSync : public WatermarkEnv {};

// Each field gets a recognisable value, so a field written to the wrong setting shows up in the
// individual checks, and the last check reads the whole record back.
TEST_F(StampSync, ARecordGoesIntoTheSettingsAndComesBackFieldForField) {
  StampRecord record = TextStamp(u"Draft copy", u"DRAFT");
  record.dwColor = RGB(10, 20, 30);
  record.bSetting300 = 8;
  record.dwSetting1287 = 1;
  record.bSetting302 = 2;
  record.wSetting303 = 0x0303;
  record.dwSetting1288 = 1;
  record.font.lfHeight = 48;
  // A single angle setting is checked below, so both font fields carry the same 300 tenths of a
  // degree.
  record.font.lfEscapement = record.font.lfOrientation = 300;
  record.font.lfItalic = 1;
  record.wSetting308 = 1500;
  STAMP_SetRecordPath(&record, W(u"C:\\logos\\mark.bmp"));
  Use(record);
  EXPECT_EQ(Text(STAMP_SET_NAME), WText(W(u"Draft copy")));
  EXPECT_EQ(Text(STAMP_SET_LIST_NAME), WText(W(u"Draft copy")));
  EXPECT_EQ(Text(STAMP_SET_TEXT), WText(W(u"DRAFT")));
  EXPECT_EQ(Number(STAMP_SET_COLOR), RGB(10, 20, 30));
  EXPECT_EQ(Number(STAMP_SET_COLOR_CHOICE), 8u);
  EXPECT_EQ(Number(STAMP_SET_LIGHT), 1u);
  EXPECT_EQ(Number(STAMP_SET_FRAME), 2u);
  EXPECT_EQ(Number(STAMP_SET_POSITION), 0x0303u);
  EXPECT_EQ(Number(STAMP_SET_REPEAT), 1u);
  EXPECT_EQ(static_cast<INT>(Number(STAMP_SET_ANGLE)), 300);
  EXPECT_EQ(Number(STAMP_SET_BITMAP_SCALE), 1500u);
  EXPECT_EQ(Text(STAMP_SET_BITMAP_PATH), WText(W(u"C:\\logos\\mark.bmp")));
  EXPECT_TRUE(SameStamp(Current(), record));
}

TEST_F(StampSync, TextsWithoutTheirEndAreCutToTheirFields) {
  StampRecord record = TextStamp(u"x", u"y");
  // Filling the array up to its last element leaves no room for a terminator, so the writer has to
  // stop at the field's size by itself.
  for (WCHAR& c : record.szName) c = u'N';
  for (WCHAR& c : record.szText) c = u'T';
  // The path runs to the record's end without a terminator.
  const std::u16string longPath(400, u'p');
  auto* path = reinterpret_cast<BYTE*>(&record) + STAMP_PATH_OFFSET;
  // The length comes from the record, so longPath must hold at least that many bytes; its 400
  // characters supply 800.
  std::memcpy(path, longPath.data(), sizeof(record) - STAMP_PATH_OFFSET);
  Use(record);
  // One character fewer than the field holds, because the last place goes to the terminator.
  EXPECT_EQ(Text(STAMP_SET_NAME), WText(STAMP_NAME_CHARS - 1, u'N'));
  EXPECT_EQ(Text(STAMP_SET_TEXT), WText(STAMP_TEXT_CHARS - 1, u'T'));
  EXPECT_EQ(Text(STAMP_SET_BITMAP_PATH), WText(STAMP_PATH_CHARS - 1, u'p'));
}

TEST_F(StampSync, EachModeReadsItsRecordAndAMissingOneChangesNothing) {
  WCHAR defaults[USTORE_DEFAULT_STAMP_COUNT * 34 + 1] = {};
  DWORD count = 0;
  DWORD bytes = sizeof(defaults);
  ASSERT_EQ(USTORE_ListDefaultStampNames(defaults, &count, &bytes), USTORE_STAMP_OK);
  StampRecord builtIn{};
  ASSERT_TRUE(USTORE_LoadDefaultStamp(&builtIn, 1));
  StampRecord neutral{};
  ASSERT_TRUE(USTORE_LoadDefaultStamp(&neutral, USTORE_NEUTRAL_STAMP_ROW));
  const StampRecord mine = TextStamp(u"Mine", u"MINE");
  Store(mine);
  // Mode "none" clears name and text but keeps the neutral record's other fields, so the expected
  // record is built from neutral and not from zeros.
  StampRecord none = neutral;
  none.szName[0] = 0;
  none.szText[0] = 0;
  // It keeps the built-in's name and differs in colour, so the same name must give this record in
  // the stored mode and the original in the defaults mode.
  StampRecord changedBuiltIn = builtIn;  // the user's version of a built-in
  changedBuiltIn.dwColor = RGB(1, 2, 3);
  Store(changedBuiltIn);

  struct Case {
    const char* what;
    LPCWSTR name;
    INT mode;
    INT answer;
    const StampRecord* expected;  // null: the settings stay
  };
  // An empty name in the stored mode counts as a hit and applies the neutral record, while an
  // unknown name leaves the settings alone. In the defaults mode a name that is not built in also
  // falls back to the neutral record.
  const Case cases[] = {
      {"none", W(u"Mine"), STAMP_APPLY_NONE, STAMP_APPLIED, &none},
      {"stored", W(u"Mine"), STAMP_APPLY_STORED, STAMP_APPLIED, &mine},
      {"stored built-in as the user changed it", builtIn.szName, STAMP_APPLY_STORED, STAMP_APPLIED, &changedBuiltIn},
      {"not stored", W(u"Nobody"), STAMP_APPLY_STORED, STAMP_NO_RECORD, nullptr},
      {"stored without a name", W(u""), STAMP_APPLY_STORED, STAMP_APPLIED, &neutral},
      {"built-in default", builtIn.szName, STAMP_APPLY_DEFAULTS, STAMP_APPLIED, &builtIn},
      {"default of another name", W(u"Mine"), STAMP_APPLY_DEFAULTS, STAMP_APPLIED, &neutral},
      {"unknown mode", W(u"Mine"), 7, STAMP_NO_RECORD, nullptr},
  };
  RunPage(
      [&](HWND, HWND page) {
        for (const Case& c : cases) {
          SCOPED_TRACE(c.what);
          // Every case starts from this stamp, so settings that should stay are recognised by it
          // and not by what the previous case left.
          const StampRecord before = TextStamp(u"Before", u"BEFORE");
          Use(before);
          EXPECT_EQ(STAMP_ApplyToSettings(c.name, page, c.mode, model, Settings(), Printer()), c.answer);
          EXPECT_TRUE(SameStamp(Current(), c.expected != nullptr ? *c.expected : before));
        }
        EXPECT_EQ(STAMP_ApplyToSettings(W(u"Mine"), page, STAMP_APPLY_STORED, model, nullptr, nullptr),
                  STAMP_NO_RECORD);
      },
      Page());
}

TEST_F(StampSync, AWatermarkChangeReportsEveryWatermarkSetting) {
  RunPage(
      [&](HWND, HWND page) {
        ControlContext context{};
        ASSERT_TRUE(PG_InitControlContext(&context, page, GetParent(page), 17, WM_COMMAND, PG_TYPE_PAGE));
        // An id already in the buffer shows that the marking appends: 8 must still come first in
        // the expected list.
        const WORD earlier[] = {8};
        ASSERT_TRUE(PG_AppendContextBuffer(&context, earlier, 1));
        ASSERT_TRUE(STAMP_MarkWatermarkChanged(&context));
        std::vector<WORD> ids;
        // The buffer ends with a zero id, which is what stops this loop.
        for (const WORD* id = context.pwBuffer; *id != 0; ++id) ids.push_back(*id);
        // The order is compared too, and 300 is expected twice, once after 1288 and once after
        // 304.
        const std::vector<WORD> expected = {8,   297, 299, 301, 1855, 1287, 302, 303, 1288, 300, 304,  300,  305, 306, 307,
                                            308, 309, 310, 311, 312,  313,  314, 315, 316,  317, 318,  319,  1856, 1857};
        EXPECT_EQ(ids, expected);
        for (WORD id = 297; id <= 319; ++id) {
          // 298 is the one number between 297 and 319 that the list above does not contain.
          if (id == 298) continue;
          EXPECT_TRUE(PG_ContextBufferHasId(&context, id)) << id;
        }
        // The buffer grown by the append calls is left to the caller to free.
        GlobalFree(context.pwBuffer);
      },
      Page());
}

// The reconciliation when the page opens, by what the store answers.
TEST_F(StampSync, OpeningThePageReconcilesTheWatermarkWithTheStore) {
  // The state of the store against the settings before the page opens; the switch below sets up
  // each one.
  enum class Held { Same, Differs, Missing, Full, BuiltInRemoved, NoName };
  struct Case {
    const char* what;
    Held store;
    int answer;                 // of the box, when one shows
    const char16_t* box;        // text the box shows; null for none
    const char16_t* afterName;  // the settings' watermark after
    const char16_t* afterText;
    bool storedIsMine;  // the store holds the settings' version afterwards
  };
  const Case cases[] = {
      {"identical", Held::Same, 0, nullptr, u"Mine", u"MINE", true},
      {"differs, OK writes the store", Held::Differs, IDOK, u"differs from the one saved", u"Mine", u"CHANGED", true},
      {"differs, Cancel takes the stored one", Held::Differs, IDCANCEL, u"differs from the one saved", u"Mine",
       u"MINE", false},
      {"not stored, room: added", Held::Missing, IDOK, u"has been added", u"Mine", u"CHANGED", true},
      {"not stored, store full: no watermark", Held::Full, IDOK, u"the list is full", u"", u"", false},
      {"a built-in's name: no watermark", Held::BuiltInRemoved, IDOK, u"the list is full", u"", u"", false},
      {"no watermark: nothing", Held::NoName, 0, nullptr, u"", u"", false},
  };
  StampRecord builtIn{};
  ASSERT_TRUE(USTORE_LoadDefaultStamp(&builtIn, 2));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without the resets a stamp stored by one case would be found by the next, and "not stored"
    // could not be set up.
    pt::ResetRegistry();
    pt::ResetMessageBoxes();
    StampRecord mine = TextStamp(u"Mine", u"MINE");
    StampRecord changed = TextStamp(u"Mine", u"CHANGED");
    switch (c.store) {
      case Held::Same:
        Store(mine);
        Use(mine);
        break;
      case Held::Differs:
        Store(mine);
        Use(changed);
        break;
      case Held::Missing:
        Use(changed);
        break;
      case Held::Full:
        // With USTORE_MAX_STAMPS entries in the store there is no room for "Mine", so the settings
        // lose their watermark instead of the store gaining one.
        FillStore(USTORE_MAX_STAMPS);
        Use(changed);
        break;
      case Held::BuiltInRemoved: {
        // The user removed the built-in from the store by hand: its name still
        // cannot be taken.
        HKEY key = nullptr;
        ASSERT_EQ(USTORE_OpenStampStore(&key, hPrinter, model), USTORE_STAMP_OK);
        // Stamps are values under the store key with the stamp's name as value name. The delete
        // has to succeed, which proves that the built-in was there before.
        ASSERT_EQ(RegDeleteValueW(key, builtIn.szName), ERROR_SUCCESS);
        RegCloseKey(key);
        Use(builtIn);
        break;
      }
      case Held::NoName:
        Use(TextStamp(u"", u""));
        break;
    }
    // IDCANCEL occurs only together with Held::Differs, so in this table the two-button box is
    // expected for the differing stamps and the OK box for the other cases that show one.
    if (c.box != nullptr) ExpectBox(c.answer, c.answer == IDCANCEL || c.store == Held::Differs ? kWarningOkCancel : kWarningOk, c.box);
    DWORD held = 0;
    // Counting comes before the snapshot, so anything a first access to the store may write is
    // already contained in it.
    ASSERT_EQ(USTORE_CountStamps(hPrinter, &held, model), USTORE_STAMP_OK);
    const std::string before = pt::SnapshotRegistry();
    // The callback runs with the page open, after the reconciliation, so it sees the settings as
    // the user would find them.
    RunPage(
        [&](HWND, HWND page) {
          EXPECT_EQ(Text(STAMP_SET_NAME), WText(W(c.afterName)));
          EXPECT_EQ(Text(STAMP_SET_TEXT), WText(W(c.afterText)));
          if (c.store == Held::Missing) {
            // The list shows the added name.
            HWND list = GetDlgItem(page, STAMP_LIST);
            EXPECT_NE(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(W(u"Mine"))),
                      LB_ERR);
          }
        },
        Page());
    // A scripted box that is still pending means the page never asked.
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
    StampRecord stored{};
    const bool found = Stored(u"Mine", &stored);
    if (c.storedIsMine) {
      ASSERT_TRUE(found);
      // Held::Same stored "MINE" to begin with; the other cases that end with the settings'
      // version put "CHANGED" into the store.
      EXPECT_EQ(WText(stored.szText), WText(W(c.store == Held::Same ? u"MINE" : u"CHANGED")));
    }
    // Cancel works in the other direction: the settings went back to "MINE" and the stored record
    // must not have been touched.
    if (c.store == Held::Differs && c.answer == IDCANCEL) {
      EXPECT_EQ(WText(stored.szText), WText(W(u"MINE")));
    }
    // The whole registry is compared, so a write outside the stamp's own value would be noticed as
    // well.
    if (c.store == Held::Full || c.store == Held::Same || c.store == Held::NoName ||
        c.store == Held::BuiltInRemoved) {
      EXPECT_EQ(pt::SnapshotRegistry(), before) << "the store is left as it was";
    }
  }
}

}  // namespace stamp_sync_test
