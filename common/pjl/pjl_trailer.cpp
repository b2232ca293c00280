// The PJL trailer: universal exit and end-of-job line.
#include "pjl/pjl_trailer.h"

#include "pjl/pjl_internal.h"
#include "utilities.h"

namespace {

constexpr INT kTrailerSpare = 5;

// The size functions and the writer both take the text from here, so the room a caller allocates
// follows the same capability test as the bytes written.
LPCSTR EndOfJobText(ModelDatabase* pMain) {
  return DDD_HasCapability(pMain, UTIL_CAPABILITY_BIT(18)) ? "@PJL EOJ" : "@EOJO";
}

INT EndOfJobLength(ModelDatabase* pMain) {
  return lstrlenA(EndOfJobText(pMain));
}

}  // namespace

INT PJL_GetEojSize(ModelDatabase* pMain, ModelDatabase* pCompanion) {
  (void)pCompanion;
  // The 1 is the LF: 1 + 8 + 5 = 14 for "@PJL EOJ" and 1 + 5 + 5 = 11 for "@EOJO".
  return 1 + EndOfJobLength(pMain) + kTrailerSpare;
}

INT PJL_GetTrailerSize(ModelDatabase* pMain, ModelDatabase* pCompanion) {
  (void)pCompanion;
  return 1 + PJL_UEL_LENGTH + EndOfJobLength(pMain) + kTrailerSpare;
}

INT PJL_WriteEoj(ModelDatabase* pMain, ModelDatabase* pCompanion, char* pOut, INT cbRoom) {
  (void)pCompanion;
  PjlCursor cursor{pOut, cbRoom};
  cursor.Ansi(EndOfJobText(pMain)) && cursor.Ansi("\n");
  return cursor.Result();
}

INT PJL_WriteTrailer(ModelDatabase* pMain, ModelDatabase* pCompanion, char* pOut, INT cbRoom) {
  PjlCursor cursor{pOut, cbRoom};
  // The && makes the second call read the cursor only after the first Take, so the end-of-job text
  // starts right behind the nine exit bytes, on the exit's zero byte.
  cursor.Take(PJL_WriteUel(cursor.pOut, cursor.cbRoom)) &&
      cursor.Take(PJL_WriteEoj(pMain, pCompanion, cursor.pOut, cursor.cbRoom));
  return cursor.Result();
}
