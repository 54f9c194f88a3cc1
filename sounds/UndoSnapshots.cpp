#include "engine/PindrelProcessor.h"

// Placeholder until undo lands.
void PindrelProcessor::updateUndoHistory() {}
