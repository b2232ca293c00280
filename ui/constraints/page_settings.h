// Identifiers of the settings the page conflict checks read by name, beside
// those of setting_names.h.
#pragma once

#include <windows.h>

enum : WORD {
  CNF_SETTING_OUTPUT_SIZE = 262,  // 267: as the paper size
  CNF_SETTING_SCALE = 263,        // percent, with its own scale on (1281)
  CNF_SETTING_TILES = 296,        // across in the high byte, down in the low byte
  CNF_SETTING_WATERMARK_TEXT = 299,
  CNF_SETTING_TILING = 321,
  CNF_SETTING_SCALE_ON = 1281,
  CNF_SETTING_JOB_HEADER = 1333,
  CNF_SETTING_WATERMARK_FILE = 1857,
};
