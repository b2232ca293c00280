// The feature escapes 4209, 4211, 4212 and 4216 through the real kestgr.
#include <gtest/gtest.h>

#include "escape_world.h"

namespace kestgr_test {
namespace {

// Drives the feature escapes through Esc and checks each answer against the output bytes and the
// fields of the device record behind Pdev(). Sub-function 1 of escape 4209 turns the family on;
// until then 4211 and 4212 answer 0, so their tests enable it first. The tests set protocol
// version, device flag and colour mode straight in the record to move a feature in and out of
// availability. Two tests go on to play a one-page document, to show that overrides reach the
// settings the job runs with and are gone after EndDoc.
class FeatureEscapeTest : public EscapeWorld {
 protected:
  // 4209 sub-function 3 for `feature`: the answer and the 18-byte description.
  INT Describe(WORD feature, std::vector<BYTE>* out) {
    // Exactly 18 bytes need no size in the first dword, so zeros will do here; a larger output has
    // to state it.
    out->assign(18, 0);
    return Esc(4209, Request(3, feature), out);
  }
  // Reads the flags dword at byte 6 of the description. The check is an EXPECT because gtest's
  // ASSERT macros cannot be used in a function that returns a value.
  DWORD DescribedFlags(WORD feature) {
    std::vector<BYTE> out;
    EXPECT_EQ(Describe(feature, &out), 1) << feature;
    return LE_ReadDword(out.data() + 6);
  }
};

TEST_F(FeatureEscapeTest, ControlEnablesIdentifiesAndDescribes) {
  Enable();
  // The identification works before the family is enabled.
  std::vector<BYTE> id(4);
  EXPECT_EQ(Esc(4209, Request(25989, 0), &id), 1);
  EXPECT_EQ(std::string(id.begin(), id.end()), "EPQZ");
  // The dword is read low byte first: E, P, Q, Z are 0x45, 0x50, 0x51, 0x5A, which gives
  // 0x5A515045.
  EXPECT_EQ(LE_ReadDword(id.data()), 0x5A515045u);  // "ZQPE" as a dword
  EXPECT_EQ(Esc(4209, Request(1, 0, 7)), -4);
  // The first dword claims 8 bytes while 6 are passed, so the length is checked against the real
  // input.
  EXPECT_EQ(Esc(4209, {8, 0, 0, 0, 1, 0}), -4);  // the record cut short
  EXPECT_EQ(Esc(4209, {}), -1);
  EXPECT_EQ(Esc(4209, Request(4, 0)), -2);
  EXPECT_EQ(Esc(4209, Request(1, 0)), 1);
  EXPECT_EQ(Pdev()->features.enabled, 1u);

  std::vector<BYTE> out;
  ASSERT_EQ(Describe(4353, &out), 1);
  EXPECT_EQ(LE_ReadWord(out.data() + 4), 4209);
  EXPECT_EQ(LE_ReadDword(out.data() + 6), 15u);
  EXPECT_EQ(LE_ReadDword(out.data() + 10), 65280u);
  EXPECT_EQ(LE_ReadDword(out.data() + 14), 65280u);
  // Seventeen bytes cannot hold the description, whatever the first dword says.
  std::vector<BYTE> seventeen(17, 0);
  LE_WriteDword(seventeen.data(), 18);
  EXPECT_EQ(Esc(4209, Request(3, 4353), &seventeen), -4);
  // A larger output needs 18 in its first dword.
  std::vector<BYTE> larger(24, 0);
  EXPECT_EQ(Esc(4209, Request(3, 4353), &larger), -4);
  LE_WriteDword(larger.data(), 18);
  EXPECT_EQ(Esc(4209, Request(3, 4353), &larger), 1);
  EXPECT_EQ(Describe(4360, &out), -3);

  // 4356 shows flag bits 0xC only with the option flag.
  EXPECT_EQ(DescribedFlags(4356), 799u & ~0xCu);
  // The same query now answers 799 (0x31F), where it gave 787 (0x313) with bits 0xC masked out.
  Pdev()->features.optionFlag = 1;
  EXPECT_EQ(DescribedFlags(4356), 799u);
  // 4354: the second row at protocol 2.0, the first at 2.1, never with 1333.
  EXPECT_EQ(DescribedFlags(4354), 0u);
  Pdev()->features.protocolVersion = 0x2010000;
  EXPECT_EQ(DescribedFlags(4354), 16u);
  SetValues({{kSetPrebuiltHeaders, 1}});
  EXPECT_EQ(Describe(4354, &out), -3);
  // One above 0x2010000 is already too new, and even 4353, described earlier, is refused.
  // Switching the family off with sub-function 2 still works at that version.
  Pdev()->features.protocolVersion = 0x2010001;
  EXPECT_EQ(Describe(4353, &out), -3);  // outside the versions the table knows
  EXPECT_EQ(Esc(4209, Request(2, 0)), 1);
  EXPECT_EQ(Pdev()->features.enabled, 0u);
}

// Breaks one condition at a time while the others hold: family on, protocol 2.1, device flag set,
// model colour mode 0, setting 5202 off. Any one missing gives 0, which tells an unavailable group
// apart from the negative codes for a bad request.
TEST_F(FeatureEscapeTest, PageGroupFollowsItsAvailability) {
  Enable();
  DeviceRecord* pdev = Pdev();
  EXPECT_EQ(Esc(4211, Word(4609)), 0);  // family off
  ASSERT_EQ(Esc(4209, Request(1, 0)), 1);
  pdev->features.protocolVersion = 0x2000000;
  EXPECT_EQ(Esc(4211, Word(4609)), 0);  // protocol 2.0: no such row
  pdev->features.protocolVersion = 0x2010000;
  pdev->features.deviceFlag = 1;
  pdev->modelColorMode = 1;
  EXPECT_EQ(Esc(4211, Word(4609)), 0);
  pdev->modelColorMode = 0;
  pdev->features.deviceFlag = 0;
  EXPECT_EQ(Esc(4211, Word(4609)), 0);
  pdev->features.deviceFlag = 1;
  SetValues({{5202, 1}});
  EXPECT_EQ(Esc(4211, Word(4609)), 0);
  SetValues({{5202, 0}});

  // All conditions hold from here on, so the answers now judge the code itself: 4609 to 4613 are
  // known, and their neighbours 4608 and 4614 give -3.
  EXPECT_EQ(Esc(4211, Word(4611)), -6);  // the mode is off
  EXPECT_EQ(Esc(4211, Word(4608)), -3);
  EXPECT_EQ(Esc(4211, Word(4614)), -3);
  EXPECT_EQ(Esc(4211, Word(4609)), 1);
  EXPECT_EQ(pdev->features.pageGroupMode, 1u);
  EXPECT_EQ(Esc(4211, Word(4612)), 1);
  EXPECT_EQ(pdev->features.pageGroupValue, 2);
  EXPECT_EQ(Esc(4211, Word(4613)), 1);
  EXPECT_EQ(pdev->features.pageGroupValue, 0);
  EXPECT_EQ(Esc(4211, Word(4611)), 1);
  // Once the document has started the mode can no longer be switched, and the value stays at the 1
  // that 4611 stands for.
  ASSERT_TRUE(Player().StartDoc(u"Report")) << Player().Error();
  EXPECT_EQ(Esc(4211, Word(4610)), -6);
  EXPECT_EQ(Esc(4211, Word(4609)), -6);
  EXPECT_EQ(pdev->features.pageGroupValue, 1);
}

TEST_F(FeatureEscapeTest, LayoutQueriesAndOverrides) {
  Enable({{kSetDuplex, 2}});
  DeviceRecord* pdev = Pdev();
  EXPECT_EQ(Esc(4212, Request(4865, 0)), 0);  // family off
  ASSERT_EQ(Esc(4209, Request(1, 0)), 1);
  std::vector<BYTE> out(2);
  EXPECT_EQ(Esc(4212, Request(4865, 0, 9), &out), -4);
  EXPECT_EQ(Esc(4212, Request(4865, 0)), -4);  // no output
  EXPECT_EQ(Esc(4212, Request(4865, 0), &out), 1);
  EXPECT_EQ(LE_ReadWord(out.data()), 4882);
  EXPECT_EQ(Esc(4212, Request(4867, 0), &out), 1);
  EXPECT_EQ(LE_ReadWord(out.data()), 1);
  EXPECT_EQ(Esc(4212, Request(4869, 0)), -3);
  // Values just outside the accepted ones give -5: 4885 follows the last two-sided code 4884, and
  // 3 is not an N-up count that can be set.
  EXPECT_EQ(Esc(4212, Request(4866, 4885)), -5);
  EXPECT_EQ(Esc(4212, Request(4868, 3)), -5);

  // Two-sided overrides need DM_DUPLEX in the device mode's fields.
  const DWORD fieldsAt = offsetof(DEVMODEW, dmFields);
  const DWORD fields = LE_ReadDword(pdev->settings + fieldsAt);
  // Clears the bit in the settings buffer itself, which begins with the device mode. One-sided
  // (4881) needs no DM_DUPLEX and is still taken.
  LE_WriteDword(pdev->settings + fieldsAt, fields & ~static_cast<DWORD>(DM_DUPLEX));
  EXPECT_EQ(Esc(4212, Request(4866, 4882)), -6);
  EXPECT_EQ(Esc(4212, Request(4866, 4881)), 1);
  EXPECT_EQ(pdev->features.overrides[5], 1);
  LE_WriteDword(pdev->settings + fieldsAt, fields | DM_DUPLEX);
  EXPECT_EQ(Esc(4212, Request(4866, 4883)), 1);
  EXPECT_EQ(pdev->features.overrides[5], 3);
  // 4884 withdraws the two-sided override; -1 in a slot means no override, which is why 0 can be a
  // real value in the N-up slots below.
  EXPECT_EQ(Esc(4212, Request(4866, 4884)), 1);
  EXPECT_EQ(pdev->features.overrides[5], -1);

  // N-up 4: the overrides of 295, 264, 294, 321 and 296; 0 removes them.
  EXPECT_EQ(Esc(4212, Request(4868, 4)), 1);
  EXPECT_EQ(std::vector<SHORT>(pdev->features.overrides, pdev->features.overrides + 5),
            (std::vector<SHORT>{4, 3, 1, -1, 0}));
  EXPECT_EQ(Esc(4212, Request(4868, 0)), 1);
  EXPECT_EQ(std::vector<SHORT>(pdev->features.overrides, pdev->features.overrides + 5),
            (std::vector<SHORT>{-1, -1, -1, -1, -1}));
  // A poster or booklet answers N-up 0.
  SetValues({{kSetPosterBooklet, 1}});
  EXPECT_EQ(Esc(4212, Request(4867, 0), &out), 1);
  EXPECT_EQ(LE_ReadWord(out.data()), 0);
}

TEST_F(FeatureEscapeTest, NupOverrideHoldsFromTheNextCaptureToTheDocumentEnd) {
  Enable();
  ASSERT_EQ(Esc(4209, Request(1, 0)), 1);
  ASSERT_EQ(Esc(4212, Request(4868, 2)), 1);
  // The override is only stored so far: the setting still reads 1 until the job begins and
  // captures its settings.
  EXPECT_EQ(PDEV_GetSettingShort(Pdev(), kSetNup), 1);
  ASSERT_TRUE(Player().StartDoc(u"Report")) << Player().Error();
  ASSERT_TRUE(Player().StartPage()) << Player().Error();
  ASSERT_EQ(Esc(DRVESC_BITMAP_WATERMARK, std::vector<BYTE>(8, 0)), 1);  // the job begins
  EXPECT_EQ(PDEV_GetSettingShort(Pdev(), kSetNup), 2);
  EXPECT_EQ(Pdev()->jobSettings.nup, 2);
  ASSERT_TRUE(Player().SendPage()) << Player().Error();
  ASSERT_TRUE(Player().EndDoc()) << Player().Error();
  EXPECT_EQ(PDEV_GetSettingShort(Pdev(), kSetNup), 1);
  ExpectValidJob(JobBytes());
}

TEST_F(FeatureEscapeTest, PageGroupModeTakesTheColourModeForTheJob) {
  // Settings 270 and the N-up order are not two-byte integers: the overrides
  // are written in each setting's own type, or the job could not begin.
  Enable({{kSetColorMode, 1}});
  DeviceRecord* pdev = Pdev();
  ASSERT_EQ(Esc(4209, Request(1, 0)), 1);
  pdev->features.protocolVersion = 0x2010000;
  pdev->features.deviceFlag = 1;
  pdev->modelColorMode = 0;
  ASSERT_EQ(Esc(4211, Word(4609)), 1);
  ASSERT_EQ(Esc(4211, Word(4612)), 1);
  ASSERT_TRUE(Player().StartDoc(u"Report")) << Player().Error();
  ASSERT_TRUE(Player().StartPage()) << Player().Error();
  ASSERT_EQ(Esc(DRVESC_BITMAP_WATERMARK, std::vector<BYTE>(8, 0)), 1);
  // The setting was 1 and reads 0 while the job runs, and the page colour comes from the value 2
  // that 4612 stored. EndDoc brings the setting back to 1.
  EXPECT_EQ(PDEV_GetSettingShort(pdev, kSetColorMode), 0);
  EXPECT_EQ(pdev->jobState.pageColorMode, RJOB_PAGE_COLOR_COLOR);  // the group's value
  ASSERT_TRUE(Player().SendPage()) << Player().Error();
  ASSERT_TRUE(Player().EndDoc()) << Player().Error();
  EXPECT_EQ(PDEV_GetSettingShort(pdev, kSetColorMode), 1);
  ExpectValidJob(JobBytes());
}

TEST_F(FeatureEscapeTest, DataBlockReplacesTheFeatureBlock) {
  Enable();
  // The stated length and the number of data bytes are separate arguments, so a block can claim
  // more than it carries.
  auto block = [](DWORD length, size_t data) {
    std::vector<BYTE> bytes(4 + data, 0x42);
    LE_WriteDword(bytes.data(), length);
    return bytes;
  };
  ASSERT_EQ(Esc(4216, block(6, 6)), 1);
  std::vector<BYTE> length(4);
  ASSERT_EQ(Esc(DRVESC_GET_FEATURE_BLOCK, Word(0), &length), 1);
  EXPECT_EQ(LE_ReadDword(length.data()), 6u);
  std::vector<BYTE> back(6);
  ASSERT_EQ(Esc(DRVESC_GET_FEATURE_BLOCK, Word(1), &back), 1);
  EXPECT_EQ(back, std::vector<BYTE>(6, 0x42));
  // 65532 is the largest length taken, as the later call shows; one more is refused even with its
  // data present.
  EXPECT_EQ(Esc(4216, block(65533, 65533)), -4);
  EXPECT_EQ(Esc(4216, block(10, 9)), -4);  // the data must be there
  EXPECT_EQ(Esc(4216, {1, 0}), -1);
  for (DWORD n : {1u, 2u, 3u}) EXPECT_EQ(Esc(4216, block(n, n)), -1) << n;
  // After the refusals the 6-byte block stored earlier is gone too, so a failed call must not be
  // expected to keep the old data.
  EXPECT_EQ(Pdev()->featureBlock, nullptr);
  EXPECT_EQ(Esc(DRVESC_GET_FEATURE_BLOCK, Word(0), &length), 1);
  EXPECT_EQ(LE_ReadDword(length.data()), 0u);
  ASSERT_EQ(Esc(4216, block(65532, 65532)), 1);
  // Length 0 is accepted although 1 to 3 are refused. The reported length is 0 both with an empty
  // block and with none, so only the pointer tells them apart.
  ASSERT_EQ(Esc(4216, block(0, 0)), 1);  // an empty block is a block
  EXPECT_NE(Pdev()->featureBlock, nullptr);
  EXPECT_EQ(Esc(DRVESC_GET_FEATURE_BLOCK, Word(0), &length), 1);
  EXPECT_EQ(LE_ReadDword(length.data()), 0u);
}

}  // namespace
}  // namespace kestgr_test
