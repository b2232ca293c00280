// The outside image-enhancement library: bound by the model database's name
// from the driver's folder, its context made once per document, and let go
// in the order the library expects. Also the release of a library some job
// code bound for itself.
#include "color/color_object.h"

#include "activation_context.h"
#include "module_paths.h"
#include "utilities.h"

namespace {

// Model database strings: the library's file and the file its context reads.
constexpr WORD kEnhancementLibrarySelector = 4;
constexpr WORD kEnhancementDataSelector = 1;

// A name the module does not export gives null, which the caller must test before use.
template <typename F>
F BindEnhancementProc(HMODULE module, LPCSTR name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

void CLR_BindEnhancementLibrary(ColorObject* object, HANDLE printer) {
  // A module already bound makes a second call do nothing, even if the first got no handle; only
  // unbinding allows another try.
  if (object == nullptr || object->enhancementModule != nullptr) {
    return;
  }
  LPWSTR libraryPath = UTIL_BuildDriverPlainFilePath(printer, kEnhancementLibrarySelector);
  if (libraryPath == nullptr) {
    return;
  }
  HMODULE module = ACTX_LoadLibrary(UTIL_GetDriverInstance(), libraryPath, 0);
  // Freed before the module is tested, so neither outcome leaks the path.
  GlobalFree(libraryPath);
  if (module == nullptr) {
    return;
  }
  // Recorded before the names are checked, so that unbinding can still unload the module after an
  // early return below.
  object->enhancementModule = module;
  EnhancementLibrary& lib = object->enhancement;
  lib.load = BindEnhancementProc<NIE_LOAD_PROC>(module, "NIE_LoadNIE32");
  lib.free = BindEnhancementProc<NIE_HANDLE_PROC>(module, "NIE_FreeNIE32");
  lib.beginParam = BindEnhancementProc<NIE_BEGIN_PROC>(module, "NIE_CreateParam_Begin32");
  lib.addParam = BindEnhancementProc<NIE_PARAM_PROC>(module, "NIE_CreateParam32");
  lib.endParam = BindEnhancementProc<NIE_HANDLE_PROC>(module, "NIE_CreateParam_End32");
  lib.deleteParam = BindEnhancementProc<NIE_HANDLE_PROC>(module, "NIE_DeleteParam32");
  lib.convert = BindEnhancementProc<NIE_CONVERT_PROC>(module, "NIE_ColorConvert32");
  // One missing name is enough to leave before a handle is made.
  if (lib.load == nullptr || lib.free == nullptr || lib.beginParam == nullptr || lib.addParam == nullptr ||
      lib.endParam == nullptr || lib.deleteParam == nullptr || lib.convert == nullptr) {
    return;
  }
  LPWSTR dataPath = UTIL_BuildDriverPlainFilePath(printer, kEnhancementDataSelector);
  if (dataPath != nullptr) {
    object->enhancementHandle = lib.load(dataPath);
    GlobalFree(dataPath);
  }
}

void CLR_UnbindEnhancementLibrary(ColorObject* object) {
  if (object == nullptr) {
    return;
  }
  EnhancementLibrary& lib = object->enhancement;
  // These calls run code inside the module, so they must come before FreeLibrary; the parameters
  // go first because they are deleted through the handle that free then ends.
  if (object->enhancementHandle != 0) {
    if (lib.deleteParam != nullptr) lib.deleteParam(object->enhancementHandle);
    if (lib.free != nullptr) lib.free(object->enhancementHandle);
    object->enhancementHandle = 0;
  }
  if (object->enhancementModule != nullptr) {
    FreeLibrary(object->enhancementModule);
    object->enhancementModule = nullptr;
  }
  // The pointers would otherwise lead into unloaded code. With handle and module also cleared, a
  // second unbind calls nothing and a new bind can start.
  lib = EnhancementLibrary{};
}

INT CLR_FreeBoundLibrary(BoundLibraryRecord* record) {
  if (record == nullptr) {
    return 1;
  }
  // Release runs while the module is still loaded, since its code may live there, and its answer
  // is kept because the record is freed before returning.
  const INT result = record->release != nullptr ? record->release(record->userData) : 0;
  if (record->module != nullptr) {
    FreeLibrary(record->module);
  }
  // The caller's pointer is dangling from here on.
  GlobalFree(record);
  return result;
}
