// The feature table and the escapes 4209, 4211, 4212 and 4216.
#include "entry/feature_escapes.h"

#include "device_record.h"
#include "entry/escape.h"
#include "le_bytes.h"

namespace {

// Decides which feature escapes a job may use and carries out the control, page-group, layout and
// data-block requests. The page-group and layout handlers first ask FeatAvailable, which needs the
// family to be enabled through the control escape and a table row that suits the job's protocol
// version; they answer 0 otherwise. Control and data-block requests skip that test. Accepted modes
// and overrides are kept in the device's feature record, while data blocks go to
// ESC_ReplaceFeatureBlock. A request carried out answers 1 and a refused one a negative code.
constexpr WORD kFeatSetNoCopyCount = 1333;
constexpr WORD kFeatSetColorDevice = 5202;
constexpr WORD kFeatSetDuplex = 16;
constexpr WORD kFeatSetNup = 295;
constexpr WORD kFeatSetPosterBooklet = 321;
constexpr DWORD kFeatLowestVersion = 0x2000000;
constexpr DWORD kFeatHighestVersion = 0x2010000;
constexpr DWORD kFeatOptionFlagBits = 0xC;

// The lookup takes the first row that fits, so rows of one feature must run from the highest
// version down. Version 0x2010000 gets the JPEG row with flags 16; 0x2000000 skips it and gets
// flags 0.
constexpr FeatureRow kFeatTable[] = {
    {FEAT_CONTROL, 4209, 0x2000000, 15, 65280, 65280},
    {FEAT_JPEG, 4210, 0x2010000, 16, 0, 0},
    {FEAT_JPEG, 4210, 0x2000000, 0, 0, 0},
    {FEAT_PAGE_GROUP, 4211, 0x2010000, 31, 0, 0},
    {FEAT_LAYOUT, 4212, 0x2000000, 799, 139, 0},
    {4357, 4213, 0x2000000, 0, 0, 0},
    {4358, 4215, 0x2000000, 0, 0, 0},
    {4359, 4215, 0x2000000, 0, 0, 0},
};

// The records of 4209 and 4212: {u32 size = 8, u16 sub-function, u16 value}.
constexpr DWORD kFeatRequestSize = 8;
enum : WORD { kFeatEnable = 1, kFeatDisable = 2, kFeatDescribe = 3, kFeatIdentify = 25989 };
// "ZQPE" as a dword: the bytes "EPQZ" in memory.
constexpr DWORD kFeatIdentity = 0x5A515045;
// The description of sub-function 3 and where its fields go.
constexpr DWORD kFeatDescriptionSize = 18;
// The fields are packed without padding: the word at 4 ends at 6, and the three dwords end at 10,
// 14 and 18, the full size. The dwords are therefore not 4-byte aligned.
constexpr DWORD kFeatDescribeEscapeAt = 4;
constexpr DWORD kFeatDescribeFlagsAt = 6;
constexpr DWORD kFeatDescribeValue1At = 10;
constexpr DWORD kFeatDescribeValue2At = 14;

enum : WORD {
  kFeatGroupOn = 4609,
  kFeatGroupOff = 4610,
  kFeatGroupValue1 = 4611,
  kFeatGroupValue2 = 4612,
  kFeatGroupValue0 = 4613,
};
enum : WORD {
  kFeatQueryDuplex = 4865,
  kFeatSetDuplexOverride = 4866,
  kFeatQueryNup = 4867,
  kFeatSetNupOverride = 4868,
};
constexpr WORD kFeatDuplexAnswers = 4881;  // 4881..4883 for dmDuplex 1..3
constexpr WORD kFeatDuplexNone = 4884;
// FeatureRecord::overrides: settings 295, 264, 294, 321, 296, 16.
enum { kFeatOvNup, kFeatOv264, kFeatOv294, kFeatOvPosterBooklet, kFeatOv296, kFeatOvDuplex };
// FeatNupIndex walks exactly six entries and its result also indexes kFeatNup264, so the two
// arrays and the loop bound must change together.
constexpr WORD kFeatNupValues[] = {1, 2, 4, 8, 16, 32};
constexpr SHORT kFeatNup264[] = {0, 1, 3, 3, 3, 3};
constexpr DWORD kFeatDataBlockMax = 65532;

int FeatNupIndex(WORD value) {
  for (int i = 0; i < 6; ++i) {
    if (kFeatNupValues[i] == value) return i;
  }
  return -1;
}

bool FeatAvailable(const DeviceRecord* pdev, WORD feature) {
  return FEAT_IsEnabled(pdev) && FEAT_LookupFeature(pdev, feature, nullptr) == 0;
}

// The 8-byte request of 4209 and 4212; false when the size field is not 8 or
// the input does not hold the record.
bool FeatReadRequest(ULONG cjIn, const void* pvIn, WORD* sub, WORD* value) {
  const BYTE* in = static_cast<const BYTE*>(pvIn);
  // The length is tested first, so a shorter input is never read as a record.
  if (cjIn < kFeatRequestSize || LE_ReadDword(in) != kFeatRequestSize) return false;
  *sub = LE_ReadWord(in + 4);
  *value = LE_ReadWord(in + 6);
  return true;
}

}  // namespace

INT FEAT_IsEnabled(const DeviceRecord* pdev) {
  // The order matters: the features are read only after the pointer and the record have passed
  // their checks.
  return pdev != nullptr && PDEV_IsValid(pdev) && pdev->features.enabled != 0 ? 1 : 0;
}

INT FEAT_LookupFeature(const DeviceRecord* pdev, WORD feature, FeatureRow* row) {
  DeviceRecord* record = const_cast<DeviceRecord*>(pdev);
  if (feature == FEAT_JPEG && PDEV_GetSettingInt(record, kFeatSetNoCopyCount) != 0) return -1;
  const FeatureRecord& features = pdev->features;
  const DWORD version = features.protocolVersion;
  if (version < kFeatLowestVersion || version > kFeatHighestVersion) return -1;
  for (const FeatureRow& candidate : kFeatTable) {
    if (candidate.feature != feature || version < candidate.lowestVersion) continue;
    // Page groups need modelColorMode 0, a nonzero deviceFlag and a colour-device setting other
    // than 1. Failing this ends the search; no later row is tried.
    if (feature == FEAT_PAGE_GROUP &&
        (pdev->modelColorMode != 0 || features.deviceFlag == 0 || PDEV_GetSettingInt(record, kFeatSetColorDevice) == 1))
      return -1;
    if (row != nullptr) {
      *row = candidate;
      // The bits are cleared in the caller's copy, never in the shared table: 799 without 0xC is
      // 787.
      if (feature == FEAT_LAYOUT && features.optionFlag == 0) row->flags &= ~kFeatOptionFlagBits;
    }
    return 0;
  }
  return -1;
}

INT FEAT_Control(DeviceRecord* pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut) {
  if (pvIn == nullptr || cjIn < sizeof(DWORD)) return -1;
  WORD sub = 0;
  WORD feature = 0;
  // Inputs of 4 to 7 bytes fail here with -4, while shorter ones already got -1.
  if (!FeatReadRequest(cjIn, pvIn, &sub, &feature)) return -4;
  BYTE* out = static_cast<BYTE*>(pvOut);
  switch (sub) {
    case kFeatEnable:
      pdev->features.enabled = 1;
      return 1;
    case kFeatDisable:
      pdev->features.enabled = 0;
      return 1;
    case kFeatDescribe: {
      // The whole description must fit the output, whatever its first dword says.
      if (out == nullptr || cjOut < kFeatDescriptionSize) return -4;
      // A buffer longer than 18 bytes must carry 18 in its first dword on entry; one of exactly 18
      // bytes may hold anything there.
      if (LE_ReadDword(out) != kFeatDescriptionSize && cjOut != kFeatDescriptionSize) return -4;
      FeatureRow row{};
      // Only the lookup is consulted, so a feature can be described while the family is still
      // disabled.
      if (FEAT_LookupFeature(pdev, feature, &row) != 0) return -3;
      LE_WriteWord(out + kFeatDescribeEscapeAt, row.escape);
      LE_WriteDword(out + kFeatDescribeFlagsAt, row.flags);
      LE_WriteDword(out + kFeatDescribeValue1At, row.value1);
      LE_WriteDword(out + kFeatDescribeValue2At, row.value2);
      return 1;
    }
    case kFeatIdentify:
      if (out == nullptr || cjOut < sizeof(DWORD)) return -4;
      LE_WriteDword(out, kFeatIdentity);
      return 1;
    default:
      return -2;
  }
}

INT FEAT_PageGroup(DeviceRecord* pdev, ULONG cjIn, const void* pvIn) {
  if (!FeatAvailable(pdev, FEAT_PAGE_GROUP)) return 0;
  if (pvIn == nullptr || cjIn < sizeof(WORD)) return -3;
  FeatureRecord& features = pdev->features;
  const bool started = (pdev->documentFlags & PDEV_DOC_STARTED) != 0;
  switch (LE_ReadWord(static_cast<const BYTE*>(pvIn))) {
    case kFeatGroupOn:
      // The mode can be switched only before the document has started. Switching on also resets
      // the value to 0; switching off leaves it as it was.
      if (started) return -6;
      features.pageGroupMode = 1;
      features.pageGroupValue = 0;
      return 1;
    case kFeatGroupOff:
      if (started) return -6;
      features.pageGroupMode = 0;
      return 1;
    case kFeatGroupValue1:
    case kFeatGroupValue2:
    case kFeatGroupValue0: {
      // Values may change after the document has started, but only while the mode is on.
      if (features.pageGroupMode == 0) return -6;
      const WORD code = LE_ReadWord(static_cast<const BYTE*>(pvIn));
      features.pageGroupValue = code == kFeatGroupValue1 ? 1 : code == kFeatGroupValue2 ? 2 : 0;
      return 1;
    }
    default:
      return -3;
  }
}

INT FEAT_Layout(DeviceRecord* pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut) {
  if (!FeatAvailable(pdev, FEAT_LAYOUT)) return 0;
  WORD sub = 0;
  WORD value = 0;
  if (pvIn == nullptr || !FeatReadRequest(cjIn, pvIn, &sub, &value)) return -4;
  SHORT* overrides = pdev->features.overrides;
  BYTE* out = static_cast<BYTE*>(pvOut);
  switch (sub) {
    case kFeatQueryDuplex: {
      if (out == nullptr || cjOut < sizeof(WORD)) return -4;
      const SHORT duplex = PDEV_GetSettingShort(pdev, kFeatSetDuplex);
      if (duplex < 1 || duplex > 3) return -1;
      // Duplex 2 answers 4881 + 2 - 1 = 4882; the range check above keeps the answer within 4881
      // to 4883.
      LE_WriteWord(out, static_cast<WORD>(kFeatDuplexAnswers + duplex - 1));
      return 1;
    }
    case kFeatSetDuplexOverride: {
      if (value == kFeatDuplexAnswers) {
        overrides[kFeatOvDuplex] = 1;
        return 1;
      }
      if (value == kFeatDuplexNone) {
        overrides[kFeatOvDuplex] = -1;
        return 1;
      }
      if (value != kFeatDuplexAnswers + 1 && value != kFeatDuplexAnswers + 2) return -5;
      const DWORD fields = LE_ReadDword(pdev->settings + offsetof(DEVMODEW, dmFields));
      // Only the two-sided values need DM_DUPLEX in the settings; 4881 and 4884 were handled above
      // without it.
      if ((fields & DM_DUPLEX) == 0) return -6;
      // The reverse of the query's mapping: 4883 stores 3.
      overrides[kFeatOvDuplex] = static_cast<SHORT>(value - kFeatDuplexAnswers + 1);
      return 1;
    }
    case kFeatQueryNup: {
      if (out == nullptr || cjOut < sizeof(WORD)) return -4;
      // A nonzero poster or booklet setting answers 0 in place of an N-up count.
      if (PDEV_GetSettingShort(pdev, kFeatSetPosterBooklet) != 0) {
        LE_WriteWord(out, 0);
        return 1;
      }
      const SHORT nup = PDEV_GetSettingShort(pdev, kFeatSetNup);
      if (nup <= 0 || FeatNupIndex(static_cast<WORD>(nup)) < 0) return -1;
      LE_WriteWord(out, static_cast<WORD>(nup));
      return 1;
    }
    case kFeatSetNupOverride: {
      if (value == 0) {
        // Relies on the enum order: the loop covers the five layout overrides and leaves the
        // duplex one, which comes last, untouched.
        for (int i = kFeatOvNup; i <= kFeatOv296; ++i) overrides[i] = -1;
        return 1;
      }
      const int index = FeatNupIndex(value);
      if (index < 0) return -5;
      // The five overrides are set as a group. A value of 8 has index 3, so setting 295 gets 8,
      // 264 gets 3, 294 gets 1, 321 gets -1 and 296 gets 0.
      overrides[kFeatOvNup] = static_cast<SHORT>(value);
      overrides[kFeatOv264] = kFeatNup264[index];
      overrides[kFeatOv294] = 1;
      overrides[kFeatOvPosterBooklet] = -1;
      overrides[kFeatOv296] = 0;
      return 1;
    }
    default:
      return -3;
  }
}

INT FEAT_DataBlock(DeviceRecord* pdev, ULONG cjIn, const void* pvIn) {
  if (pvIn == nullptr || cjIn < sizeof(DWORD)) return -1;
  const BYTE* in = static_cast<const BYTE*>(pvIn);
  const DWORD length = LE_ReadDword(in);
  if (length > kFeatDataBlockMax) return -4;
  // The data must lie within what was handed over.
  if (length > cjIn - sizeof(DWORD)) return -4;
  // Lengths 1 to 3 drop the block held so far and still answer -1. Length 0 passes on and stores
  // an empty block.
  if (length >= 1 && length <= 3) {
    if (pdev->featureBlock != nullptr) GlobalFree(pdev->featureBlock);
    pdev->featureBlock = nullptr;
    pdev->featureBlockLength = 0;
    return -1;
  }
  // Only the data after the length prefix is stored, as a copy, so the caller's buffer is not
  // needed afterwards.
  return ESC_ReplaceFeatureBlock(pdev, length, in + sizeof(DWORD));
}
