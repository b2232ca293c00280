// Painting a property-page-sized window of 40 standard controls (statics,
// edits, buttons, check boxes, list and combo boxes, scroll bars) into its
// surface, and making and destroying such a page.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <string>

namespace {

// One row of the page: count controls that share a window class and style.
struct ControlSpec {
  const WCHAR* className;
  DWORD style;
  int count;
};

// 40 controls laid out in four columns of ten.
const ControlSpec kPage[] = {
    {TEXT("Static"), SS_LEFT, 10},
    {TEXT("Edit"), WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 10},
    {TEXT("Button"), BS_PUSHBUTTON | WS_TABSTOP, 5},
    {TEXT("Button"), BS_AUTOCHECKBOX | WS_TABSTOP, 5},
    {TEXT("ListBox"), LBS_NOTIFY | WS_BORDER | WS_VSCROLL, 4},
    {TEXT("ComboBox"), CBS_DROPDOWNLIST | WS_VSCROLL, 4},
    {TEXT("ScrollBar"), SBS_HORZ, 2},
};

// Builds the page with its controls filled in and returns it to the caller, who destroys it;
// DestroyWindow takes the child controls along.
HWND MakePage() {
  HWND page = CreateWindowExW(0, TEXT("#32770"), TEXT("Page"), WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 720,
                              480, nullptr, nullptr, nullptr, nullptr);
  // Runs on across the rows of kPage, so it gives every control its own grid slot and id.
  int n = 0;
  for (const ControlSpec& spec : kPage) {
    for (int i = 0; i < spec.count; ++i, ++n) {
      // Ten controls to a column: n = 23 falls in column 2, row 3, at (360, 136), with id 123 and
      // the text "Control X". The letters start again at A from n = 26.
      const int x = 10 + (n / 10) * 175;
      const int y = 10 + (n % 10) * 42;
      const std::basic_string<WCHAR> text =
          TEXT("Control ") + std::basic_string<WCHAR>(1, static_cast<WCHAR>(u'A' + n % 26));
      // Rows are told apart by their address in kPage: index 4 must stay the list boxes and index
      // 5 the combo boxes, or the height and the messages below go to the wrong class.
      const bool tall = &spec == &kPage[4];  // list boxes show several entries
      HWND control = CreateWindowExW(
          0, spec.className, text.c_str(), WS_CHILD | WS_VISIBLE | spec.style, x, y, 160, tall ? 40 : 22,
          page, reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + n)), nullptr, nullptr);
      for (int k = 0; k < 10; ++k) {
        const std::basic_string<WCHAR> entry =
            TEXT("Entry ") + std::basic_string<WCHAR>(1, static_cast<WCHAR>(u'0' + k));
        if (&spec == &kPage[4])
          SendMessageW(control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
        if (&spec == &kPage[5])
          SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
      }
      // Sent after the entries are in, since index 3 must exist; it selects "Entry 3".
      if (&spec == &kPage[5]) SendMessageW(control, CB_SETCURSEL, 3, 0);
    }
  }
  // Paints the page's pending area at once, as no message loop runs here to do it.
  UpdateWindow(page);
  return page;
}

void BM_PaintFortyControlPage(benchmark::State& state) {
  HWND page = MakePage();
  for (auto _ : state) {
    // RDW_UPDATENOW paints before the call returns; without it the loop would time only the
    // marking of invalid areas.
    RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
  DestroyWindow(page);
}
BENCHMARK(BM_PaintFortyControlPage)->Unit(benchmark::kMillisecond);

void BM_MakeAndDestroyFortyControlPage(benchmark::State& state) {
  // The time includes filling the lists and the UpdateWindow in MakePage.
  for (auto _ : state) DestroyWindow(MakePage());
}
BENCHMARK(BM_MakeAndDestroyFortyControlPage)->Unit(benchmark::kMillisecond);

}  // namespace
