// The layouts the DMA_ functions exchange with their callers, in the form of
// this build: the stored records of targets 2-5, the fax list header and the
// user record. The wide builds use the wide layouts; the ANSI build packs the
// same fields, in order, each as wide as that build delivers it (texts half the
// wide field, byte and flag settings as 16-bit words where the ANSI build
// delivers them so, fonts 50 bytes), without the wide layouts' zero gaps.
#pragma once

#include <windows.h>

#include "dm_build.h"
#include "stores/user_record.h"

// One field of a record: the setting it holds, where and how wide.
struct DmaRecordField {
  WORD wSetting;
  WORD wOffset;
  WORD cbSize;
};

// A target's record: its fields (for target 4 only the paper code; the four
// margins follow at wMarginsOffset) and its size.
struct DmaRecordLayout {
  const DmaRecordField* pFields;
  DWORD dwFieldCount;
  DWORD cbRecord;
  WORD wMarginsOffset;  // target 4 only
};

// The layout of a target (2-5) in this build; nullptr for another target.
const DmaRecordLayout* DMX_RecordLayout(INT nTarget);

// The fax list header of this build: signature, count and the two texts.
struct DmaFaxHeaderLayout {
  DWORD cbHeader;
  DWORD dwCountOffset;
  DWORD dwText1Offset;
  DWORD dwText2Offset;
  DWORD cbSignature;  // the signature with its terminator
};
const DmaFaxHeaderLayout& DMX_FaxHeaderLayout();
// The fax list header starts with the signature of this build.
bool DMX_HasFaxSignature(const BYTE* pList);
// Writes the signature of this build at the start of a fax list header.
void DMX_WriteFaxSignature(BYTE* pList);

// The user record of this build: size, its version-2 and version-1 sizes, the
// model name field and every field that holds a printer setting.
struct DmaUserRecordLayout {
  DWORD cbRecord;
  DWORD cbVersion2;
  DWORD cbVersion1;
  DWORD dwModelNameOffset;
  DWORD cbModelName;
  const UserRecordField* pFields;
  DWORD dwFieldCount;
};
const DmaUserRecordLayout& DMX_UserRecordLayout();

// Brings a stored user record of this build (versions 1-3, sized by its
// version) to the current version in pOut (cbRecord bytes, cleared first).
// With fConversion an older record gets setting 5178 = 7. false for an
// unknown version.
bool DMX_ConvertUserRecord(const BYTE* pStored, BYTE* pOut, bool fConversion);
