// Choice lists: built-in lists of an item, lists from the item handlers and
// the model database, pictures as icons, paper captions, and that every list
// (or failure) leaves no heap block, handle or GDI object behind.
#include <gtest/gtest.h>

#include <vector>

#include "choice_list.h"
#include "devmode_world.h"
#include "item_values.h"
#include "item_list.h"
#include "stores/stamp_store.h"

namespace {

using devmode_test::WText;
namespace pt = platform::testing;

using devmode_test::DevmodeWorld;
using devmode_test::kExtraDatabase;

// Adds list building, entry readers and resource counts to the shared device-mode world. The test
// owns each list that Build returns and has to pass it to CTL_FreeChoiceList before it compares
// counts.
class ChoiceLists : public DevmodeWorld {
 protected:
  // Reads the fixture's own settings and printer blocks, so a test shapes a list by writing
  // settings first. Null is an expected answer for an item without a list or a failed icon.
  ChoiceList* Build(WORD id, const ChoiceUnitMode* units = nullptr) {
    return DEVM_BuildItemList(hPrinter, context, id, resources, 0, nullptr, settings.data(), printer.data(), units);
  }
  // The entry's word has no type of its own; the list's nValueType says how to read it. The index
  // is not checked here.
  static INT ValueOf(const ChoiceList* list, INT i) {
    const ULONG_PTR word = list->pEntries[i].value;
    return ITEM_ValueAsInt(&word, static_cast<WORD>(list->nValueType));
  }
  // A null text reads as an empty string, so an expected WText() stands for an entry without text.
  static WText TextAt(const ChoiceList* list, INT i) {
    return list->pEntries[i].pszText != nullptr ? WText(list->pEntries[i].pszText) : WText();
  }
  // The initialisers count at construction, so the place of the declaration sets the baseline:
  // after Defaults(), whose own blocks must not count as leaks.
  struct Counters {
    std::size_t heap = pt::LiveHeapBlockCount();
    std::size_t handles = pt::LiveHandleCount();
    std::size_t gdi = pt::LiveGdiObjectCount();
  };
  // Tests for equality, not for growth, so a baseline object that was wrongly released fails as
  // well as a leak.
  static void ExpectSame(const Counters& before) {
    const Counters now;
    EXPECT_EQ(now.heap, before.heap);
    EXPECT_EQ(now.handles, before.handles);
    EXPECT_EQ(now.gdi, before.gdi);
  }
};

// Items of the built-in kinds, as a setting's fixed default would carry them.
struct BuiltIn {
  // The order of these members matters: fixed points at list, itemSpec at fixed and item at
  // itemSpec. The pointers lead into this very object, so a copy would still refer to the
  // original.
  ItemListDescriptor list;
  ItemFixedDefault fixed;
  ItemSpec itemSpec;
  SettingItem item;
  // The fixed value serves as the third entry of a range: bounds 1 and 99 with 5 give 99, 1, 5.
  explicit BuiltIn(ItemListDescriptor descriptor, ULONG_PTR fixedValue = 0)
      : list(descriptor),
        fixed{ITEM_FIXED_LIST_LAYOUT | ITEM_FIXED_LIST_ENTRIES, DMA_TYPE_SHORT, -1, fixedValue, &list},
        itemSpec{&fixed, nullptr, ITEM_SPEC_LIST_LAYOUT | ITEM_SPEC_LIST_ENTRIES},
        item{SETID_ORIENTATION, &itemSpec} {}
};

TEST_F(ChoiceLists, BuiltInListsByKind) {
  Defaults();
  const UINT offsets[2] = {1, 38};  // strings 389 and 426 from base 388
  const INT values[2] = {7, 9};
  struct Case {
    const char* what;
    ItemListDescriptor descriptor;
    std::vector<INT> values;
    std::vector<WText> texts;
  };
  // Values and texts run in entry order, and an empty text means that the entry carries none. The
  // two ranges differ in the last entry alone, where the short one reads 0 although the same fixed
  // value 5 is supplied.
  const Case cases[] = {
      {"on/off", {CHOICE_KIND_ON_OFF, 0, 0, nullptr, nullptr, 0, 0}, {1, 0}, {WText(), WText()}},
      {"resource texts", {CHOICE_KIND_LIST, 2, 388, offsets, values, 0, 0}, {7, 9},
       {WText(TEXT(": this setting could not be given its default value.")), WText(TEXT("(no watermark)"))}},
      {"range: second, first, the fixed default", {CHOICE_KIND_RANGE, 0, 0, nullptr, nullptr, 1, 99}, {99, 1, 5},
       {WText(), WText(), WText()}},
      {"short range: the third has no value", {CHOICE_KIND_RANGE_SHORT, 0, 0, nullptr, nullptr, 1, 99},
       {99, 1, 0}, {WText(), WText(), WText()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken before the list block is allocated, so the counts match again only if
    // CTL_FreeChoiceList releases the block itself along with its entries.
    const Counters before;
    BuiltIn builtIn(c.descriptor, 5);
    auto* list = static_cast<ChoiceList*>(GlobalAlloc(GPTR, sizeof(ChoiceList)));
    // Initialising sets the kind and the number of entries; filling then gives those entries their
    // values and texts, so the two calls cannot change places.
    ASSERT_EQ(CTL_InitChoiceList(context, SETID_ORIENTATION, resources, list, &builtIn.item, 0, nullptr), 1);
    EXPECT_EQ(list->wKind, c.descriptor.wKind);
    ASSERT_EQ(list->cEntries, static_cast<INT>(c.values.size()));
    ASSERT_EQ(DEVM_FillItemList(context, SETID_ORIENTATION, list, resources, &builtIn.item, nullptr, nullptr,
                                settings.data(), printer.data(), nullptr),
              1);
    for (INT i = 0; i < list->cEntries; ++i) {
      EXPECT_EQ(ValueOf(list, i), c.values[i]) << i;
      EXPECT_EQ(TextAt(list, i), c.texts[i]) << i;
    }
    EXPECT_EQ(CTL_FreeChoiceList(list), 1);
    ExpectSame(before);
  }
  // Kind 5 is refused. This list can live on the stack because it is never handed to
  // CTL_FreeChoiceList.
  BuiltIn unknown({5, 0, 0, nullptr, nullptr, 0, 0});
  ChoiceList list{};
  EXPECT_EQ(CTL_InitChoiceList(context, SETID_ORIENTATION, resources, &list, &unknown.item, 0, nullptr), 0);
  EXPECT_EQ(CTL_FreeChoiceList(nullptr), 0);
}

TEST_F(ChoiceLists, ListsFromTheDatabaseAndTheHandlers) {
  Defaults();
  const Counters before;
  ChoiceList* orientation = Build(SETID_ORIENTATION);
  ASSERT_NE(orientation, nullptr);
  EXPECT_EQ(WText(orientation->pszTitle), WText(TEXT("Orientation")));
  ASSERT_EQ(orientation->cEntries, 2);
  EXPECT_EQ(ValueOf(orientation, 1), DMORIENT_LANDSCAPE);
  EXPECT_EQ(TextAt(orientation, 1), WText(TEXT("Landscape")));
  CTL_FreeChoiceList(orientation);

  // The range takes its bounds from the model. As in the built-in range, entry 1 holds the first
  // of the two bounds, here 999.
  ChoiceList* copies = Build(SETID_COPIES);
  ASSERT_NE(copies, nullptr);
  EXPECT_EQ(copies->wKind, CHOICE_KIND_RANGE);
  ASSERT_EQ(copies->cEntries, 3);
  EXPECT_EQ(ValueOf(copies, 1), 999);
  CTL_FreeChoiceList(copies);

  EXPECT_EQ(Build(SETID_FIELDS), nullptr) << "no list";
  EXPECT_EQ(Build(20), nullptr) << "no item";
  // Covers the two null answers too: an item refused half way must leave nothing allocated.
  ExpectSame(before);
}

TEST_F(ChoiceLists, WatermarkListHasTheStoredStampNames) {
  Defaults();
  DWORD count = 0, bytes = 0;
  // The first call has no buffer and only reports the number of names and the bytes they take; the
  // second fills a buffer of that size.
  USTORE_ListStampNames(hPrinter, nullptr, &count, &bytes, context);
  std::vector<WCHAR> names(bytes / sizeof(WCHAR) + 1, 0);
  ASSERT_EQ(USTORE_ListStampNames(hPrinter, names.data(), &count, &bytes, context), USTORE_STAMP_OK);
  ASSERT_GT(count, 0u);
  // Counted after the names are read, so that only the list itself is measured.
  const Counters before;
  ChoiceList* list = Build(SETID_WATERMARK_LIST_NAME);
  ASSERT_NE(list, nullptr);
  // One entry more than there are stamps, because entry 0 is the choice of no watermark.
  ASSERT_EQ(list->cEntries, static_cast<INT>(count + 1));
  EXPECT_EQ(list->nValueType, DMA_TYPE_TEXT);
  EXPECT_EQ(TextAt(list, 0), WText(TEXT("(no watermark)")));
  LPCWSTR name = names.data();
  // The names lie one behind the other, each with its terminator, so a name of 5 characters moves
  // the pointer on by 6.
  for (DWORD i = 1; i <= count; ++i, name += lstrlenW(name) + 1) {
    EXPECT_EQ(TextAt(list, static_cast<INT>(i)), WText(name));
    // In a text list the value word is a pointer to the string, not a number.
    EXPECT_EQ(WText(reinterpret_cast<LPCWSTR>(list->pEntries[i].value)), WText(name));
  }
  CTL_FreeChoiceList(list);
  ExpectSame(before);
}

TEST_F(ChoiceLists, PicturesBecomeIconsAndAreFreedWithTheList) {
  Defaults(kExtraDatabase);
  const Counters before;
  ChoiceList* list = Build(272);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->cEntries, 2);
  for (INT i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(list->pEntries[i].hIcon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(list->pEntries[i].hIcon, &info));
    BITMAP shape{};
    ASSERT_EQ(GetObjectW(info.hbmMask != nullptr ? info.hbmMask : info.hbmColor, sizeof(shape), &shape),
              static_cast<int>(sizeof(shape)));
    EXPECT_EQ(shape.bmWidth, 4);
    // GetIconInfo hands out new bitmaps that belong to the caller; left undeleted they would show
    // up in the GDI count below.
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  }
  // The entry's data word holds the palette handle. It is freed with the list, which the GDI count
  // after CTL_FreeChoiceList proves.
  EXPECT_NE(list->pEntries[0].data, 0u) << "an 8-bit picture keeps its palette";
  EXPECT_EQ(list->pEntries[1].data, 0u);
  PALETTEENTRY entry{};
  // A DIB colour table stores blue first and a PALETTEENTRY red first. The three parts of this
  // colour differ, so swapped channels would be noticed.
  ASSERT_EQ(GetPaletteEntries(reinterpret_cast<HPALETTE>(list->pEntries[0].data), 200, 1, &entry), 1u);
  // Table entry 200 is blue 200, green 55, red 100.
  EXPECT_EQ(entry.peRed, 100);
  EXPECT_EQ(entry.peGreen, 55);
  EXPECT_EQ(entry.peBlue, 200);
  CTL_FreeChoiceList(list);
  ExpectSame(before);

  // A failed icon fails the list, and nothing is left.
  pt::FailNthCall("CreateIcon", 2);
  // One icon already exists when the second CreateIcon call fails, so the builder has to destroy
  // what it made before it answers null.
  EXPECT_EQ(Build(272), nullptr);
  pt::ClearFailures();
  ExpectSame(before);
}

TEST_F(ChoiceLists, PaperCaptions) {
  Defaults();
  // Sizes are in tenths of a millimetre: 2100 is 210 mm, and 2100 / 254 is 8.27 inches.
  const PaperSizeRecord a4{2100, 2970, TEXT("A4")};
  const Counters before;
  struct Case {
    ChoiceUnitMode units;
    const WCHAR* caption;
  };
  // With the second unit flag set one decimal is kept and the rest is cut, not rounded: 11.69
  // becomes 11.6, not 11.7.
  const Case cases[] = {{{0, 0}, TEXT("A4 - 210 x 297 mm")},
                        {{1, 0}, TEXT("A4 - 8.27 x 11.69 in")},
                        {{1, 1}, TEXT("A4 - 8.2 x 11.6 in")}};
  for (const Case& c : cases) {
    LPWSTR caption = CTL_FormatPaperCaption(resources, settings.data(), printer.data(), &a4, &c.units);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(WText(caption), WText(c.caption));
    // The caption is a global memory block that belongs to the caller.
    GlobalFree(caption);
  }
  EXPECT_EQ(CTL_FormatPaperCaption(nullptr, settings.data(), printer.data(), &a4, nullptr), nullptr)
      << "without the strings";
  ExpectSame(before);
}

// Strings of another resource module: a separator too long for the caption,
// or no size format at all.
TEST_F(ChoiceLists, PaperCaptionIsCutAtItsBuffer) {
  Defaults();
  pt::FakeModule strings;
  // A hundred dashes overflow the room behind the name, so the size text never reaches the caption
  // and the result is the name followed by dashes alone.
  strings.strings[CTL_IDS_CAPTION_SEPARATOR] = std::u16string(100, u'-');
  strings.strings[CTL_IDS_SIZE_MM] = u"%s x %s mm";
  pt::RegisterFakeModule(u"kestcaptions.dll", strings);
  HMODULE module = LoadLibraryW(TEXT("kestcaptions.dll"));
  ASSERT_NE(module, nullptr);
  const PaperSizeRecord a4{2100, 2970, TEXT("A4")};
  // Null units lead to the millimetre format here, the only size format this module has.
  LPWSTR caption = CTL_FormatPaperCaption(module, settings.data(), printer.data(), &a4, nullptr);
  ASSERT_NE(caption, nullptr);
  // The name and 64 characters more, then the terminator.
  EXPECT_EQ(WText(caption), WText(TEXT("A4")) + WText(CTL_CAPTION_EXTRA_CHARS - 1, TEXT('-')));
  GlobalFree(caption);
  const ChoiceUnitMode inches{1, 0};
  EXPECT_EQ(CTL_FormatPaperCaption(module, settings.data(), printer.data(), &a4, &inches), nullptr)
      << "no inch format";
  FreeLibrary(module);
  pt::UnregisterFakeModule(u"kestcaptions.dll");
}

TEST_F(ChoiceLists, PaperSizeListCaptionsWithAndWithoutThePaperList) {
  Defaults();
  SetOf(settings, SETID_CUSTOM_WIDTH, 1500);
  SetOf(settings, SETID_CUSTOM_LENGTH, 2500);
  // No paper list exists yet. In this state the custom paper shows its size, 1500 x 2500 tenths as
  // 150 x 250 mm, while Letter is a bare name.
  ChoiceList* list = Build(SETID_PAPER_SIZE);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(ValueOf(list, list->cEntries - 2), 256);
  EXPECT_EQ(TextAt(list, list->cEntries - 2), WText(TEXT("Custom paper - 150 x 250 mm")));
  EXPECT_EQ(ValueOf(list, list->cEntries - 1), 262) << "the first custom slot";
  EXPECT_EQ(TextAt(list, 0), WText(TEXT("Letter")));
  CTL_FreeChoiceList(list);

  Close();
  OpenForList();
  // Has to come before Build, which then takes its captions from the paper list held by the
  // context.
  ASSERT_EQ(PAPER_BuildPaperList(hPrinter, context, printer.data()), PAPER_OK);
  list = Build(SETID_PAPER_SIZE);
  ASSERT_NE(list, nullptr);
  for (INT i = 0; i < list->cEntries; ++i) {
    LPCWSTR name = nullptr;
    // Entry i of the choice list and entry i of the paper list are the same paper, so one index
    // serves both.
    ASSERT_EQ(PAPER_GetPaperEntryAt(context, static_cast<WORD>(i), PAPER_FIELD_NAME, &name), PAPER_OK);
    EXPECT_EQ(TextAt(list, i), WText(name)) << "the list's own captions";
  }
  CTL_FreeChoiceList(list);
}

TEST_F(ChoiceLists, AtMostTwentyCustomCaptions) {
  Defaults();
  DefaultSlotNames();
  auto* list = static_cast<ChoiceList*>(GlobalAlloc(GPTR, sizeof(ChoiceList)));
  list->nValueType = DMA_TYPE_SHORT;
  list->cEntries = 23;
  // Zeroed, so each text starts out null and an entry the update skips reads as empty. Both blocks
  // come from GlobalAlloc because CTL_FreeChoiceList releases them.
  list->pEntries = static_cast<ChoiceEntry*>(GlobalAlloc(GPTR, sizeof(ChoiceEntry) * 23));
  // Entry 0 is A4; then every slot's code, then two slots again.
  list->pEntries[0].value = DMPAPER_A4;
  // Entries 1 to 20 get slots 0 to 19; entries 21 and 22 wrap round to slots 0 and 1.
  for (WORD i = 1; i < 23; ++i) list->pEntries[i].value = PAPER_CustomCodeOfSlot(static_cast<WORD>((i - 1) % 20));
  ASSERT_EQ(DEVM_UpdateCustomCaptions(resources, DMA_TYPE_SHORT, list, settings.data(), printer.data(), nullptr), 1);
  EXPECT_EQ(TextAt(list, 0), WText());
  // Finding the text at position 0 is a prefix test; the size behind the dash is left open.
  EXPECT_EQ(TextAt(list, 1).rfind(WText(TEXT("Custom Paper1 - ")), 0), 0u);
  EXPECT_FALSE(TextAt(list, 20).empty());
  // Its code is slot 0 again, which was captioned at entry 1, so it is the limit that stops it and
  // not the code.
  EXPECT_TRUE(TextAt(list, 21).empty()) << "the twenty-first is left";
  CTL_FreeChoiceList(list);
}

// Packed DIBs that must make no icon, and the sizes that must.
TEST_F(ChoiceLists, IconFromDibChecksEveryLength) {
  // Lays out header, colour table, image rows and mask rows. The height counts image and mask
  // together, so 32 x 64 at 4 bits takes 40 + 16 * 4 + (16 + 4) * 32 = 744 bytes.
  auto dib = [](DWORD header, LONG width, LONG height, WORD bits, DWORD used, std::size_t extraBytes) {
    std::vector<BYTE> bytes(header, 0);
    auto put32 = [&](std::size_t at, DWORD v) { std::memcpy(&bytes[at], &v, 4); };
    auto put16 = [&](std::size_t at, WORD v) { std::memcpy(&bytes[at], &v, 2); };
    put32(0, header);
    put32(4, static_cast<DWORD>(width));
    put32(8, static_cast<DWORD>(height));
    put16(12, 1);
    put16(14, bits);
    put32(32, used);
    // A colour count of zero means the full table, 16 entries at 4 bits; above 8 bits there is no
    // table.
    const DWORD colors = used != 0 ? used : (bits <= 8 ? 1u << bits : 0u);
    // Rows are padded to whole 4-byte units: 48 pixels at 24 bits take 144 bytes, and their mask
    // row takes 8.
    const DWORD colorStride = ((static_cast<DWORD>(width) * bits + 31) / 32) * 4;
    const DWORD maskStride = ((static_cast<DWORD>(width) + 31) / 32) * 4;
    bytes.resize(header + colors * 4 + (colorStride + maskStride) * static_cast<DWORD>(height / 2) + extraBytes, 0x5A);
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    INT made;
  };
  std::vector<Case> cases;
  cases.push_back({"4-bit 32 x 32", dib(40, 32, 64, 4, 0, 0), 1});
  cases.push_back({"24-bit 48 x 48: the mask sized from the image", dib(40, 48, 96, 24, 0, 0), 1});
  cases.push_back({"one byte short", dib(40, 32, 64, 4, 0, 0), 0});
  // Leaves 743 of the 744 bytes, so only the end of the last mask row is lacking.
  cases.back().bytes.pop_back();
  cases.push_back({"header size 20", dib(40, 16, 32, 4, 0, 0), 0});
  std::memcpy(cases.back().bytes.data(), "\x14\0\0\0", 4);
  cases.push_back({"bit count 3", dib(40, 16, 32, 3, 0, 0), 0});
  cases.push_back({"an odd height", dib(40, 16, 31, 4, 0, 2), 0});
  cases.push_back({"no width", dib(40, 0, 32, 4, 0, 0), 0});
  // All 17 table entries are really present, so the count is what gets refused and not the length.
  cases.push_back({"more colours than 4 bits hold", dib(40, 16, 32, 4, 17, 0), 0});
  cases.push_back({"wider than 256", dib(40, 300, 32, 1, 0, 0), 0});
  const Counters before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HICON icon = nullptr;
    HPALETTE palette = nullptr;
    EXPECT_EQ(CTL_CreateIconFromDib(nullptr, c.bytes.data(), static_cast<DWORD>(c.bytes.size()), &icon, &palette),
              c.made);
    EXPECT_EQ(icon != nullptr, c.made == 1);
    // No case here is a valid 8-bit picture, the kind that yields a palette in the picture test.
    EXPECT_EQ(palette, nullptr);
    if (icon != nullptr) DestroyIcon(icon);
  }
  ExpectSame(before);
}

}  // namespace
