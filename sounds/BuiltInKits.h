#pragma once

#include "engine/Pattern.h"
#include "engine/SampleData.h"

#include <array>

#include <functional>

namespace pn
{
constexpr int numBuiltInKits = 5;
constexpr int numKitDrums = 8;

// "Pirate Radio" ... "Basement" and "Kick" ... "Perc"; empty outside the tables.
juce::String builtInKitName (int kit);
juce::String kitDrumName (int drum);
} // namespace pn

// Called per frame with the frame index and its time in seconds at 48000 Hz.
using SampleGenerator = std::function<float (int frame, double seconds)>;

// The decoded sound of one kit and drum, shared by every caller and decoded once per
// process. Any thread; kit and drum are clamped to their ranges.
SampleDataPtr builtInKitSample (int kit, int drum);

// The kit sound that a row plays as a drum row: rows 0-7 drums 0-7, rows 8-11 drums 7, 3, 6, 2.
SampleDataPtr builtInDrumSound (int row, int kit);
int builtInDrumForRow (int row) noexcept;

// builtInDrumSound of every row: the samples a sampler starts with.
std::array<SampleDataPtr, pn::numRows> builtInKitRowSounds (int kit);

// The synthesised sub bass of pitched rows, a new sample on every call.
SampleDataPtr builtInBassSound();
// Whether the sample is such a bass: its name, and no source (every file and kit sound has one).
bool isBuiltInBassSound (const pn::SampleData& sample);

std::shared_ptr<pn::SampleData> synthesiseBuiltInSample (double seconds, const SampleGenerator& generator);

// A C2 tone with a 4 ms attack and a slow decay; each generator keeps its own phase.
SampleGenerator subBassGenerator();

// "builtin:<kit>/<drum>" with kit 0-4 and drum 0-7.
bool parseBuiltInSampleId (const juce::String& source, int& kit, int& drum);

// Builds the kit sound from FLAC data: two channels, its own rate, name and source. Data
// that does not decode gives 64 frames of silence at 48000 Hz.
std::shared_ptr<pn::SampleData> decodeBuiltInKitSample (int kit, int drum, const void* flacData, size_t numBytes);

// Releases the cached kit sounds; registered to run at exit once the cache holds any.
void destroyBuiltInKitCache();
