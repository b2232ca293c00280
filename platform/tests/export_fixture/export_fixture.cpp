// The library behind the export-list test: two listed exports and one function
// that the .def does not name, which must stay inside the library.
#include <windows.h>

extern "C" int WINAPI ExpFix_Hidden(int v) { return v * 3; }
extern "C" int WINAPI ExpFix_First(int v) { return ExpFix_Hidden(v) + 1; }
extern "C" int WINAPI ExpFix_Second(int v) { return ExpFix_Hidden(v) + 2; }
