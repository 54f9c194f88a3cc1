#include "engine/PindrelProcessor.h"

// Placeholder until presets land.
juce::String PindrelProcessor::keepAsPreset() { return {}; }
