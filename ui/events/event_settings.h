// The settings more than one document event reads, and the typed reads and
// writes of single settings they use (the settings core's own).
#pragma once

#include <windows.h>

#include "devmode/devmode_internal.h"

constexpr WORD DOCEV_SET_USER_MARGINS = 387;      // byte: the creation-time margins are sent
constexpr WORD DOCEV_SET_PER_USER_MARGINS = 463;  // byte: the user's own margins come first
