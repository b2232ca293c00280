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
// display behind Wine). Its log notes each template text that does not fit
// its control and each two controls that lie over each other.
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

// What the program says about one control of a template: its identifier,
// window class and text, and where the screen shows it (dialog coordinates).
struct ControlSeen {
  HWND window = nullptr;
  int id = 0;
  std::string kind;
  std::string text;
  RECT rect = {};       // the control, or for a label the part its text covers
  bool frame = false;  // a group box: it holds others by design
  HWND buddy = nullptr;  // an up-down control's buddy, which it sits on by design
};

std::string Narrow(const WCHAR* text) {
  std::string narrow;
  for (; *text != 0; ++text) narrow += *text < 0x80 ? static_cast<char>(*text) : '?';
  return narrow;
}

// The visible direct children of `dialog`, in their template's order.
std::vector<HWND> VisibleControls(HWND dialog) {
  std::vector<HWND> controls;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if ((GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) != 0) controls.push_back(child);
  }
  return controls;
}

// The size `text` needs in `control`'s own font: on one line, or wrapped to
// `wrapWidth` pixels when that is not zero. `prefix` is whether "&" marks a
// mnemonic.
SIZE TextNeeds(HWND control, const WCHAR* text, int wrapWidth, bool prefix) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT rect = {0, 0, wrapWidth, 0};
  UINT format = DT_CALCRECT | (wrapWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE) | (prefix ? 0 : DT_NOPREFIX);
  DrawTextW(dc, text, -1, &rect, format);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// Where a template's own text does not fit its control in the system's
// dialog font, and where two visible controls lie over each other: what a
// reader of the pictures looks at first. A push button's text must fit
// inside its edges, a check box's or radio button's beside its box, a
// static's wrapped to its width and height. Two controls lie over each other
// when their rectangles meet, a label counting only where its text is; a
// group box and an up-down control on its buddy are meant to. These are
// notes, not failures: the pictures show them.
int NoteTemplateFaults(HWND dialog, const std::string& name) {
  int notes = 0;
  std::vector<ControlSeen> seen;
  for (HWND control : VisibleControls(dialog)) {
    WCHAR className[64] = {};
    WCHAR text[512] = {};
    GetClassNameW(control, className, 64);
    GetWindowTextW(control, text, 512);
    const DWORD style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    ControlSeen item;
    item.window = control;
    item.id = GetDlgCtrlID(control);
    item.kind = Narrow(className);
    item.text = Narrow(text);
    GetWindowRect(control, &item.rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&item.rect), 2);
    RECT client;
    GetClientRect(control, &client);
    const bool button = lstrcmpiW(className, TEXT("Button")) == 0;
    const bool label = lstrcmpiW(className, TEXT("Static")) == 0;
    const DWORD buttonType = style & BS_TYPEMASK;
    item.frame = button && buttonType == BS_GROUPBOX;
    if (lstrcmpiW(className, UPDOWN_CLASSW) == 0) {
      item.buddy = reinterpret_cast<HWND>(SendMessageW(control, UDM_GETBUDDY, 0, 0));
    }
    if (label && text[0] == 0) {
      item.rect.right = item.rect.left;  // nothing drawn
    } else if (label) {
      const SIZE covered = TextNeeds(control, text, client.right, (style & SS_NOPREFIX) == 0);
      item.rect.right = item.rect.left + (covered.cx < client.right ? covered.cx : client.right);
      item.rect.bottom = item.rect.top + (covered.cy < client.bottom ? covered.cy : client.bottom);
    }
    seen.push_back(item);
    if (text[0] == 0 || item.frame) continue;
    SIZE needs = {};
    SIZE has = {client.right, client.bottom};
    if (button) {
      const bool multiline = (style & BS_MULTILINE) != 0;
      const bool box = buttonType != BS_PUSHBUTTON && buttonType != BS_DEFPUSHBUTTON;
      // The box and the gap after it; a push button's edges.
      const int taken = box ? GetSystemMetrics(SM_CXMENUCHECK) : 2 * GetSystemMetrics(SM_CXEDGE);
      has.cx -= taken;
      needs = TextNeeds(control, text, multiline ? has.cx : 0, true);
    } else if (label) {
      const DWORD type = style & SS_TYPEMASK;
      const bool prefix = (style & SS_NOPREFIX) == 0;
      if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) {
        needs = TextNeeds(control, text, has.cx, prefix);
      } else if (type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE) {
        needs = TextNeeds(control, text, 0, prefix);
      } else {
        continue;
      }
    } else {
      continue;
    }
    if (needs.cx > has.cx || needs.cy > has.cy) {
      std::printf("note %s: control %d (%s) \"%s\" needs %dx%d pixels, has %dx%d: its text does not fit\n", name.c_str(),
                  item.id, item.kind.c_str(), item.text.c_str(), static_cast<int>(needs.cx),
                  static_cast<int>(needs.cy), static_cast<int>(has.cx), static_cast<int>(has.cy));
      ++notes;
    }
  }
  for (std::size_t i = 0; i < seen.size(); ++i) {
    for (std::size_t j = i + 1; j < seen.size(); ++j) {
      RECT both;
      if (seen[i].frame || seen[j].frame || !IntersectRect(&both, &seen[i].rect, &seen[j].rect)) continue;
      if (seen[i].buddy == seen[j].window || seen[j].buddy == seen[i].window) continue;
      std::printf("note %s: controls %d (%s \"%s\") and %d (%s \"%s\") lie over each other\n", name.c_str(),
                  seen[i].id, seen[i].kind.c_str(), seen[i].text.c_str(), seen[j].id, seen[j].kind.c_str(),
                  seen[j].text.c_str());
      ++notes;
    }
  }
  return notes;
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
  int notes = 0;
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
    // The folder holds this program's pictures only: those of a template
    // that is gone go too.
    CreateDirectoryW(folder.c_str(), nullptr);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + TEXT("/*.png")).c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        DeleteFileW((folder + TEXT("/") + found.cFileName).c_str());
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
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
      notes += NoteTemplateFaults(page ? PropSheet_GetCurrentPageHwnd(window) : window, name);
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
    std::printf("%u templates, %d failed, %d notes\n", static_cast<unsigned>(dialogs.size()), failures, notes);
  }
  Gdiplus::GdiplusShutdown(gdiplusToken);
  return failures == 0 ? 0 : 1;
}
