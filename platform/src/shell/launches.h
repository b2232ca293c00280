// The HTML Help entry of the layer's "hhctrl.ocx", reached by its ordinal 15.
#pragma once

#include <windows.h>

namespace platform::shell {

// Records the request and answers a help window.
HWND WINAPI HtmlHelpEntry(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData);

}  // namespace platform::shell
