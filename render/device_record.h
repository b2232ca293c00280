// The renderer's device record (the driver's PDEV): one per device context,
// zero-filled on the record's private heap. Fields keep their order in the
// full record; this build holds the fields that the PCL XL output and the
// resident fonts use.
#pragma once

#include <windows.h>

#include <cstddef>

#include "pclxl/xl_state_cache.h"

struct OutputChannel;
struct XlPageTransform;
struct DownloadedFont;
struct ModelContext;
struct ModelDatabase;
struct DeviceFontEntry;
struct FontRecordEntry;

// The job's settings buffer: the driver device mode, then its extension block.
constexpr DWORD PDEV_SETTINGS_BUFFER_SIZE = 5456;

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
  DWORD signature;                             // PDEV_SIGNATURE
  BYTE settings[PDEV_SETTINGS_BUFFER_SIZE];    // every setting of the job is read from here
  LPVOID printerSettings;                      // the printer's settings, on the record's heap
  HANDLE heap;                                 // the record's private heap; destroying it frees everything on it
  DWORD documentFlags;                         // PDEV_DOC_*
  ModelContext* modelContext;                  // the printer's open model database
  ModelDatabase* mainDatabase;                 // taken from the context
  ModelDatabase* companionDatabase;
  DWORD deviceFontCount;                       // iFace runs 1..count; 0 until the list is built
  DeviceFontEntry** deviceFonts;               // on the heap, one block per font
  FontRecordEntry* fontRecords;                // on the heap, one per device-font record
  DWORD fontRecordCount;
  DownloadedFontList downloadedFonts;
  RenderJobState jobState;
  OutputChannel* outputChannel;    // every byte of the page description passes through it
  XlPageTransform* pageTransform;  // made at document start, moved on a device reset
  XlGraphicsStateCache xlState;
  DWORD signatureTail;  // PDEV_SIGNATURE again, in the last dword pair
};

static_assert(offsetof(DeviceRecord, signature) == 0);
static_assert(offsetof(DeviceRecord, signatureTail) + 2 * sizeof(DWORD) >= sizeof(DeviceRecord));

// 1 when the record is not null and carries its signature at its start and
// its end, else 0; every drawing and font entry body refuses a record that is not.
INT PDEV_IsValid(const DeviceRecord* pdev);
