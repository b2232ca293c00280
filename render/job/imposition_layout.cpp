/*
 * Turns device settings and paper records into the numbers the page layout is built from: grid,
 * scaling, binding, paper sizes, margins and resolution. The readers fill a layout or paper that
 * the caller owns, and a reader that answers -1 may leave it partly filled. Paper sizes pass
 * through one conversion to 0.1 mm, which also derives the printable offsets. The later helpers
 * work on the finished values, converting lengths to pixels, comparing the page's feed direction
 * with the tray's and choosing the rotation code. The margin record must be in the layout before
 * the papers are read, because it supplies the page's paper value.
 */
#include "job/imposition_layout.h"

#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "paper/paper_setup.h"

namespace {

// Paper records measure in units of 1/18432 inch.
constexpr FLOAT kImpMasterPerInch = 18432.0f;

// A setting's low byte, for the settings stored as one byte.
BYTE ImpSettingByte(DeviceRecord* pdev, WORD id) { return static_cast<BYTE>(PDEV_GetSettingInt(pdev, id) & 0xFF); }

// The N-up grid: columns and rows of the cells before any rotation.
struct ImpGrid {
  WORD nup;
  SHORT columns;
  SHORT rows;
  // Set when the cells lie the other way round from the sheet, as when two portrait pages share a
  // landscape side.
  DWORD rotated;
};
constexpr ImpGrid kImpGrids[] = {{1, 1, 1, 0}, {2, 1, 2, 1}, {4, 2, 2, 0}, {8, 2, 4, 1}, {16, 4, 4, 0}, {32, 4, 8, 1}};

}  // namespace

// Folds the setting's values into five placement codes, 0 to 4. An unknown value gives -1, which
// makes IMP_ReadImpositionSettings fail.
LONG IMP_PlacementOf(INT value) {
  switch (value) {
    case 0: return 0;
    case 1: case 3: return 1;
    case 2: case 7: return 2;
    case 4: case 8: return 4;
    case 5: case 6: return 3;
    default: return -1;
  }
}

namespace {

// The paper record's size-range kind and extremes, when it is a paper record.
INT ImpKnownPaper(const DddRecordHead* model, SHORT width, SHORT height, LONG* known) {
  // Without a paper record `known` is left untouched, so the caller's earlier value stands.
  if (model == nullptr || model->wType != DDD_REC_PAPER) return 0;
  const auto* paper = reinterpret_cast<const DddPaperRecord*>(model);
  // Kind 2 is a size range, and its limits belong to it: a paper exactly at the minimum or maximum
  // counts as known. Of the other kinds, 0 is unknown and the rest are known.
  if (paper->bByte == 2) {
    *known = width >= paper->minimum.wFirst && width <= paper->maximum.wFirst && height >= paper->minimum.wSecond &&
                     height <= paper->maximum.wSecond
                 ? 1
                 : 0;
  } else {
    *known = paper->bByte == 0 ? 0 : 1;
  }
  return 1;
}

// Sizes of a paper record converted to 0.1 mm, with the offsets of its printable area.
void ImpFillSizes(const PaperRecord& source, PaperGeometry* paper, BOOL exchange) {
  // Each size is converted and rounded on its own. The printable extent is converted as a
  // difference, not as two edges, so its rounding error stays that of one value.
  SHORT width = IMP_MasterToTenths(source.width);
  SHORT height = IMP_MasterToTenths(source.length);
  SHORT printableWidth = IMP_MasterToTenths(source.right - source.left);
  SHORT printableHeight = IMP_MasterToTenths(source.bottom - source.top);
  // Turns the paper by swapping width with height, for the full sheet and the printable area
  // together; the offsets are computed afterwards from the turned sizes.
  if (exchange) {
    const SHORT w = width, pw = printableWidth;
    width = height;
    height = w;
    printableWidth = printableHeight;
    printableHeight = pw;
  }
  paper->width = width;
  paper->height = height;
  paper->printableWidth = printableWidth;
  paper->printableHeight = printableHeight;
  // The printable area is centred, with an odd tenth going to the left or top: width 2100 and
  // printable 2015 leave 85, so the left offset is 43.
  paper->leftOffset = static_cast<SHORT>((width - printableWidth + 1) / 2);
  paper->topOffset = static_cast<SHORT>((height - printableHeight + 1) / 2);
}

void ImpEdgeToEdge(PaperGeometry* paper) {
  paper->leftOffset = 0;
  paper->topOffset = 0;
  paper->printableWidth = paper->width;
  paper->printableHeight = paper->height;
}

}  // namespace

SHORT IMP_MasterToTenths(LONG value) {
  // Half a unit is added before the cut to an integer, which rounds positive values to the nearest
  // tenth. With 254 tenths to the inch, 156672 gives 2159.5 and becomes 2159.
  const FLOAT tenths = (static_cast<FLOAT>(value) * static_cast<FLOAT>(IMP_TENTHS_PER_INCH) + kImpMasterPerInch / 2) /
                       kImpMasterPerInch;
  return static_cast<SHORT>(static_cast<LONG>(tenths));
}

// Compares paper value and size only, so papers that differ just in margins or printable area
// count as the same. A null on either side answers 0.
INT IMP_SamePaper(const PaperGeometry* a, const PaperGeometry* b) {
  if (a == nullptr || b == nullptr) return 0;
  return a->paperValue == b->paperValue && a->width == b->width && a->height == b->height ? 1 : 0;
}

INT IMP_ReadImpositionSettings(LayoutRecord* layout, const JobSettings* job, DeviceRecord* pdev,
                               const DWORD* capabilityWords) {
  if (layout == nullptr || job == nullptr || pdev == nullptr || capabilityWords == nullptr) return -1;
  // Poster and booklet jobs do their own imposition, so binding, placement, N-up order and grid
  // are forced to neutral values below. The settings are still read and range-checked first, and a
  // bad one fails the job all the same.
  const BOOL special = job->poster != 0 || job->booklet != 0;

  const BYTE mirror = ImpSettingByte(pdev, IMP_SETID_MIRROR);
  if (mirror > 3) return -1;
  layout->mirror = mirror;

  switch (PDEV_GetSettingInt(pdev, IMP_SETID_DUPLEX)) {
    case 1: layout->binding = IMP_BINDING_NONE; break;
    case 2: layout->binding = IMP_BINDING_LONG; break;
    case 3: layout->binding = IMP_BINDING_SHORT; break;
    default: return -1;
  }
  if (special) layout->binding = IMP_BINDING_NONE;

  const LONG placement = IMP_PlacementOf(PDEV_GetSettingInt(pdev, IMP_SETID_PLACEMENT));
  if (placement < 0) return -1;
  const DWORD bit = IMP_CAPABILITY_NO_PLACEMENT;
  // The capability words form a bit array: the word is bit / 32 and the position inside it bit %
  // 32, so bit 70 would be bit 6 of word 2.
  const BOOL noPlacement = (capabilityWords[bit / 32] >> (bit % 32)) & 1;
  layout->placement =
      special || (noPlacement && job->jobType == IMP_JOB_TYPE_NO_PLACEMENT) ? 0 : static_cast<DWORD>(placement);
  layout->placementAmounts[0] =
      layout->placement != 0 ? static_cast<WORD>(PDEV_GetSettingInt(pdev, IMP_SETID_PLACEMENT_AMOUNT1)) : 0;
  layout->placementAmounts[1] =
      layout->placement != 0 ? static_cast<WORD>(PDEV_GetSettingInt(pdev, IMP_SETID_PLACEMENT_AMOUNT2)) : 0;

  const BYTE shift = ImpSettingByte(pdev, IMP_SETID_SHIFT_MODE);
  // An unknown shift mode counts as no shift instead of an error. Only mode 1 takes its distances
  // from the settings; mode 2 leaves both at 0.
  layout->shiftMode = shift == 1 || shift == 2 ? shift : 0;
  layout->shiftX = layout->shiftMode == 1 ? PDEV_GetSettingShort(pdev, IMP_SETID_SHIFT_X) : 0;
  layout->shiftY = layout->shiftMode == 1 ? PDEV_GetSettingShort(pdev, IMP_SETID_SHIFT_Y) : 0;

  layout->scalingOn = static_cast<DWORD>(PDEV_GetSettingInt(pdev, IMP_SETID_SCALING));
  // With scaling off the scale setting is not read, so an out-of-range value there cannot fail the
  // job.
  const INT scale = layout->scalingOn != 0 ? PDEV_GetSettingInt(pdev, IMP_SETID_SCALE) : 100;
  if (scale < 25 || scale > 400) return -1;
  layout->scale = static_cast<WORD>(scale);
  layout->setting1283 = static_cast<DWORD>(PDEV_GetSettingInt(pdev, IMP_SETID_SHRINK_ONLY));

  const INT order = PDEV_GetSettingInt(pdev, IMP_SETID_NUP_ORDER);
  if (order < 0 || order > 6) return -1;
  layout->nupOrder = static_cast<DWORD>(order);

  const INT nup = PDEV_GetSettingInt(pdev, IMP_SETID_NUP);
  // Only the page counts in the grid table are accepted; 3 or 6 pages a side, for example, fail.
  const ImpGrid* grid = nullptr;
  for (const ImpGrid& g : kImpGrids)
    if (g.nup == nup) grid = &g;
  if (grid == nullptr) return -1;

  INT nupOrientation = PDEV_GetSettingInt(pdev, IMP_SETID_NUP_ORIENTATION);
  // Zero means the N-up orientation follows the page orientation. After that only 1 (portrait) and
  // 2 (landscape) are valid.
  if (nupOrientation == 0) nupOrientation = PDEV_GetSettingInt(pdev, IMP_SETID_ORIENTATION);
  if (nupOrientation != 1 && nupOrientation != 2) return -1;
  layout->nupLandscape = nupOrientation == 2 ? 1 : 0;

  const INT cellOrder = PDEV_GetSettingInt(pdev, IMP_SETID_CELL_ORDER);
  layout->cellOrder = cellOrder >= 1 && cellOrder <= 4 ? static_cast<DWORD>(cellOrder) : 0;

  if (special) {
    layout->nupOrder = 0;
    grid = &kImpGrids[0];
  }
  layout->nup = grid->nup;
  layout->columns = grid->columns;
  layout->rows = grid->rows;
  layout->nupRotated = grid->rotated;
  // The two flags cancel out: 2-up on landscape gives 1 ^ 1 = 0, portrait cells, while 4-up on
  // landscape gives 1 ^ 0 = 1, landscape cells.
  layout->cellLandscape = layout->nupLandscape ^ layout->nupRotated;
  // N-up fixes the cell size itself, so a user scale is dropped. This must come before the next
  // test, which then leaves setting1283 alone for N-up jobs.
  if (layout->nup != 1) {
    layout->scalingOn = 0;
    layout->scale = 100;
  }
  if (layout->scalingOn != 0) layout->setting1283 = 0;

  if (job->poster != 0) {
    // A poster takes 1 to 4 sheets in each direction. Other jobs get 1 by 1, so both counts are
    // nonzero after a successful read.
    if (job->posterColumns < 1 || job->posterColumns > 4 || job->posterRows < 1 || job->posterRows > 4) return -1;
    layout->posterColumns = job->posterColumns;
    layout->posterRows = job->posterRows;
    layout->cellOrder = 0;
  } else {
    layout->posterColumns = 1;
    layout->posterRows = 1;
  }

  // Cleared for every job, so a layout that held a booklet before keeps no gutter or binding from
  // it.
  layout->gutterOn = 0;
  layout->setting1292 = 0;
  layout->gutter = 0;
  layout->bookletBinding = 0;
  if (job->booklet != 0) {
    layout->gutterOn = static_cast<DWORD>(PDEV_GetSettingInt(pdev, IMP_SETID_GUTTER_ON));
    if (layout->gutterOn != 0) {
      layout->setting1292 = static_cast<DWORD>(PDEV_GetSettingInt(pdev, IMP_SETID_GUTTER_MODE));
      layout->gutter = static_cast<WORD>(PDEV_GetSettingInt(pdev, IMP_SETID_GUTTER));
    }
    // The setting counts from 0 and the layout from 1, because 0 in the layout means no booklet.
    // IMP_SetRotationCode picks its codes by this value.
    switch (PDEV_GetSettingInt(pdev, IMP_SETID_BOOKLET_BINDING)) {
      case 0: layout->bookletBinding = 1; break;
      case 1: layout->bookletBinding = 2; break;
      default: return -1;
    }
  }
  return 0;
}

INT IMP_ReadResolution(DeviceRecord* pdev, LayoutRecord* layout) {
  if (pdev == nullptr || layout == nullptr) return -1;
  const INT quality = PDEV_GetSettingInt(pdev, IMP_SETID_PRINT_QUALITY);
  // A zero or negative quality is not a resolution, so the default is used instead. Both axes get
  // the same value.
  const WORD resolution = quality > 0 ? static_cast<WORD>(quality) : IMP_DEFAULT_RESOLUTION;
  layout->xResolution = resolution;
  layout->yResolution = resolution;
  return 0;
}

INT IMP_ReadPageGeometry(DeviceRecord* pdev, LayoutRecord* layout, DWORD* landscape, LONG* noMediaCode) {
  if (pdev == nullptr || layout == nullptr || landscape == nullptr || noMediaCode == nullptr) return -1;
  PaperGeometry* paper = &layout->pagePaper;
  const PaperRecord& source = pdev->documentPaper;
  paper->paperValue = static_cast<SHORT>(layout->marginRecord.paperValue);
  // A landscape document paper has its sides exchanged here, so the page paper carries the turned
  // size.
  ImpFillSizes(source, paper, source.landscape != 0);
  paper->knownPaper = 1;
  *noMediaCode = source.modelPaper != nullptr && source.modelPaper->wType == DDD_REC_PAPER &&
                         DDD_GetPaperSizeValue(source.modelPaper) == 0xFFFF
                     ? 1
                     : 0;
  switch (PDEV_GetSettingInt(pdev, IMP_SETID_ORIENTATION)) {
    case 1: *landscape = 0; break;
    case 2: *landscape = 1; break;
    default: return -1;
  }
  // Must run before the margins are derived: with the printable area equal to the paper, all four
  // computed margins become 0.
  if (pdev->jobSettings.edgeToEdge != 0) ImpEdgeToEdge(paper);

  const SHORT left = paper->leftOffset;
  const SHORT top = paper->topOffset;
  // Right and bottom get what is left over, so the rounding of the offsets is not counted twice:
  // 2100 - 2015 - 43 leaves 42.
  const SHORT right = static_cast<SHORT>(paper->width - paper->printableWidth - left);
  const SHORT bottom = static_cast<SHORT>(paper->height - top - paper->printableHeight);
  paper->leftMargin = left;
  paper->topMargin = top;
  paper->rightMargin = right;
  paper->bottomMargin = bottom;
  if (pdev->jobSettings.useMarginRecord != 0) {
    const PageMargins& m = layout->marginRecord;
    // Margins that leave no room on an axis are the record's fault: the
    // computed ones stay.
    if (m.left + m.right < paper->width && m.top + m.bottom < paper->height) {
      paper->leftMargin = m.left;
      paper->rightMargin = m.right;
      paper->topMargin = m.top;
      paper->bottomMargin = m.bottom;
    }
  }
  return 0;
}

INT IMP_ReadCurrentPaper(DeviceRecord* pdev, PaperGeometry* paper) {
  if (pdev == nullptr || paper == nullptr) return -1;
  const PaperRecord& output = pdev->outputPaper;
  // An output paper that holds only the default paper's record (a custom
  // slot's paper, which has no media-size code to follow) has no size of its
  // own: the sheet is the page's paper, unturned, under the page's paper
  // value, so that its size reaches everything that reads the sheet and each
  // page of that paper finds the sheet unchanged.
  const bool asPage = PAPER_IsRecordOnly(&output) != FALSE;
  const PaperRecord& source = asPage ? pdev->documentPaper : output;
  paper->paperValue = asPage ? static_cast<SHORT>(pdev->layout.marginRecord.paperValue)
                             : PDEV_GetSettingShort(pdev, IMP_SETID_OUTPUT_PAPER);
  // Only a sheet borrowed from the document paper can be turned; an output paper's own record is
  // used as it stands.
  ImpFillSizes(source, paper, asPage && source.landscape != 0);
  // Judged by the output paper's model record even when the size came from the document paper.
  // Without such a record knownPaper keeps the value the caller gave it.
  ImpKnownPaper(output.modelPaper, paper->width, paper->height, &paper->knownPaper);
  if (pdev->jobSettings.edgeToEdge != 0) ImpEdgeToEdge(paper);
  // Unlike the page paper, the sheet repeats its left and top offsets on the opposite sides, so
  // its margins are symmetric.
  paper->leftMargin = paper->leftOffset;
  paper->rightMargin = paper->leftOffset;
  paper->topMargin = paper->topOffset;
  paper->bottomMargin = paper->topOffset;
  return 0;
}

INT IMP_ToPixels(const LayoutRecord* layout, FLOAT* out, FLOAT length, INT axis) {
  if (layout == nullptr || out == nullptr) return -1;
  const WORD resolution = axis == IMP_AXIS_X ? layout->xResolution : layout->yResolution;
  // Without a resolution `out` is left as it was and the answer is still 0, so callers must give
  // it a starting value. At 600 dpi and 254 tenths to the inch, 2100 tenths become about 4960.6
  // pixels.
  if (resolution == 0) return 0;
  *out = length * static_cast<FLOAT>(resolution) / static_cast<FLOAT>(IMP_TENTHS_PER_INCH);
  return 0;
}

INT IMP_FeedOrientationOfSetting(SHORT value, SHORT paperValue) {
  switch (value) {
    case 771:
    case 1028:
      return 2;
    case 257:
    case 514:
      return 1;
    case 1542:
      // For this value the paper decides the direction: paper 9 answers 2 and paper 8 answers 1. A
      // paper that is not listed answers 0, and the caller tries its next source.
      switch (paperValue) {
        case 9: case 13: case 258: case 283: case 1: return 2;
        case 8: case 12: case 257: case 282: case 3: return 1;
        default: return 0;
      }
    default:
      return 0;
  }
}

INT IMP_FeedOrientationOfTray(INT feedValue, SHORT mediaSource, BYTE manualFeedTurn) {
  switch (feedValue) {
    case 1: return 1;
    case 2: return 2;
    case 3:
      // A tray value of 3 depends on the source: manual feed follows its turn setting, and any
      // other source counts as 2.
      if (mediaSource == IMP_SOURCE_MANUAL) return manualFeedTurn == 1 ? 2 : 1;
      return 2;
    default: return 0;
  }
}

INT IMP_PageFeedOrientation(const JobSettings* job, const LayoutRecord* layout) {
  // A booklet counts as two pages a side whatever nup holds, so a portrait booklet answers 2.
  const WORD n = job->booklet != 0 ? 2 : layout->nup;
  const BOOL landscape = layout->landscape != 0;
  if (n == 2 || n == 8) return landscape ? 1 : 2;
  return landscape ? 2 : 1;
}

INT IMP_CheckPaperOrientation(DeviceRecord* pdev) {
  if (pdev == nullptr) return 0;
  const LayoutRecord& layout = pdev->layout;
  const PaperGeometry& paper =
      layout.currentPaper.paperValue == IMP_PAPER_AS_PAGE ? layout.pagePaper : layout.currentPaper;
  const SHORT* values = pdev->jobSettings.paperCheckValues;
  // The two stored values are asked in turn, and the first that gives a direction wins. The tray
  // is looked up only when both answer 0.
  INT feed = IMP_FeedOrientationOfSetting(values[0], paper.paperValue);
  if (feed == 0) feed = IMP_FeedOrientationOfSetting(values[1], paper.paperValue);
  if (feed == 0) {
    // The settings say nothing: the tray loaded with the paper decides. A tray
    // the model database cannot answer for leaves the feed unknown (0).
    WORD trayFeed = 0;
    DDD_GetTrayFeedValue(pdev->mainDatabase, pdev->companionDatabase, static_cast<WORD>(layout.mediaSource),
                         static_cast<WORD>(paper.paperValue), &trayFeed);
    feed = IMP_FeedOrientationOfTray(trayFeed, layout.mediaSource, ImpSettingByte(pdev, IMP_SETID_MANUAL_FEED_TURN));
  }
  if (feed == 0) return 0;
  // Answers 1 for a mismatch. A first value of 771 gives feed 2, while a portrait page printed one
  // to a side needs 1, so the paper lies the wrong way. An unknown feed is never reported.
  return feed != IMP_PageFeedOrientation(&pdev->jobSettings, &layout) ? 1 : 0;
}

INT IMP_SetRotationCode(const JobSettings* job, const LayoutRecord* layout, LONG* code, BOOL atJobBegin) {
  if (job == nullptr || layout == nullptr || code == nullptr) return -1;
  // After job begin only a plain job, one page to a side and no booklet, may change its code with
  // each page's orientation. Booklets and N-up keep the code chosen at the start.
  if (!atJobBegin) {
    if (job->booklet == 0 && layout->nup == 1) *code = layout->landscape != 0 ? 3 : 1;
    return 0;
  }
  if (job->booklet == 0) {
    // In an N-up job the cells decide, not the sheet: 2-up on a landscape sheet has portrait cells
    // and gets code 1.
    const DWORD turned = layout->nup == 1 ? layout->landscape : layout->cellLandscape;
    *code = turned != 0 ? 3 : 1;
  } else if (layout->bookletBinding == 1) {
    *code = layout->landscape != 0 ? 2 : 3;
  } else if (layout->bookletBinding == 2) {
    *code = layout->landscape != 0 ? 1 : 4;
  } else {
    *code = 0;
  }
  return 0;
}
