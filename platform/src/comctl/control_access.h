// What the test controls of the common controls share.
#pragma once

#include <windows.h>

namespace platform::comctl {

// True when a person could reach the window: it exists, and it and every
// window it sits in are visible and enabled.
bool Reachable(HWND window);

}  // namespace platform::comctl
