// The spooler's forms: EnumFormsW, GetFormW, AddFormW, SetFormW, DeleteFormW.
// Forms belong to the whole spooler, not to one printer; any printer handle
// reaches them, and changing them takes administrator access.
#include <cstddef>
#include <cstring>

#include "../failure_injection.h"
#include "info_packer.h"
#include "spooler_world.h"

namespace platform::spooler {
namespace {

// Keeps the one list of forms that the World holds and that every printer handle shares. Queries
// turn each form into a level-1 record and hand it to InfoPacker for delivery. Changes first pass
// the access check, then the caller's form, if there is one, is read and checked, and only then is
// the World locked and the list touched. Lookups return pointers into that list, so they are used
// only while the lock is held.
InfoRecord FormRecord(const Form& f) {
  InfoRecord r(sizeof(FORM_INFO_1W));
  r.Dword(offsetof(FORM_INFO_1W, Flags), f.flags)
      .Text(offsetof(FORM_INFO_1W, pName), f.name)
      .Dword(offsetof(FORM_INFO_1W, Size) + offsetof(SIZEL, cx), static_cast<DWORD>(f.size.cx))
      .Dword(offsetof(FORM_INFO_1W, Size) + offsetof(SIZEL, cy), static_cast<DWORD>(f.size.cy))
      .Dword(offsetof(FORM_INFO_1W, ImageableArea) + offsetof(RECTL, left),
             static_cast<DWORD>(f.imageable.left))
      .Dword(offsetof(FORM_INFO_1W, ImageableArea) + offsetof(RECTL, top),
             static_cast<DWORD>(f.imageable.top))
      .Dword(offsetof(FORM_INFO_1W, ImageableArea) + offsetof(RECTL, right),
             static_cast<DWORD>(f.imageable.right))
      .Dword(offsetof(FORM_INFO_1W, ImageableArea) + offsetof(RECTL, bottom),
             static_cast<DWORD>(f.imageable.bottom));
  return r;
}

// Checks a caller's level-1 form and reads it; sets the last error and answers
// false when it is not acceptable.
bool ReadFormInfo(DWORD level, LPBYTE info, Form& out) {
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return false;
  }
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  FORM_INFO_1W f;
  // Only the structure is copied here; pName still points at the caller's text until the Form is
  // built at the end.
  std::memcpy(&f, info, sizeof(f));
  if (f.pName == nullptr || f.pName[0] == 0) {
    SetLastError(ERROR_INVALID_FORM_NAME);
    return false;
  }
  // A caller cannot create a built-in form or turn one into it. ChangeableForm refuses such forms,
  // so one added here could never be changed or deleted again.
  if (f.Flags & FORM_BUILTIN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const RECTL& a = f.ImageableArea;
  // The area must be non-empty and lie within the sheet, though it may fill it: for a size of 100
  // by 200, the area 0, 0, 100, 200 passes, while left 100 with right 100 fails.
  if (f.Size.cx <= 0 || f.Size.cy <= 0 || a.left < 0 || a.top < 0 || a.left >= a.right || a.top >= a.bottom ||
      a.right > f.Size.cx || a.bottom > f.Size.cy) {
    SetLastError(ERROR_INVALID_FORM_SIZE);
    return false;
  }
  out = Form{f.pName, f.Size, f.ImageableArea, f.Flags};
  return true;
}

// The handle of a form change, or null with the last error set.
std::shared_ptr<PrinterHandle> AdministeringHandle(HANDLE printer) {
  auto handle = HandleOf(printer);
  // A null from HandleOf skips this test and is returned as it is, so callers need only one check
  // for both failures.
  if (handle && !(handle->access & PRINTER_ACCESS_ADMINISTER)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return handle;
}

// The form a change names, or null with the last error set: an unknown name,
// or a built-in form, which no one may change.
Form* ChangeableForm(World& w, LPCWSTR name) {
  // The result points into w.forms. The caller must hold w.lock, and must be done with the pointer
  // before a form is added or erased, since either can move the elements.
  Form* f = FindForm(w, TextOf(name));
  if (f == nullptr) {
    SetLastError(ERROR_INVALID_FORM_NAME);
  } else if (f->flags & FORM_BUILTIN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    f = nullptr;
  }
  return f;
}

}  // namespace
}  // namespace platform::spooler

using namespace platform::spooler;

extern "C" {

BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                       LPDWORD pcReturned) {
  auto handle = HandleOf(hPrinter);
  if (!handle) return FALSE;
  // The outputs are checked first, so the returned count is already zero when an unknown level is
  // refused.
  if (!EnumOutputsValid(pcbNeeded, pcReturned) || !LevelKnown(Level == 1)) return FALSE;
  if (platform::ShouldFail("EnumFormsW")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  // The printer itself is not used, as forms are not its own; this only refuses a handle that no
  // longer leads to a printer. DeletePrinter can remove one while handles to it remain.
  if (PrinterOf(w, *handle) == nullptr) return FALSE;
  InfoPacker packer;
  for (const Form& f : w.forms) packer.Add(FormRecord(f));
  return DeliverList(packer, pForm, cbBuf, pcbNeeded, pcReturned);
}

BOOL WINAPI GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                     LPDWORD pcbNeeded) {
  if (pFormName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto handle = QueryHandle(hPrinter, pcbNeeded, Level == 1);
  if (!handle) return FALSE;
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  if (PrinterOf(w, *handle) == nullptr) return FALSE;
  const Form* f = FindForm(w, pFormName);
  if (f == nullptr) {
    SetLastError(ERROR_INVALID_FORM_NAME);
    return FALSE;
  }
  InfoPacker packer;
  packer.Add(FormRecord(*f));
  return packer.Deliver(pForm, cbBuf, pcbNeeded);
}

BOOL WINAPI AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm) {
  auto handle = AdministeringHandle(hPrinter);
  if (!handle) return FALSE;
  Form form;
  if (!ReadFormInfo(Level, pForm, form)) return FALSE;
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  if (PrinterOf(w, *handle) == nullptr) return FALSE;
  // The search and the insertion share one hold of the lock, so two callers adding the same name
  // cannot both succeed.
  if (FindForm(w, form.name) != nullptr) {
    SetLastError(ERROR_FILE_EXISTS);
    return FALSE;
  }
  w.forms.push_back(std::move(form));
  return TRUE;
}

BOOL WINAPI SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm) {
  auto handle = AdministeringHandle(hPrinter);
  if (!handle) return FALSE;
  Form form;
  // The whole new form is checked even though its name is not stored: an empty name inside pForm
  // still fails the call. The form to change is chosen by pFormName alone.
  if (!ReadFormInfo(Level, pForm, form)) return FALSE;
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  if (PrinterOf(w, *handle) == nullptr) return FALSE;
  Form* f = ChangeableForm(w, pFormName);
  if (f == nullptr) return FALSE;
  // The form keeps its name; its size, area and kind change.
  f->size = form.size;
  f->imageable = form.imageable;
  // This cannot set FORM_BUILTIN, because ReadFormInfo has already refused it.
  f->flags = form.flags;
  return TRUE;
}

BOOL WINAPI DeleteFormW(HANDLE hPrinter, LPWSTR pFormName) {
  auto handle = AdministeringHandle(hPrinter);
  if (!handle) return FALSE;
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  if (PrinterOf(w, *handle) == nullptr) return FALSE;
  Form* f = ChangeableForm(w, pFormName);
  if (f == nullptr) return FALSE;
  // Turns the pointer back into an index for erase: for the third form the difference is 2, giving
  // begin() + 2. The forms after it move down and keep their order.
  w.forms.erase(w.forms.begin() + (f - w.forms.data()));
  return TRUE;
}

}  // extern "C"
