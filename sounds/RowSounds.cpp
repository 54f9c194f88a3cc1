#include "engine/PindrelProcessor.h"

// Placeholder until the row sounds land.
void PindrelProcessor::useBuiltInSound (int) {}

RowSoundParams PindrelProcessor::getRowSoundParams (int) const noexcept { return {}; }
