// kestnie's records: the context a caller holds and the image blocks hung
// from it. Both live in locked movable global memory.
#pragma once

#include <windows.h>

#include "cil_functions.h"

struct NieContext {
  HMODULE library;  // the colour-image library
  DWORD engine;     // from cil_Create_Handle; 0 when none
  BYTE mode;        // 1 to 6 once a parameter creation began
  NieImageBlock* head;
  FARPROC functions[CIL_FUNCTION_COUNT];  // bound on first use, kept
};

// Data the caller stored whole in a block.
struct NieStoredCopy {
  DWORD length;
  LPBYTE data;
};

struct NieImageBlock {
  NieStoredCopy copies[2];  // types 1 and 2
  DWORD pixelSize;          // width x height x 3
  LPBYTE pixels;
  LPBYTE cursor;  // where the next stored pixels go
  NieImageBlock* next;
};
