// The overlay modes of a running job as the escapes set them and the drawing
// code reads them.
#include <gtest/gtest.h>

#include "device_record.h"
#include "job/overlay_modes.h"

namespace {

// One row is a job's watermark kinds, the two overlays asked for, and what the set call and the
// three queries must then answer.
struct OverlayCase {
  const char* what;
  LONG unclipped;  // the job's watermark kinds
  LONG clipped;
  INT watermarkOn;
  INT annotationOn;
  INT setResult;
  INT drawing;
  // The annotation also makes this 1: a clipped watermark alone answers 0, the same watermark with
  // the annotation answers 1.
  INT unclippedAnswer;
  LONG watermarkMode;  // RJOB_GetWatermarkOverlayMode with treatment 2 = 5
};

TEST(OverlayModes, EachWatermarkKindAnnotationAndNone) {
  const OverlayCase cases[] = {
      {"unclipped watermark", 1, 0, 1, 0, 0, 1, 1, 5},
      {"clipped watermark", 0, 1, 1, 0, 0, 1, 0, 5},
      {"clipped watermark with the annotation", 0, 1, 1, 1, 0, 1, 1, 5},
      {"annotation alone", 0, 0, 0, 1, 0, 1, 1, 0},
      {"watermark asked, the job has none", 0, 0, 1, 0, -1, 0, 0, 0},
      {"both off", 1, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const OverlayCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh zeroed record for each row keeps the modes set by one row out of the next.
    DeviceRecord pdev{};
    pdev.jobSettings.watermarkUnclipped = c.unclipped;
    pdev.jobSettings.watermarkClipped = c.clipped;
    pdev.jobSettings.watermarkTreatment2 = 5;
    pdev.jobState.jobFlags = RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN | RJOB_FLAG_PHYSICAL_PAGE;
    EXPECT_EQ(RJOB_SetOverlayModes(&pdev, c.watermarkOn, c.annotationOn), c.setResult);
    EXPECT_EQ(RJOB_IsOverlayDrawing(&pdev), c.drawing);
    EXPECT_EQ(RJOB_IsOverlayUnclipped(&pdev), c.unclippedAnswer);
    EXPECT_EQ(RJOB_GetWatermarkOverlayMode(&pdev), c.watermarkMode);
  }
}

TEST(OverlayModes, NeedAnOpenPage) {
  // No flags, then the page flag missing, then the begun flag missing. The record has a watermark
  // kind throughout, so the refusal can come only from the flags.
  for (DWORD flags : {0u, RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN, RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_PHYSICAL_PAGE}) {
    DeviceRecord pdev{};
    pdev.jobSettings.watermarkUnclipped = 1;
    pdev.jobState.jobFlags = flags;
    EXPECT_EQ(RJOB_SetOverlayModes(&pdev, 1, 1), -1) << flags;
    // A refused call must leave both modes as they were, here zero from the initialiser.
    EXPECT_EQ(pdev.jobState.watermarkMode, 0);
    EXPECT_EQ(pdev.jobState.annotationMode, 0);
  }
  EXPECT_EQ(RJOB_SetOverlayModes(nullptr, 1, 0), -1);
  EXPECT_EQ(RJOB_IsOverlayDrawing(nullptr), 0);
  EXPECT_EQ(RJOB_IsOverlayUnclipped(nullptr), 0);
}

TEST(OverlayModes, PageColourModeTakesItsFourCodes) {
  DeviceRecord pdev{};
  for (LONG code : {0, 1, 2, 3}) {
    EXPECT_EQ(RJOB_SetPageColorMode(&pdev, code), 0);
    EXPECT_EQ(pdev.jobState.pageColorMode, code);
  }
  // The codes just outside the range, 4 and -1, are refused, and the last accepted code, 3, stays
  // in the record.
  EXPECT_EQ(RJOB_SetPageColorMode(&pdev, 4), -1);
  EXPECT_EQ(RJOB_SetPageColorMode(&pdev, -1), -1);
  EXPECT_EQ(pdev.jobState.pageColorMode, 3);
}

}  // namespace
