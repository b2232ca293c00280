// The job's layout record: the page paper and the sheet paper in 0.1 mm, and
// the imposition values (mirror, binding, placement, scaling, N-up grid, cell
// order, poster tiles, booklet binding, page shift) read from the settings,
// with the paper-orientation check and the page rotation codes built on them.
#pragma once

#include <windows.h>

#include "device_record.h"

// Settings the layout is read from.
constexpr WORD IMP_SETID_ORIENTATION = 7;
constexpr WORD IMP_SETID_DUPLEX = 16;
constexpr WORD IMP_SETID_PRINT_QUALITY = 20;
constexpr WORD IMP_SETID_OUTPUT_PAPER = 262;
constexpr WORD IMP_SETID_SCALE = 263;
constexpr WORD IMP_SETID_NUP_ORDER = 264;
constexpr WORD IMP_SETID_PLACEMENT = 267;
constexpr WORD IMP_SETID_PLACEMENT_AMOUNT1 = 268;
constexpr WORD IMP_SETID_PLACEMENT_AMOUNT2 = 269;
constexpr WORD IMP_SETID_NUP_ORIENTATION = 294;
constexpr WORD IMP_SETID_NUP = 295;
constexpr WORD IMP_SETID_BOOKLET_BINDING = 322;
constexpr WORD IMP_SETID_GUTTER = 324;
constexpr WORD IMP_SETID_CELL_ORDER = 382;
constexpr WORD IMP_SETID_MIRROR = 437;
constexpr WORD IMP_SETID_SHIFT_MODE = 459;
constexpr WORD IMP_SETID_SHIFT_X = 460;
constexpr WORD IMP_SETID_SHIFT_Y = 461;
constexpr WORD IMP_SETID_SCALING = 1281;
constexpr WORD IMP_SETID_SHRINK_ONLY = 1283;
constexpr WORD IMP_SETID_GUTTER_ON = 1291;
constexpr WORD IMP_SETID_GUTTER_MODE = 1292;
constexpr WORD IMP_SETID_CELL_BORDERS = 1337;

// Paper values with a meaning of their own.
constexpr SHORT IMP_PAPER_AS_PAGE = 267;  // the sheet takes the page's paper
// The media source of the manual feed.
constexpr SHORT IMP_SOURCE_MANUAL = 4;
// Job type whose placement is cleared on models with capability bit 42.
constexpr LONG IMP_JOB_TYPE_NO_PLACEMENT = 3;
constexpr DWORD IMP_CAPABILITY_NO_PLACEMENT = 42;
constexpr WORD IMP_SETID_MANUAL_FEED_TURN = 438;

// Binding values of the layout record.
constexpr DWORD IMP_BINDING_NONE = 0;
constexpr DWORD IMP_BINDING_SHORT = 1;
constexpr DWORD IMP_BINDING_LONG = 2;

// Tenths of a millimetre per inch; the resolution taken when none is set.
constexpr INT IMP_TENTHS_PER_INCH = 254;
constexpr WORD IMP_DEFAULT_RESOLUTION = 600;

// Master units (1/18,432 inch) to 0.1 mm, in single precision, rounding half up.
SHORT IMP_MasterToTenths(LONG value);

// 1 when the two papers have the same paper value, width and height, else 0.
INT IMP_SamePaper(const PaperGeometry* a, const PaperGeometry* b);

// The placement edge (0 none, 1 left, 2 right, 3 bottom, 4 top) of a value of
// setting 267, or -1 outside its list.
LONG IMP_PlacementOf(INT value);

// Fills the imposition values of `layout` (written) from mirror to page shift,
// from `job` (read), the settings of `pdev` (read) and the model's two
// capability words (read). 0, or -1 on a missing argument or a value outside
// its list (the layout is then partly filled).
INT IMP_ReadImpositionSettings(LayoutRecord* layout, const JobSettings* job, DeviceRecord* pdev,
                               const DWORD* capabilityWords);

// The layout's resolution: setting 20, 600 when it is not positive, on both axes.
INT IMP_ReadResolution(DeviceRecord* pdev, LayoutRecord* layout);

// Fills `layout`'s page paper from the record's document paper and its
// margin record, and writes the landscape flag (setting 7) and the
// no-media-code flag (the paper's model record has code -1). 0 or -1.
INT IMP_ReadPageGeometry(DeviceRecord* pdev, LayoutRecord* layout, DWORD* landscape, LONG* noMediaCode);

// Fills `paper` (written; its known-paper flag kept when the model paper
// cannot be read) from the record's output paper and setting 262. 0 or -1.
INT IMP_ReadCurrentPaper(DeviceRecord* pdev, PaperGeometry* paper);

// `length` (0.1 mm) in device pixels into `out`: the x resolution for axis 1,
// the y resolution for axis 0. A resolution of 0 leaves `out` as it was.
// 0, or -1 on a missing argument.
constexpr INT IMP_AXIS_Y = 0;
constexpr INT IMP_AXIS_X = 1;
INT IMP_ToPixels(const LayoutRecord* layout, FLOAT* out, FLOAT length, INT axis);

// The feed orientation (1 or 2) that a value of setting 326 or 344 gives
// paper `paperValue`, or 0 when it says nothing for that paper.
INT IMP_FeedOrientationOfSetting(SHORT value, SHORT paperValue);

// The feed orientation a tray's feed value gives: 1 -> 1, 2 -> 2, 3 -> 2, or
// on the manual feed 2 only when setting 438 is 1, else 1; anything else 0.
INT IMP_FeedOrientationOfTray(INT feedValue, SHORT mediaSource, BYTE manualFeedTurn);

// The orientation the page asks of the paper: 1 or 2.
INT IMP_PageFeedOrientation(const JobSettings* job, const LayoutRecord* layout);

// 1 when the feed orientation of the sheet's paper (the page's when the sheet
// takes it) differs from the page's, else 0. The job's settings (326, then
// 344) give the feed orientation; when they say nothing the current media
// source's tray in the model database does. A feed orientation neither
// knows, or a tray that cannot be read, answers 0.
INT IMP_CheckPaperOrientation(DeviceRecord* pdev);

// The page rotation code into `code` (written): at job begin from the N-up,
// landscape and booklet values; at a physical page only a one-up job that is
// not a booklet takes it again from the landscape flag. 0, or -1 on a missing
// argument.
INT IMP_SetRotationCode(const JobSettings* job, const LayoutRecord* layout, LONG* code, BOOL atJobBegin);
