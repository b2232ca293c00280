// Windows Sockets 1.1. The layer keeps one set of declarations for both
// versions; the calls of version 1.1 are a subset of those of version 2.
#pragma once

#include <winsock2.h>
