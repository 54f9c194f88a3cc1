#include "engine/PindrelProcessor.h"

// Placeholder until the state lands.
void PindrelProcessor::getStateInformation (juce::MemoryBlock&) {}
void PindrelProcessor::setStateInformation (const void*, int) {}
