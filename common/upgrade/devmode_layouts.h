// The old private layouts of the device mode (data versions below 0x5003) and
// their reader. Two families; within the family whose range holds a version,
// every block whose version is at most it is read, in block order, and a block
// of a higher version ends the walk. An old device mode is outside input: the
// reader refuses one whose given bytes do not reach the last byte the walk
// would read.
#pragma once

#include <windows.h>

// How an old device mode held a value.
enum : BYTE {
  UPG_OLD_FLAG_WORD = 1,  // a flag setting in a 32-bit word of its own
  UPG_OLD_SHORT = 2,      // 16-bit signed
  UPG_OLD_WORD = 3,       // 16-bit unsigned
  UPG_OLD_LONG = 4,       // 32-bit (value type 4)
  UPG_OLD_DWORD = 5,      // 32-bit (value type 5)
  UPG_OLD_BYTE = 6,
  UPG_OLD_FONT = 7,       // a 92-byte logical font
  UPG_OLD_TEXT = 8,       // a wide text field of cbText bytes
};

struct UpgOldLayoutEntry {
  WORD wSetting;
  BYTE bKind;
  WORD wOffset;  // from the start of the old device mode
  WORD cbText;   // bytes of a text field, else 0
};

struct UpgOldLayoutBlock {
  WORD wVersion;
  const UpgOldLayoutEntry* pEntries;
  WORD cEntries;
};

struct UpgOldLayoutFamily {
  WORD wFirst;
  WORD wLast;
  const UpgOldLayoutBlock* pBlocks;
  WORD cBlocks;
};

constexpr DWORD UPG_OLD_LAYOUT_FAMILIES = 2;
extern const UpgOldLayoutFamily g_UpgOldLayoutFamilies[UPG_OLD_LAYOUT_FAMILIES];

// The family whose range holds the version; null when none does.
const UpgOldLayoutFamily* UPG_FindOldLayoutFamily(WORD wVersion);

// Bytes an old device mode of this version must hold for the walk: one past
// the last byte any entry read reads; 0 when no family holds the version.
DWORD UPG_OldLayoutReadEnd(WORD wVersion);

// Reads an old device mode of cbOld bytes (read) into a settings buffer and
// printer settings (written) by the layout of its version. FALSE, with
// nothing written, when no family holds the version or the bytes given end
// before the walk's last byte.
BOOL UPG_ReadOldLayout(const BYTE* pOld, DWORD cbOld, WORD wVersion, LPVOID pSettings, LPVOID pPrinterSettings);
