// Fixed colour constants of the converter.
#pragma once

// XYZ to linear sRGB, row-major.
inline constexpr double kIccXyzToLinearSrgb[9] = {3.241,  -1.5374, -0.4986, -0.9692, 1.876,
                                                  0.0416, 0.0556,  -0.204,  1.057};

// Basis of the white adaptation; each column sums to 1.
inline constexpr double kIccAdaptationBasis[9] = {0.7465, -5.9428, 0.1748, 0.2535, 6.914,
                                                  0.0044, 0.0,     0.0288, 0.8208};

// Chromaticity of the D65 target white (0.9504, 1.0, 1.0889).
inline constexpr double kIccD65ChromaX = 0.3127035830618893;
inline constexpr double kIccD65ChromaY = 0.32902313032606195;

// The profile connection white D50.
inline constexpr double kIccD50[3] = {0.9642, 1.0, 0.8249};
