// Typed value helpers of the setting items.
#pragma once

#include <windows.h>

// Compares two values of one setting type: 0 equal, 1 A greater, -1 A smaller,
// 2 for a null pointer or a type without an order (9, the font record, and
// unknown types). Types 1, 4 and 10 are signed 32-bit, 2 signed 16-bit, 3
// unsigned 16-bit, 5 unsigned 32-bit and 8 an unsigned byte; for type 6 both
// pointers point to text pointers, compared by unsigned 16-bit units up to the
// first difference or the terminator (2 when a text pointer is null).
INT ITEM_CompareValues(WORD wType, LPCVOID pA, LPCVOID pB);
