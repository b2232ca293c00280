// Paper margins, watermark stamps, the watermark face list and the
// administrator test.
#include <algorithm>
#include <cstring>

#include "store_env.h"
#include "stores/chunked_data.h"
#include "stores/margin_store.h"
#include "stores/stamp_store.h"
#include "stores/user_store.h"
#include "stores/watermark_fonts.h"

namespace {

using namespace store_env;

// Copies exactly four values, so p must point at four readable LONGs; as vectors they compare by
// value, where raw arrays would compare by address.
std::vector<LONG> Four(const LONG* p) {
  return std::vector<LONG>(p, p + 4);
}

TEST(MarginOrder, ConvertsBetweenStoredAndCallerOrder) {
  // The stored order is 1, 2, 3, 4 throughout. Kind 1 swaps the last two values, kind 2 puts the
  // second pair first, and kinds 0 and 3 are refused with -5 and leave the zeroed output at zero.
  const struct {
    INT kind;
    INT result;
    std::vector<LONG> caller;
  } cases[] = {{1, 1, {1, 2, 4, 3}}, {2, 1, {3, 4, 1, 2}}, {3, -5, {0, 0, 0, 0}}, {0, -5, {0, 0, 0, 0}}};
  for (const auto& c : cases) {
    LONG stored[4] = {1, 2, 3, 4};
    LONG caller[4] = {};
    EXPECT_EQ(USTORE_ConvertMargins(USTORE_MARGINS_TO_CALLER, c.kind, stored, caller), c.result) << c.kind;
    EXPECT_EQ(Four(caller), c.caller) << c.kind;
    if (c.result != 1) continue;
    LONG back[4] = {};
    // The stored array is the third argument and the caller's the fourth in both directions, so
    // here the third one is the output. Converting back must restore 1, 2, 3, 4.
    EXPECT_EQ(USTORE_ConvertMargins(USTORE_MARGINS_TO_STORED, c.kind, back, caller), 1);
    EXPECT_EQ(Four(back), Four(stored));
  }
  LONG a[4] = {}, b[4] = {};
  // An unknown direction gets the same -5 as an unknown kind, although kind 1 is valid here.
  EXPECT_EQ(USTORE_ConvertMargins(3, 1, a, b), -5);
  EXPECT_EQ(USTORE_GetDefaultCallerMargins(a, 2), 1);
  EXPECT_EQ(Four(a), (std::vector<LONG>{46, 46, 46, 46}));
}

class Margins : public StoreEnv {};

TEST_F(Margins, SetsPersistInPrinterData) {
  // With nothing stored, loading still answers a set, with a count of zero, which the caller has
  // to free.
  MarginSet* set = USTORE_LoadMarginSet(printer);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->dwCount, 0u);
  // An empty set is not saved and leaves what is stored.
  SetSize(u"PaperMarginArraySize", 20);
  SetData(u"PaperMarginArray1", REG_BINARY, Pattern(20));
  EXPECT_EQ(USTORE_SaveMarginSet(printer, set), -5);
  EXPECT_EQ(Data(u"PaperMarginArray1"), Pattern(20));

  const LONG caller[4] = {5, 6, 7, 8};
  // Paper 9 goes in twice with different layouts and ends up as one entry, so the paper alone
  // identifies an entry. The refused layout 3 adds nothing, which leaves papers 9 and 1.
  ASSERT_EQ(USTORE_SetMargins(printer, 9, caller, set, USTORE_LAYOUT_LANDSCAPE), 1);
  ASSERT_EQ(USTORE_SetMargins(printer, 1, caller, set, USTORE_LAYOUT_PORTRAIT), 1);
  const LONG again[4] = {1, 1, 1, 1};
  ASSERT_EQ(USTORE_SetMargins(printer, 9, again, set, USTORE_LAYOUT_PORTRAIT), 1);  // replaced, not added
  EXPECT_EQ(USTORE_SetMargins(printer, 2, caller, set, 3), -5);
  EXPECT_EQ(set->dwCount, 2u);
  ASSERT_EQ(USTORE_SaveMarginSet(printer, set), 1);
  // Two entries of 20 bytes make 40, written as a little-endian DWORD.
  EXPECT_EQ(Data(u"PaperMarginArraySize"), (std::vector<BYTE>{40, 0, 0, 0}));
  USTORE_FreeMarginSet(set);

  // A fresh set has to come from the printer data, so what follows checks the saved bytes and not
  // the memory of the set just freed.
  set = USTORE_LoadMarginSet(printer);
  ASSERT_EQ(set->dwCount, 2u);
  LONG stored[4] = {};
  ASSERT_EQ(USTORE_FindMargins(printer, set, 1, stored), 1);
  // The caller's 5, 6, 7, 8 were set in portrait and are held in stored order, with the last two
  // swapped.
  EXPECT_EQ(Four(stored), (std::vector<LONG>{5, 6, 8, 7}));
  EXPECT_EQ(USTORE_FindMargins(printer, set, 13, stored), -100);
  LONG effective[4] = {};
  // Paper 13 is in neither place. USTORE_FindMargins reports that as -100, while this call
  // succeeds and fills in the default of 46 on every side.
  ASSERT_EQ(USTORE_GetMarginsForPaper(printer, context, 13, effective, nullptr, set, TRUE, 1), 1);
  EXPECT_EQ(Four(effective), (std::vector<LONG>{46, 46, 46, 46}));
  // The user has no value for paper 1 yet, so even with TRUE the set answers, its 5, 6, 8, 7
  // turned back into caller order.
  ASSERT_EQ(USTORE_GetMarginsForPaper(printer, context, 1, effective, nullptr, set, TRUE, 1), 1);
  EXPECT_EQ(Four(effective), (std::vector<LONG>{5, 6, 7, 8}));
  EXPECT_EQ(USTORE_GetMarginsForPaper(printer, context, 1, effective, nullptr, set, TRUE, 4), -5);
  // A per-user value comes first when asked for.
  const LONG mine[4] = {9, 9, 9, 2};
  ASSERT_EQ(USTORE_WriteUserMargins(printer, context, 1, mine, nullptr, 1), 1);
  ASSERT_EQ(USTORE_GetMarginsForPaper(printer, context, 1, effective, nullptr, set, TRUE, 1), 1);
  EXPECT_EQ(Four(effective), Four(mine));
  // FALSE passes over the user's value, which is still stored, and takes the one in the set.
  ASSERT_EQ(USTORE_GetMarginsForPaper(printer, context, 1, effective, nullptr, set, FALSE, 1), 1);
  EXPECT_EQ(Four(effective), (std::vector<LONG>{5, 6, 7, 8}));
  EXPECT_EQ(USTORE_FreeMarginSet(set), 1);
  EXPECT_EQ(USTORE_FreeMarginSet(nullptr), -100);

  // FALSE clears the margins in the printer data. After the second call, with TRUE, the user's
  // paper 1 reads as missing, which is -2.
  EXPECT_EQ(USTORE_ResetMargins(printer, context, FALSE, nullptr), 1);
  EXPECT_FALSE(Data(u"PaperMarginArraySize"));
  EXPECT_EQ(USTORE_ResetMargins(printer, context, TRUE, nullptr), 1);
  EXPECT_EQ(USTORE_ReadUserMargins(printer, context, nullptr, 1, stored), -2);
}

TEST_F(Margins, ThePerUserKeyIsSeededFromTheMachineOnFirstOpen) {
  // Paper 9: margins 1, 2, 3, 4 stored; a subkey comes along.
  ASSERT_TRUE(pt::SeedRegistry(
      "[HKLM\\Software\\Corvane\\Store Test\\Paper Margin]\n"
      "\"9\"=hex:09,00,00,00,01,00,00,00,02,00,00,00,03,00,00,00,04,00,00,00\n"
      "[HKLM\\Software\\Corvane\\Store Test\\Paper Margin\\Extra]\n"
      "\"Note\"=sz:kept\n"));
  // A value is named after its paper and holds five little-endian 32-bit numbers: the paper, then
  // four margins in stored order. This first read opens the user's key and so triggers the copy.
  LONG stored[4] = {};
  ASSERT_EQ(USTORE_ReadUserMargins(printer, context, nullptr, 9, stored), 1);
  EXPECT_EQ(Four(stored), (std::vector<LONG>{1, 2, 3, 4}));
  LONG caller[4] = {};
  // Kind 2 puts the second pair first, so the stored 1, 2, 3, 4 come out as 3, 4, 1, 2.
  ASSERT_EQ(USTORE_ReadUserMarginsCaller(printer, context, nullptr, 9, caller, 2), 1);
  EXPECT_EQ(Four(caller), (std::vector<LONG>{3, 4, 1, 2}));
  EXPECT_NE(pt::SnapshotRegistry().find("\\Paper Margin\\Extra]\n\"Note\"=sz:kept"), std::string::npos);
  // Later opens leave the user's key alone.
  ASSERT_TRUE(pt::SeedRegistry(
      "[HKLM\\Software\\Corvane\\Store Test\\Paper Margin]\n"
      "\"1\"=hex:01,00,00,00,01,00,00,00,02,00,00,00,03,00,00,00,04,00,00,00\n"));
  // Paper 1 now exists under the machine key only. The answer is still -2, so a read does not fall
  // back to the machine's value.
  EXPECT_EQ(USTORE_ReadUserMargins(printer, context, nullptr, 1, stored), -2);
  // A value of the wrong size is missing.
  HKEY key = nullptr;
  // Opens the user's key directly to plant 8 bytes where a full value takes 20. The key handle
  // belongs to the test and must be closed.
  ASSERT_EQ(USTORE_OpenUserMarginKey(printer, context, nullptr, &key, nullptr), 1);
  RegSetValueExW(key, W(u"13"), 0, REG_BINARY, Pattern(8).data(), 8);
  RegCloseKey(key);
  EXPECT_EQ(USTORE_ReadUserMargins(printer, context, nullptr, 13, stored), -2);
}

// ---- stamps ------------------------------------------------------------------------

class Stamps : public StoreEnv {
 protected:
  // Ends in a newline so that a test can append its value lines straight after the key.
  const char* kMachineStamps = "[HKLM\\Software\\Corvane\\Store Test\\Stamps]\n";

  // Starts from an all-zero record, so fields not set here, the font among them, have a known
  // value. The limits count the terminator: a name keeps at most 32 characters and a text 64;
  // longer ones are cut.
  StampRecord Named(const char16_t* name, const char16_t* text = u"Text") {
    StampRecord record{};
    lstrcpynW(record.szName, W(name), 33);
    lstrcpynW(record.szText, W(text), 65);
    record.dwColor = 0x33FF;
    record.wSetting308 = 1000;
    return record;
  }

  WText StampKey() {
    // The path comes in global memory that the caller must free, so it is copied before
    // GlobalFree.
    LPWSTR path = USTORE_GetUserKeyPath(printer, context, W(u"Stamps"), TRUE);
    WText text(path);
    GlobalFree(path);
    return text;
  }

  // Writes a raw value into the user's store.
  void PutValue(const char16_t* name, DWORD type, const std::vector<BYTE>& bytes) {
    HKEY key = nullptr;
    // Opening through the store's own function means a first call also creates the default stamps,
    // so tests using this helper start with them. A failed ASSERT leaves only this helper, not the
    // test that called it.
    ASSERT_EQ(USTORE_OpenStampStore(&key, printer, context), 1);
    RegSetValueExW(key, W(name), 0, type, bytes.data(), static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
  }
};

TEST_F(Stamps, AFirstOpenWithoutASeedCreatesTheDefaults) {
  DWORD count = 0;
  // Counting is enough to open the store, and that first open writes the six defaults. The version
  // goes into the subkey Others, so it does not count as a stamp.
  ASSERT_EQ(USTORE_CountStamps(printer, &count, context), 1);
  EXPECT_EQ(count, 6u);
  const std::string hive = pt::SnapshotRegistry();
  EXPECT_NE(hive.find("\\Stamps\\Others]\n\"Stamp Version\"=hex(1):30,00,2e,00,30,00,31,00\n"), std::string::npos)
      << hive;
  StampRecord record{};
  ASSERT_EQ(USTORE_ReadStamp(printer, W(u"DRAFT"), &record, FALSE, context), 1);
  EXPECT_EQ(WText(record.szText), WText(W(u"DRAFT")));
  EXPECT_EQ(record.dwColor, 0x33FFu);
  EXPECT_EQ(record.wSetting303, 769);
  EXPECT_EQ(record.font.lfWeight, 700);
  // Windows gives the escapement in tenths of a degree, so 450 is text rising at 45 degrees; a
  // weight of 700 is bold.
  EXPECT_EQ(record.font.lfEscapement, 450);
  EXPECT_EQ(record.font.lfQuality, 2);
  EXPECT_EQ(WText(record.font.lfFaceName), WText(W(u"Arial")));
  EXPECT_EQ(record.wSetting308, 1000);
  // The neutral record and the defaults-only reads.
  ASSERT_EQ(USTORE_ReadStamp(printer, nullptr, &record, FALSE, context), 1);
  EXPECT_EQ(WText(record.szName), WText(W(u"New Watermark")));
  ASSERT_EQ(USTORE_ReadStamp(printer, W(u"FINAL"), &record, TRUE, context), 1);
  EXPECT_EQ(WText(record.font.lfFaceName), WText(W(u"Times New Roman")));
  // With TRUE an unknown name still succeeds and gets the neutral record. With FALSE the same name
  // is reported as 99, not found.
  ASSERT_EQ(USTORE_ReadStamp(printer, W(u"Other"), &record, TRUE, context), 1);
  EXPECT_EQ(WText(record.szName), WText(W(u"New Watermark")));
  EXPECT_EQ(USTORE_ReadStamp(printer, W(u"Other"), &record, FALSE, context), 99);
}

TEST_F(Stamps, AMachineSeedIsCopied) {
  ASSERT_TRUE(pt::SeedRegistry(std::string(kMachineStamps) + "\"Ours\"=hex:4f,00,75,00,72,00,73,00\n"));
  DWORD count = 0;
  ASSERT_EQ(USTORE_CountStamps(printer, &count, context), 1);
  // Only the machine's stamp is there: a seed replaces the six defaults and is not added to them.
  EXPECT_EQ(count, 1u);
  StampRecord record{};
  ASSERT_EQ(USTORE_ReadStamp(printer, W(u"Ours"), &record, FALSE, context), 1);  // short: zero-filled
  EXPECT_EQ(WText(record.szText), WText());
  DWORD size = 0, names = 0;
  // The result 12 is the code for a list that does not fit and only happens to equal the size:
  // four letters, a terminator and the closing null make six WCHARs, or 12 bytes.
  EXPECT_EQ(USTORE_ListStampNames(printer, nullptr, &names, &size, context), 12);
  EXPECT_EQ(size, 12u);
  std::vector<WCHAR> list(size / 2);
  ASSERT_EQ(USTORE_ListStampNames(printer, list.data(), &names, &size, context), 1);
  // Compares over the full length, since a plain C string would stop at the first terminator and
  // miss the null that closes the list.
  EXPECT_EQ(WText(list.data(), list.size()), WText(W(u"Ours")) + WCHAR(0) + WCHAR(0));
}

TEST_F(Stamps, TheStoreHoldsAtMost32) {
  DWORD count = 0;
  ASSERT_EQ(USTORE_CountStamps(printer, &count, context), 1);
  // The six defaults plus Mine A to Mine Z make exactly 32, so the next new name is refused with
  // 4.
  for (int i = 0; i < 26; ++i) {
    const std::u16string name = u"Mine " + std::u16string(1, char16_t(u'A' + i));
    const StampRecord record = Named(name.c_str());
    ASSERT_EQ(USTORE_WriteStamp(printer, &record, context), 1) << i;
  }
  StampRecord extra = Named(u"One too many");
  EXPECT_EQ(USTORE_WriteStamp(printer, &extra, context), 4);
  // Replacing a stored name works in a full store because the count stays the same. The comparison
  // answers 7 for a record that differs, 1 for an equal one and 6 for a name that is not stored.
  StampRecord changed = Named(u"Mine C", u"Changed");
  EXPECT_EQ(USTORE_CompareStamp(printer, &changed, context), 7);
  ASSERT_EQ(USTORE_WriteStamp(printer, &changed, context), 1);
  changed.font.lfQuality = 5;  // quality does not count
  EXPECT_EQ(USTORE_CompareStamp(printer, &changed, context), 1);
  EXPECT_EQ(USTORE_CompareStamp(printer, &extra, context), 6);
  ASSERT_EQ(USTORE_CountStamps(printer, &count, context), 1);
  EXPECT_EQ(count, 32u);
  // In a full store the name check already answers 4 for an unused name, before anything is
  // written.
  EXPECT_EQ(USTORE_CheckStampName(printer, W(u"New"), context, 1), 4);
  // Deleting a default name keeps it; a stored one goes.
  EXPECT_EQ(USTORE_DeleteStamp(printer, W(u"DRAFT"), context), 3);
  // The code 3 marks a default name, both here and when its deletion is refused; 1 is an ordinary
  // stored stamp.
  EXPECT_EQ(USTORE_StampExists(printer, W(u"DRAFT"), context), 3);
  EXPECT_EQ(USTORE_DeleteStamp(printer, W(u"Mine A"), context), 1);
  EXPECT_EQ(USTORE_DeleteStamp(printer, W(u"Mine A"), context), 99);
  EXPECT_EQ(USTORE_StampExists(printer, W(u"Mine B"), context), 1);
  EXPECT_EQ(USTORE_StampExists(printer, W(u"Mine A"), context), 99);
  ASSERT_EQ(USTORE_CountStamps(printer, &count, context), 1);
  // Of the three deletions only the first one of Mine A removed anything: 32 less 1.
  EXPECT_EQ(count, 31u);
}

TEST_F(Stamps, NameChecks) {
  StampRecord empty = Named(u"Blank", u"");
  StampRecord full = Named(u"Full");
  ASSERT_EQ(USTORE_WriteStamp(printer, &empty, context), 1);
  ASSERT_EQ(USTORE_WriteStamp(printer, &full, context), 1);
  // Names match without regard to case: under kind 1 an unused name gives 1, yet "blank" gives 2
  // and "full" 15. These two differ because the stored Blank has an empty text. A default name
  // gives 17 under kind 1.
  const struct {
    const char16_t* name;
    INT kind;
    INT code;
  } cases[] = {
      {nullptr, 1, 1},    {u"DRAFT", 1, 17}, {u"DRAFT", 2, 2},  {u"blank", 1, 2}, {u"BLANK", 2, 16},
      {u"full", 1, 15},   {u"Full", 2, 2},   {u"Full", 3, 2},   {u"Unused", 1, 1},
  };
  // The null row must not pass through W, neither in the call nor in the message.
  for (const auto& c : cases)
    EXPECT_EQ(USTORE_CheckStampName(printer, c.name ? W(c.name) : nullptr, context, c.kind), c.code)
        << (c.name ? driver_env::Linux(W(c.name)) : "null") << " kind " << c.kind;
}

TEST_F(Stamps, BadValuesAndFailures) {
  DWORD count = 0;
  PutValue(u"Text value", REG_SZ, {'x', 0});
  ASSERT_EQ(USTORE_CountStamps(printer, &count, context), 1);
  EXPECT_EQ(count, 6u);  // not a stamp
  // A failing enumeration makes the count fail with 9 and not return a partial number.
  pt::FailNthCall("RegEnumValueW", 1);
  EXPECT_EQ(USTORE_CountStamps(printer, &count, context), 9);
  pt::FailNthCall("RegEnumValueW", 2);
  // Mine is not stored, but the walk breaks off at its second step, so the answer is 11 and not
  // the 99 of a name known to be missing.
  EXPECT_EQ(USTORE_DeleteStamp(printer, W(u"Mine"), context), 11);
  PutValue(u"Huge", REG_BINARY, std::vector<BYTE>(833, 0x41));
  // One value too large for a record spoils every walk over the store: the calls below fail with 9
  // even when they ask about another stamp.
  EXPECT_EQ(USTORE_CountStamps(printer, &count, context), 9);
  StampRecord record{};
  EXPECT_EQ(USTORE_ReadStamp(printer, W(u"Huge"), &record, FALSE, context), 9);
  EXPECT_EQ(USTORE_StampExists(printer, W(u"Mine"), context), 9);
  StampRecord mine = Named(u"Mine");
  EXPECT_EQ(USTORE_WriteStamp(printer, &mine, context), 9);
  EXPECT_EQ(USTORE_CompareStamp(printer, &mine, context), 9);
}

TEST_F(Stamps, WithoutAStoreTheDefaultsAnswer) {
  // The user hive refuses every write: no identifier key can be made.
  pt::ProtectRegistryKey("HKCU\\Software", true);
  DWORD count = 0;
  // Code 8 stands for a store that cannot be opened. Default names can still be read and listed,
  // but Mine gets 8 and not 99, as nobody can tell whether it exists.
  EXPECT_EQ(USTORE_CountStamps(printer, &count, context), 8);
  EXPECT_EQ(USTORE_StampExists(printer, W(u"Mine"), context), 8);
  StampRecord record{};
  EXPECT_EQ(USTORE_ReadStamp(printer, W(u"COPY"), &record, FALSE, context), 1);
  EXPECT_EQ(WText(record.szText), WText(W(u"COPY")));
  EXPECT_EQ(USTORE_ReadStamp(printer, W(u"Mine"), &record, FALSE, context), 8);
  DWORD size = 0, names = 0;
  EXPECT_EQ(USTORE_ListStampNames(printer, nullptr, nullptr, &size, context), 1);
  std::vector<WCHAR> list(size / 2);
  ASSERT_EQ(USTORE_ListStampNames(printer, list.data(), &names, &size, context), 1);
  EXPECT_EQ(names, 6u);
  EXPECT_EQ(WText(list.data()), WText(W(u"CONFIDENTIAL")));
  // One WCHAR less than the reported size is already too little.
  size -= 2;
  EXPECT_EQ(USTORE_ListStampNames(printer, list.data(), &names, &size, context), 12);
  // Writes must work again, or the next step would fail before it reaches the third value.
  pt::ProtectRegistryKey("HKCU\\Software", false);
  // A half-made store is removed again.
  pt::FailNthCall("RegSetValueExW", 3);
  // Two values are written before the third write fails, so the key exists with part of its
  // contents. The count answers 8, and the key must be gone afterwards.
  EXPECT_EQ(USTORE_CountStamps(printer, &count, context), 8);
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, StampKey().c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
}

// ---- faces and rights --------------------------------------------------------------

TEST(WatermarkFaces, TrueTypeFacesOnceEach) {
  // The raster family must be left out, and the TrueType family added twice must be listed once.
  pt::AddFontFamily(u"Raster Sans", RASTER_FONTTYPE);
  pt::AddFontFamily(u"Twice Serif", TRUETYPE_FONTTYPE);
  pt::AddFontFamily(u"Twice Serif", TRUETYPE_FONTTYPE);
  WatermarkFontList list{};
  // The list travels to the callback through LPARAM together with its device context, so the
  // context is released only after the enumeration has ended.
  list.hdc = GetDC(nullptr);
  EnumFontFamiliesW(list.hdc, nullptr, USTORE_FontFamilyEnumProc, reinterpret_cast<LPARAM>(&list));
  ReleaseDC(nullptr, list.hdc);
  ASSERT_GT(list.dwCount, 0u);
  std::vector<WText> faces;
  DWORD bytes = 0;
  for (WatermarkFontNode* node = list.pHead; node != nullptr; node = node->pNext) {
    faces.emplace_back(node->pszFace);
    // Each name counts with its terminator at two bytes a character: "Twice Serif" has 11 letters
    // and takes 24 bytes.
    bytes += static_cast<DWORD>(faces.back().size() * 2 + 2);
  }
  EXPECT_EQ(faces.size(), list.dwCount);
  EXPECT_EQ(bytes, list.cbNames);
  EXPECT_NE(std::find(faces.begin(), faces.end(), WText(W(u"Twice Serif"))), faces.end());
  for (size_t i = 0; i < faces.size(); ++i) {
    EXPECT_EQ(faces[i].find(W(u"Raster")), WText::npos);
    for (size_t j = i + 1; j < faces.size(); ++j) EXPECT_NE(faces[i], faces[j]);
  }
  // Freeing also clears the head pointer. The faces vector holds its own copies of the names.
  USTORE_FreeFontList(&list);
  EXPECT_EQ(list.pHead, nullptr);
  pt::RemoveAddedFontFamilies();
}

TEST(UserAdmin, TheAdministratorsGroupCountsEnabledOrNot) {
  // S-1-5-32-544 is the built-in Administrators group and 545 is Users. Windows marks the first as
  // deny-only in the filtered token of an administrator who is not elevated, and that still
  // counts.
  const struct {
    std::vector<pt::TokenGroup> groups;
    BOOL admin;
  } cases[] = {
      {{{"S-1-1-0", SE_GROUP_ENABLED}, {"S-1-5-32-544", SE_GROUP_ENABLED}}, TRUE},
      {{{"S-1-5-32-544", SE_GROUP_USE_FOR_DENY_ONLY}}, TRUE},
      {{{"S-1-5-32-545", SE_GROUP_ENABLED}}, FALSE},
  };
  for (const auto& c : cases) {
    pt::SetTokenGroups(c.groups);
    EXPECT_EQ(UTIL_IsUserAdmin(), c.admin);
  }
  // The group is present, so FALSE can only come from the token that could not be opened.
  pt::SetTokenGroups({{"S-1-5-32-544", SE_GROUP_ENABLED}});
  pt::FailNthCall("OpenProcessToken", 1);
  EXPECT_FALSE(UTIL_IsUserAdmin());
  pt::SetAdministrator(false);
}

}  // namespace
