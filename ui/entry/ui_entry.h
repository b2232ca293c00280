// The user-interface driver's work behind its library and printer exports:
// the stored settings and forms a printer gets when it is created or
// upgraded, the directory-service values, and the bounded text formatter.
#pragma once

#include <windows.h>

#include <cstdarg>

struct ModelContext;

// ---- stored settings and forms ------------------------------------------------------

// Not full: the model's font substitution table when none is stored. Full:
// the printer settings loaded (migrated) and saved back, the extension block
// with its fax list and TMBINFO data stored again in printer data (the
// model's defaults when none is stored), "SupportJobOwnerTool", then the font
// substitution table. FALSE at the first step that fails.
BOOL UIDRV_InitStoredSettings(HANDLE hPrinter, ModelContext* pContext, BOOL fFull);

// Adds a FORM_PRINTER form for each paper record of the model that is neither
// the user-defined size nor a built-in form and whose name (a custom slot's
// custom-paper name) the spooler does not know: 1, or 0 when a paper record
// could not be read or a form could not be added (the others are still added).
INT UIDRV_AddMissingForms(HANDLE hPrinter, ModelContext* pContext);

// The size of a custom slot's form, in micrometres.
constexpr LONG UIDRV_SLOT_FORM_WIDTH = 210000;
constexpr LONG UIDRV_SLOT_FORM_LENGTH = 297000;

// "SupportJobOwnerTool": the capability of a model with a job-owner tool.
constexpr DWORD UIDRV_CAP_JOB_OWNER_TOOL = 0xFFFF002B;

// ---- directory-service values ---------------------------------------------------------

// Writes "printDuplexSupported" and "printStaplingSupported" (one byte each)
// under "DsDriver": 1 when both were written; 0 when one failed or setting
// 4359 could not be read (the stapling value is then not written).
INT UIDRV_PublishDsData(HANDLE hPrinter, LPVOID pPrinterSettings);

// ---- text formatter -------------------------------------------------------------------

// Formats into pszOut (cchOut characters, always terminated when cchOut > 0)
// with %s (a text; null prints "(null)"), %c, %d, %u, %x, %X and %! (a string
// of hModule by number; empty when it is missing); any other directive,
// %% included, is copied as it stands. Answers the characters written;
// *pcchNeeded (when given) the characters the whole result needs with its
// terminator.
INT UIDRV_FormatText(HMODULE hModule, LPWSTR pszOut, DWORD cchOut, DWORD* pcchNeeded, LPCWSTR pszTemplate, ...);
INT UIDRV_FormatTextArgs(HMODULE hModule, LPWSTR pszOut, DWORD cchOut, DWORD* pcchNeeded, LPCWSTR pszTemplate,
                         va_list args);
