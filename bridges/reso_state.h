// kestrcv's records: the conversion state behind a handle and the weight
// tables that say which source pixels make each target pixel.
#pragma once

#include <windows.h>

#include <cstddef>

// Source lines one output row may span: a ratio below 15 keeps every row
// within this many.
#define RESO_MAX_LINES 16
// The largest accepted source ÷ target ratio (integer) on either axis.
#define RESO_MAX_RATIO 14
// Weights are in 1/256 of a source pixel.
#define RESO_FULL_WEIGHT 256

// One target pixel of an axis: the source pixels first..last, the outer two
// weighted, every one between them whole.
struct ResoWeight {
  WORD first;
  WORD firstWeight;
  WORD last;
  WORD lastWeight;
};
static_assert(sizeof(ResoWeight) == 8);
static_assert(offsetof(ResoWeight, firstWeight) == 2);
static_assert(offsetof(ResoWeight, last) == 4);
static_assert(offsetof(ResoWeight, lastWeight) == 6);

struct ResoConvState {
  WORD mode;  // RESO_MODE_AREA_MEAN once initialised
  WORD sourceWidth;
  WORD sourceHeight;
  WORD targetWidth;
  WORD targetHeight;
  WORD sourceDpiX;
  WORD sourceDpiY;
  WORD targetDpi;
  LPBYTE lines[RESO_MAX_LINES];  // source lines of the current output row
  WORD bufferedLines;
  LPBYTE output;
  WORD outputRow;                  // index into the vertical table
  WORD rowsReceived;               // source rows of the image so far
  LPBYTE reduced[RESO_MAX_LINES];  // the buffered lines after the horizontal pass
  ResoWeight* horizontal;
  ResoWeight* vertical;
  // What the image's first line fixed: later lines must fit the buffers.
  WORD lineBytes;     // size of each source line buffer
  WORD bitsPerPixel;  // depth of every line
  WORD readyBytes;    // size of the ready output line; 0 before the first
};

// Fills a table of T entries for S source and T target pixels (T <= S).
void RESO_BuildWeights(ResoWeight* table, WORD sourceCount, WORD targetCount);

// Reduces one line along its width: every target pixel, each of its
// bytesPerPixel bytes on its own.
void RESO_ReduceLine(const ResoWeight* table, WORD targetCount, WORD bytesPerPixel, const BYTE* source,
                     LPBYTE target);

// Combines buffered rows into one output row, column by column: rows[0] is the
// entry's first source row, the others follow in order.
void RESO_ReduceRows(const ResoWeight& entry, const BYTE* const* rows, DWORD rowBytes, LPBYTE target);
