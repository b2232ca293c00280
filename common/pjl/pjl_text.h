// The text output of the PJL writers: every header, trailer and attribute byte
// goes through these functions, in the process's PJL text mode (UTF-8 or the
// ANSI code page), and the universal exit that starts and ends every job.
//
// Every writer takes the room left in the caller's buffer (bytes, the
// terminating zero included) and answers the bytes it wrote, without that
// zero, or a negative code; nothing is ever written past the room.
#pragma once

#include <windows.h>

// Results of the PJL builders besides a byte count.
enum : INT {
  PJL_ERR_RECORD_READ = -110,      // reading or releasing a command record failed
  PJL_ERR_NO_COMMAND = -120,       // a command record without command text
  PJL_ERR_NO_VALUE = -130,         // a record without setting and without value text
  PJL_ERR_HEADER_BOUND = -140,     // property 2, 24 or 25 missing or not positive
  PJL_ERR_OPERATOR = -160,         // a condition operator outside the comparison table
  PJL_ERR_VALUE_TYPE = -170,       // a value type that cannot be compared or written
  PJL_ERR_ORDERED_COMPARE = -175,  // an ordering comparison on a flag or a text
  PJL_ERR_DATA_MANAGER = -210,     // the data manager failed the read
  PJL_ERR_TEXT_TYPE = -220,        // a value type that cannot be written as text
  PJL_ERR_VALUE_SIZE = -230,       // a value's size does not match its type
  PJL_ERR_COPY = -310,             // copying the text failed
  PJL_ERR_LENGTH = -320,           // a text length came out negative
  PJL_ERR_CONVERT = -340,          // a conversion failed or the text does not fit
  PJL_ERR_UNKNOWN_SETTING = -410,  // the data manager does not know the setting
  PJL_ERR_CONDITION_TYPE = -420,   // a condition's value type differs from the setting's
  PJL_ERR_CONNECTOR = -450,        // a condition connector outside 1-6
  PJL_ERR_LIBRARY = -510,          // the job-control library, a function of it, or its answer
  PJL_ERR_JOB = -610,              // job mode record, paper, custom size or fax lines
  PJL_ERR_NAME_SOURCE = -620,      // setting 335 is neither 0 nor 1
};

// The universal exit: ESC "%-12345X", 9 bytes, no line end.
constexpr INT PJL_UEL_LENGTH = 9;
// Bytes a caller allocates for the universal exit alone.
INT PJL_GetUelSize();

// The process-wide text mode. Unset reads as off; PJL_WriteJobHeader turns it
// on (on every platform but Windows 95) and nothing turns it off again.
BOOL PJL_IsUtf8Mode();
void PJL_SetUtf8Mode();
// Forgets the mode. Tests only, like UTIL_ResetProcessCaches.
void PJL_ResetTextMode();

// Wide text in the text mode; ANSI text (system code page), re-encoded in
// UTF-8 mode; two wide texts one after the other. A null text writes nothing.
INT PJL_AppendWide(LPCWSTR pszText, char* pOut, INT cbRoom);
INT PJL_AppendAnsi(LPCSTR pszText, char* pOut, INT cbRoom);
INT PJL_AppendWidePair(LPCWSTR pszFirst, LPCWSTR pszSecond, char* pOut, INT cbRoom);

// The universal exit (9 bytes) followed by a zero byte that is not counted.
INT PJL_WriteUel(char* pOut, INT cbRoom);
