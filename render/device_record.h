// The renderer's device record (the driver's PDEV): one per device context,
// zero-filled on the record's private heap. Fields keep their order in the
// full record; this build holds the fields that the PCL XL output uses.
#pragma once

#include <windows.h>

#include <cstddef>

#include "pclxl/xl_state_cache.h"

struct OutputChannel;
struct XlPageTransform;
struct DownloadedFont;

// "DLPR" as the four bytes of the record's first and last signature dwords.
constexpr DWORD PDEV_SIGNATURE = 0x52504C44;

// Document flags.
constexpr DWORD PDEV_DOC_STARTED = 0x4;

// Fonts sent to the printer on the current page, most recently used first.
struct DownloadedFontList {
  DownloadedFont* head;
  SHORT count;
};

// The page state of the running job.
struct RenderJobState {
  LONG pageRotationCode;  // 2 = 180, 3 = 90, 4 = 270 degrees; anything else none
};

struct DeviceRecord {
  DWORD signature;      // PDEV_SIGNATURE
  DWORD documentFlags;  // PDEV_DOC_*
  DownloadedFontList downloadedFonts;
  RenderJobState jobState;
  OutputChannel* outputChannel;    // every byte of the page description passes through it
  XlPageTransform* pageTransform;  // made at document start, moved on a device reset
  XlGraphicsStateCache xlState;
  DWORD signatureTail;  // PDEV_SIGNATURE again, in the last dword pair
};

static_assert(offsetof(DeviceRecord, signature) == 0);
static_assert(offsetof(DeviceRecord, signatureTail) + 2 * sizeof(DWORD) >= sizeof(DeviceRecord));
