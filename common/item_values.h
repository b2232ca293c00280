// Typed value helpers of the setting items, and the settings-buffer helpers.
#pragma once

#include <windows.h>

// Bytes of a value of a setting type: 4 for types 1, 4, 5, 10; 2 for 2, 3; 1
// for 8; 92 for 9; for type 6 nLength when it is not -1, else the text's bytes
// with the terminator (0 for a null text); 0 for other types.
INT ITEM_ValueSize(LPCVOID pValue, WORD wType, INT nLength);

// A value read as a number: types 1, 4, 5, 10 as stored, 2 sign-extended, 3 and
// 8 zero-extended; 0 for other types or a null pointer.
DWORD ITEM_ValueAsDword(LPCVOID pValue, WORD wType);
INT ITEM_ValueAsInt(LPCVOID pValue, WORD wType);
// The low 16 bits for types 1-5 and 10, the byte for 8, else 0.
SHORT ITEM_ValueAsShort(LPCVOID pValue, WORD wType);

// Loads a value word: clears its low 32 bits, then copies 4, 2 or 1 bytes by
// type; for type 6 stores the text pointer itself. 1, or 0 for a null pointer
// or a type without a width.
INT ITEM_LoadValueWord(WORD wType, ULONG_PTR* pWord, LPCVOID pValue);

// Compares two values of one setting type: 0 equal, 1 A greater, -1 A smaller,
// 2 for a null pointer or a type without an order (9, the font record, and
// unknown types). Types 1, 4 and 10 are signed 32-bit, 2 signed 16-bit, 3
// unsigned 16-bit, 5 unsigned 32-bit and 8 an unsigned byte; for type 6 both
// pointers point to text pointers, compared by unsigned 16-bit units up to the
// first difference or the terminator (2 when a text pointer is null).
INT ITEM_CompareValues(WORD wType, LPCVOID pA, LPCVOID pB);

// Settings buffers: kind 1 is the 1,568-byte DriverDevMode alone, any other
// kind the whole 5,456-byte SettingsBuffer.
enum : WORD { ITEM_BUFFER_DEVMODE = 1, ITEM_BUFFER_SETTINGS = 0 };
DWORD ITEM_GetSettingsBufferSize(WORD wKind);
// Zero-filled global memory that the receiver frees; null when out of memory.
LPVOID ITEM_AllocSettingsBuffer(WORD wKind);
// Nothing happens for a null pointer.
void ITEM_CopySettingsBuffer(LPVOID pDestination, LPCVOID pSource, WORD wKind);
void ITEM_ClearSettingsBuffer(LPVOID pBuffer, WORD wKind);

// Copies the ExtensionBlock (the 3,888 bytes behind the device mode) of one
// settings buffer into another. 1, or 0 for a null buffer.
INT ITEM_CopyExtensionBlock(LPVOID pTargetSettings, LPCVOID pSourceSettings);
