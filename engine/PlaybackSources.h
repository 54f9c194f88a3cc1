#pragma once

#include "engine/FeelRenderer.h"
#include "engine/GrooveGenerator.h"
#include "engine/ParameterIds.h"
#include "engine/Pattern.h"

#include <array>
#include <atomic>

// The generator and feel parameters as the playback events are made from them: the values the
// parameters hold, style as its index 0-4 and bars as the count 1, 2 or 4.
struct RenderControls
{
    int32_t style = 0;
    int32_t bars = 2;
    float density = 0.0f, ghosts = 0.0f, skip = 0.0f, variation = 0.0f;
    float swing = 0.0f, humanize = 0.0f, accent = 0.0f;
    std::array<float, pn::numRows> rowSwing {}, rowNudge {};

    // Bit for bit, so that a parameter a host left at NaN does not count as moving in every block.
    bool sameGenerator (const RenderControls& other) const noexcept;
    bool sameFeel (const RenderControls& other) const noexcept;
    // Takes the other's generator part (style, bars, density, ghosts, skip, variation).
    void takeGenerator (const RenderControls& other) noexcept;
};

// The style index and bar count a parameter value stands for (a NaN counts as the first choice).
int styleFromValue (float value) noexcept;
int barsFromValue (float value) noexcept;

// The current values of the parameters RenderControls holds, readable on any thread.
struct RenderControlValues
{
    std::array<std::atomic<float>*, pn::numGeneratorControls> generator {};
    std::array<std::atomic<float>*, pn::numRows> rowSwing {}, rowNudge {};

    RenderControls read() const noexcept;
};

// Everything the playback events of the eight slots are made from besides the parameters, as the
// message thread published it, so that the audio thread can make them again when a parameter
// moves: the live pattern (before the audio thread regenerates it), the stored slots' patterns,
// the generator's other inputs and the feel's groove reference.
struct PlaybackSources
{
    // The parameters the published events belong to: the generator part the live pattern was
    // generated with, the feel part the events were rendered with.
    RenderControls controls;
    Pattern model;
    // A slot that is being edited or holds nothing plays the live pattern; the others their own.
    std::array<bool, pn::numSlots> usesModel {};
    std::array<Pattern, pn::numSlots> stored;
    // Slots whose fill variant the song chain plays, with the seed of each fill.
    std::array<bool, pn::numSlots> needsFill {};
    std::array<uint32_t, pn::numSlots> fillSeeds {};
    RowSeeds rowSeeds {};
    RowMask keep {}; // rows the generator leaves alone: locked or held
    uint32_t fillSeed = 0, varySeed = 0;
    std::array<float, pn::numRows> ghostAmounts {}; // percent, per row
    RowMask silent {};
    // The groove reference and hit offsets; its parameter part and tempo are set for each render.
    FeelSettings feel;

    // Copies another's content; a stored pattern only where a slot plays it. Allocation-free.
    void assignFrom (const PlaybackSources& other) noexcept;
    const Pattern& slotPattern (int slot, const Pattern& livePattern) const noexcept;
};

// The generator's inputs for these controls. Rows that follow the Ghosts control take its value
// once it differs from the one the sources were published with, as the processor's timer spreads it.
GeneratorSettings generatorSettingsFor (const PlaybackSources& sources, const RenderControls& controls) noexcept;
GeneratorSettings generatorSettingsFor (const RenderControls& controls, const std::array<float, pn::numRows>& ghostAmounts,
                                        uint32_t varySeed, uint32_t fillSeed) noexcept;
// Sets the feel's parameter part from the controls.
void applyFeelControls (const RenderControls& controls, FeelSettings& feel) noexcept;

// The live pattern for other generator controls: the published one itself while they are the
// ones it was generated with, else regenerated from it.
void livePatternFor (const PlaybackSources& sources, const RenderControls& controls, Pattern& out) noexcept;

// A slot's events, and its fill variant's (empty when the chain plays none), timed at the tempo.
// The fill's pattern is built in `scratch`. Allocation-free while `out` has room for every hit.
void renderSlotEvents (const PlaybackSources& sources, const Pattern& livePattern, int slot, const RenderControls& controls,
                       double tempo, PlaybackEvents& out, EventSortScratch& sortScratch);
void renderSlotFillEvents (const PlaybackSources& sources, const Pattern& livePattern, int slot, const RenderControls& controls,
                           double tempo, PlaybackEvents& out, Pattern& scratch, EventSortScratch& sortScratch);
