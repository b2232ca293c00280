// The end of every job: the universal exit and the end-of-job line, written
// apart so that a caller can put the job-information block between them.
#pragma once

#include <windows.h>

#include "pjl/pjl_text.h"

struct ModelDatabase;

// Bytes a caller allocates for the end-of-job line (11, or 14 with capability
// bit 18) and for the whole trailer (20 or 23): the text, its line end, room
// for the zero byte the text output leaves and 5 spare bytes.
INT PJL_GetEojSize(ModelDatabase* pMain, ModelDatabase* pCompanion);
INT PJL_GetTrailerSize(ModelDatabase* pMain, ModelDatabase* pCompanion);

// "@PJL EOJ" (capability bit 18) or "@EOJO", then LF: bytes written or the
// text output's code.
INT PJL_WriteEoj(ModelDatabase* pMain, ModelDatabase* pCompanion, char* pOut, INT cbRoom);

// The universal exit, the end-of-job text and LF, nothing between them.
INT PJL_WriteTrailer(ModelDatabase* pMain, ModelDatabase* pCompanion, char* pOut, INT cbRoom);
