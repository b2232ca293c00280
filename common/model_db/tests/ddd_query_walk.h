// Asks a database every query the settings core builds on: each feature's
// default, choices and the choice for each choice's value, value names, papers,
// model strings, registry bases, value lists and capabilities. Shared by the
// fuzz target and the tests of hostile files.
#pragma once

#include "model_db.h"

// Answers the number of queries that succeeded.
unsigned DddQueryEverything(ModelContext* pContext);

// Builds the paper list of a context (whose policies the caller set) for a
// printer and asks every lookup of it, then matches forms by size, name and
// index. Answers the number of answers that succeeded.
unsigned DddQueryPapers(ModelContext* pContext, HANDLE hPrinter, LPVOID pSettings, LPVOID pPrinterSettings);
