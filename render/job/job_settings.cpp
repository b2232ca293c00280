// The job's settings snapshot.
#include "job/job_settings.h"

#include "device_record.h"
#include "job/job_state.h"
#include "utilities.h"

namespace {

// Settings of the snapshot, by identifier.
enum : WORD {
  // Turns the device's numbered settings into the plain fields of JobSettings that the job steps
  // read. RJOB_TakeSettingsSnapshot runs the colour, layout and cover groups first, each of which
  // can reject a value outside its list, and then SnapJob, which derives further fields from
  // theirs. The capability words from RJOB_ReadCapabilityWords gate the options that depend on the
  // model.
  kSnapCopies = 12,
  kSnapDuplex = 16,
  kSnapCollate = 18,
  kSnapPaperFollow = 262,
  kSnapNup = 295,
  kSnapPosterSize = 296,
  kSnapColorMode = 270,
  kSnapPosterBooklet = 321,
  kSnapSheetsSplit2 = 323,
  kSnapPaperCheck1 = 326,
  kSnapCoverMode = 332,
  kSnapCoverTray = 333,
  kSnapJobType = 334,
  kSnapFormJob = 339,
  kSnapPaperCheck2 = 344,
  // First of six consecutive identifiers; SnapJob adds the index, so 351 to 356 belong together.
  kSnapPageOverride1 = 351,
  kSnapEdgeToEdge = 383,
  kSnapMarginRecord = 387,
  kSnapCoverOn = 404,
  kSnapBackCoverOn = 405,
  kSnapInsertsOn = 406,
  kSnapCoverTray2 = 407,
  kSnapBackCoverTray = 408,
  kSnapInsertTray = 409,
  kSnapSlipSheetCopy = 441,
  kSnapBookletSplit = 446,
  kSnapPosterMarks = 1285,
  kSnapWatermarkTreatment1 = 1286,
  kSnapWatermarkTreatment2 = 1287,
  kSnapWatermarkUnclipped = 1288,
  kSnapNearGray = 1289,
  kSnapSrFirst = 1293,
  kSnapSrSecond = 1294,
  // First of six switches, paired by index with the values from 351 on.
  kSnapOverrideSwitch1 = 1296,
  kSnapReverseOrder = 1312,
  kSnapSlipSheet = 1313,
  kSnapTonerSave = 1320,
  kSnapBookletInHeader = 1328,
  kSnapSkipBlank = 1334,
  kSnapCoverFront = 1340,
  kSnapCollateMode = 1344,
  // First of RJOB_INSERT_PAGES consecutive identifiers.
  kSnapInsertPage1 = 1834,
  kSnapWatermarkText = 297,
  kSnapWatermarkFont = 299,
  kSnapWatermarkBitmap = 1857,
  kSnapColorCountOn = 4129,
  kSnapColorCountAsk = 5153,
  kSnapColorCountSetup = 5126,
  kSnapInformOrientation = 5149,
  kSnapSheetsSplit1 = 4364,
  kSnapCollateOption1 = 4123,
  kSnapCollateOption2 = 4099,
};
// The value of setting 267 that makes the page size follow the document.
constexpr SHORT kSnapFollowDocument = 267;

// Capability tests of the snapshot.
constexpr DWORD kSnapCapCollate = 0x10000;
constexpr DWORD kSnapCapJobInfo = 0x40000;
constexpr DWORD kSnapCapBookletHeader = 0x4000000;
constexpr DWORD kSnapCapCovers = UTIL_CAPABILITY_BIT(38);
constexpr DWORD kSnapCapManualDuplex = UTIL_CAPABILITY_BIT(55);

constexpr DWORD kSnapColorCountModeBits = 0x0F00;
constexpr DWORD kSnapColorCountModeOne = 0x0100;

// On means exactly 1. A setting holding 2 is off here but set for SnapSet, so the two tests are
// not interchangeable.
bool SnapOn(DeviceRecord* pdev, WORD id) {
  return PDEV_GetSettingShort(pdev, id) == 1;
}

bool SnapSet(DeviceRecord* pdev, WORD id) {
  return PDEV_GetSettingInt(pdev, id) != 0;
}

// Keeps the low byte only: 0x0201 reads as 1.
BYTE SnapByte(DeviceRecord* pdev, WORD id) {
  return static_cast<BYTE>(PDEV_GetSettingInt(pdev, id) & 0xFF);
}

// A missing and an empty string both count as not set.
bool SnapTextSet(DeviceRecord* pdev, WORD id) {
  LPCWSTR text = PDEV_GetSettingString(pdev, id);
  return text != nullptr && text[0] != 0;
}

// The colour values: colour mode, near gray and the colour count. -1 on a
// value outside its list.
INT SnapColor(DeviceRecord* pdev, JobSettings& job) {
  // Read before the switch because colour mode 3 depends on it: with near gray off it becomes 2,
  // with near gray on 0.
  job.nearGray = SnapSet(pdev, kSnapNearGray) ? 1 : 0;
  switch (PDEV_GetSettingShort(pdev, kSnapColorMode)) {
    case 0: job.colorMode = 0; break;
    case 1: job.colorMode = 1; break;
    case 2: job.colorMode = 2; break;
    case 3: job.colorMode = job.nearGray == 0 ? 2 : 0; break;
    default: return -1;
  }
  // Needs both settings and a resulting colour mode of 0, which mode 3 with near gray on also
  // gives.
  job.colorCountRequested =
      SnapOn(pdev, kSnapColorCountOn) && SnapByte(pdev, kSnapColorCountAsk) == 1 && job.colorMode == 0 ? 1 : 0;
  // One value packs two fields: 0x0108 gives capacity 8 and mode 1, while 0x0200 is rejected
  // below. The mode bits are checked even when no count is requested.
  const DWORD setup = static_cast<DWORD>(PDEV_GetSettingInt(pdev, kSnapColorCountSetup));
  job.colorCountCapacity = job.colorCountRequested != 0 ? static_cast<SHORT>(setup & 0xFF) : 0;
  const DWORD mode = setup & kSnapColorCountModeBits;
  if (mode != 0 && mode != kSnapColorCountModeOne) return -1;
  job.colorCountMode = mode != 0 ? 1 : 0;
  return 0;
}

// Duplex, N-up, poster and booklet. -1 on a value outside its list.
INT SnapLayout(DeviceRecord* pdev, JobSettings& job) {
  switch (PDEV_GetSettingShort(pdev, kSnapDuplex)) {
    case 1: job.duplex = 1; break;
    // Settings 2 and 3 both count as two-sided; the difference between them is not kept in this
    // field.
    case 2:
    case 3: job.duplex = 2; break;
    default: return -1;
  }
  const WORD nup = static_cast<WORD>(PDEV_GetSettingShort(pdev, kSnapNup));
  if (nup != 1 && nup != 2 && nup != 4 && nup != 8 && nup != 16 && nup != 32) return -1;
  job.nup = nup;
  job.skipBlankPages = SnapSet(pdev, kSnapSkipBlank) ? 1 : 0;
  // One setting selects poster or booklet, so the two can never be on together.
  const SHORT kind = PDEV_GetSettingShort(pdev, kSnapPosterBooklet);
  if (kind < 0 || kind > 2) return -1;
  job.poster = kind == 1 ? 1 : 0;
  job.booklet = kind == 2 ? 1 : 0;
  // Reset first because the snapshot is taken more than once into the same record, and values from
  // an earlier pass must not remain.
  job.posterColumns = job.posterRows = 0;
  job.posterMarks = 0;
  if (job.poster != 0) {
    const SHORT size = PDEV_GetSettingShort(pdev, kSnapPosterSize);
    if (size != 514 && size != 771 && size != 1028) return -1;
    // The low byte gives both columns and rows: 514 is 0x0202, so 2 by 2; 771 gives 3 by 3 and
    // 1028 gives 4 by 4.
    job.posterColumns = job.posterRows = static_cast<SHORT>(size & 0xFF);
    job.posterMarks = SnapSet(pdev, kSnapPosterMarks) ? 1 : 0;
  }
  job.bookletSplit = 0;
  job.sheetsPerSignature = 0;
  if (job.booklet != 0) {
    const BYTE split = SnapByte(pdev, kSnapBookletSplit);
    if (split > 2) return -1;
    job.bookletSplit = split;
    // Each split kind has its own sheet-count setting; with split 0 the count stays 0.
    if (split == 1) job.sheetsPerSignature = PDEV_GetSettingShort(pdev, kSnapSheetsSplit1);
    if (split == 2) job.sheetsPerSignature = PDEV_GetSettingShort(pdev, kSnapSheetsSplit2);
  }
  return 0;
}

// Covers, back cover and inserts. -1 on a cover mode outside its list.
INT SnapCovers(DeviceRecord* pdev, JobSettings& job, const DWORD* words) {
  const bool covers = UTIL_TestCapability(words, kSnapCapCovers) != FALSE;
  // Setting 404 takes over only on a model with the cover capability. Otherwise setting 332 gives
  // the mode directly, with its tray from setting 333.
  const bool fromCoverSetting = covers && SnapOn(pdev, kSnapCoverOn);
  if (fromCoverSetting) {
    job.coverMode = SnapSet(pdev, kSnapCoverFront) ? 1 : 2;
    job.coverTray = static_cast<WORD>(PDEV_GetSettingShort(pdev, kSnapCoverTray2));
  } else {
    const SHORT mode = PDEV_GetSettingShort(pdev, kSnapCoverMode);
    if (mode < 0 || mode > 2) return -1;
    job.coverMode = mode;
    job.coverTray = static_cast<WORD>(PDEV_GetSettingShort(pdev, kSnapCoverTray));
  }
  job.backCover = covers && SnapOn(pdev, kSnapBackCoverOn) ? 1 : 0;
  job.inserts = covers && SnapOn(pdev, kSnapInsertsOn) ? 1 : 0;
  job.backCoverTray = static_cast<WORD>(PDEV_GetSettingShort(pdev, kSnapBackCoverTray));
  job.insertTray = static_cast<WORD>(PDEV_GetSettingShort(pdev, kSnapInsertTray));
  for (int i = 0; i < RJOB_INSERT_PAGES; ++i) {
    // Without inserts the page numbers are zeroed, so leftover settings have no effect.
    job.insertPages[i] =
        job.inserts != 0 ? static_cast<WORD>(PDEV_GetSettingShort(pdev, static_cast<WORD>(kSnapInsertPage1 + i))) : 0;
  }
  return 0;
}

// Watermark, page overrides, paper checks, forms, copies and the job's kind.
void SnapJob(DeviceRecord* pdev, JobSettings& job, const DWORD* words) {
  job.watermarkUnclipped = job.watermarkClipped = 0;
  job.watermarkTreatment1 = job.watermarkTreatment2 = 0;
  // A watermark needs its text and also a font or a bitmap; text alone leaves both watermark flags
  // at 0. At most one of the two flags is set.
  if (SnapTextSet(pdev, kSnapWatermarkText) &&
      (SnapTextSet(pdev, kSnapWatermarkFont) || SnapTextSet(pdev, kSnapWatermarkBitmap))) {
    if (SnapSet(pdev, kSnapWatermarkUnclipped)) {
      job.watermarkUnclipped = 1;
    } else {
      job.watermarkClipped = 1;
    }
    job.watermarkTreatment1 = PDEV_GetSettingInt(pdev, kSnapWatermarkTreatment1);
    job.watermarkTreatment2 = PDEV_GetSettingInt(pdev, kSnapWatermarkTreatment2);
  }
  // A poster still counts as single, since only N-up and booklet are tested.
  const bool single = job.nup == 1 && job.booklet == 0;
  job.followPageSize = single && PDEV_GetSettingShort(pdev, kSnapPaperFollow) == kSnapFollowDocument ? 1 : 0;
  job.followPageSource = single ? 1 : 0;
  job.srFirst = SnapOn(pdev, kSnapSrFirst) ? 1 : 0;
  job.srSecond = SnapOn(pdev, kSnapSrSecond) ? 1 : 0;
  // 0 means no form, 1 creates one, and any other value, such as 5, asks for an overlay.
  const SHORT form = PDEV_GetSettingShort(pdev, kSnapFormJob);
  job.formJob = form == 1 ? 1 : 0;
  job.formOverlay = form != 0 && form != 1 ? 1 : 0;
  job.pageOverridesPresent = 0;
  for (int i = 0; i < 6; ++i) {
    const bool on = SnapSet(pdev, static_cast<WORD>(kSnapOverrideSwitch1 + i));
    if (on) job.pageOverridesPresent = 1;
    // -1 marks an override that is off. With i = 2, switch 1298 decides whether the value of
    // setting 353 is used.
    job.pageOverrides[i] = on ? PDEV_GetSettingShort(pdev, static_cast<WORD>(kSnapPageOverride1 + i)) : -1;
  }
  job.paperCheck = 1;
  job.paperCheckValues[0] = PDEV_GetSettingShort(pdev, kSnapPaperCheck1);
  job.paperCheckValues[1] = PDEV_GetSettingShort(pdev, kSnapPaperCheck2);
  job.edgeToEdge = SnapOn(pdev, kSnapEdgeToEdge) ? 1 : 0;
  job.useMarginRecord = SnapOn(pdev, kSnapMarginRecord) ? 1 : 0;
  job.copies = PDEV_GetSettingShort(pdev, kSnapCopies);
  job.collate = SnapOn(pdev, kSnapCollate) ? 1 : 0;
  const bool collateOptionsOff =
      PDEV_GetSettingInt(pdev, kSnapCollateOption1) == 0 && PDEV_GetSettingInt(pdev, kSnapCollateOption2) == 0;
  // The driver collates only for a copy count other than 1, with the capability and collation on.
  // Setting 1344 must also be 0 or both option settings 0: with 1344 at 1 and setting 4123 at 1
  // the result is 0.
  job.collateByDriver = job.copies != 1 && UTIL_TestCapability(words, kSnapCapCollate) && job.collate != 0 &&
                                (PDEV_GetSettingInt(pdev, kSnapCollateMode) == 0 || collateOptionsOff)
                            ? 1
                            : 0;
  job.reverseOrder = SnapOn(pdev, kSnapReverseOrder) ? 1 : 0;
  // Uses the duplex value SnapLayout stored, so settings 2 and 3 both qualify.
  job.manualDuplex = job.duplex == 2 && UTIL_TestCapability(words, kSnapCapManualDuplex) ? 1 : 0;
  // Collated copies, reverse order and manual duplex all need the pages again after drawing.
  // RJOB_BeginJob also turns this on for a form-creation job.
  job.pageStoreNeeded = job.collateByDriver != 0 || job.reverseOrder != 0 || job.manualDuplex != 0 ? 1 : 0;
  job.bookletSheetsInHeader = UTIL_TestCapability(words, kSnapCapBookletHeader) && job.booklet != 0 &&
                                      job.bookletSplit == 1 && SnapOn(pdev, kSnapBookletInHeader)
                                  ? 1
                                  : 0;
  job.informOrientation = SnapByte(pdev, kSnapInformOrientation) == 1 && job.formJob == 0 ? 1 : 0;
  job.jobInfoInTrailer = UTIL_TestCapability(words, kSnapCapJobInfo) ? 1 : 0;
  job.setting1320 = SnapOn(pdev, kSnapTonerSave) ? 1 : 0;
  switch (PDEV_GetSettingShort(pdev, kSnapJobType)) {
    case 1: job.jobType = 1; break;
    case 2: job.jobType = 2; break;
    case 3: job.jobType = 3; break;
    // The values do not map one to one: 5 becomes 4, while 4 itself falls to the default and gives
    // 0.
    case 5: job.jobType = 4; break;
    default: job.jobType = 0; break;
  }
  if (!SnapSet(pdev, kSnapSlipSheet)) {
    job.setting1313Mode = 0;
  } else {
    // Three states from two settings: 0 when setting 1313 is off, otherwise 2 or 1 by the low byte
    // of setting 441.
    job.setting1313Mode = SnapByte(pdev, kSnapSlipSheetCopy) != 0 ? 2 : 1;
  }
}

}  // namespace

INT RJOB_ReadCapabilityWords(DeviceRecord* pdev, DWORD* words) {
  if (pdev == nullptr || words == nullptr) return -1;
  words[0] = words[1] = 0;
  // A failed read counts as a model without capabilities and is not an error: the words are zeroed
  // and the result stays 0.
  if (!DDD_GetCapabilityWords(pdev->mainDatabase, words)) words[0] = words[1] = 0;
  return 0;
}

INT RJOB_TakeSettingsSnapshot(DeviceRecord* pdev, const DWORD* words) {
  if (pdev == nullptr || words == nullptr) return -1;
  // Fields are written one by one and the record is never zeroed here, so the printer handle and
  // the names survive the second snapshot at job begin.
  JobSettings& job = pdev->jobSettings;
  job.pclXlVersion = RJOB_GetPclXlVersion(pdev);
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (GetVersionExW(&version)) {
    job.osMajor = static_cast<SHORT>(version.dwMajorVersion);
    job.osMinor = static_cast<SHORT>(version.dwMinorVersion);
  } else {
    job.osMajor = job.osMinor = 0;
  }
  // These groups run before SnapJob, which reads their nup, booklet and duplex values. On -1 the
  // record is only partly filled, and the caller must not go on with it.
  if (SnapColor(pdev, job) != 0 || SnapLayout(pdev, job) != 0 || SnapCovers(pdev, job, words) != 0) return -1;
  SnapJob(pdev, job, words);
  return 0;
}
