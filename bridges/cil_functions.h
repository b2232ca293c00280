// The functions of the outside colour-image library that kestnie binds by
// name. What they compute is the library's own business: kestnie hands their
// arguments over unchanged and passes their 16-bit answers back.
#pragma once

#include <windows.h>

typedef DWORD(WINAPI* CIL_CREATE_HANDLE_PROC)(void);
// cil_Delete_Handle, cil_Create_NIE_*_Param_Init and cil_Create_NIE_*_Param_Finish.
typedef SHORT(WINAPI* CIL_HANDLE_PROC)(DWORD engine);
typedef SHORT(WINAPI* CIL_CREATE_PARAM_PROC)(DWORD engine, LPVOID data, WORD value1, WORD value2);
typedef SHORT(WINAPI* CIL_CORRECT_PROC)(DWORD engine, LPVOID data1, LPVOID data2, WORD value1, WORD value2);
typedef SHORT(WINAPI* CIL_SET_NIE_MODE_PROC)(DWORD engine, WORD mode);

// The library's functions in the order of the context's table.
enum CilFunction {
  CIL_CREATE_HANDLE,
  CIL_DELETE_HANDLE,
  CIL_CREATE_YC_PARAM_INIT,
  CIL_CREATE_CB_PARAM_INIT,
  CIL_CREATE_YC_PARAM,
  CIL_CREATE_CB_PARAM,
  CIL_CREATE_YC_PARAM_FINISH,
  CIL_CREATE_CB_PARAM_FINISH,
  CIL_YC_CORRECT,
  CIL_CB_CORRECT,
  CIL_SET_NIE_MODE,
  CIL_FUNCTION_COUNT
};

// The export name of each function, indexed by CilFunction.
extern const char* const g_cilFunctionNames[CIL_FUNCTION_COUNT];
