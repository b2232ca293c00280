// Reads everything a database offers: every property element, the header and
// every record of every type, light and full, with the lookups built on them.
// Shared by the robustness tests, the fuzz target and the benchmark.
#pragma once

#include "model_db.h"

// Answers the number of records read successfully.
unsigned DddWalkEverything(ModelDatabase* pMain, ModelDatabase* pCompanion);
