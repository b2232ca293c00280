// The document's colour object: which corrections the settings ask for, the
// gray record, ICC profiles with the message when one cannot be used, and the
// image-enhancement library's binding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "color_world.h"
#include "fake_nie.h"
#include "icc_fixture_builder.h"
#include "icc_test_conversions.h"

namespace {

using color_world::ColorWorld;
using color_world::SettingValues;
using driver_env::W;
using testsupport::FakeEnhancementLibrary;
namespace pt = platform::testing;

// Builds the document's colour object from numbered settings and checks what ends up in it and
// what is left after its release. Reading the settings yields a flag word; the builders follow it
// and fill preset, matrices, gray records, profiles and the enhancement library's handle, with
// pointers to one record where kinds share it. An unusable profile leads to a message box whose
// answer decides between an object without profiles and an error code. Messages, files and
// libraries must be set up before Create(), and several tests compare heap blocks or module use
// counts after the release.
class ColorObjectTest : public ColorWorld {
 protected:
  // Writes a scanner profile (a 9-point grid) to the C: drive; its path.
  const char16_t* WriteProfile() {
    using namespace icc_fixture;
    const Bytes bytes =
        ScannerProfile(Mft2(SrgbLikeLut(true, 9, 256, 256, "XYZ "))).Build();
    driver_env::WriteText(W(u"C:\\Profile.icc"), std::string(bytes.begin(), bytes.end()));
    return u"C:\\Profile.icc";
  }
};

TEST_F(ColorObjectTest, SettingsGiveTheFlags) {
  struct Case {
    const char* name;
    std::vector<std::pair<WORD, DWORD>> values;
    WORD flags;
  };
  // The bits add up: text 0x1, gray text 0x2, graphics 0x4, gray graphics 0x8 and images 0x10, so
  // graphics with gray and images give 0x1C. One adjustment for all kinds gives 0x20, its gray
  // record 0x40, a preset 0x80 and enhancement 0x400.
  const std::vector<Case> cases = {
      {"one adjustment, no kinds", {{1314, 0}, {273, 0}, {274, 10}}, 0},
      {"one adjustment for all kinds", {{1314, 0}, {273, 4}, {282, 10}}, 0x20},
      {"one gray record with gray graphics", {{1314, 0}, {273, 1}, {278, 10}, {1327, 1}}, 0x60},
      {"all values 0", {{1314, 0}, {273, 7}}, 0},
      {"text", {{1314, 1}, {273, 1}, {275, 10}}, 0x1},
      {"text with gray text", {{1314, 1}, {273, 1}, {275, 10}, {1326, 1}}, 0x3},
      {"text with gray text, black and white", {{1314, 1}, {273, 1}, {275, 10}, {1326, 1}, {270, 1}}, 0x1},
      {"text values without the text bit", {{1314, 1}, {273, 6}, {275, 10}}, 0},
      {"graphics and images", {{1314, 1}, {273, 6}, {284, 5}, {1327, 1}, {281, 5}}, 0x1C},
      {"preset", {{286, 1}, {287, 1}, {288, 3}}, 0x80},
      {"preset past the temperatures", {{286, 1}, {287, 4}, {288, 3}}, 0x80},
      {"second profile as the first, first off", {{286, 2}, {1303, 0}, {1304, 1}, {1305, 1}}, 0},
      {"enhancement", {{291, 2}}, 0x400},
      {"enhancement while black and white", {{291, 2}, {270, 1}}, 0},
      {"layout off: everything reads 0", {{293, 0}, {1314, 1}, {273, 1}, {275, 10}, {286, 1}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(settings.begin(), settings.end(), BYTE(0));
    // 293 must be on for the other values to be read. It is set before the case's own values, so
    // the last case can turn it off again.
    Set(293, 2);
    for (const auto& [id, value] : c.values) Set(id, value);
    ColorObject probe{};
    ColorAdjustValues values;
    EXPECT_EQ(CLR_ReadColorSettings(&probe, &values, settings.data()), 0);
    EXPECT_EQ(probe.flags, c.flags);
  }
}

TEST_F(ColorObjectTest, BuildersFollowTheFlags) {
  // The preset of index 1 and 3: 6500 K, gamma code 22.
  SetMany({{286, 1}, {287, 1}, {288, 3}, {1314, 1}, {273, 7}, {275, 10}, {276, 20}, {284, DWORD(-30)}, {1326, 1},
           {1327, 1}});
  ASSERT_EQ(Create(), 0);
  ASSERT_NE(object, nullptr);
  // 0x8F is the preset 0x80 plus text, gray text, graphics and gray graphics: 0x1 + 0x2 + 0x4 +
  // 0x8.
  EXPECT_EQ(object->flags, 0x8F);
  icc_test::OwnedConversion reference;
  ASSERT_EQ(ICC_InitPresetConversion(&reference, 6500, 22), 0);
  ASSERT_EQ(object->preset, &object->conversions[0]);
  const BYTE in[6] = {10, 128, 250, 255, 255, 255};
  BYTE got[6], want[6];
  ICC_ApplyConversion(object->preset, in, got, 2);
  ICC_ApplyConversion(&reference, in, want, 2);
  EXPECT_EQ(std::vector<BYTE>(got, got + 6), std::vector<BYTE>(want, want + 6));
  // Per-kind records: text and graphics matrices and gray records, no image matrix.
  ColourAdjustMatrix textMatrix, graphicsMatrix;
  ICM_BuildAdjustMatrix(&textMatrix, 10, 0, 0);
  // The setting was stored as DWORD(-30), so the match below shows that it is read back as signed.
  ICM_BuildAdjustMatrix(&graphicsMatrix, 20, 0, -30);
  ASSERT_NE(object->textMatrix, nullptr);
  ASSERT_NE(object->graphicsMatrix, nullptr);
  EXPECT_EQ(std::memcmp(object->textMatrix, &textMatrix, sizeof textMatrix), 0);
  EXPECT_EQ(std::memcmp(object->graphicsMatrix, &graphicsMatrix, sizeof graphicsMatrix), 0);
  // 273 = 7 includes images, but no image value is set, so there is no matrix to build.
  EXPECT_EQ(object->imageMatrix, nullptr);
  GrayAdjustRecord textGray, graphicsGray;
  ICM_BuildGrayAdjust(&textGray, 10, 0);
  ICM_BuildGrayAdjust(&graphicsGray, 20, -30);
  ASSERT_NE(object->textGray, nullptr);
  ASSERT_NE(object->graphicsGray, nullptr);
  EXPECT_EQ(object->textGray->offset, textGray.offset);
  EXPECT_EQ(object->graphicsGray->gain, graphicsGray.gain);

  // A preset index past the lists: the flag, but no preset.
  Set(287, 4);
  ASSERT_EQ(Create(), 0);
  // The flag only says that a preset was asked for. Code that uses the preset must test the
  // pointer, which is null for 287 = 4 and for 288 = 9 below.
  EXPECT_EQ(object->flags & 0x80, 0x80);
  EXPECT_EQ(object->preset, nullptr);
  Set(287, 1);
  Set(288, 9);
  ASSERT_EQ(Create(), 0);
  EXPECT_EQ(object->preset, nullptr);

  // One adjustment for all kinds: one matrix and one gray record serve all.
  std::fill(settings.begin(), settings.end(), BYTE(0));
  SetMany({{293, 2}, {1314, 0}, {273, 2}, {274, 10}, {1326, 1}});
  ASSERT_EQ(Create(), 0);
  EXPECT_EQ(object->flags, 0x60);
  EXPECT_EQ(object->textMatrix, &object->matrices[0]);
  EXPECT_EQ(object->graphicsMatrix, object->textMatrix);
  EXPECT_EQ(object->imageMatrix, object->textMatrix);
  EXPECT_EQ(object->graphicsGray, object->textGray);
  EXPECT_NE(object->textGray, nullptr);

  EXPECT_EQ(CLR_CreateColorObject(nullptr, settings.data(), nullptr, nullptr), -1);
  EXPECT_EQ(CLR_CreateColorObject(&object, nullptr, nullptr, nullptr), -1);
  ASSERT_EQ(CLR_DestroyColorObject(&object), 0);
  EXPECT_EQ(object, nullptr);
  // The first release nulled the pointer, and releasing a null object is fine; only a null address
  // for the pointer is refused.
  EXPECT_EQ(CLR_DestroyColorObject(&object), 0);
  EXPECT_EQ(CLR_DestroyColorObject(nullptr), -1);
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocksAtStart);
}

TEST(ColorGrayRecord, BrightnessAndContrastOfGrayBytes) {
  GrayAdjustRecord record;
  ASSERT_EQ(ICM_BuildGrayAdjust(&record, 0, 100), 0);
  const BYTE in[4] = {0, 200, 255, 100};
  BYTE out[4];
  // Full contrast pulls 200 down to 184 while 0 and 255 stay. The count is 3, so out[3] is not
  // written until the next call.
  ICM_ApplyGrayAdjust(&record, in, out, 3);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 184);
  EXPECT_EQ(out[2], 255);
  ASSERT_EQ(ICM_BuildGrayAdjust(&record, 100, 0), 0);
  ICM_ApplyGrayAdjust(&record, in, out, 4);
  // Brightness 100 adds 50 to each level: 200 gives 250, while 255 would give 305 and stops at
  // 255.
  EXPECT_EQ(out[0], 50);
  EXPECT_EQ(out[1], 250);
  EXPECT_EQ(out[2], 255);
  EXPECT_EQ(out[3], 150);
  // Values are limited to -100..100: 300 acts as 100.
  GrayAdjustRecord limited;
  ASSERT_EQ(ICM_BuildGrayAdjust(&limited, 300, -300), 0);
  ASSERT_EQ(ICM_BuildGrayAdjust(&record, 100, -100), 0);
  EXPECT_EQ(limited.gain, record.gain);
  EXPECT_EQ(limited.offset, record.offset);
  EXPECT_EQ(record.gain, 45875);  // 0.7 x 65536, truncated
  ICM_ApplyGrayAdjust(nullptr, in, out, 4);
  EXPECT_EQ(std::vector<BYTE>(out, out + 4), std::vector<BYTE>(in, in + 4));
  EXPECT_EQ(ICM_BuildGrayAdjust(nullptr, 0, 0), -1);
}

TEST_F(ColorObjectTest, AnUnusableFirstProfileAsksTheUser) {
  const char16_t* good = WriteProfile();
  // 1303 and 1304 turn on the two profiles, and 1305 = 0 gives the second its own path in text
  // 1833.
  SetMany({{286, 2}, {1303, 1}, {1304, 1}, {1305, 0}});
  SetText(1832, u"C:\\Missing.icc");
  SetText(1833, good);
  // OK: no profile conversion at all; the second one is not loaded either.
  pt::ExpectMessageBox({IDOK, u"The color profile C:\\Missing.icc cannot be used.", u"Error",
                        MB_ICONINFORMATION | MB_OKCANCEL});
  ASSERT_EQ(Create(Resources()), 0);
  ASSERT_NE(object, nullptr);
  // OK means going on without profiles: Create() succeeds, and the second is not used although its
  // file is good.
  EXPECT_EQ(object->firstProfile, nullptr);
  EXPECT_EQ(object->secondProfile, nullptr);
  EXPECT_EQ(object->conversions[1].mode, 0);  // never loaded
  CLR_DestroyColorObject(&object);
  // Cancel: the code, and nothing left behind.
  pt::ExpectMessageBox({IDCANCEL, std::nullopt, std::nullopt, std::nullopt});
  // Cancel ends the build with a code per profile: -3 for the first, -4 for the second.
  EXPECT_EQ(Create(Resources()), -3);
  EXPECT_EQ(object, nullptr);
  // The second profile unusable: -4 with its own path.
  SetText(1832, good);
  SetText(1833, u"C:\\Other.icc");
  pt::ExpectMessageBox({IDCANCEL, u"C:\\Other.icc", std::nullopt, std::nullopt});
  EXPECT_EQ(Create(Resources()), -4);
  EXPECT_EQ(object, nullptr);
  // Without string 1 the fixed text.
  pt::FakeModule noStrings;
  // A module without string 1, like the null module below, makes the message fall back to the
  // fixed text, which names no path.
  pt::RegisterFakeModule(u"nostrings.dll", noStrings);
  HMODULE bare = LoadLibraryW(W(u"nostrings.dll"));
  ASSERT_NE(bare, nullptr);
  const pt::ShellText fixed = u"ICC Profile cannot be used. \nDocuments will be printed without color correction.";
  pt::ExpectMessageBox({IDCANCEL, fixed, std::nullopt, std::nullopt});
  EXPECT_EQ(Create(bare), -4);
  pt::ExpectMessageBox({IDCANCEL, fixed, std::nullopt, std::nullopt});
  EXPECT_EQ(Create(nullptr), -4);
  FreeLibrary(bare);
  ASSERT_EQ(pt::ShownMessageBoxes().size(), 5u);
  EXPECT_EQ(pt::ShownMessageBoxes()[4].text, fixed);
  // Cancelled builds must give back the profile already loaded, since Create() leaves no object to
  // release it through.
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocksAtStart);
  EXPECT_TRUE(pt::TakeHeapMisuse().empty());
}

TEST_F(ColorObjectTest, TheSameProfileServesBothAndIsReleasedOnce) {
  const char16_t* good = WriteProfile();
  SetMany({{286, 2}, {1303, 1}, {1304, 1}, {1305, 1}});
  SetText(1832, good);
  SetText(1833, u"C:\\Missing.icc");  // not read: the second is the first
  ASSERT_EQ(Create(), 0);
  EXPECT_EQ(object->flags, 0x300);
  ASSERT_NE(object->firstProfile, nullptr);
  EXPECT_EQ(object->firstProfile->mode, ICC_MODE_GRID);
  EXPECT_EQ(object->secondProfile, object->firstProfile);
  EXPECT_EQ(object->conversions[1].mode, 0);
  // Both pointers name one record. Releasing through each would free its blocks twice, which the
  // heap misuse check below is there to catch.
  ASSERT_EQ(CLR_DestroyColorObject(&object), 0);
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocksAtStart);
  EXPECT_TRUE(pt::TakeHeapMisuse().empty());
  // Two profiles, two records.
  Set(1305, 0);
  SetText(1833, good);
  ASSERT_EQ(Create(), 0);
  EXPECT_EQ(object->secondProfile, &object->conversions[1]);
  EXPECT_EQ(object->secondProfile->mode, ICC_MODE_GRID);
}

TEST_F(ColorObjectTest, TheEnhancementLibraryIsBoundFromTheModelStrings) {
  UsePrinter(u"nie");
  FakeEnhancementLibrary fake(u"zqnie.dll");
  Set(291, 2);
  ASSERT_EQ(Create(), 0);
  std::vector<testsupport::NieCall> calls = fake.TakeCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].function, "attach");
  EXPECT_EQ(calls[1].function, "NIE_LoadNIE32");
  EXPECT_EQ(calls[1].text, u"C:\\Drivers\\x64\\3\\ZQNIE.DAT");
  EXPECT_EQ(object->enhancementHandle, FakeEnhancementLibrary::kHandle);
  EXPECT_EQ(pt::ModuleUseCount(u"zqnie.dll"), 1u);
  ASSERT_EQ(CLR_DestroyColorObject(&object), 0);
  // The library's own release calls need its code in memory, so they come before the module is
  // unloaded.
  EXPECT_EQ(fake.TakeNames(), (std::vector<std::string>{"NIE_DeleteParam32", "NIE_FreeNIE32", "detach"}));
  EXPECT_EQ(pt::ModuleUseCount(u"zqnie.dll"), 0u);

  // No enhancement asked for: nothing loaded.
  Set(291, 0);
  ASSERT_EQ(Create(), 0);
  EXPECT_TRUE(fake.TakeCalls().empty());
}

TEST_F(ColorObjectTest, ALibraryMissingANameStaysLoadedWithoutAHandle) {
  UsePrinter(u"nie");
  // One name is left out of the exports, so the binding is incomplete: none of the library's
  // functions is called, and the handle stays 0.
  FakeEnhancementLibrary fake(u"zqnie.dll", {"NIE_CreateParam_End32"});
  Set(291, 1);
  ASSERT_EQ(Create(), 0);
  EXPECT_EQ(fake.TakeNames(), (std::vector<std::string>{"attach"}));
  EXPECT_EQ(object->enhancementHandle, 0u);
  EXPECT_NE(object->enhancementModule, nullptr);
  EXPECT_EQ(pt::ModuleUseCount(u"zqnie.dll"), 1u);
  // The module is released even without a handle; with handle 0 there is nothing to pass to the
  // library's release calls.
  ASSERT_EQ(CLR_DestroyColorObject(&object), 0);
  EXPECT_EQ(fake.TakeNames(), (std::vector<std::string>{"detach"}));
  EXPECT_EQ(pt::ModuleUseCount(u"zqnie.dll"), 0u);
}

TEST_F(ColorObjectTest, ALibraryAnsweringNoHandleIsNotCalledAgain) {
  UsePrinter(u"nie");
  FakeEnhancementLibrary fake(u"zqnie.dll");
  // The load call itself answers 0, so the release must skip the library's delete and free calls
  // and only unload it.
  fake.SetAnswer("NIE_LoadNIE32", 0);
  Set(291, 1);
  ASSERT_EQ(Create(), 0);
  EXPECT_EQ(object->enhancementHandle, 0u);
  ASSERT_EQ(CLR_DestroyColorObject(&object), 0);
  EXPECT_EQ(fake.TakeNames(), (std::vector<std::string>{"attach", "NIE_LoadNIE32", "detach"}));
}

TEST_F(ColorObjectTest, ALibraryNameWithAParentFolderLoadsNothing) {
  UsePrinter(u"dots");
  // Registered so that a load of x.dll would show up; the model's library name is refused while
  // the flag stays set.
  FakeEnhancementLibrary fake(u"x.dll");
  Set(291, 2);
  ASSERT_EQ(Create(), 0);
  EXPECT_EQ(object->flags, 0x400);
  EXPECT_EQ(object->enhancementModule, nullptr);
  EXPECT_TRUE(fake.TakeCalls().empty());
  EXPECT_EQ(pt::ModuleUseCount(u"x.dll"), 0u);
}

// Counts its calls through the user data and answers 7, a value the test can recognise when the
// caller passes the answer on.
INT WINAPI CountRelease(LPVOID userData) {
  ++*static_cast<int*>(userData);
  return 7;
}

TEST_F(ColorObjectTest, ABoundLibraryRecordIsReleasedOnce) {
  FakeEnhancementLibrary fake(u"bound.dll");
  // The record comes from GlobalAlloc because CLR_FreeBoundLibrary frees it too: the block count
  // at the end is back at its start. It must not be touched after that call.
  auto* record = static_cast<BoundLibraryRecord*>(GlobalAlloc(GPTR, sizeof(BoundLibraryRecord)));
  ASSERT_NE(record, nullptr);
  int released = 0;
  record->module = LoadLibraryW(W(u"bound.dll"));
  ASSERT_NE(record->module, nullptr);
  record->userData = &released;
  record->release = &CountRelease;
  EXPECT_EQ(CLR_FreeBoundLibrary(record), 7);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(pt::ModuleUseCount(u"bound.dll"), 0u);
  EXPECT_EQ(CLR_FreeBoundLibrary(nullptr), 1);
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocksAtStart);
}

}  // namespace
