#pragma once

#include "engine/Pattern.h"

#include <initializer_list>
#include <utility>

// Inputs of the generator, gathered by PindrelProcessor::makeGeneratorSettings.
struct GeneratorSettings
{
    int32_t style = 0;
    float density = 0.5f;
    float ghosts = 0.5f;
    std::array<float, pn::numRows> rowGhosts {}; // a negative entry means `ghosts` applies
    float skip = 0.5f;
    float variation = 0.4f;
    int32_t bars = 2;
    uint32_t varySeed = 0;
    uint32_t fillSeed = 0;
};

// One position of a StepTemplate; sixteen of them make one bar at the default 1/16 division.
struct StepTemplateEntry
{
    float probability = 0.0f;
    int32_t velocityMin = 0;
    int32_t velocityMax = 0;
    bool anchored = false;
    float rollChance = 0.0f;
};

using StepTemplate = std::array<StepTemplateEntry, 16>;
using RowMask = std::array<bool, pn::numRows>;
using RowSeeds = std::array<uint32_t, pn::numRows>;
using WorkRows = std::array<RowSteps, pn::numDrumRows>;

juce::String getStyleName (int style);
int getDefaultTempoForStyle (int style);

// The generator's random stream: 64-bit xorshift64*.
class GrooveRandom
{
public:
    // Starts the stream from a 64-bit seed value, stepped once before the first draw.
    explicit GrooveRandom (uint64_t seedValue) noexcept;

    // The row and vary streams take a row number next to their seed, so rows can share one
    // varySeed; the fill stream takes its seed alone.
    static GrooveRandom forRow (uint32_t rowSeed, int style, int row) noexcept;
    static GrooveRandom forVary (uint32_t varySeed, int row) noexcept;
    static GrooveRandom forFill (uint32_t fillSeed) noexcept;

    // A double in [0, 1).
    double next() noexcept;

private:
    void step() noexcept;
    uint64_t state;
};

StepTemplate buildStyleTemplate (int style, int row, const GeneratorSettings& settings);
void addGhostCandidates (StepTemplate& entries, std::initializer_list<std::pair<int, float>> candidates, float g);
Step drawTemplateStep (const StepTemplateEntry& entry, GrooveRandom& stream);
void pickExtraHits (RowSteps& row, int barStart, int style, const GeneratorSettings& settings, GrooveRandom& stream);
void writeFillAndVariation (WorkRows& workRows, const GeneratorSettings& settings, const RowMask& keep, int bars);
void applyFill (Pattern& pattern, const GeneratorSettings& settings, uint32_t fillSeed, const RowMask& keep);
void generatePattern (Pattern& pattern, const GeneratorSettings& settings, const RowSeeds& rowSeeds, const RowMask& keep);
// The live pattern generated again for new settings: when the bar count grows, the rows the
// generator does not write (kept rows and the tracks) repeat their bars into the new ones first.
void regeneratePattern (Pattern& pattern, const GeneratorSettings& settings, const RowSeeds& rowSeeds, const RowMask& keep);
