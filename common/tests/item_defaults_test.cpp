// Defaults of the setting items built through the real data manager on the
// package's default database and on small fixtures, value checks, the field
// mask and the driver's own choice-list answers.
#include <cstring>

#include "choice_label.h"
#include "config_file.h"
#include "finishing_codes.h"
#include "le_bytes.h"
#include "default_model.h"
#include "item_table.h"
#include "item_values.h"
#include "setting_names.h"
#include "utilities.h"

using namespace driver_env;

namespace {

// Builds the defaults of a model into two byte buffers, the settings block and the printer
// settings, and reads single settings back by id to compare them. Each test first calls Open,
// which selects the database, and the context and the buffers of the fixture are then shared by
// the item functions under test. Some tests take the expected value from the database or from the
// finishing code functions, others spell it out. The simulated Windows version is state outside
// the buffers, so tests that change it rely on it being put back.
const WText kPrinter40 = WText(W(u"Printer With A Name Of Forty Characters!"));

class ItemDefaults : public DefaultModel {
 protected:
  // A failed ASSERT leaves a test body at once, so a reset written at the end of a test may not
  // run. Restoring the version here keeps a simulated Windows 95 from reaching the next test.
  void TearDown() override {
    pt::SetWindowsVersion(pt::WindowsVersion::Win10);
    DefaultModel::TearDown();
  }

  // Returns the value word as the data manager hands it out. For a setting held as a block of
  // bytes, such as the second font, that word is the address of the data, which the caller has to
  // copy from.
  ULONG_PTR Raw(WORD id) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(id, settings.data(), printer.data(), &type, &size, &value), DMA_OK) << id;
    return value;
  }

  // ITEM_CheckValue takes no value, it judges what the buffers hold, so the value has to be
  // written first. It stays there afterwards: once a check of 0 copies has run, later checks see 0
  // copies in the same buffers.
  INT Check(WORD id, DWORD value, WORD mode) {
    Set(id, value);
    return ITEM_CheckValue(context, id, settings.data(), printer.data(), mode);
  }
};

TEST_F(ItemDefaults, BuildOnTheDefaultDatabase) {
  ASSERT_EQ(kPrinter40.size(), 40u);
  Open();
  // Bytes of 0x5A make a setting that the build skips stand out. In zeroed buffers the expected 0
  // of the second color would be read back even if nothing had been written.
  std::fill(settings.begin(), settings.end(), 0x5A);
  std::fill(printer.begin(), printer.end(), 0x5A);
  ASSERT_EQ(ITEM_BuildDefaults(context, settings.data(), printer.data(), kPrinter40.c_str()), 1);

  for (WORD id : {SETID_DATA_VERSION, SETID_EXTENSION_VERSION, SETID_PRINTER_DATA_VERSION})
    EXPECT_EQ(Get(id), 0x5135u) << id;
  for (WORD id : {SETID_PRIVATE_DRIVER_VERSION, SETID_PRINTER_DRIVER_VERSION})
    EXPECT_EQ(Get(id), 0x2186u) << id;
  EXPECT_EQ(Get(SETID_RECORD_LENGTH), 5312u);
  // 220 and the 1348 driver bytes add up to 1568, the size that ITEM_GetSettingsBufferSize gives
  // for ITEM_BUFFER_DEVMODE.
  EXPECT_EQ(Get(SETID_DM_SIZE), 220u);
  EXPECT_EQ(Get(SETID_DRIVER_EXTRA), 1348u);
  EXPECT_EQ(Get(SETID_SPEC_VERSION), 0x0401u);
  EXPECT_EQ(Get(SETID_DRIVER_VERSION), 0x5135u);
  // The 40 characters do not fit: 31 are kept, and the 32nd place belongs to the terminator.
  EXPECT_EQ(Text(SETID_DEVICE_NAME), kPrinter40.substr(0, 31));
  EXPECT_EQ(Text(SETID_MODEL_NAME), WText(W(u"ZQ Lumora M5530 PCL 6")));
  EXPECT_EQ(Get(SETID_COPIES), 1u);
  EXPECT_EQ(Get(SETID_ICM_METHOD), 1u);

  // Database defaults land, and the data manager's derived writes follow them.
  EXPECT_EQ(Get(SETID_ORIENTATION), 1u);
  EXPECT_EQ(Get(SETID_PAPER_SIZE), 9u) << "A4, the third option";
  WORD width = 0, length = 0, status = 0;
  ASSERT_TRUE(DDD_GetDefaultPaperSize(context, SETID_PAPER_SIZE, &width, &length, &status));
  EXPECT_EQ(Get(SETID_PAPER_WIDTH), width);
  EXPECT_EQ(Get(SETID_PAPER_LENGTH), length);
  // Indexed by the finish choice, 0 to 8. Choice 2 gives position 4, the same pair that the
  // ITEMLONG fixture is tested with below. The ASSERT keeps a larger choice from reading past the
  // nine entries.
  const WORD kDerivedPosition[] = {0, 3, 4, 3, 2, 1, 1, 4, 2};
  const DWORD choice = Get(SETID_FINISH_CHOICE);
  ASSERT_LT(choice, std::size(kDerivedPosition));
  EXPECT_EQ(Get(SETID_FINISH_POSITION), kDerivedPosition[choice]) << "325 follows 267";
  WORD code = 0;
  // The code depends on three settings at once: the staple, the orientation and the finishing
  // edge. It is worked out again from the values the build left in the buffers, so a code derived
  // before one of them got its final value would not match.
  ASSERT_TRUE(FINISH_PositionCode(SETID_STAPLE, static_cast<WORD>(Get(SETID_STAPLE)),
                                  static_cast<SHORT>(Get(SETID_ORIENTATION)),
                                  static_cast<WORD>(Get(SETID_FINISH_EDGE)), &code));
  EXPECT_EQ(Get(SETID_STAPLE_CODE), code);
  ASSERT_TRUE(FINISH_PositionCode(SETID_PUNCH, static_cast<WORD>(Get(SETID_PUNCH)),
                                  static_cast<SHORT>(Get(SETID_ORIENTATION)),
                                  static_cast<WORD>(Get(SETID_FINISH_EDGE)), &code));
  EXPECT_EQ(Get(SETID_PUNCH_CODE), code);

  // Texts and fonts of the driver's own handlers.
  EXPECT_EQ(Text(SETID_WATERMARK_LIST_NAME), WText());
  EXPECT_EQ(Text(SETID_SECOND_FACE), WText(W(u"Arial")));
  LOGFONTW font;
  std::memcpy(&font, reinterpret_cast<const void*>(Raw(SETID_SECOND_FONT)), sizeof(font));
  // The second font is the default watermark font but for its size, which
  // the model gives the header and footer (10 points; 72 would not fit).
  EXPECT_EQ(font.lfHeight, 10);
  EXPECT_EQ(font.lfWeight, 400);
  EXPECT_EQ(font.lfCharSet, 1);
  EXPECT_EQ(font.lfQuality, 2);
  // The model's own defaults of the watermark's and the header and footer's
  // sizes and colors lie in their lists: 72 points and the red swatch; 10
  // points (read through the field as well) and black.
  constexpr WORD kWatermarkColorChoice = 300;
  constexpr WORD kWatermarkFontSize = 306;
  constexpr WORD kSecondFontSize = 359;
  constexpr WORD kSecondColor = 373;
  EXPECT_EQ(Get(kWatermarkFontSize), 72u);
  EXPECT_EQ(Get(kWatermarkColorChoice), 1u);
  EXPECT_EQ(Get(kSecondFontSize), 10u);
  EXPECT_EQ(Get(kSecondColor), 0u);
  EXPECT_EQ(Text(SETID_SLOT_NAME_FIRST), WText(W(u"Custom Paper1")));
  EXPECT_EQ(Text(SETID_SLOT_NAME_LAST), WText(W(u"Custom Paper20")));
  const DWORD a4 = 9;
  ASSERT_TRUE(
      DDD_GetValuePaperSize(context, SETID_PAPER_SIZE, &a4, &width, &length, nullptr, nullptr, &status));
  EXPECT_EQ(Get(SETID_SLOT_WIDTH_FIRST), width);
  // Slot ids are consecutive, so adding 19 to the first length id gives the twentieth slot. With
  // the width of slot one this covers both ends of the run, and both start out as A4.
  EXPECT_EQ(Get(SETID_SLOT_LENGTH_FIRST + 19), length);
}

TEST_F(ItemDefaults, EitherBlockAlone) {
  Open();
  std::vector<BYTE> untouched(printer.size(), 0x77);
  printer = untouched;
  ASSERT_EQ(ITEM_BuildDefaults(context, settings.data(), nullptr, W(u"P")), 1);
  EXPECT_EQ(printer, untouched) << "only a settings buffer: the printer settings stay";
  // These two versions are read at their byte offsets and not by id, which also pins the layout:
  // 257 lies right behind the 220 bytes counted by SETID_DM_SIZE, 1793 at DMA_DEVMODE_SIZE.
  EXPECT_EQ(LE_ReadWord(settings.data() + 220), 0x5135) << "257";
  EXPECT_EQ(LE_ReadWord(settings.data() + DMA_DEVMODE_SIZE), 0x5135) << "1793";

  std::vector<BYTE> devmode(settings.size(), 0x66);
  settings = devmode;
  ASSERT_EQ(ITEM_BuildDefaults(context, nullptr, printer.data(), W(u"P")), 1);
  EXPECT_EQ(settings, devmode) << "only printer settings: groups 0-3 alone";
  // The first half left this buffer full of 0x77, so 5312 can only come from the second build.
  EXPECT_EQ(Get(SETID_RECORD_LENGTH), 5312u);
}

TEST_F(ItemDefaults, FixtureFailuresStayInsideTheirGroup) {
  // The colour mode's default has the wrong type for its setting, so its write
  // fails: the rest of group 5 keeps 0, group 6 and the others go on.
  Open(u"F:\\ITEMBADW.DDD");
  // The result is that of the last group only. A return of 1 therefore does not say that each
  // group succeeded; a failure in an earlier one shows in its settings alone.
  EXPECT_EQ(ITEM_BuildDefaults(context, settings.data(), printer.data(), W(u"P")), 1)
      << "the last group (11) ends well";
  EXPECT_EQ(Get(SETID_DATA_VERSION), 0x5135u);
  // 259 comes before 270 in group 5, so the name was already written when the group broke off.
  EXPECT_EQ(Text(SETID_MODEL_NAME), WText(W(u"Item Printer")));
  EXPECT_EQ(Get(SETID_COLOR_MODE), 0u);
  EXPECT_EQ(Get(SETID_LAYOUT_CONTROL), 0u) << "293, after 270 in group 5";
  EXPECT_EQ(Text(SETID_SECOND_FACE), WText(W(u"Arial"))) << "group 7 still built";
  EXPECT_EQ(Get(SETID_ORIENTATION), 2u) << "group 4 built before";
  EXPECT_EQ(Get(SETID_EXTENSION_VERSION), 0x5135u);

  // A model name of 40 characters is cut to the field, and the settings
  // after it in group 5 still get their defaults.
  Open(u"F:\\ITEMLONG.DDD");
  ASSERT_EQ(ITEM_BuildDefaults(context, settings.data(), printer.data(), W(u"P")), 1);
  EXPECT_EQ(Text(SETID_MODEL_NAME), WText(W(u"A Model Name That Has Forty Characters!!")).substr(0, 31));
  EXPECT_EQ(Get(SETID_COLOR_MODE), 2u) << "270, after 259 in group 5";
  EXPECT_EQ(Get(SETID_LAYOUT_CONTROL), 4u);
  // The stored name has 31 characters and the database's has 40. Compared at full length, the
  // default that the build has just written would be rejected.
  EXPECT_EQ(ITEM_CheckValue(context, SETID_MODEL_NAME, settings.data(), printer.data(), ITEM_MODE_CHECK), 1)
      << "the check compares the cut name";
  EXPECT_EQ(Get(262), 0u) << "no database default: 0";
}

TEST_F(ItemDefaults, DerivedSettingsFollowTheirSourcesOverDefaultsOfTheirOwn) {
  // The fixture gives 325 and 326 defaults of their own (1 and 7) that
  // disagree with what 267 = 2 and 320 = 9 derive; the derived values stay.
  Open(u"F:\\ITEMLONG.DDD");
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // This makes sure that the conflict exists. If the fixture lost these two defaults, the checks
  // below would still pass but would no longer show that derived values win. Each default obtained
  // is released with the id, value and type it came with.
  for (WORD id : {SETID_FINISH_POSITION, SETID_STAPLE_CODE}) {
    ASSERT_EQ(ITEM_GetDefault(context, id, &type, &size, &value), 1) << id << " has a database default";
    ITEM_FreeDefault(id, value, type);
  }
  ASSERT_EQ(ITEM_BuildDefaults(context, settings.data(), printer.data(), W(u"P")), 1);
  EXPECT_EQ(Get(SETID_FINISH_CHOICE), 2u);
  EXPECT_EQ(Get(SETID_FINISH_POSITION), 4u) << "267 = 2 derives 4, not the database's 1";
  EXPECT_EQ(Get(SETID_STAPLE), 9u);
  EXPECT_EQ(Get(SETID_STAPLE_CODE), 0x0606u) << "320 = 9 derives 0x0606, not the database's 7";

  // The default database gives them none, so its build has the same result.
  Open();
  // A result of 2 means that there is no default, so nothing has to be released here.
  for (WORD id : {SETID_FINISH_POSITION, SETID_STAPLE_CODE, SETID_PUNCH_CODE})
    EXPECT_EQ(ITEM_GetDefault(context, id, &type, &size, &value), 2) << id;
}

TEST_F(ItemDefaults, ConfigurationOverrideChangesADeliveredDefault) {
  // The override names the option instead of giving its number: "gray" comes back as 1. It has to
  // reach both the single query and the full build.
  Open(u"L:\\ZQM5530P.DDD", "[default]\r\nColorMode.default=gray\r\n");
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  ASSERT_EQ(ITEM_GetDefault(context, SETID_COLOR_MODE, &type, &size, &value), 1);
  EXPECT_EQ(value & 0xFF, 1u);
  ASSERT_EQ(ITEM_BuildDefaults(context, settings.data(), printer.data(), W(u"P")), 1);
  EXPECT_EQ(Get(SETID_COLOR_MODE), 1u);
}

TEST_F(ItemDefaults, SingleDefaultsAndTheirRelease) {
  Open();
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // ITEM_GetDefault has no parameter for the printer name, which only ITEM_BuildDefaults is given.
  // The three results used here are 1 for a default, 2 for none and -1 for a request that cannot
  // be answered.
  EXPECT_EQ(ITEM_GetDefault(context, SETID_DEVICE_NAME, &type, &size, &value), -1)
      << "needs the printer name";
  EXPECT_EQ(ITEM_GetDefault(context, 390, &type, &size, &value), 2) << "a setting the model does not describe";
  EXPECT_EQ(ITEM_GetDefault(context, 20, &type, &size, &value), -1) << "no item";

  // The value word of these four refers to heap data that the caller owns until ITEM_FreeDefault
  // releases it. The block count at the end of the second round must equal the one at its start,
  // which a single forgotten release would raise.
  const WORD owning[] = {SETID_SECOND_FONT, SETID_SECOND_FACE, SETID_MODEL_NAME, SETID_FORM_NAME};
  // The first round loads the resource file, which stays loaded.
  for (int round = 0; round < 2; ++round) {
    const std::size_t blocks = pt::LiveHeapBlockCount();
    for (WORD id : owning) {
      ASSERT_EQ(ITEM_GetDefault(context, id, &type, &size, &value), 1) << id;
      EXPECT_NE(value, 0u) << id;
      EXPECT_EQ(ITEM_FreeDefault(id, value, type), 1) << id;
    }
    if (round == 1) {
      EXPECT_EQ(pt::LiveHeapBlockCount(), blocks) << "texts and fonts are released";
    }
  }
  // A plain number travels in the value word itself, with its type and its size in bytes beside
  // it.
  ASSERT_EQ(ITEM_GetDefault(context, SETID_RECORD_LENGTH, &type, &size, &value), 1);
  EXPECT_EQ(type, DMA_TYPE_WORD);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(value, 5312u);
}

TEST_F(ItemDefaults, ValueChecks) {
  Open();
  ASSERT_EQ(ITEM_BuildDefaults(context, settings.data(), printer.data(), W(u"P")), 1);
  struct Case {
    WORD id;
    DWORD value;
    WORD mode;
    INT accepted;
  };
  // The limit is asked of the model, so the cases on either side of it stay right for another
  // database.
  const DWORD maxCopies = DDD_GetMaxCopies(context);
  // Modes 2 and 16 both judge a value but differ in strictness. One copy more than the maximum
  // fails in mode 2 and passes in mode 16, while 0 copies fail in both.
  const Case cases[] = {
      {SETID_ORIENTATION, 1, 2, 1},
      {SETID_ORIENTATION, 2, 2, 1},
      {SETID_ORIENTATION, 3, 2, 0},
      {SETID_DRIVER_EXTRA, 1348, 2, 1},
      {SETID_DRIVER_EXTRA, 5260, 2, 1},
      {SETID_DRIVER_EXTRA, 1349, 2, 0},
      {SETID_DM_SIZE, 212, 16, 1},
      {SETID_DM_SIZE, 216, 16, 0},
      {SETID_COPIES, 1, 2, 1},
      {SETID_COPIES, maxCopies, 2, 1},
      {SETID_COPIES, maxCopies + 1, 2, 0},
      {SETID_COPIES, 0, 2, 0},
      {SETID_COPIES, maxCopies + 1, 16, 1},
      {SETID_COPIES, 0, 16, 0},
      {SETID_COLOR, 1, 2, 1},
      {SETID_COLOR, 3, 16, 0},
      {SETID_DUPLEX, 3, 16, 1},
      {SETID_DUPLEX, 4, 16, 0},
      {SETID_COLLATE, 2, 2, 0},
      {SETID_MEDIA_TYPE, 0x777, 16, 1},
      {SETID_ICM_METHOD, 5, 2, 0},
      {SETID_ICM_METHOD, 4, 2, 1},
      {SETID_PRIVATE_DRIVER_VERSION, 0x2186, 2, 1},
      {SETID_PRIVATE_DRIVER_VERSION, 0x2185, 2, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Check(c.id, c.value, c.mode), c.accepted) << c.id << " = " << c.value << " in mode " << c.mode;

  // On Windows 95 and NT 4 any ICM method passes.
  pt::SetWindowsVersion(pt::WindowsVersion::Win95);
  EXPECT_EQ(Check(SETID_ICM_METHOD, 77, 2), 1);
  pt::SetWindowsVersion(pt::WindowsVersion::Win10);

  // Items the database judges: the value must be one of the feature's options.
  EXPECT_EQ(Check(SETID_COLOR_MODE, 2, 2), 1);
  EXPECT_EQ(Check(SETID_COLOR_MODE, 7, 2), 0);
  // 439 has an ItemSpec without handler: the database's verdict in both judging
  // modes, and no answer for a list mode.
  Set(439, 0);
  // The database is asked about the same 0 that was just stored, so the test holds whether or not
  // the model lists that option. The list mode must answer 0 in either case.
  const DWORD zero = 0;
  const INT database = DDD_HasItemValue(context, 439, &zero) ? 1 : 0;
  EXPECT_EQ(ITEM_CheckValue(context, 439, settings.data(), printer.data(), 16), database);
  EXPECT_EQ(ITEM_CheckValue(context, 439, settings.data(), printer.data(), 2), database);
  EXPECT_EQ(ITEM_CheckValue(context, 439, settings.data(), printer.data(), 4), 0);
  // 26 has no row in the item table, so there is no setting to read and judge.
  EXPECT_EQ(ITEM_CheckValue(context, 26, settings.data(), printer.data(), 2), 0) << "not readable";
}

TEST_F(ItemDefaults, IcmMethodAnyValueOnOldSystems) {
  Open();
  ASSERT_EQ(ITEM_BuildDefaults(context, settings.data(), printer.data(), W(u"P")), 1);
  for (auto version : {pt::WindowsVersion::Win95, pt::WindowsVersion::NT4}) {
    pt::SetWindowsVersion(version);
    EXPECT_EQ(Check(SETID_ICM_METHOD, 0x101, 2), 1);
    EXPECT_EQ(Check(SETID_ICM_INTENT, 0x101, 2), 1);
  }
  // Windows 95 and Windows 98 share major version 4 and differ in the minor one, 0 against 10, so
  // the exemption cannot go by the major version.
  pt::SetWindowsVersion(pt::WindowsVersion::Win98);
  EXPECT_EQ(Check(SETID_ICM_METHOD, 0x101, 2), 0);
}

TEST_F(ItemDefaults, FieldMaskForNewDeviceModes) {
  struct Case {
    DWORD major, minor, platform;
    const char16_t* database;
    DWORD mask;
  };
  // Two groups of bits vary. 0x10000 is DM_FORMNAME, set in the NT rows only. 0x7800000 joins
  // DM_ICMMETHOD, DM_ICMINTENT, DM_MEDIATYPE and DM_DITHERTYPE; it appears for versions 5.0 and
  // 4.10 with flag byte 1, but not for NT 4 or Windows 95 with the same database.
  const Case cases[] = {
      {5, 0, VER_PLATFORM_WIN32_NT, u"L:\\ZQM5530P.DDD", 0x1FF13},          // 0x202, flag byte 0
      {5, 0, VER_PLATFORM_WIN32_NT, u"F:\\ITEMLONG.DDD", 0x781FF13},        // 0x202, flag byte 1
      {4, 0, VER_PLATFORM_WIN32_NT, u"F:\\ITEMLONG.DDD", 0x1FF13},          // 0x201
      {4, 10, VER_PLATFORM_WIN32_WINDOWS, u"F:\\ITEMLONG.DDD", 0x780FF13},  // 0x102
      {4, 0, VER_PLATFORM_WIN32_WINDOWS, u"F:\\ITEMLONG.DDD", 0xFF13},      // 0x101
      {3, 95, VER_PLATFORM_WIN32_WINDOWS, u"F:\\ITEMLONG.DDD", 0},          // 0x100
  };
  for (const Case& c : cases) {
    Open(c.database);
    pt::SetWindowsVersion(c.major, c.minor, 1, c.platform, u"", 0, VER_NT_WORKSTATION);
    // A value that is no expected mask, so a call that returns 0 must also have cleared it.
    DWORD mask = 0xDEAD;
    EXPECT_EQ(ITEM_BuildFieldsMask(context, &mask, ITEM_FIELDS_NEW), c.mask != 0 ? 1 : 0)
        << c.major << "." << c.minor;
    EXPECT_EQ(mask, c.mask) << c.major << "." << c.minor;
  }
  pt::SetWindowsVersion(pt::WindowsVersion::Win10);
  // Now the version query itself fails. The caller must get 0 and an empty mask, not one based on
  // a guessed version.
  pt::FailNthCall("GetVersionExW", 1, true);
  DWORD mask = 0xDEAD;
  EXPECT_EQ(ITEM_BuildFieldsMask(context, &mask, ITEM_FIELDS_NEW), 0);
  EXPECT_EQ(mask, 0u);
  pt::ClearFailures();
}

TEST_F(ItemDefaults, ChoiceListAnswers) {
  Open();
  const SettingItem* copies = ITEM_FindItem(SETID_COPIES);
  // A list is read in two steps with one request: the layout call fills in kind and count, then an
  // entry call for each wIndex below the count fills in value and label.
  ChoiceListRequest request{};
  request.hResource = UTIL_ResourceModule();
  ASSERT_EQ(copies->pSpec->pfnHandler(context, ITEM_MODE_LIST_LAYOUT, SETID_COPIES, &request), 1);
  EXPECT_EQ(request.wKind, CHOICE_KIND_RANGE);
  EXPECT_EQ(request.wCount, 3);
  // A range has three entries however wide it is, not one for each number of copies.
  const SHORT expected[3] = {1, static_cast<SHORT>(DDD_GetMaxCopies(context)), 1};
  for (WORD i = 0; i < 3; ++i) {
    request.wIndex = i;
    ASSERT_EQ(copies->pSpec->pfnHandler(context, ITEM_MODE_LIST_ENTRY, SETID_COPIES, &request), 1);
    EXPECT_EQ(request.wValueType, DMA_TYPE_SHORT);
    EXPECT_EQ(ITEM_ValueAsShort(request.pValue, DMA_TYPE_SHORT), expected[i]) << i;
  }

  // The watermark list: "none" from string 426, then the page's names.
  const SettingItem* watermark = ITEM_FindItem(SETID_WATERMARK_LIST_NAME);
  // The names follow one another, each with its own terminator, and the literal's implicit one
  // adds the empty name that ends the sequence. Two names give three entries, because "none" takes
  // index 0 and moves "Draft" to 1.
  const WCHAR names[] = TEXT("Draft\0Secret\0");
  request = ChoiceListRequest{};
  request.hResource = UTIL_ResourceModule();
  request.pszNameSequence = names;
  request.cNames = 2;
  ASSERT_EQ(watermark->pSpec->pfnHandler(context, ITEM_MODE_LIST_LAYOUT, SETID_WATERMARK_LIST_NAME, &request),
            1);
  EXPECT_EQ(request.wKind, CHOICE_KIND_LIST);
  EXPECT_EQ(request.wCount, 3);
  WCHAR none[64] = {};
  ASSERT_GT(LoadStringW(UTIL_ResourceModule(), 426, none, 64), 0);
  const WText labels[] = {WText(none), WText(W(u"Draft")), WText(W(u"Secret"))};
  for (WORD i = 0; i < 3; ++i) {
    request.wIndex = i;
    ASSERT_EQ(
        watermark->pSpec->pfnHandler(context, ITEM_MODE_LIST_ENTRY, SETID_WATERMARK_LIST_NAME, &request), 1);
    EXPECT_EQ(WText(request.pszLabel), labels[i]) << i;
    EXPECT_EQ(request.wValueType, DMA_TYPE_TEXT);
  }
  // Equal to the count, so the first index past the end.
  request.wIndex = 3;
  EXPECT_EQ(watermark->pSpec->pfnHandler(context, ITEM_MODE_LIST_ENTRY, SETID_WATERMARK_LIST_NAME, &request),
            0);

  // The face lists: the faces the page passes; none without faces.
  const LPCWSTR faces[] = {TEXT("Arial"), TEXT("Courier New")};
  for (WORD id : {SETID_WATERMARK_FACE, SETID_SECOND_FACE}) {
    const SettingItem* item = ITEM_FindItem(id);
    request = ChoiceListRequest{};
    EXPECT_EQ(item->pSpec->pfnHandler(context, ITEM_MODE_LIST_LAYOUT, id, &request), 0) << id;
    request.ppszNames = faces;
    request.cNames = 2;
    ASSERT_EQ(item->pSpec->pfnHandler(context, ITEM_MODE_LIST_LAYOUT, id, &request), 1) << id;
    EXPECT_EQ(request.wCount, 2);
    request.wIndex = 1;
    ASSERT_EQ(item->pSpec->pfnHandler(context, ITEM_MODE_LIST_ENTRY, id, &request), 1) << id;
    // This compares addresses, not text: the label is the page's own pointer, so the faces must
    // outlive the request.
    EXPECT_EQ(request.pszLabel, faces[1]);
  }

  // The paper list from the database's options.
  const SettingItem* paper = ITEM_FindItem(SETID_PAPER_SIZE);
  request = ChoiceListRequest{};
  ASSERT_EQ(paper->pSpec->pfnHandler(context, ITEM_MODE_LIST_LAYOUT, SETID_PAPER_SIZE, &request), 1);
  EXPECT_EQ(request.wCount, 10) << "eight sizes, the custom paper and the first custom slot";
  EXPECT_EQ(WText(request.pszTitle), WText(W(u"Paper size")));
  request.wIndex = 2;
  ASSERT_EQ(paper->pSpec->pfnHandler(context, ITEM_MODE_LIST_ENTRY, SETID_PAPER_SIZE, &request), 1);
  EXPECT_EQ(WText(request.pszLabel), WText(W(u"A4")));
  EXPECT_EQ(ITEM_ValueAsShort(request.pValue, request.wValueType), 9);
}

}  // namespace
