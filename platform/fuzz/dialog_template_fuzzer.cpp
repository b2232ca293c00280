// Fuzzes dialog templates: the reader either refuses the bytes or hands out
// a template whose every part came from inside them, and a dialog made from
// any template is made whole or not at all, leaving no window behind.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../src/user/dialog_template.h"
#include "../src/user/window_internal.h"

namespace {

INT_PTR CALLBACK QuietDialogProc(HWND, UINT msg, WPARAM, LPARAM) {
  return msg == WM_INITDIALOG ? TRUE : FALSE;
}

}  // namespace

// fontconfig keeps a few bytes of its configuration for the life of the
// process (the dialogs' fonts load it); the leak checker is told so that it
// keeps watching ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The template reader takes any alignment; the copy keeps the bytes the
  // fuzzer owns apart from what the dialog manager reads.
  const std::vector<BYTE> bytes(data, data + size);
  const auto parsed = platform::user::ParseDialogTemplate(bytes.data(), bytes.size());
  if (!parsed) return 0;
  std::size_t texts = parsed->title.text.size() + parsed->face.size();
  for (const auto& item : parsed->items) {
    texts += item.title.text.size() + item.className.text.size();
    if (item.creationData.size() > size) std::abort();
  }
  if (texts * 2 > size) std::abort();
  // A dialog of a few controls is made and taken down again.
  if (parsed->items.size() > 64) return 0;
  const std::size_t before = platform::user::LiveWindowCount();
  HWND dialog = platform::user::CreateDialogFromTemplate(nullptr, bytes.data(), bytes.size(), nullptr,
                                                         QuietDialogProc, 0, 0);
  if (dialog != nullptr) DestroyWindow(dialog);
  if (platform::user::LiveWindowCount() != before) std::abort();
  return 0;
}
