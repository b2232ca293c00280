// The model table of this build (compiled once per DLL).
#pragma once

#include "lm_record.h"

// ---- lm_model_table.cpp: the models this build follows
// The mask of this build's own model: the status values count as valid only
// for a printer whose model mask meets it.
extern const DWORD LM_OWN_MODEL_LOW;
extern const DWORD LM_OWN_MODEL_HIGH;
// The model table's mask for a device identifier's model name (length bytes,
// compared by length and bytes); FALSE and a zero mask when no row names it.
BOOL LM_FindModelByName(const char* name, DWORD length, DWORD* maskLow, DWORD* maskHigh);
// The mask of the row whose driver name equals a "Printer Driver" value of
// valueChars characters (terminated within them or not); FALSE when none does.
BOOL LM_FindModelByDriver(const WCHAR* value, DWORD valueChars, DWORD* maskLow, DWORD* maskHigh);
