// The favourites export file: export writes only what differs from slot 1
// (texts as numbered lines, margins in the caller's order), import reads it
// back into a new slot, and a file that names what an export never writes,
// or declares sizes beyond its text, is refused whole with the registry as
// it was.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "favorites/favorites_file.h"
#include "item_kinds_env.h"
#include "manage_window.h"
#include "old_item_map.h"
#include "stores/margin_store.h"
#include "stores/paper_margin_entry.h"
#include "stores/user_store.h"

namespace {

using namespace item_kinds_env;
using Bytes = std::vector<BYTE>;

// Exports a favourite from a manage window to a profile file and imports it again, checking file,
// registry and returned settings at each end. The fixture stores slot 1 as the reference and opens
// the window over the scratch buffer, which stands for the selected favourite in slot 3. Tests
// change scratch, store margins for slot 3 where they need them, export, perhaps edit the file's
// text, and import. Import picks its slot from the window's lines, while refusals and failures are
// judged by comparing registry snapshots taken before and after.
constexpr WORD kOrientation = 7;
constexpr WORD kMarginMode = 387;
constexpr WORD kModelName = 259;
constexpr WORD kSharedFolder = 1829;  // a text setting outside the watermark group
constexpr WORD kWatermarkName = 297;
constexpr WORD kWatermarkColour = 301;
constexpr WORD kCopies = 12;
constexpr INT kSlotCount = 28;
constexpr WORD kPaper = 9;
constexpr const char16_t* kFile = u"C:\\mine.kfv";

// Keeps the low byte of each character, which is enough for the ASCII names and digits compared
// here.
std::string Ansi(const WText& text) {
  std::string out;
  for (WCHAR c : text) out.push_back(static_cast<char>(c));
  return out;
}

// The file names a setting's section by its old identifier in decimal, not by the one the
// constants above hold. Tests translate through this helper before they look for a section.
WText OldSection(WORD wId) {
  WORD old = 0;
  EXPECT_TRUE(UTIL_TranslateToOldItemId(wId, &old)) << wId;
  WText section;
  for (char c : std::to_string(old)) section.push_back(static_cast<WCHAR>(c));
  return section;
}

class FavoritesFile : public ItemKindsEnv {
 protected:
  // The window is given this buffer's address, so a change made with Put or PutText reaches the
  // next export without another call. It must not be resized while the window is open.
  Bytes scratch = Bytes(DMA_SETTINGS_BUFFER_SIZE, 0);
  manage_window::ManageWindow manage;

  void SetUp() override {
    ItemKindsEnv::SetUp();
    StoreSlot(1, settings, u"Standard", FAV_FLAG_BUILT_IN);
    // Starting equal to slot 1 means no setting differs until a test changes one. The copy comes
    // before Open because assigning a vector may move its storage.
    scratch = settings;
    ASSERT_TRUE(manage_window::Open(&manage, hPrinter, model, settings.data(), printer.data(), scratch.data(),
                                    kSlotCount));
    // Lines for slots 1 and 3 leave 2 as the smallest free number, which the import tests rely on.
    manage_window::AddLine(&manage, W(u"Standard"), 1, FAV_FLAG_BUILT_IN);
    manage_window::AddLine(&manage, W(u"Mine"), 3, FAV_FLAG_USER);
    SetDlgItemTextW(manage.window, FAV_MANAGE_NAME_EDIT, W(u"Mine"));
    // Slot 3 itself is not written to the store here, so this comment can reach the file only
    // through the edit field.
    SetDlgItemTextW(manage.window, FAV_MANAGE_COMMENT_EDIT, W(u"For letters"));
  }
  void TearDown() override {
    // A test that stops early can leave an injected failure armed; it is cleared first so that it
    // can't hit the calls made while closing.
    pt::ClearFailures();
    manage_window::Close(&manage);
    ItemKindsEnv::TearDown();
  }

  void StoreSlot(WORD wSlot, Bytes& buffer, const char16_t* name, DWORD flag) {
    ASSERT_TRUE(USTORE_WriteFavorite(hPrinter, model, wSlot, buffer.data(), W(name), W(u""), &flag));
  }
  // Paper margins of a slot, in stored order.
  void StoreMargins(WORD wSlot, WORD wPaper, const LONG (&stored)[4]) {
    HKEY key = nullptr;
    ASSERT_TRUE(USTORE_OpenFavoriteMarginKey(hPrinter, model, wSlot, &key));
    // These are soft checks so that the key is closed even when a write fails. The count is fixed
    // at 1, so a slot prepared this way holds the margins of one paper.
    EXPECT_TRUE(USTORE_WriteFavoriteMargin(key, wPaper, stored));
    EXPECT_TRUE(USTORE_WriteFavoriteMarginCount(key, 1));
    RegCloseKey(key);
  }
  // Reads the registry directly by a path built here, so the check does not depend on the store's
  // own margin reader. A missing key or value gives false, and pStored is then left unchanged.
  bool ReadStoredMargins(WORD wSlot, WORD wPaper, LONG* pStored, DWORD* pdwCount) {
    LPWSTR path = USTORE_GetUserKeyPath(hPrinter, model, nullptr, FALSE);
    if (path == nullptr) return false;
    WText keyPath = WText(path) + W(u"\\Favorite\\UserSel");
    // The path is a global allocation owned by the caller, so it is freed once its text has been
    // copied into keyPath.
    GlobalFree(path);
    // Slot numbers have at least two digits in the key name: slot 2 gives UserSel02, slot 12 gives
    // UserSel12.
    keyPath += W(wSlot < 10 ? u"0" : u"");
    const std::string digits = std::to_string(wSlot);
    for (char c : digits) keyPath.push_back(static_cast<WCHAR>(c));
    keyPath += W(u"\\PaperMargin");
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    *pdwCount = USTORE_ReadFavoriteMarginCount(key);
    WCHAR name[16];
    wsprintfW(name, TEXT("%u"), static_cast<UINT>(wPaper));
    BYTE bytes[16] = {};
    DWORD cb = sizeof bytes;
    // The value has to be exactly 16 bytes, four LONGs; a shorter one would leave sides unread.
    const bool ok = RegQueryValueExW(key, name, nullptr, nullptr, bytes, &cb) == ERROR_SUCCESS && cb == 16;
    RegCloseKey(key);
    // Each side is put together from little-endian bytes: 0B 00 00 00 gives 11. The top byte is
    // widened to DWORD before the shift, so a negative margin does not overflow an int.
    for (int i = 0; ok && i < 4; ++i)
      pStored[i] = static_cast<LONG>(bytes[4 * i] | (bytes[4 * i + 1] << 8) | (bytes[4 * i + 2] << 16) |
                                     (static_cast<DWORD>(bytes[4 * i + 3]) << 24));
    return ok;
  }

  // Reads the setting first to learn its type and size, then writes with those, so callers need
  // not know how wide a setting is. A failed assertion ends this helper but not the calling test.
  void Put(Bytes& buffer, WORD wId, DWORD value) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR current = 0;
    ASSERT_EQ(DMAC_GetValue(wId, buffer.data(), printer.data(), &type, &size, &current), DMA_OK) << wId;
    ASSERT_EQ(DMAC_SetValue(wId, buffer.data(), printer.data(), type, size, &value), DMA_OK) << wId;
  }
  void PutText(Bytes& buffer, WORD wId, const char16_t* text) {
    LPCWSTR value = W(text);
    // For a text the value passed is the address of the pointer, and the size is in bytes with the
    // terminator: "Draft" takes 12.
    ASSERT_EQ(DMAC_SetValue(wId, buffer.data(), printer.data(), DMA_TYPE_TEXT,
                            (lstrlenW(value) + 1) * static_cast<INT>(sizeof(WCHAR)), &value),
              DMA_OK)
        << wId;
  }
  WText TextOf(Bytes& buffer, WORD wId) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(wId, buffer.data(), printer.data(), &type, &size, &value), DMA_OK) << wId;
    WText text;
    const auto* p = reinterpret_cast<const BYTE*>(value);
    // Stops at a zero character or at the reported size, whichever comes first. Reading byte by
    // byte means the text's address need not be aligned, and an odd last byte is ignored.
    for (INT i = 0; p != nullptr && i + 1 < size && (p[i] != 0 || p[i + 1] != 0); i += 2)
      text.push_back(static_cast<WCHAR>(p[i] | (p[i + 1] << 8)));
    return text;
  }
  INT NumberOf(Bytes& buffer, WORD wId) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(wId, buffer.data(), printer.data(), &type, &size, &value), DMA_OK) << wId;
    return ITEM_ValueAsInt(&value, type);
  }

  // The slot number is passed separately from the settings: those come from the window's buffer,
  // while the margins belong to the stored slot.
  BOOL Export(WORD wSlot = 3) { return FAV_ExportFavorite(manage.window, model, wSlot, W(kFile)); }

  struct Imported {
    BOOL ok = FALSE;
    Bytes settings = Bytes(DMA_SETTINGS_BUFFER_SIZE, 0);
    WText name;
    WText comment;
    WORD slot = 0;
  };
  // Runs the import into fresh buffers and gathers its results, so each call can be judged on its
  // own even when it is refused.
  Imported Import() {
    Imported out;
    WCHAR name[FAV_NAME_CHARS] = {};
    LPWSTR comment = nullptr;
    out.ok = FAV_ImportFavorite(manage.window, W(kFile), out.settings.data(), name, &comment, &out.slot);
    out.name = name;
    if (comment != nullptr) out.comment = comment;
    // The import allocates the comment and leaves it to the caller. It is freed after the copy
    // above; for a refused file it may still be null, which GlobalFree accepts.
    GlobalFree(comment);
    return out;
  }

  static std::vector<WText> Sections() {
    std::vector<WCHAR> buffer(4096, 0);
    GetPrivateProfileSectionNamesW(buffer.data(), 4096, W(kFile));
    std::vector<WText> names;
    // The names come back one after another, each with its terminator, and an empty name ends the
    // list. They are kept in file order, so comparing the whole vector also checks the order of
    // sections.
    for (LPCWSTR p = buffer.data(); *p != 0; p += lstrlenW(p) + 1) names.emplace_back(p);
    return names;
  }
  static bool HasSection(const WText& name) {
    const std::vector<WText> names = Sections();
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  static WText Key(const char16_t* section, const char16_t* key) {
    WCHAR value[512] = {};
    // The default text tells a key that is absent from one that is present but empty.
    GetPrivateProfileStringW(W(section), W(key), W(u"<none>"), value, 512, W(kFile));
    return value;
  }
  static WText Key(const WText& section, const char16_t* key) {
    return Key(reinterpret_cast<const char16_t*>(section.c_str()), key);
  }
};

// Nothing differs from slot 1, so no section for a setting may appear. Comparing the full list
// catches an extra section as well as a missing one.
TEST_F(FavoritesFile, AFavouriteEqualToSlotOneWritesTheHeaderAndItsComment) {
  ASSERT_TRUE(Export());
  EXPECT_EQ(Sections(), (std::vector<WText>{W(u"Header"), W(u"Sel Comment")}));
  EXPECT_EQ(Key(u"Header", u"Model Name"), TextOf(settings, kModelName));
  EXPECT_EQ(Key(u"Header", u"DRVVersion"), W(u"8582")) << "0x2186";
  EXPECT_NE(Key(u"Header", u"DDMVersion"), W(u"<none>"));
  EXPECT_NE(Key(u"Header", u"DDDVersion"), W(u"<none>"));
  EXPECT_EQ(Key(u"Header", u"FavoriteFileVersion"), W(u"100"));
  EXPECT_EQ(Key(u"Header", u"Sel Name"), W(u"Mine"));
  EXPECT_EQ(Key(u"Sel Comment", u"String1"), W(u"For letters"));
  EXPECT_EQ(Key(u"Sel Comment", u"Num"), W(u"1"));
  // The size counts characters with the terminator: "For letters" has 11, so 12.
  EXPECT_EQ(Key(u"Sel Comment", u"Size"), W(u"12"));

  // With the user's margins in both, the slot's margins come along.
  Put(settings, kMarginMode, 1);
  // Slot 1 has to be stored again with the new margin mode. Otherwise the mode would differ
  // between the two and add a section of its own to the list below.
  StoreSlot(1, settings, u"Standard", FAV_FLAG_BUILT_IN);
  Put(scratch, kMarginMode, 1);
  StoreMargins(3, kPaper, {10, 20, 30, 40});
  ASSERT_TRUE(Export());
  EXPECT_EQ(Sections(), (std::vector<WText>{W(u"Header"), W(u"Sel Comment"), W(u"Paper Margin")}));
}

TEST_F(FavoritesFile, ATwoLineTextTravelsAsNumberedLinesAndComesBackWithOneLineBreak) {
  PutText(scratch, kSharedFolder, u"First line\r\nSecond");
  Put(scratch, kCopies, 7);
  ASSERT_TRUE(Export());
  const WText section = OldSection(kSharedFolder);
  // The line break counts as two characters: 10 for "First line", 2 for the break, 6 for "Second"
  // and 1 for the terminator make 19.
  EXPECT_EQ(Key(section, u"Size"), W(u"19"));
  EXPECT_EQ(Key(section, u"String1"), W(u"First line"));
  EXPECT_EQ(Key(section, u"String2"), W(u"Second"));
  EXPECT_EQ(Key(section, u"Num"), W(u"2"));
  EXPECT_EQ(Key(OldSection(kCopies), u"Data"), W(u"7"));

  const std::string before = pt::SnapshotRegistry();
  const Imported imported = Import();
  ASSERT_TRUE(imported.ok);
  EXPECT_NE(pt::SnapshotRegistry(), before);
  EXPECT_EQ(imported.slot, 2) << "the smallest slot no line uses";
  EXPECT_EQ(imported.name, W(u"Mine"));
  EXPECT_EQ(imported.comment, W(u"For letters"));
  // The readers take a buffer they could change, so they get a copy of the constant result.
  Bytes back = imported.settings;
  EXPECT_EQ(TextOf(back, kSharedFolder), W(u"First line\r\nSecond"));
  EXPECT_EQ(NumberOf(back, kCopies), 7);
  EXPECT_EQ(TextOf(back, 1), TextOf(settings, 1)) << "the device name is the printer's";

  // The slot holds it as a user-made favourite; the index does not name it yet.
  Bytes stored(DMA_SETTINGS_BUFFER_SIZE, 0);
  WCHAR name[40] = {}, comment[300] = {};
  DWORD flag = 0;
  FavoriteReadRequest request{2, stored.data(), name, 40, comment, 300, &flag, kSlotCount};
  ASSERT_TRUE(USTORE_ReadFavorite(hPrinter, model, settings.data(), printer.data(), &request));
  EXPECT_EQ(flag, FAV_FLAG_USER);
  EXPECT_EQ(WText(name), W(u"Mine"));
  EXPECT_EQ(WText(comment), W(u"For letters"));
  EXPECT_EQ(TextOf(stored, kSharedFolder), W(u"First line\r\nSecond"));
}

TEST_F(FavoritesFile, ALandscapeFavouritesMarginsSurviveExportAndImport) {
  Put(scratch, kOrientation, USTORE_LAYOUT_LANDSCAPE);
  Put(scratch, kMarginMode, 1);
  const LONG stored[4] = {11, 22, 33, 44};
  StoreMargins(3, kPaper, stored);
  ASSERT_TRUE(Export());
  // The line is in the caller's order: top, bottom, right, left.
  LONG caller[4] = {};
  LONG copy[4] = {11, 22, 33, 44};
  // The expected line is computed with the store's own conversion instead of fixed numbers, so the
  // test checks that the export applies it for landscape, not how landscape turns the sides.
  ASSERT_EQ(USTORE_ConvertMargins(USTORE_MARGINS_TO_CALLER, USTORE_LAYOUT_LANDSCAPE, copy, caller), USTORE_MARGIN_OK);
  // The file writes left, right, top, bottom, while the caller's array runs top, bottom, right,
  // left; hence the indexes 3, 2, 0, 1.
  const std::string line = "L" + std::to_string(caller[3]) + ",R" + std::to_string(caller[2]) + ",T" +
                           std::to_string(caller[0]) + ",B" + std::to_string(caller[1]);
  EXPECT_EQ(Ansi(Key(u"Paper Margin", u"9")), line);

  const Imported imported = Import();
  ASSERT_TRUE(imported.ok);
  LONG back[4] = {};
  DWORD count = 0;
  ASSERT_TRUE(ReadStoredMargins(imported.slot, kPaper, back, &count));
  EXPECT_EQ(count, 1u);
  // The stored order comes back only if the import converts with the same orientation as the
  // export did. Using portrait on one side would leave the four values on other sides.
  EXPECT_EQ(std::vector<LONG>(back, back + 4), std::vector<LONG>(stored, stored + 4));
}

TEST_F(FavoritesFile, TheWatermarkGroupTravelsOnlyWithAWatermarkName) {
  // The colour now differs from slot 1, so its absence from the first file is due to the empty
  // watermark name and not to an equal value.
  Put(scratch, kWatermarkColour, 0x123456);
  ASSERT_TRUE(Export());
  EXPECT_FALSE(HasSection(OldSection(kWatermarkColour))) << "no watermark: its settings stay home";
  PutText(scratch, kWatermarkName, u"Draft");
  ASSERT_TRUE(Export());
  EXPECT_TRUE(HasSection(OldSection(kWatermarkColour)));
  EXPECT_EQ(Key(OldSection(kWatermarkName), u"String1"), W(u"Draft"));
  // Numbers are written in decimal: 0x123456 is 1193046.
  EXPECT_EQ(Key(OldSection(kWatermarkColour), u"Data"), W(u"1193046"));
}

// Each failing write of the file fails the export and leaves no file.
TEST_F(FavoritesFile, AFailingWriteAtAnyKeyFailsTheExportAndLeavesNoFile) {
  PutText(scratch, kSharedFolder, u"First line\r\nSecond");
  Put(scratch, kMarginMode, 1);
  StoreMargins(3, kPaper, {10, 20, 30, 40});
  unsigned failing = 1;
  // Each round fails one later write, until the failure lies past the last one and the export
  // succeeds. The limit of 200 keeps the loop finite if it never does.
  for (; failing < 200; ++failing) {
    pt::FailNthCall("WritePrivateProfileStringW", failing);
    const BOOL ok = Export();
    // The failure is cleared before the result is looked at, because in the last round it has not
    // been used up and would hit a later write.
    pt::ClearFailures();
    if (ok) break;
    EXPECT_FALSE(driver_env::Exists(W(kFile))) << "write " << failing;
  }
  // Six header keys, three for the comment, four for the two-line text, one for the margin mode
  // and one margin line make 15 writes at least, so the first success can't come before round 16.
  EXPECT_GT(failing, 15u) << "every header key, the comment, the settings and the margin line";
  EXPECT_LT(failing, 200u) << "the export succeeds once the failure lies beyond its writes";
  EXPECT_TRUE(HasSection(W(u"Paper Margin")));
}

// A store write failing anywhere in an import takes the new slot away again.
TEST_F(FavoritesFile, AFailingStoreWriteLeavesNoHalfImportedSlot) {
  PutText(scratch, kSharedFolder, u"First line\r\nSecond");
  Put(scratch, kMarginMode, 1);
  StoreMargins(3, kPaper, {10, 20, 30, 40});
  ASSERT_TRUE(Export());
  // The snapshot is taken once, before the loop: a refused import must put the registry back
  // exactly, so each round starts from the same state and can be held against the same text.
  const std::string before = pt::SnapshotRegistry();
  unsigned failing = 1;
  for (; failing < 50; ++failing) {
    pt::FailNthCall("RegSetValueExW", failing);
    const BOOL ok = Import().ok;
    pt::ClearFailures();
    if (ok) break;
    EXPECT_EQ(pt::SnapshotRegistry(), before) << "write " << failing;
  }
  // Four slot values, one margin and the count are six writes, so success is expected no earlier
  // than round 7.
  EXPECT_GT(failing, 5u) << "the slot's four values, a margin and its count";
  EXPECT_LT(failing, 50u);
}

TEST_F(FavoritesFile, WithEverySlotInUseTheImportIsRefused) {
  ASSERT_TRUE(Export());
  // Slots 1 and 3 already have lines from SetUp; the other 26 fill all 28. The lines alone mark
  // the slots as taken, as nothing is stored for them.
  for (DWORD slot = 1; slot <= kSlotCount; ++slot)
    if (slot != 1 && slot != 3) manage_window::AddLine(&manage, W(u"Other"), slot, FAV_FLAG_USER);
  const std::string before = pt::SnapshotRegistry();
  EXPECT_FALSE(Import().ok);
  EXPECT_EQ(pt::SnapshotRegistry(), before);
}

// A file changed after export: refused whole, or read whole.
struct FileCase {
  // The text names the case in a failure message, the function edits the exported text in place,
  // and the flag says whether the import should take the result.
  const char* what;
  std::function<void(std::string&, const std::string& model)> change;
  bool accepted;
};

// Changes the first match only. Text that isn't found fails the test, so a case can't pass by
// importing an unchanged file.
void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}
// The position matters: a foreign section before the margins makes the import refuse the file,
// while the last case below shows that one after them is accepted. The export must therefore
// contain margins.
void InsertBeforeMargins(std::string& text, const std::string& sections) {
  ReplaceOnce(text, "[Paper Margin]", sections + "[Paper Margin]");
}

TEST_F(FavoritesFile, AChangedFileIsRefusedWholeOrReadWhole) {
  PutText(scratch, kSharedFolder, u"First line\r\nSecond");
  Put(scratch, kMarginMode, 1);
  StoreMargins(3, kPaper, {10, 20, 30, 40});
  ASSERT_TRUE(Export());
  const std::string exported = driver_env::ReadText(W(kFile));
  const std::string folder = Ansi(OldSection(kSharedFolder));
  const std::string font = Ansi(OldSection(304));
  const FileCase cases[] = {
      {"model name differing in case",
       [](std::string& t, const std::string& m) {
         std::string lower = m;
         for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         ReplaceOnce(t, "Model Name=" + m, "Model Name=" + lower);
       },
       false},
      {"no model name", [](std::string& t, const std::string& m) { ReplaceOnce(t, "Model Name=" + m, ""); }, false},
      {"a non-numeric section before the margins",
       [](std::string& t, const std::string&) { InsertBeforeMargins(t, "[Extra]\r\nData=1\r\n"); }, false},
      {"a font record's section",
       [&](std::string& t, const std::string&) { InsertBeforeMargins(t, "[" + font + "]\r\nData=5\r\n"); }, false},
      {"the settings exchange file",
       [](std::string& t, const std::string&) {
         // The size fits the text, 8 characters and the terminator, so the refusal is due to the
         // section itself and not to a wrong length.
         InsertBeforeMargins(t, "[374]\r\nSize=9\r\nString1=C:\\x.ini\r\nNum=1\r\n");
       },
       false},
      {"the favourite's list position",
       [](std::string& t, const std::string&) { InsertBeforeMargins(t, "[442]\r\nData=3\r\n"); }, false},
      {"a printer setting", [](std::string& t, const std::string&) { InsertBeforeMargins(t, "[769]\r\nData=1\r\n"); },
       false},
      {"an identifier no layout knows",
       [](std::string& t, const std::string&) { InsertBeforeMargins(t, "[60000]\r\nData=1\r\n"); }, false},
      {"a size of 4294967295",
       [&](std::string& t, const std::string&) { ReplaceOnce(t, "Size=19", "Size=4294967295"); }, false},
      {"a size above 65535", [&](std::string& t, const std::string&) { ReplaceOnce(t, "Size=19", "Size=65536"); },
       false},
      {"a line count of 2000000000",
       [&](std::string& t, const std::string&) { ReplaceOnce(t, "Num=2", "Num=2000000000"); }, false},
      {"a data value that is no number",
       [&](std::string& t, const std::string&) { InsertBeforeMargins(t, "[12]\r\nData=7x\r\n"); }, false},
      {"a driver version that is no number",
       [](std::string& t, const std::string&) { ReplaceOnce(t, "DRVVersion=8582", "DRVVersion=8582a"); }, false},
      {"no name", [](std::string& t, const std::string&) { ReplaceOnce(t, "Sel Name=Mine", "Sel Name="); }, false},
      {"a margin line without a paper number",
       [](std::string& t, const std::string&) { ReplaceOnce(t, "\r\n9=", "\r\npaper="); }, false},
      {"sections in another order",
       [&](std::string& t, const std::string&) {
         // Cuts the folder's section, from its bracket to the next one, and puts it in front of
         // the header. The contents stay the same and only the order changes.
         const size_t at = t.find("[" + folder + "]");
         const size_t end = t.find("[", at + 1);
         const std::string section = t.substr(at, end - at);
         t.erase(at, end - at);
         t = section + t;
       },
       true},
      {"a non-numeric section after the margins",
       [](std::string& t, const std::string&) { t += "[Extra]\r\nData=1\r\n"; }, true},
  };
  const std::string modelName = Ansi(TextOf(settings, kModelName));
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case edits a fresh copy of the exported text, so changes do not add up from one case
    // to the next.
    std::string text = exported;
    c.change(text, modelName);
    driver_env::WriteText(W(kFile), text);
    // Taken anew for each case, since an accepted import changes the registry.
    const std::string before = pt::SnapshotRegistry();
    const Imported imported = Import();
    EXPECT_EQ(imported.ok != FALSE, c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(pt::SnapshotRegistry(), before) << "nothing of a refused file is stored";
      continue;
    }
    Bytes back = imported.settings;
    EXPECT_EQ(TextOf(back, kSharedFolder), W(u"First line\r\nSecond"));
    LONG margins[4] = {};
    DWORD count = 0;
    EXPECT_TRUE(ReadStoredMargins(imported.slot, kPaper, margins, &count));
    EXPECT_EQ(std::vector<LONG>(margins, margins + 4), (std::vector<LONG>{10, 20, 30, 40}));
  }
}

TEST_F(FavoritesFile, AMarginLineWithoutALetterKeepsTheDefaultOnThatSide) {
  Put(scratch, kMarginMode, 1);
  ASSERT_TRUE(Export());
  std::string text = driver_env::ReadText(W(kFile));
  // Left and top have numbers, bottom has a letter without one, and right is not named at all. The
  // last two are both expected to fall back to the default.
  text += "[Paper Margin]\r\n9=L5,T7,B\r\n";
  driver_env::WriteText(W(kFile), text);
  const Imported imported = Import();
  ASSERT_TRUE(imported.ok);
  LONG stored[4] = {};
  DWORD count = 0;
  ASSERT_TRUE(ReadStoredMargins(imported.slot, kPaper, stored, &count));
  EXPECT_EQ(count, 1u);
  LONG caller[4] = {};
  // The stored values are turned back into the caller's order before comparing, so L5 is expected
  // at index 3 and T7 at index 0.
  ASSERT_EQ(USTORE_ConvertMargins(USTORE_MARGINS_TO_CALLER, USTORE_LAYOUT_PORTRAIT, stored, caller),
            USTORE_MARGIN_OK);
  // Caller order: top, bottom, right, left.
  EXPECT_EQ(std::vector<LONG>(caller, caller + 4),
            (std::vector<LONG>{7, USTORE_DEFAULT_MARGIN, USTORE_DEFAULT_MARGIN, 5}));
}

// ---- the file's pieces ----

TEST_F(FavoritesFile, MultiLineTextsAreBoundedByTheirDeclaredSize) {
  struct Case {
    const char* what;
    const char* section;
    const char16_t* expected;  // null: refused
  };
  // Size limits the result: with 5, "abcdefghij" becomes "abcde" and nothing of the second line
  // follows. "Three" fits exactly, with three letters, two line breaks of two characters and the
  // terminator making 8. In "MissingLine" the break before the absent second line is still kept.
  driver_env::WriteText(W(kFile),
                        "[Long]\r\nSize=5\r\nString1=abcdefghij\r\nString2=xyz\r\nNum=2\r\n"
                        "[Empty]\r\nSize=1\r\nString1=\r\nNum=1\r\n"
                        "[Three]\r\nSize=8\r\nString1=a\r\nString2=b\r\nString3=c\r\nNum=3\r\n"
                        "[NoSize]\r\nString1=a\r\nNum=1\r\n"
                        "[ZeroNum]\r\nSize=2\r\nString1=a\r\nNum=0\r\n"
                        "[MissingLine]\r\nSize=4\r\nString1=a\r\nNum=2\r\n");
  const Case cases[] = {
      {"a text longer than its size is cut inside its buffer", "Long", u"abcde"},
      {"an empty text", "Empty", u""},
      {"three lines", "Three", u"a\r\nb\r\nc"},
      {"no size", "NoSize", nullptr},
      {"no lines", "ZeroNum", nullptr},
      {"a missing line reads empty", "MissingLine", u"a\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Widens the ASCII section name character by character; the second pointer is the end of the
    // text, found from its length.
    std::u16string section(c.section, c.section + std::string(c.section).size());
    LPWSTR text = FAV_ReadMultiLineText(W(section.c_str()), W(kFile));
    if (c.expected == nullptr) {
      EXPECT_EQ(text, nullptr);
    } else {
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(WText(text), W(c.expected));
    }
    // The returned text belongs to the caller. A refused section returned null, which GlobalFree
    // accepts.
    GlobalFree(text);
  }
  WCHAR typed[] = u"x";
  EXPECT_FALSE(FAV_WriteMultiLineText(W(u"Number"), DMA_TYPE_WORD, typed, W(kFile))) << "texts only";
}

TEST_F(FavoritesFile, NumbersAndMarginFields) {
  driver_env::WriteText(W(kFile),
                        "[N]\r\nPlain=42\r\nSigned=-7\r\nLarge=4294967295\r\nEleven=12345678901\r\n"
                        "Word=12a\r\nEmpty=\r\n");
  struct Case {
    const char16_t* key;
    bool ok;
    DWORD value;
  };
  // A sign is allowed and wraps into the DWORD, so -7 is expected as 0xFFFFFFF9. The largest DWORD
  // is still read, but the eleven-digit number does not fit. Trailing letters, an empty value and
  // a missing key are failures, not zero.
  const Case numbers[] = {
      {u"Plain", true, 42},       {u"Signed", true, static_cast<DWORD>(-7)}, {u"Large", true, 0xFFFFFFFF},
      {u"Eleven", false, 0},      {u"Word", false, 0},                       {u"Empty", false, 0},
      {u"Missing", false, 0},
  };
  for (const Case& c : numbers) {
    DWORD value = 0;
    EXPECT_EQ(FAV_ReadProfileInteger(W(u"N"), W(c.key), W(kFile), &value) != FALSE, c.ok) << Ansi(W(c.key));
    // The output is compared only after a successful read; what a failed one leaves in it is not
    // fixed here.
    if (c.ok) {
      EXPECT_EQ(value, c.value) << Ansi(W(c.key));
    }
  }
  struct Field {
    const char16_t* text;
    WCHAR letter;
    bool ok;
    DWORD value;
  };
  // A field is found by its letter and ends at the separator or at the end of the text, as B40
  // shows. A missing letter, a letter with no number and one followed by other text all fail,
  // while a negative number is accepted.
  const Field fields[] = {
      {u"L10,R20,T30,B40", u'R', true, 20}, {u"L10,R20,T30,B40", u'B', true, 40},
      {u"L10,R20", u'T', false, 0},         {u"L,R20", u'L', false, 0},
      {u"L-5,R2", u'L', true, static_cast<DWORD>(-5)}, {u"Lx,R2", u'L', false, 0},
  };
  for (const Field& f : fields) {
    DWORD value = 0;
    EXPECT_EQ(FAV_ParseMarginField(W(f.text), f.letter, u',', &value) != FALSE, f.ok) << Ansi(W(f.text));
    if (f.ok) {
      EXPECT_EQ(value, f.value) << Ansi(W(f.text));
    }
  }
}

}  // namespace
