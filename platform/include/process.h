// Win32 layer for Linux: the C run-time's thread start of <process.h>.
#pragma once

#include <cstdint>

typedef unsigned (*_beginthreadex_proc_type)(void*);

extern "C" {
// Starts a thread like CreateThread (initflag takes CREATE_SUSPENDED) and
// answers its handle as an integer, 0 on failure; the handle is closed with
// CloseHandle.
std::uintptr_t _beginthreadex(void* security, unsigned stack_size, _beginthreadex_proc_type start_address,
                              void* arglist, unsigned initflag, unsigned* thrdaddr);
void _endthreadex(unsigned retval);
}
