// Building the default database's paper list against 300 user forms, and a
// match by size, each beside enumerating the same forms (the spooler call
// both begin with).
#include <benchmark/benchmark.h>
