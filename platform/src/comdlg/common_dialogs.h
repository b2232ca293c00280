// What the common dialogs share: the calling thread's extended error and the
// split of a path into its folder, name and extension.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace platform::comdlg {

// Sets what CommDlgExtendedError answers on this thread.
void SetExtendedError(DWORD error);

// Offsets into a path: where the file name starts (after the last '\', '/'
// or ':') and where its extension starts (after the name's last '.'; 0 when
// the name has none, the path's length when it ends with the dot).
struct NameOffsets {
  std::size_t name = 0;
  std::size_t extension = 0;
};
NameOffsets SplitPath(const std::basic_string<WCHAR>& path);

// Forget answers and records (testing_comctl.h ResetCommonDialogs).
void ResetFileDialogs();
void ResetColorDialogs();

}  // namespace platform::comdlg
