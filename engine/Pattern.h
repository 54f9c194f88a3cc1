#pragma once

#include <array>
#include <cstdint>
#include <juce_core/juce_core.h>

namespace pn
{
constexpr int numRows = 12;
constexpr int numDrumRows = 8;
constexpr int maxSteps = 128;
constexpr int numSlots = 8;
constexpr int maxChainEntries = 16;
constexpr int maxHistoryEntries = 64;
} // namespace pn

// One grid cell.
struct Step
{
    uint8_t velocity = 0;  // 0 = no hit
    uint8_t rolls = 1;     // 1-3 strokes
    float humanise = 0.0f; // -1..1
    int8_t pitch = 0;      // semitones, -36..36
    uint8_t length = 1;    // steps, 1-128
    uint8_t chance = 100;  // percent, 1-100
    int8_t offset = 0;     // ms, -20..20

    bool operator== (const Step& o) const noexcept
    {
        return velocity == o.velocity && rolls == o.rolls && humanise == o.humanise && pitch == o.pitch && length == o.length
               && chance == o.chance && offset == o.offset;
    }
    bool operator!= (const Step& o) const noexcept { return ! operator== (o); }
};

using RowSteps = std::array<Step, pn::maxSteps>;

// Division codes: 0 = 1/8, 1 = 1/16, 2 = 1/16T, 3 = 1/32; anything else reads as 1/16.
int stepsPerBarForDivision (int division) noexcept;
int stepsPerBeatForDivision (int division) noexcept;

// Bars snap to the legal values 1, 2 and 4 (nearest; ties go up).
int snapBars (int bars) noexcept;

struct Pattern
{
    int bars = 2;
    std::array<RowSteps, pn::numRows> steps {};
    std::array<uint8_t, pn::numRows> division {};
    std::array<bool, pn::numRows> inUse {};
    std::array<uint8_t, pn::numRows> kind {}; // 0 drum, 1 pitched "Bass"

    Pattern() noexcept;

    // Bars x steps per bar of the row, never more than 128 whatever bars holds.
    int getRowLength (int row) const noexcept;
    void insertHit (int row, int step, int length, int pitch, int velocity) noexcept;
    bool hitsEqual (const Pattern& other) const noexcept;

    bool operator== (const Pattern& o) const noexcept
    {
        return bars == o.bars && steps == o.steps && division == o.division && inUse == o.inUse && kind == o.kind;
    }
};

int stepsPerBar (const Pattern& pattern, int row) noexcept;

RowSteps convertRowDivision (const RowSteps& steps, int fromDivision, int toDivision) noexcept;

// Index of the hit whose length covers the step, or -1.
int findHitCoveringStep (const Pattern& pattern, int row, int step) noexcept;

struct PatternSlot
{
    bool used = false;
    Pattern pattern;
    std::array<uint32_t, pn::numRows> rowSeeds {};
    std::array<bool, pn::numRows> locked {};
    std::array<bool, pn::numRows> held {};
    uint32_t fillSeed = 0;
    uint32_t varySeed = 0;
};

struct SongChainEntry
{
    int slot = 0;
    bool fill = false;

    bool operator== (const SongChainEntry& o) const noexcept { return slot == o.slot && fill == o.fill; }
};

namespace pn
{
// The song as it plays and exports: the first maxChainEntries entries of the chain that name a
// slot, in order. Calls visit (entry, position) for each, position counting them from 0, until
// visit returns false. Allocates nothing.
template <typename Chain, typename Visit>
void forEachPlayedChainEntry (const Chain& chain, Visit&& visit)
{
    int position = 0;
    for (const auto& entry : chain)
    {
        if (position >= maxChainEntries)
            return;
        if (entry.slot < 0 || entry.slot >= numSlots)
            continue;
        if (! visit (entry, position++))
            return;
    }
}
} // namespace pn

struct HistoryEntry
{
    std::array<uint32_t, pn::numRows> rowSeeds {};
    uint32_t fillSeed = 0;
    uint32_t varySeed = 0;
    juce::String name;
};
