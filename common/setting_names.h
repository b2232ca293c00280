// Names of the setting identifiers that code refers to one by one: the public
// device-mode fields, the fixed version and length settings, the settings with
// special storage rules, and the settings whose values steer other settings.
// Identifiers that appear only inside the identifier table, or as members of a
// list of identifiers, keep their numbers there.
#pragma once

#include <windows.h>

#include <cstddef>

enum : WORD {
  // Public device-mode fields (block 0, the DEVMODEW part).
  SETID_DEVICE_NAME = 1,      // dmDeviceName
  SETID_SPEC_VERSION = 2,     // dmSpecVersion
  SETID_DRIVER_VERSION = 3,   // dmDriverVersion
  SETID_DM_SIZE = 4,          // dmSize
  SETID_DRIVER_EXTRA = 5,     // dmDriverExtra
  SETID_FIELDS = 6,           // dmFields
  SETID_ORIENTATION = 7,      // dmOrientation
  SETID_PAPER_SIZE = 8,       // dmPaperSize
  SETID_PAPER_LENGTH = 9,     // dmPaperLength
  SETID_PAPER_WIDTH = 10,     // dmPaperWidth
  SETID_SCALE = 11,           // dmScale
  SETID_COPIES = 12,          // dmCopies
  SETID_DEFAULT_SOURCE = 13,  // dmDefaultSource
  SETID_RESOLUTION = 14,      // dmPrintQuality (high word) and dmYResolution (low word) together
  SETID_COLOR = 15,           // dmColor
  SETID_DUPLEX = 16,          // dmDuplex
  SETID_TT_OPTION = 17,       // dmTTOption
  SETID_COLLATE = 18,         // dmCollate
  SETID_FORM_NAME = 19,       // dmFormName
  SETID_PRINT_QUALITY = 20,   // dmPrintQuality alone
  SETID_Y_RESOLUTION = 21,    // dmYResolution alone
  SETID_ICM_METHOD = 22,      // dmICMMethod
  SETID_ICM_INTENT = 23,      // dmICMIntent
  SETID_MEDIA_TYPE = 24,      // dmMediaType
  SETID_DITHER_TYPE = 25,     // dmDitherType

  // The driver's private part of the device mode.
  SETID_DATA_VERSION = 257,            // begins the private part; always DMA_DATA_VERSION
  SETID_PRIVATE_DRIVER_VERSION = 258,  // always DMA_DRIVER_VERSION
  SETID_MODEL_NAME = 259,
  SETID_FINISH_CHOICE = 267,      // the finishing choice whose position setting 325 follows
  SETID_COLOR_MODE = 270,         // configuration key "ColorMode"; 1 is monochrome
  SETID_COLOR_SUBMODE = 271,      // the colour sub-mode (a low byte of 8 enables 1307)
  SETID_FONT_SUBSTITUTION = 292,  // configuration key "font_subst"
  SETID_LAYOUT_CONTROL = 293,     // 2 or 4 enable the layout-dependent settings
  SETID_FINISH_EDGE = 295,        // the edge value of the staple and punch positions
  SETID_WATERMARK_NAME = 297,
  SETID_WATERMARK_LIST_NAME = 298,  // the same text as 297, as the watermark choice list sees it
  SETID_WATERMARK_FONT = 304,       // whole 92-byte font record
  SETID_WATERMARK_FACE = 305,
  SETID_WATERMARK_ANGLE = 311,    // escapement and orientation of the watermark font together
  SETID_WATERMARK_LAST = 319,     // the watermark settings run from 297 to here
  SETID_STAPLE = 320,             // configuration key "staple"
  SETID_FINISH_POSITION = 325,    // 0-4, derived from 267
  SETID_SECOND_PAPER_SIZE = 327,  // a paper size whose default follows the locale like 8
  SETID_STAPLE_CODE = 326,        // position code derived from 320
  SETID_BANNER = 332,             // configuration key "banner"
  SETID_JOB_TYPE = 334,           // configuration key "JobType"
  SETID_FORM_JOB = 336,           // 1 for a job that has no page transform (form jobs)
  SETID_PUNCH = 341,              // configuration key "punch"
  SETID_PUNCH_CODE = 344,         // position code derived from 341
  SETID_MONOCHROME_CHOICE = 345,  // with colour mode 1, makes dmColor monochrome
  SETID_HIGH_QUALITY_ONLY = 346,  // takes effect only at a print quality of 600
  SETID_SECOND_FONT = 357,        // whole 92-byte font record
  SETID_SECOND_FACE = 358,
  SETID_SECOND_FONT_ANGLE = 364,   // escapement and orientation of the second font together
  SETID_SHARED_BYTES_FIRST = 392,  // 392-403: bytes 0, 1, 2 of four 32-bit words
  SETID_SHARED_BYTES_LAST = 403,
  SETID_INVERTED_FLAG = 1284,          // a flag stored the other way round
  SETID_WATERMARK_EXTRA_FIRST = 1286,  // flags 1286-1288 also belong to the watermark
  SETID_WATERMARK_EXTRA_LAST = 1288,

  // The extension block.
  SETID_EXTENSION_VERSION = 1793,  // begins the extension block; always DMA_DATA_VERSION
  SETID_LANGUAGE = 1804,
  SETID_EXTENSION_PAPER_SIZE = 1824,
  SETID_SHARED_FOLDER = 1829,
  SETID_CUSTOM_WIDTH = 1863,
  SETID_CUSTOM_LENGTH = 1864,

  // The printer settings.
  SETID_FIRST_PRINTER_SETTING = 4097,
  SETID_REGION_CLASS = 4356,
  SETID_REGION_FLAG = 4358,
  SETID_USER_SIZE_OPTION = 5200,
  SETID_PAPER_LIST_SWITCH = 5201,  // with the form-database mode: the merged paper list
  SETID_SLOT_WIDTH_FIRST = 5889,   // 20 custom-paper slot widths
  SETID_SLOT_LENGTH_FIRST = 5909,  // 20 slot lengths
  SETID_SLOT_NAME_FIRST = 5929,    // 20 slot names
  SETID_SLOT_NAME_LAST = 5948,
  SETID_RECORD_LENGTH = 8202,           // always DMA_PRINTER_SETTINGS_SIZE
  SETID_PRINTER_DRIVER_VERSION = 8203,  // always DMA_DRIVER_VERSION
  SETID_PRINTER_DATA_VERSION = 8204,    // always DMA_DATA_VERSION
  SETID_FORM_JOB_FINISHING = 8205,      // replaced by a fixed value in form jobs
};

// The fixed values the version settings hold.
constexpr WORD DMA_DATA_VERSION = 0x5135;
constexpr WORD DMA_DRIVER_VERSION = 0x2186;

// Where the two font records lie in the private part of the device mode
// (block 0); the angle settings mirror escapement into orientation there.
constexpr DWORD DMA_WATERMARK_FONT_OFFSET = 588;
constexpr DWORD DMA_SECOND_FONT_OFFSET = 816;
