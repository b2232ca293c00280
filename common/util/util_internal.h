// What the utilities' own files share.
#pragma once

#include <windows.h>

#include "../utilities.h"

// Forget the kept answers of the locale helpers.
void UTIL_ResetLocaleCaches();


