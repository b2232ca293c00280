// The device capabilities handed to the engine at enable: GDIINFO (sizes,
// resolution, printable area, halftoning, the device colours) and DEVINFO
// (graphics capabilities, default fonts, the default palette).
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>

#include "entry/driver_entry.h"
#include "fonts/device_fonts.h"
#include "job/job_state.h"
#include "le_bytes.h"
#include "model_db/model_db.h"
#include "paper/paper_list.h"
#include "paper/paper_setup.h"
#include "units.h"

static_assert(sizeof(void*) != 8 || sizeof(GDIINFO) == PDEV_GDIINFO_SIZE);
static_assert(sizeof(void*) != 8 || sizeof(DEVINFO) == PDEV_DEVINFO_SIZE);

namespace {

// Settings the capabilities read.
constexpr WORD kCapsOrientation = 7;
constexpr WORD kCapsPaperSize = 8;
constexpr WORD kCapsScale = 11;
constexpr WORD kCapsColor = 15;
constexpr WORD kCapsPrintQuality = 20;
constexpr WORD kCapsColorMode = 270;
constexpr WORD kCapsNoDeviceFonts = 292;
constexpr WORD kCapsEdgeToEdge = 383;
constexpr WORD kCapsUserMargins = 387;
constexpr WORD kCapsTrueColor = 464;
constexpr WORD kCapsNoJournal = 1333;
constexpr WORD kCapsNoFontList = 1343;

constexpr SHORT kCapsColorDevMode = 2;  // DMCOLOR_COLOR
constexpr SHORT kCapsPortrait = 1;      // DMORIENT_PORTRAIT

// What the driver draws itself: Béziers, geometric wide lines, both fill
// rules, halftoning and opaque rectangles.
constexpr FLONG kCapsGraphics = GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL |
                                GCAPS_HALFTONE | GCAPS_OPAQUERECT;
constexpr ULONG kCapsTextCaps = 0x19F7;
constexpr ULONG kCapsGdiVersion = 0x400;
constexpr LDECI4 kCapsGamma = 12500;

// A tenth of a millimetre in units of 1/10 mm from a master-unit length.
WORD CapsTenthsOf(LONG master) {
  return static_cast<WORD>((UNIT_ToMicrons(master) + 50) / 100);
}

// value x multiplier / divisor, rounded half up on the first decimal.
ULONG CapsRoundedRatio(ULONG value, ULONG multiplier, ULONG divisor) {
  if (divisor == 0) return 0;
  const ULONGLONG tenths = static_cast<ULONGLONG>(value) * multiplier * 10 / divisor;
  return static_cast<ULONG>((tenths + 5) / 10);
}

// Tenths of a millimetre in device pixels at a resolution.
ULONG CapsPixelsOf(WORD tenths, LONG dpi) {
  return dpi > 0 ? CapsRoundedRatio(tenths, static_cast<ULONG>(dpi), 254) : 0;
}

// A size limited to [minimum, maximum]; a limit of 0 limits nothing (the
// fixed sizes' records carry 0 for both).
WORD CapsLimited(WORD value, WORD minimum, WORD maximum) {
  if (maximum != 0 && value > maximum) value = maximum;
  if (minimum != 0 && value < minimum) value = minimum;
  return value;
}

// The area from the spooler form named by the document paper and its model
// record's margins and limits. false when the form or the record's data
// cannot be read.
bool CapsAreaFromModelPaper(DeviceRecord* pdev, PrintableArea* area) {
  const PaperRecord& paper = pdev->documentPaper;
  WORD metrics[PAPER_METRIC_COUNT] = {};
  if (PAPER_GetFormMetrics(pdev->printer, paper.name, 0, metrics) != PAPER_FORMS_OK) return false;
  DddPair p1{}, p2{};
  if (DDD_GetPaperAdjustments(paper.modelPaper, &p1, &p2) != DDD_OK) return false;
  const DddPair* minimum = DDD_GetPaperMinimum(paper.modelPaper);
  const DddPair* maximum = DDD_GetPaperMaximum(paper.modelPaper);
  const DddPair none{0, 0};
  if (minimum == nullptr) minimum = &none;
  if (maximum == nullptr) maximum = &none;
  const WORD W = metrics[PAPER_METRIC_WIDTH];
  const WORD H = metrics[PAPER_METRIC_LENGTH];
  const WORD w = CapsLimited(static_cast<WORD>(W - p2.wFirst - p1.wFirst), minimum->wFirst, maximum->wFirst);
  const WORD h = CapsLimited(static_cast<WORD>(H - p2.wSecond - p1.wSecond), minimum->wSecond, maximum->wSecond);
  if (paper.landscape) {
    *area = PrintableArea{h, w, p1.wSecond, p1.wFirst, H, W};
  } else {
    *area = PrintableArea{w, h, p1.wFirst, p2.wSecond, W, H};
  }
  return true;
}

// The user's margins of the trailer replace the area when they leave a
// printable width and length; margins that do not are ignored.
void CapsApplyUserMargins(DeviceRecord* pdev, PrintableArea* area) {
  const BYTE* trailer = pdev->paperTrailer;
  const SHORT code = static_cast<SHORT>(LE_ReadWord(trailer));
  if (PDEV_GetSettingShort(pdev, kCapsUserMargins) != 1 || code != PDEV_GetSettingShort(pdev, kCapsPaperSize))
    return;
  INT m[4];
  for (int i = 0; i < 4; ++i) m[i] = static_cast<SHORT>(LE_ReadWord(trailer + 4 + 2 * i));
  const bool portrait = PDEV_GetSettingShort(pdev, kCapsOrientation) == kCapsPortrait;
  // Portrait: m1 left, m2 right, m3 top, m4 bottom; otherwise turned.
  const INT x0 = portrait ? m[0] : m[3];
  const INT y0 = portrait ? m[2] : m[0];
  const INT d = area->paperWidth - (portrait ? m[1] + m[0] : m[2] + m[3]);
  const INT c = area->paperLength - (portrait ? m[3] + m[2] : m[1] + m[0]);
  if (m[0] < 0 || m[1] < 0 || m[2] < 0 || m[3] < 0 || d <= 0 || c <= 0) return;
  area->offsetX = static_cast<WORD>(x0);
  area->offsetY = static_cast<WORD>(y0);
  area->printableWidth = static_cast<WORD>(d);
  area->printableLength = static_cast<WORD>(c);
}

// The device's colours in 1/10,000 units, luminance 0.
COLORINFO CapsDeviceColors() {
  COLORINFO ci{};
  ci.Red = {6380, 3350, 0};
  ci.Green = {2345, 6075, 0};
  ci.Blue = {1410, 932, 0};
  ci.Cyan = {2000, 2450, 0};
  ci.Magenta = {5210, 2100, 0};
  ci.Yellow = {4750, 5100, 0};
  ci.AlignmentWhite = {3127, 3290, 0};
  ci.RedGamma = kCapsGamma;
  ci.GreenGamma = kCapsGamma;
  ci.BlueGamma = kCapsGamma;
  ci.MagentaInCyanDye = 585;
  ci.YellowInCyanDye = 120;
  ci.CyanInMagentaDye = 0;
  ci.YellowInMagentaDye = 0;
  ci.CyanInYellowDye = 0;
  ci.MagentaInYellowDye = 10000;
  return ci;
}

// A copy of the default font under another face, character set 0.
void CapsCopyFontAs(const LOGFONTW& source, const WCHAR* face, BYTE pitchAndFamily, LOGFONTW* target) {
  *target = source;
  std::memset(target->lfFaceName, 0, sizeof target->lfFaceName);
  lstrcpynW(target->lfFaceName, face, LF_FACESIZE);
  target->lfCharSet = 0;
  target->lfPitchAndFamily = pitchAndFamily;
}

}  // namespace

ULONG PDEV_HalftonePatternSize(LONG dpi) {
  struct Step {
    LONG from;
    ULONG size;
  };
  static constexpr Step kSteps[] = {{2400, HT_PATSIZE_16x16_M}, {1800, HT_PATSIZE_14x14_M},
                                    {1200, HT_PATSIZE_12x12_M}, {900, HT_PATSIZE_10x10_M},
                                    {400, HT_PATSIZE_8x8_M},     {180, HT_PATSIZE_6x6_M}};
  for (const Step& step : kSteps) {
    if (dpi >= step.from) return step.size;
  }
  return HT_PATSIZE_4x4_M;
}

INT PDEV_GetPrintableArea(DeviceRecord* pdev, PrintableArea* area) {
  if (pdev == nullptr || area == nullptr) return 0;
  const PaperRecord& paper = pdev->documentPaper;
  if (paper.modelPaper != nullptr) {
    if (!CapsAreaFromModelPaper(pdev, area)) return 0;
  } else {
    const WORD d = CapsTenthsOf(paper.right - paper.left);
    const WORD c = CapsTenthsOf(paper.bottom - paper.top);
    const WORD e = CapsTenthsOf(paper.width);
    const WORD f = CapsTenthsOf(paper.length);
    *area = PrintableArea{d, c, static_cast<WORD>((e - d) / 2), static_cast<WORD>((f - c) / 2), e, f};
  }
  if (PDEV_GetSettingShort(pdev, kCapsEdgeToEdge) == 1) {
    area->printableWidth = area->paperWidth;
    area->printableLength = area->paperLength;
    area->offsetX = 0;
    area->offsetY = 0;
  }
  CapsApplyUserMargins(pdev, area);
  return 1;
}

INT PDEV_FillGdiInfo(DeviceRecord* pdev, ULONG cjCaps, ULONG* pdevcaps) {
  if (pdev == nullptr || pdevcaps == nullptr) return 0;
  PrintableArea area{};
  if (!PDEV_GetPrintableArea(pdev, &area)) return 0;
  const LONG dpi = PDEV_GetSettingShort(pdev, kCapsPrintQuality);
  const LONG rawScale = PDEV_GetSettingShort(pdev, kCapsScale);
  const ULONG scale = rawScale > 0 ? static_cast<ULONG>(rawScale) : 100;
  const bool color = PDEV_GetSettingShort(pdev, kCapsColor) == kCapsColorDevMode;

  GDIINFO gi{};
  gi.ulVersion = kCapsGdiVersion;
  gi.ulTechnology = DT_RASPRINTER;
  gi.ulHorzSize = CapsRoundedRatio(area.printableWidth, 10, scale);
  gi.ulVertSize = CapsRoundedRatio(area.printableLength, 10, scale);
  gi.ulHorzRes = CapsPixelsOf(area.printableWidth, dpi);
  gi.ulVertRes = CapsPixelsOf(area.printableLength, dpi);
  gi.cBitsPixel = color ? 24 : 1;
  gi.cPlanes = 1;
  gi.ulNumColors = color ? (PDEV_GetSettingShort(pdev, kCapsTrueColor) == 1 ? 0xFFFFFF : 16) : 2;
  gi.ulLogPixelsX = static_cast<ULONG>(pdev->logicalResolution);
  gi.ulLogPixelsY = static_cast<ULONG>(pdev->logicalResolution);
  gi.flTextCaps = kCapsTextCaps;
  gi.ulAspectX = static_cast<ULONG>(dpi);
  gi.ulAspectY = static_cast<ULONG>(dpi);
  gi.ulAspectXY = static_cast<ULONG>(dpi * 1414 / 1000);
  gi.xStyleStep = 1;
  gi.yStyleStep = 1;
  gi.denStyleStep = dpi / 25;
  gi.ptlPhysOffset.x = static_cast<LONG>(CapsPixelsOf(area.offsetX, dpi));
  gi.ptlPhysOffset.y = static_cast<LONG>(CapsPixelsOf(area.offsetY, dpi));
  gi.szlPhysSize.cx = static_cast<LONG>(CapsPixelsOf(area.paperWidth, dpi));
  gi.szlPhysSize.cy = static_cast<LONG>(CapsPixelsOf(area.paperLength, dpi));
  gi.ciDevice = CapsDeviceColors();
  gi.ulDevicePelsDPI = 0;
  gi.ulPrimaryOrder = PRIMARY_ORDER_ABC;
  gi.ulHTPatternSize = PDEV_HalftonePatternSize(dpi);
  gi.ulHTOutputFormat =
      color && PDEV_GetSettingShort(pdev, kCapsColorMode) != 1 ? HT_FORMAT_4BPP : HT_FORMAT_1BPP;
  gi.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
  std::memcpy(pdevcaps, &gi, std::min<ULONG>(cjCaps, PDEV_GDIINFO_SIZE));

  // The feature escapes learn the job's protocol version now.
  RJOB_InitFeatureRecord(pdev);
  return 1;
}

INT PDEV_FillDevInfo(DeviceRecord* pdev, ULONG cjDevInfo, DEVINFO* pdi) {
  if (pdev == nullptr || pdi == nullptr) return 0;
  DEVINFO di{};
  di.flGraphicsCaps = kCapsGraphics;
  if (PDEV_GetSettingShort(pdev, kCapsNoJournal) == 0) di.flGraphicsCaps |= GCAPS_DONTJOURNAL;
  if (pdev->deviceFontCount > 0) {
    if (!FONT_FillDefaultLogFont(pdev, &di)) return 0;
    CapsCopyFontAs(di.lfDefaultFont, TEXT("Helvetica"), 0x22, &di.lfAnsiVarFont);
    CapsCopyFontAs(di.lfDefaultFont, TEXT("Courier"), 0x31, &di.lfAnsiFixFont);
  }
  const bool noFonts =
      PDEV_GetSettingShort(pdev, kCapsNoDeviceFonts) == 1 || PDEV_GetSettingShort(pdev, kCapsNoFontList) == 1;
  di.cFonts = noFonts ? 0 : pdev->deviceFontCount;
  di.iDitherFormat = BMF_24BPP;
  di.cxDither = 0;
  di.cyDither = 0;
  if (pdev->palette != nullptr) EngDeletePalette(pdev->palette);
  pdev->palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  if (pdev->palette == nullptr) return 0;
  di.hpalDefault = pdev->palette;
  std::memcpy(pdi, &di, std::min<ULONG>(cjDevInfo, PDEV_DEVINFO_SIZE));
  return 1;
}
