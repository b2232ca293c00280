// The dependency of the library-loading fixture: found only beside its user.
#include <windows.h>

extern "C" int WINAPI PmcFixDep_Value() {
  return 41;
}
