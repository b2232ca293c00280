// Win32 layer for Linux: the performance counter, driven by the layer's clock.
#pragma once

#include <minwindef.h>

extern "C" {
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
}
