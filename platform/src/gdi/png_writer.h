// PNG files of surfaces, for a person to look at what a test drew.
#pragma once

#include <windows.h>

#include <string>

namespace platform::gdi {

class Surface;

// Writes `area` (inside the surface) as an 8-bit RGB PNG; false when the
// file cannot be made or written.
bool WritePng(const Surface& surface, const RECT& area, const std::string& path);

}  // namespace platform::gdi
