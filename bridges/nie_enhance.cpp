// kestnie: loading the colour-image library and driving its enhancement
// parameter creation and colour correction for one context.
#include "global_block.h"
#include "kestnie.h"
#include "nie_context.h"

const char* const g_cilFunctionNames[CIL_FUNCTION_COUNT] = {
    "cil_Create_Handle",
    "cil_Delete_Handle",
    "cil_Create_NIE_YC_Param_Init",
    "cil_Create_NIE_CB_Param_Init",
    "cil_Create_NIE_YC_Param",
    "cil_Create_NIE_CB_Param",
    "cil_Create_NIE_YC_Param_Finish",
    "cil_Create_NIE_CB_Param_Finish",
    "cil_NIE_YC_Correct",
    "cil_NIE_CB_Correct",
    "cil_SetNIEMode",
};

namespace {

// The library's function, looked up the first time it is needed and kept;
// null while the library lacks it.
template <typename Proc>
Proc NIE_Bind(NieContext* context, CilFunction which) {
  if (context->functions[which] == nullptr) {
    context->functions[which] = GetProcAddress(context->library, g_cilFunctionNames[which]);
  }
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(context->functions[which]));
}

bool NIE_HasLibrary(const NieContext* context) {
  return context != nullptr && context->library != nullptr;
}

bool NIE_IsMode(BYTE mode) {
  return mode >= NIE_MODE_FIRST && mode <= NIE_MODE_LAST;
}

// One of a pair of functions that differ only by the mode's kind of correction.
CilFunction NIE_ForMode(BYTE mode, CilFunction yc, CilFunction cb) {
  return mode == NIE_MODE_CB ? cb : yc;
}

// Calls a function that takes the engine handle alone; -1 when it is missing.
SHORT NIE_CallWithEngine(NieContext* context, CilFunction which) {
  const CIL_HANDLE_PROC proc = NIE_Bind<CIL_HANDLE_PROC>(context, which);
  return proc == nullptr ? NIE_ERROR : proc(context->engine);
}

}  // namespace

extern "C" {

NieContext* WINAPI NIE_LoadNIE32(LPCSTR libraryPath) {
  NieContext* context = static_cast<NieContext*>(GBLK_Alloc(sizeof(NieContext)));
  if (context == nullptr) return nullptr;
  context->library = LoadLibraryA(libraryPath);
  if (context->library == nullptr) {
    GBLK_Free(context);
    return nullptr;
  }
  return context;
}

// Image blocks and the engine handle are the caller's to clear first.
SHORT WINAPI NIE_FreeNIE32(NieContext* context) {
  if (context == nullptr) return 0;
  if (context->library != nullptr) FreeLibrary(context->library);
  GBLK_Free(context);
  return 0;
}

SHORT WINAPI NIE_CreateParam_Begin32(NieContext* context, BYTE mode) {
  if (!NIE_HasLibrary(context)) return NIE_ERROR;
  const CIL_CREATE_HANDLE_PROC create = NIE_Bind<CIL_CREATE_HANDLE_PROC>(context, CIL_CREATE_HANDLE);
  if (create == nullptr) return NIE_ERROR;
  // The engine handle is made before the mode is looked at; a refused mode
  // leaves it for NIE_DeleteParam32 like any other.
  context->engine = create();
  if (context->engine == 0) return NIE_ERROR;
  if (!NIE_IsMode(mode)) return NIE_BAD_MODE;
  context->mode = mode;
  return NIE_CallWithEngine(context, NIE_ForMode(mode, CIL_CREATE_YC_PARAM_INIT, CIL_CREATE_CB_PARAM_INIT));
}

SHORT WINAPI NIE_CreateParam32(NieContext* context, LPVOID data, WORD value1, WORD value2) {
  if (!NIE_HasLibrary(context) || data == nullptr) return NIE_ERROR;
  if (!NIE_IsMode(context->mode)) return NIE_BAD_MODE;
  const CIL_CREATE_PARAM_PROC proc = NIE_Bind<CIL_CREATE_PARAM_PROC>(
      context, NIE_ForMode(context->mode, CIL_CREATE_YC_PARAM, CIL_CREATE_CB_PARAM));
  return proc == nullptr ? NIE_ERROR : proc(context->engine, data, value1, value2);
}

SHORT WINAPI NIE_CreateParam_End32(NieContext* context) {
  if (!NIE_HasLibrary(context)) return NIE_ERROR;
  if (!NIE_IsMode(context->mode)) return NIE_BAD_MODE;
  if (context->mode >= NIE_MODE_ENGINE_FIRST) {
    const CIL_SET_NIE_MODE_PROC setMode = NIE_Bind<CIL_SET_NIE_MODE_PROC>(context, CIL_SET_NIE_MODE);
    if (setMode == nullptr) return NIE_ERROR;
    const SHORT result = setMode(context->engine, static_cast<WORD>(context->mode - NIE_MODE_ENGINE_FIRST));
    if (result != 0) return result;
  }
  return NIE_CallWithEngine(
      context, NIE_ForMode(context->mode, CIL_CREATE_YC_PARAM_FINISH, CIL_CREATE_CB_PARAM_FINISH));
}

SHORT WINAPI NIE_DeleteParam32(NieContext* context) {
  if (!NIE_HasLibrary(context)) return NIE_ERROR;
  const CIL_HANDLE_PROC remove = NIE_Bind<CIL_HANDLE_PROC>(context, CIL_DELETE_HANDLE);
  if (remove == nullptr) return NIE_ERROR;
  const SHORT result = remove(context->engine);
  context->engine = 0;
  return result;
}

SHORT WINAPI NIE_ColorConvert32(NieContext* context, LPVOID data1, LPVOID data2, WORD value1, WORD value2) {
  if (!NIE_HasLibrary(context) || context->engine == 0) return NIE_ERROR;
  if (!NIE_IsMode(context->mode)) return NIE_BAD_MODE;
  const CIL_CORRECT_PROC proc =
      NIE_Bind<CIL_CORRECT_PROC>(context, NIE_ForMode(context->mode, CIL_YC_CORRECT, CIL_CB_CORRECT));
  return proc == nullptr ? NIE_ERROR : proc(context->engine, data1, data2, value1, value2);
}

}  // extern "C"
