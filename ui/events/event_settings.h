// The settings more than one document event reads, and the typed reads and
// writes of single settings they use (the settings core's own).
#pragma once

#include <windows.h>

#include "devmode/devmode_internal.h"

constexpr WORD DOCEV_SET_USER_MARGINS = 387;      // byte: the creation-time margins are sent
constexpr WORD DOCEV_SET_PER_USER_MARGINS = 463;  // byte: the user's own margins come first

constexpr WORD DOCEV_SET_FORM_JOB = 336;        // 1: the job registers a form (a saved job)
constexpr WORD DOCEV_SET_FAX_ONE_JOB = 379;     // one job for every fax recipient
constexpr WORD DOCEV_SET_FAX_RECIPIENTS = 380;  // the number of fax recipients
constexpr WORD DOCEV_SET_OWNER_NAME = 1321;
constexpr WORD DOCEV_SET_PREBUILT_HEADERS = 1333;  // the job's PJL headers are built in advance
constexpr WORD DOCEV_SET_OWNER_TEXT = 8201;
