// Choosing a resident font for a TrueType face: the printer's substitution
// list first, then, when the job allows, scoring every device-font record
// against the face's metrics and its alias group.
#pragma once

#include <windows.h>

#include <winddi.h>

struct DeviceRecord;

// Answers of the two inner steps.
enum : INT {
  FONT_SUB_NONE = 1,
  FONT_SUB_FOUND = 2,
  FONT_SUB_NO_MEMORY = 3,
  FONT_SUB_NO_METRICS = 4,
  FONT_SUB_BAD_INPUT = 5,
};

// Alias tables: 0 the Japanese and the three Latin groups, 1 all fifteen
// groups (in use before any selection), 2 the three Latin groups.
enum : INT {
  FONT_ALIAS_TABLE_JAPANESE = 0,
  FONT_ALIAS_TABLE_ALL = 1,
  FONT_ALIAS_TABLE_LATIN = 2,
};

// Selects the process-wide alias table: 1, or 0 (and no change) for an
// unknown type.
INT FONT_SelectSubstitutionTable(INT type);

// The resident font that prints a TrueType font object. 0 with the record's
// 0-based index in *index, or -1 when no resident font is taken; 1 when the
// job's substitution method is not one this step serves; -1 on an error (no
// metrics, no memory, bad input). `pdev` is read (its substitution list is
// read in and kept on first use), `pfo` read, `index` written.
INT FONT_ChooseSubstitute(DeviceRecord* pdev, FONTOBJ* pfo, INT* index);

// By the substitution list: FONT_SUB_FOUND with *index, or another FONT_SUB_*.
// `pfo` gives only its simulation flags; `ifi` the face's metrics.
INT FONT_SubstituteByTable(DeviceRecord* pdev, FONTOBJ* pfo, IFIMETRICS* ifi, INT* index);

// By scoring every record: FONT_SUB_FOUND with *index, or another FONT_SUB_*.
INT FONT_SubstituteByScore(DeviceRecord* pdev, FONTOBJ* pfo, IFIMETRICS* ifi, INT* index);
