// Layout of an 'mft1' (8-bit) or 'mft2' (16-bit) lut tag.
#pragma once

#include <windows.h>

struct IccLutLayout {
  bool wide;                 // 16-bit entries ('mft2')
  DWORD points;              // grid points per input channel
  DWORD inputEntries;        // entries per input table
  DWORD outputEntries;       // entries per output table
  const BYTE* inputTables;   // three tables, one after the other
  const BYTE* clut;          // points^3 entries of three values
  const BYTE* outputTables;  // three tables
};

// Finds the parts of a lut tag of size bytes (read); wide selects 'mft2'.
// Returns 0, or -3 when the tag is shorter than its header or its own counts.
int IccParseLut(const BYTE* tag, DWORD size, bool wide, IccLutLayout* layout);
