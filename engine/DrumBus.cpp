#include "engine/DrumBus.h"

// Placeholder until the bus lands.
void DrumBus::prepare (double rate) noexcept { sampleRate = rate > 0 ? rate : 48000.0; }
void DrumBus::process (float*, float*, int) noexcept {}
