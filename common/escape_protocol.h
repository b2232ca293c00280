// What the two drivers agree on across ExtEscape and the converted device
// mode: the private escape codes, the records those escapes carry, and the
// layout of the 5,480-byte settings block the user-interface driver makes at
// device-context creation and the renderer accepts at enable. Both sides
// include this one header, so a layout change reaches both.
#pragma once

#include <windows.h>

#include <cstddef>

// ---- the converted device mode (the settings block) ------------------------------

// Offsets and values of the block: the settings buffer, then the marker, the
// paper-margin trailer, the paper-list mode and the model colour mode.
constexpr DWORD PDEV_EVENT_BLOCK_SIZE = 5480;
constexpr DWORD PDEV_PUBLIC_DEVMODE_SIZE = 220;
constexpr DWORD PDEV_PLAIN_DEVMODE_SIZE = 1568;
constexpr DWORD PDEV_MARKER_OFFSET = 5456;
constexpr WORD PDEV_MARKER = 24;
constexpr DWORD PDEV_TRAILER_OFFSET = 5458;
constexpr DWORD PDEV_LIST_MODE_OFFSET = 5472;
constexpr DWORD PDEV_COLOR_MODE_OFFSET = 5476;
constexpr DWORD PDEV_TRAILER_SIZE = 12;
// dmDriverExtra of the block: its private part runs to its end.
constexpr WORD PDEV_EVENT_DRIVER_EXTRA = static_cast<WORD>(PDEV_EVENT_BLOCK_SIZE - PDEV_PUBLIC_DEVMODE_SIZE);
static_assert(PDEV_TRAILER_OFFSET == PDEV_MARKER_OFFSET + sizeof(WORD));
static_assert(PDEV_LIST_MODE_OFFSET == PDEV_TRAILER_OFFSET + PDEV_TRAILER_SIZE + 2);
static_assert(PDEV_COLOR_MODE_OFFSET + sizeof(DWORD) == PDEV_EVENT_BLOCK_SIZE);

// ---- private escape codes --------------------------------------------------------

enum : ULONG {
  DRVESC_QUERY_PAGE_OVERLAY = 0x5001,
  DRVESC_GET_SETTINGS = 0x5002,
  DRVESC_WATERMARK_DRAWING = 0x5003,
  DRVESC_BITMAP_WATERMARK = 0x5004,
  DRVESC_SET_SETTINGS = 0x5005,
  DRVESC_GET_ANNOTATION = 0x5006,
  DRVESC_SET_ANNOTATION = 0x5007,
  DRVESC_ANNOTATION_DRAWING = 0x5008,
  DRVESC_QUERY_HEADER_MODE = 0x5009,
  DRVESC_GET_PAGE_INDEX = 0x500A,
  DRVESC_SET_PRINTER_SETTINGS = 0x500B,
  DRVESC_SET_PAGE_MARGINS = 0x5010,
  DRVESC_BEGIN_DOCUMENT = 0x5020,
  DRVESC_SETTINGS_TRANSFER = 0x5021,
  DRVESC_SET_DOCUMENT_NAME = 0x5023,
  DRVESC_SET_FAX_DATA = 0x5024,
  DRVESC_SET_JOB_HEADERS = 0x5025,
  DRVESC_GET_FEATURE_STATE = 0x5028,
  DRVESC_SET_FEATURE_STATE = 0x5029,
  DRVESC_QUERY_DOCUMENT_STATE = 0x502A,
  DRVESC_SET_FORM_TARGET = 0x502B,
  DRVESC_SET_JOB_DETAILS = 0x502C,
  DRVESC_SET_PAPER_BLOCK = 0x502D,
  DRVESC_GET_FEATURE_BLOCK = 0x502E,
  DRVESC_SET_JOB_OWNER_RECORDS = 0x502F,
  DRVESC_SET_PAPER_BLOCK_KEY = 0x5030,
  DRVESC_SET_FEATURE_BLOCK = 0x5031,
  DRVESC_SET_UNIT_SYSTEM = 0x5100,
};

// ---- records ---------------------------------------------------------------------

// OverlayFlags, the answer of 0x5001: three u32 switches and two f32 rectangles.
struct EscOverlayFlags {
  DWORD sheetWatermark;
  DWORD pageWatermark;
  DWORD annotation;
  FLOAT drawingArea[4];  // left, top, right, bottom in device pixels
  FLOAT paperArea[4];
};
static_assert(sizeof(EscOverlayFlags) == 44);
static_assert(offsetof(EscOverlayFlags, drawingArea) == 12);
static_assert(offsetof(EscOverlayFlags, paperArea) == 28);

// AnnotationBlock of 0x5006 and 0x5007.
constexpr int ESC_ANNOTATION_USER_CHARS = 64;
constexpr int ESC_ANNOTATION_HOST_CHARS = 32;
constexpr int ESC_ANNOTATION_DOCUMENT_CHARS = 261;
constexpr int ESC_ANNOTATION_DATE_CHARS = 11;
constexpr int ESC_ANNOTATION_TIME_CHARS = 6;
struct EscAnnotationBlock {
  DWORD annotationOn;
  SHORT switches[6];  // user name, user and host, document name, page number, date, time; -1 off
  WCHAR userName[ESC_ANNOTATION_USER_CHARS];
  WCHAR userAndHost[ESC_ANNOTATION_HOST_CHARS];
  WCHAR documentName[ESC_ANNOTATION_DOCUMENT_CHARS];
  WORD pageNumber;
  WCHAR date[ESC_ANNOTATION_DATE_CHARS];
  WCHAR time[ESC_ANNOTATION_TIME_CHARS];
  WORD reserved;
};
static_assert(sizeof(EscAnnotationBlock) == 768);
static_assert(offsetof(EscAnnotationBlock, switches) == 4);
static_assert(offsetof(EscAnnotationBlock, userName) == 16);
static_assert(offsetof(EscAnnotationBlock, userAndHost) == 144);
static_assert(offsetof(EscAnnotationBlock, documentName) == 208);
static_assert(offsetof(EscAnnotationBlock, pageNumber) == 730);
static_assert(offsetof(EscAnnotationBlock, date) == 732);
static_assert(offsetof(EscAnnotationBlock, time) == 754);

// FeatureState of 0x5028 and 0x5029.
struct EscFeatureState {
  DWORD enabled;
  DWORD pageGroupMode;
  WORD pageGroupValue;
  WORD reserved;
};
static_assert(sizeof(EscFeatureState) == 12);
static_assert(offsetof(EscFeatureState, pageGroupValue) == 8);

// PageMarginRecord of 0x5010: a paper index, then margins m1..m4 in 0.1 mm.
struct EscPageMarginRecord {
  WORD paperIndex;
  SHORT margins[4];
};
static_assert(sizeof(EscPageMarginRecord) == 10);

// The 12-byte paper-margin trailer of the converted device mode.
struct EscPaperTrailer {
  WORD paperCode;
  WORD paperIndex;
  SHORT margins[4];
};
static_assert(sizeof(EscPaperTrailer) == PDEV_TRAILER_SIZE);
static_assert(offsetof(EscPaperTrailer, margins) == 4);
