// Icons, cursors and bitmaps from a module's resources (LoadIconW,
// LoadCursorW, LoadBitmapW, LoadImageW), drawn by the pixel GDI. An icon
// group gives the image that suits the size asked (SM_CXICON by default) at
// the display's depth. The system's own icons and cursors (a null module)
// are plain pictures of our own. Shared images are made once and kept.
#include <windows.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

#include "../gdi/dib_format.h"
#include "../gdi/gdi_world.h"
#include "../gdi/icons.h"
#include "window_internal.h"

namespace platform::user {
namespace {

using SharedKey = std::tuple<HINSTANCE, WString, UINT, int, int>;

// The lock guards the map, and every lookup or insert in LoadAny takes it. A handle put here is
// never removed, so later calls with an equal key get the same handle back.
struct SharedImages {
  std::mutex lock;
  std::map<SharedKey, HANDLE> images;
};

// Made on first use and never deleted, so the cache stays usable while other static objects are
// being destroyed at exit.
SharedImages& TheShared() {
  static SharedImages* s = new SharedImages;
  return *s;
}

// Turns a numeric resource id into text so that both kinds of name fit one key type. Id 101
// becomes "#101", the same key as a caller passing the string "#101". The largest id, 65535, needs
// seven characters with its terminator, which fits the buffer.
WString NameKey(LPCWSTR name) {
  if (IS_INTRESOURCE(name)) {
    WCHAR text[8];
    wsprintfW(text, TEXT("#%u"), static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name)));
    return text;
  }
  return name;
}

// Copies the depth out under the world lock and lets go on return, so the lock is not held while
// resources are read.
int DisplayBits() {
  gdi::World& w = gdi::TheWorld();
  gdi::WorldLock lock(w.mutex);
  return w.bitsPerPixel;
}

// The bytes of one resource, or null with the loader's error.
const BYTE* ResourceBytes(HINSTANCE module, LPCWSTR name, LPCWSTR type, DWORD* size) {
  // The pointer returned refers to the module's own resource data: callers must not free it or use
  // it after the module is unloaded. The size is written only once the resource is found, so
  // callers start it at 0.
  HRSRC info = FindResourceW(module, name, type);
  if (info == nullptr) return nullptr;
  HGLOBAL handle = LoadResource(module, info);
  *size = SizeofResource(module, info);
  return handle != nullptr ? static_cast<const BYTE*>(LockResource(handle)) : nullptr;
}

// Works in two steps: the group resource lists the images on offer, and the id picked from it
// names the RT_ICON resource with the actual picture. A failed lookup keeps the loader's error,
// while data that cannot be used reports ERROR_INVALID_DATA.
HICON IconFromResources(HINSTANCE module, LPCWSTR name, int cx, int cy) {
  DWORD groupSize = 0;
  const BYTE* group = ResourceBytes(module, name, RT_GROUP_ICON, &groupSize);
  if (group == nullptr) return nullptr;
  const int id = gdi::PickIconFromGroup(group, groupSize, cx, cy, DisplayBits());
  if (id == 0) {
    // A group without a usable image is bad data.
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  DWORD imageSize = 0;
  const BYTE* image = ResourceBytes(module, MAKEINTRESOURCEW(id), RT_ICON, &imageSize);
  if (image == nullptr) return nullptr;
  HICON icon = gdi::IconFromImage(image, imageSize, TRUE);
  if (icon == nullptr) SetLastError(ERROR_INVALID_DATA);
  return icon;
}

// A plain picture for a system icon or cursor: a disc (icons) or an arrow
// head (cursors) in a colour of its kind, opaque where it is drawn.
HICON SystemPicture(WORD id, bool cursor, int size) {
  COLORREF color = RGB(255, 255, 255);
  switch (id) {
    case 32513:
      color = RGB(192, 0, 0);
      break;  // hand (error), I-beam
    case 32514:
      color = RGB(0, 0, 192);
      break;  // question, wait
    case 32515:
      color = RGB(255, 192, 0);
      break;  // exclamation (warning), cross
    case 32516:
      color = RGB(0, 96, 192);
      break;  // asterisk (information)
    default:
      break;
  }
  // The switch reads the id as an icon's, but cursors use the same numbers, so its choice is
  // dropped for them here.
  if (cursor) color = RGB(0, 0, 0);
  const int stride = ((size + 31) / 32) * 4;
  std::vector<BYTE> mask(static_cast<std::size_t>(stride * size), 0xFF);
  std::vector<BYTE> pixels(static_cast<std::size_t>(size * size * 4), 0);
  const int r = size / 2;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // With size 32 the disc has r = 16 and takes squared distances below 225: in column 16, row
      // 2 is inside (196) and row 1 is not (225). The arrow head covers x <= y within the left 16
      // columns and the top 24 rows.
      const bool inside = cursor ? (x <= y && x < size / 2 && y < size * 3 / 4)
                                 : (x - r) * (x - r) + (y - r) * (y - r) < (r - 1) * (r - 1);
      if (!inside) continue;
      // A cleared mask bit marks a drawn pixel, and the leftmost pixel is the high bit. For x = 10
      // this clears 0x20 in the row's second byte.
      mask[static_cast<std::size_t>(y * stride + x / 8)] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
      BYTE* p = &pixels[static_cast<std::size_t>((y * size + x) * 4)];
      p[0] = GetBValue(color);
      p[1] = GetGValue(color);
      p[2] = GetRValue(color);
    }
  }
  return CreateIcon(nullptr, size, size, 1, 32, mask.data(), pixels.data());
}

HBITMAP BitmapFromResources(HINSTANCE module, LPCWSTR name, UINT flags) {
  DWORD size = 0;
  const BYTE* dib = ResourceBytes(module, name, RT_BITMAP, &size);
  if (dib == nullptr) return nullptr;
  gdi::DibFormat format;
  // The header size is checked first so that the subtraction cannot wrap. A resource of 100 bytes
  // with a 40-byte header has room for at most 60 bytes of pixels.
  if (!gdi::ReadDibHeader(dib, size, DIB_RGB_COLORS, nullptr, &format, nullptr) || format.headerSize > size ||
      format.imageSize > size - format.headerSize) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  const auto* info = reinterpret_cast<const BITMAPINFO*>(dib);
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = nullptr;
  if ((flags & LR_CREATEDIBSECTION) != 0) {
    void* bits = nullptr;
    // The section allocates its own pixel memory, so the resource's pixels have to be copied in
    // afterwards.
    bitmap = CreateDIBSection(screen, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr && bits != nullptr)
      std::copy_n(dib + format.headerSize, format.imageSize, static_cast<BYTE*>(bits));
  } else {
    bitmap =
        CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, dib + format.headerSize, info, DIB_RGB_COLORS);
  }
  ReleaseDC(nullptr, screen);
  return bitmap;
}

HANDLE LoadAny(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if ((flags & LR_LOADFROMFILE) != 0) {
    // Pictures come from the modules of the package, never from loose files.
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  // Bitmaps leave here, before sizes and sharing are looked at: cx, cy and LR_SHARED have no
  // effect on them.
  if (type == IMAGE_BITMAP) {
    if (module == nullptr) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    return BitmapFromResources(module, name, flags);
  }
  if (type != IMAGE_ICON && type != IMAGE_CURSOR) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const bool cursor = type == IMAGE_CURSOR;
  if (cx == 0 && (flags & LR_DEFAULTSIZE) != 0) cx = GetSystemMetrics(cursor ? SM_CXCURSOR : SM_CXICON);
  if (cy == 0 && (flags & LR_DEFAULTSIZE) != 0) cy = GetSystemMetrics(cursor ? SM_CYCURSOR : SM_CYICON);
  // A zero size takes the system metric even without LR_DEFAULTSIZE. This must come before the key
  // is built, so that asking for 0 and asking for the default size outright find the same shared
  // image.
  if (cx == 0) cx = GetSystemMetrics(cursor ? SM_CXCURSOR : SM_CXICON);
  if (cy == 0) cy = GetSystemMetrics(cursor ? SM_CYCURSOR : SM_CYICON);
  const bool shared = (flags & LR_SHARED) != 0;
  const SharedKey key{module, NameKey(name), type, cx, cy};
  if (shared) {
    // Held for the lookup only; the image is made without this lock.
    std::lock_guard<std::mutex> guard(TheShared().lock);
    auto it = TheShared().images.find(key);
    if (it != TheShared().images.end()) return it->second;
  }
  HANDLE made = nullptr;
  if (module == nullptr) {
    if (!IS_INTRESOURCE(name)) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    const WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    // The valid range depends on the kind: 32649 is accepted as a cursor but refused as an icon.
    const bool known = cursor ? (id >= 32512 && id <= 32651) : (id >= 32512 && id <= 32518);
    if (!known) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    made = SystemPicture(id, cursor, cx);
  } else if (cursor) {
    // The package has no cursor resources of its own.
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  } else {
    made = IconFromResources(module, name, cx, cy);
  }
  // Failures are not remembered, so a later call tries again. The object is marked shared before
  // its handle enters the map, and the world lock is released before the cache lock is taken, so
  // the two are never nested here.
  if (made != nullptr && shared) {
    {
      gdi::World& w = gdi::TheWorld();
      gdi::WorldLock lock(w.mutex);
      if (gdi::GdiObject* object = gdi::FindObject(w, made); object != nullptr) object->shared = true;
    }
    std::lock_guard<std::mutex> guard(TheShared().lock);
    TheShared().images.emplace(key, made);
  }
  return made;
}

// Each thread has its own current cursor, null until that thread calls SetCursor.
thread_local HCURSOR currentCursor = nullptr;

}  // namespace
}  // namespace platform::user

using namespace platform::user;

extern "C" HANDLE WINAPI LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  return LoadAny(module, name, type, cx, cy, flags);
}

// Repeated calls for one icon return the same shared handle, so a caller must not treat it as its
// own to destroy.
extern "C" HICON WINAPI LoadIconW(HINSTANCE module, LPCWSTR name) {
  return static_cast<HICON>(LoadAny(module, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

// Only the system cursors can succeed: any non-null module ends in ERROR_RESOURCE_TYPE_NOT_FOUND.
extern "C" HCURSOR WINAPI LoadCursorW(HINSTANCE module, LPCWSTR name) {
  return static_cast<HCURSOR>(LoadAny(module, name, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

// Unlike icons and cursors, each call makes a new bitmap, which the caller owns and must delete.
extern "C" HBITMAP WINAPI LoadBitmapW(HINSTANCE module, LPCWSTR name) {
  return static_cast<HBITMAP>(LoadAny(module, name, IMAGE_BITMAP, 0, 0, 0));
}

// Returns the cursor it replaces so that the caller can put it back later; null is stored like any
// other value.
extern "C" HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  HCURSOR old = currentCursor;
  currentCursor = cursor;
  return old;
}

extern "C" HCURSOR WINAPI GetCursor(void) {
  return currentCursor;
}

extern "C" BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (point == nullptr) return FALSE;
  *point = POINT{0, 0};
  return TRUE;
}
