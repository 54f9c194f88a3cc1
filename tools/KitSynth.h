#pragma once

// Synthesis of the five built-in drum kits. Every sound comes from the same
// seeded streams on every run, so the generated files are reproducible.

#include <cstdint>
#include <string>
#include <vector>

namespace juce
{
class MemoryBlock;
}

namespace kitgen
{
constexpr int numKits = 5;
constexpr int numDrums = 8;
constexpr int sampleRate = 48000;
constexpr int bitsPerSample = 24;

const char* kitName (int kit);
const char* drumName (int drum);

/** "<Kit> - <Drum>.flac" */
std::string fileName (int kit, int drum);

/** One finished sound: one or two channels of 24-bit sample values. */
struct Sound
{
    std::vector<std::vector<int32_t>> channels;

    size_t numFrames() const { return channels.empty() ? 0 : channels[0].size(); }
};

Sound renderSound (int kit, int drum);

/** Encodes a sound as 48 kHz, 24-bit FLAC; false when the encoder fails. */
bool encodeFlac (const Sound& sound, juce::MemoryBlock& out);
} // namespace kitgen
