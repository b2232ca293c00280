// Laying out a parsed source as the binary main file and its companion.
#pragma once

#include "source.h"

namespace dddc {

struct Output {
  Bytes main;
  Bytes companion;  // empty when the source names no companion
};

// A name without folder, drive or parent parts ("" counts as plain).
bool IsPlainFileName(const std::string& name);

// Checks the source (unless it keeps inconsistencies) and lays out both files
// at the given format level.
bool Compile(const Source& source, std::uint32_t level, Output* output, SourceError* error);

}  // namespace dddc
