// Fixed tables of the colour converter (generated data in icc_tables.cpp).
#pragma once

#include <windows.h>

#define ICC_ENCODING_ENTRIES 4096
#define ICC_GAMMA_TABLE_COUNT 5

// 12-bit linear value to 8-bit sRGB-encoded value.
extern const BYTE kIccOutputEncoding[ICC_ENCODING_ENTRIES];

// Linear 16-bit curves for the gamma codes 10, 14, 18, 22 and 26, in that order.
extern const WORD kIccGammaTables[ICC_GAMMA_TABLE_COUNT][256];
