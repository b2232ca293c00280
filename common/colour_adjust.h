// Colour adjustment: a 3x3 fixed-point matrix with offsets from brightness,
// saturation and contrast, its application to 24-bit pixel rows, and the check
// of an ICC profile file the driver can use.
#pragma once

#include <windows.h>

// Twelve 16.16 values: the red, green and blue outputs' coefficients on red,
// green and blue, then three equal offsets (only their integer part is used).
struct ColourAdjustMatrix {
  LONG alCoefficients[9];
  LONG alOffsets[3];
};

// 0, or -1 for a null out pointer. Inputs are clamped to -100..100.
INT ICM_BuildAdjustMatrix(ColourAdjustMatrix* pMatrix, SHORT nBrightness, SHORT nSaturation, SHORT nContrast);

// Pixels are blue, green, red triples. Nothing happens for a null pixel
// pointer; a null matrix copies the pixels.
void ICM_ApplyAdjustMatrix(const ColourAdjustMatrix* pMatrix, const BYTE* pSource, BYTE* pDestination,
                           DWORD dwPixels);

enum : INT {
  ICM_PROFILE_OK = 0,
  ICM_PROFILE_NO_PATH = -1,
  ICM_PROFILE_CANNOT_OPEN = -2,
  ICM_PROFILE_SHORT = -3,
  ICM_PROFILE_CLOSE_FAILED = -4,
  ICM_PROFILE_NOT_A_PROFILE = -5,
  ICM_PROFILE_WRONG_CLASS = -6,  // colour space or device class
  ICM_PROFILE_WRONG_CONNECTION = -7,
};

// Whether the file is an RGB monitor or scanner profile with an XYZ or Lab
// connection space.
INT ICM_CheckProfileFile(LPCSTR pszPath);
