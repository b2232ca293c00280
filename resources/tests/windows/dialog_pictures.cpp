// Every dialog template of kestres.xrs made by the system's own user32 and
// comctl32 (Wine's, in CI), shown on the screen and saved as a PNG: the
// reference beside which the layer's own pictures (ui_pictures/ of the Linux
// build) are read. A popup template is made as a modeless dialog; a page
// template (WS_CHILD) cannot stand alone, so it is shown as the one page of a
// modeless property sheet, whose tab carries the template's caption as the
// drivers' sheets do. The dialog procedure is empty: the pictures show the
// templates as they are, with no values filled in.
//
//   kestres_dialog_pictures.exe <kestres.xrs> <output folder>
//
// The picture is what the screen shows of the window (a copy from the screen's
// device context), so the program needs a display: cmake/wine-pictures.sh
// runs it on a virtual X display. It fails when a template cannot be made,
// when a picture cannot be written, or when the screen shows nothing (no
// display behind Wine).
#include <windows.h>
#include <commctrl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kestres_smoke_ids.h"

namespace {

// One RT_DIALOG resource of the file: its number or its name.
struct DialogResource {
  std::basic_string<WCHAR> name;  // empty when the resource has a number
  WORD number = 0;
};

// Where the window of one template stands on the screen.
constexpr int kWindowLeft = 16;
constexpr int kWindowTop = 16;
// How long the program lets the window's paints reach the screen.
constexpr DWORD kSettleMilliseconds = 150;

INT_PTR CALLBACK EmptyDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

BOOL CALLBACK CollectDialog(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  auto* found = reinterpret_cast<std::vector<DialogResource>*>(param);
  DialogResource resource;
  if (IS_INTRESOURCE(name)) {
    resource.number = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
  } else {
    resource.name = name;
  }
  found->push_back(resource);
  return TRUE;
}

// The template's name in resource_ids.h, or a name made from its number.
std::string DialogName(const DialogResource& resource) {
  if (!resource.name.empty()) {
    std::string narrow;
    for (WCHAR c : resource.name) narrow += (c < 0x80 && c != '/' && c != '\\') ? static_cast<char>(c) : '_';
    return narrow;
  }
  for (const ResSmokeId& id : kResSmokeIds) {
    if (id.kind == ResSmokeKind::Dialog && id.number == resource.number) return id.name;
  }
  return "dialog_" + std::to_string(resource.number);
}

// The style of a DLGTEMPLATE or DLGTEMPLATEEX (whose second WORD is 0xFFFF).
DWORD TemplateStyle(const BYTE* bytes, DWORD size) {
  if (size < 16) return 0;
  const WORD signature = static_cast<WORD>(bytes[2] | (bytes[3] << 8));
  const BYTE* style = signature == 0xFFFF ? bytes + 12 : bytes;
  return static_cast<DWORD>(style[0]) | (static_cast<DWORD>(style[1]) << 8) | (static_cast<DWORD>(style[2]) << 16) |
         (static_cast<DWORD>(style[3]) << 24);
}

// Runs the thread's messages for at least `milliseconds` and a few rounds,
// so that every pending paint is done and reaches the screen: Wine hands a
// window's painted pixels to the X server while the thread waits for
// messages, at most every 50 ms or so.
void Settle(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  int rounds = 0;
  do {
    ++rounds;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (GetTickCount() - start < milliseconds || rounds < 5);
}

// The PNG encoder's class identifier, asked of GDI+ by the format's MIME type.
bool PngEncoder(CLSID* clsid) {
  UINT count = 0;
  UINT bytes = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
  std::vector<BYTE> buffer(bytes);
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, bytes, encoders) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (lstrcmpiW(encoders[i].MimeType, TEXT("image/png")) == 0) {
      *clsid = encoders[i].Clsid;
      return true;
    }
  }
  return false;
}

// Copies what the screen shows of `window` (frame included) and writes it to
// `path` as a PNG. `blank` is set when every pixel of the copy is the same.
bool CaptureWindow(HWND window, const CLSID& png, const std::basic_string<WCHAR>& path, bool* blank, SIZE* size) {
  RECT rect;
  if (!GetWindowRect(window, &rect)) return false;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  size->cx = width;
  size->cy = height;
  if (width <= 0 || height <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool saved = false;
  if (bitmap != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    const bool copied = BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY | CAPTUREBLT) != 0;
    GdiFlush();
    SelectObject(memory, old);
    if (copied) {
      const DWORD* pixel = static_cast<const DWORD*>(bits);
      const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
      *blank = true;
      for (std::size_t i = 1; i < count && *blank; ++i) *blank = (pixel[i] & 0xFFFFFF) == (pixel[0] & 0xFFFFFF);
      Gdiplus::Bitmap picture(bitmap, nullptr);
      saved = picture.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
    }
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return saved;
}

// Makes the window of one template: a modeless dialog for a popup template,
// a modeless property sheet around a page template. Returns the top-level
// window, or null when the template could not be made.
HWND MakeWindow(HMODULE file, const DLGTEMPLATE* dialog, bool page, const std::basic_string<WCHAR>& caption) {
  if (!page) return CreateDialogIndirectParamW(file, dialog, nullptr, EmptyDialogProc, 0);
  PROPSHEETPAGEW sheetPage = {};
  sheetPage.dwSize = sizeof(sheetPage);
  sheetPage.dwFlags = PSP_DLGINDIRECT;
  sheetPage.hInstance = file;
  sheetPage.pResource = dialog;
  sheetPage.pfnDlgProc = EmptyDialogProc;
  PROPSHEETHEADERW header = {};
  header.dwSize = sizeof(header);
  header.dwFlags = PSH_MODELESS | PSH_PROPSHEETPAGE;
  header.hInstance = file;
  header.pszCaption = caption.c_str();
  header.nPages = 1;
  header.ppsp = &sheetPage;
  HWND sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
  if (sheet == nullptr || reinterpret_cast<INT_PTR>(sheet) == -1) return nullptr;
  // The sheet stands even when its page could not be made: then it has no
  // current page.
  if (PropSheet_GetCurrentPageHwnd(sheet) == nullptr) {
    DestroyWindow(sheet);
    return nullptr;
  }
  return sheet;
}

std::basic_string<WCHAR> Widen(const std::string& text) {
  std::basic_string<WCHAR> wide;
  for (char c : text) wide += static_cast<WCHAR>(static_cast<unsigned char>(c));
  return wide;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kestres_dialog_pictures <kestres.xrs> <output folder>\n");
    return 2;
  }
  const std::basic_string<WCHAR> filePath = Widen(argv[1]);
  const std::basic_string<WCHAR> folder = Widen(argv[2]);

  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  if (!InitCommonControlsEx(&controls)) {
    std::fprintf(stderr, "InitCommonControlsEx failed\n");
    return 1;
  }
  Gdiplus::GdiplusStartupInput gdiplusInput;
  ULONG_PTR gdiplusToken = 0;
  if (Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr) != Gdiplus::Ok) {
    std::fprintf(stderr, "GdiplusStartup failed\n");
    return 1;
  }
  int failures = 0;
  {
    CLSID png;
    if (!PngEncoder(&png)) {
      std::fprintf(stderr, "GDI+ has no PNG encoder\n");
      return 1;
    }
    HMODULE file = LoadLibraryExW(filePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (file == nullptr) {
      std::fprintf(stderr, "%s cannot be loaded as a data file (error %u)\n", argv[1],
                   static_cast<unsigned>(GetLastError()));
      return 1;
    }
    CreateDirectoryW(folder.c_str(), nullptr);
    std::vector<DialogResource> dialogs;
    EnumResourceNamesW(file, RT_DIALOG, CollectDialog, reinterpret_cast<LONG_PTR>(&dialogs));
    // Made in the order of their names, so that the log reads as a list.
    std::sort(dialogs.begin(), dialogs.end(), [](const DialogResource& a, const DialogResource& b) {
      return DialogName(a) < DialogName(b);
    });
    if (dialogs.empty()) {
      std::fprintf(stderr, "%s holds no dialog template\n", argv[1]);
      ++failures;
    }
    for (const DialogResource& resource : dialogs) {
      const std::string name = DialogName(resource);
      LPCWSTR id = resource.name.empty() ? MAKEINTRESOURCEW(resource.number) : resource.name.c_str();
      HRSRC found = FindResourceW(file, id, RT_DIALOG);
      const DWORD size = found != nullptr ? SizeofResource(file, found) : 0;
      const auto* bytes = found != nullptr ? static_cast<const BYTE*>(LockResource(LoadResource(file, found))) : nullptr;
      if (bytes == nullptr || size < 16) {
        std::printf("FAIL %s: the template cannot be read\n", name.c_str());
        ++failures;
        continue;
      }
      const bool page = (TemplateStyle(bytes, size) & WS_CHILD) != 0;
      HWND window = MakeWindow(file, reinterpret_cast<const DLGTEMPLATE*>(bytes), page, Widen(name));
      if (window == nullptr) {
        std::printf("FAIL %s: the %s cannot be made (error %u)\n", name.c_str(), page ? "page" : "dialog",
                    static_cast<unsigned>(GetLastError()));
        ++failures;
        continue;
      }
      SetWindowPos(window, HWND_TOP, kWindowLeft, kWindowTop, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
      RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
      Settle(kSettleMilliseconds);
      const std::basic_string<WCHAR> path = folder + TEXT("/") + Widen(name) + TEXT(".png");
      bool blank = false;
      SIZE pixels = {};
      const bool saved = CaptureWindow(window, png, path, &blank, &pixels);
      DestroyWindow(window);
      Settle(0);
      if (!saved || blank) {
        std::printf("FAIL %s: %s\n", name.c_str(),
                    saved ? "the screen shows nothing of it (no display behind the system?)"
                          : "its picture cannot be written");
        ++failures;
        continue;
      }
      std::printf("%s: %s, %dx%d pixels\n", name.c_str(), page ? "page in a sheet" : "dialog",
                  static_cast<int>(pixels.cx), static_cast<int>(pixels.cy));
    }
    std::printf("%u templates, %d failed\n", static_cast<unsigned>(dialogs.size()), failures);
  }
  Gdiplus::GdiplusShutdown(gdiplusToken);
  return failures == 0 ? 0 : 1;
}
