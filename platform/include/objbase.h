// Win32 layer for Linux: objbase.h — COM, as product code includes it.
#pragma once

#include <combaseapi.h>
