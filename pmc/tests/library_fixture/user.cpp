// A library that imports from pmcfixdep, which sits in its own folder only.
#include <windows.h>

extern "C" int WINAPI PmcFixDep_Value();
extern "C" int WINAPI PmcFixUser_Value() {
  return PmcFixDep_Value() + 1;
}
