// Win32 layer for Linux: the master header, as product code includes it on Windows.
#pragma once

#include <windef.h>
#include <winerror.h>
#include <minwinbase.h>
#include <errhandlingapi.h>
#include <handleapi.h>
#include <fileapi.h>
#include <memoryapi.h>
#include <wingdi.h>
#include <winuser.h>
#include <libloaderapi.h>
#include <winactctx.h>
#include <winreg.h>
#include <winprofile.h>
// Kernel: memory, strings, code pages, synchronisation, threads, time, system facts.
#include <winbase.h>
#include <winnls.h>
#include <winuser_text.h>
