#pragma once

#include "engine/FeelRenderer.h"
#include "engine/SamplerEngine.h"

#include <cstdint>
#include <memory>

// A sampler playing a loop's events as the offline render hears them: the loop twice in a row,
// the second pass being the loop and the first giving it the tails that ring into its start.
// Samples count from the first pass's start; a render may begin at any of them and goes on in
// blocks from there.
class LoopSampler
{
public:
    static constexpr int blockSize = 256;

    // The events (sorted by time) and the closed-hat hits that choke the open hat without
    // sounding, both of one pass, stay owned by the caller.
    LoopSampler (std::unique_ptr<SamplerEngine> engine, const PlaybackEvents& events, const PlaybackEvents& chokes, double loopBeats,
                 double samplesPerBeat);

    // Starts the render anew so that from sample `at` on it sounds as a render from the first
    // pass's start: from the latest point before `at` that no earlier voice sounds at (or from 0)
    // it follows the voices, whose starts, steals, fades and glides bear on later ones, and it
    // renders their sound from one voice length (the longest the events' voices can sound, with
    // a block to spare) before `at`, or from that point when it is later.
    void startBefore (int64_t at) noexcept;
    int64_t position() const noexcept { return handed; }

    // Renders from position() up to `end`: the samples into left and right (overwritten, from
    // their first element on), or dropped when left is null. Silence before the sound begins.
    void render (int64_t end, float* left, float* right) noexcept;

private:
    int64_t sampleOf (int cycle, double time) const noexcept;
    // The next block of the grid into left and right: its sound, or silence before heardFrom.
    void renderBlock (float* left, float* right) noexcept;

    std::unique_ptr<SamplerEngine> engine;
    const PlaybackEvents& events;
    const PlaybackEvents& chokes;
    double loopBeats, samplesPerBeat;
    int64_t chokeAfter;
    // Where the voices begin to sound; before it they only advance.
    int64_t heardFrom = 0;
    // The next sample to hand out; the block before the engine's clock is held until it is.
    int64_t handed = 0;
    // The next event and choke of each pass.
    size_t nextEvent[2] = { 0, 0 }, nextChoke[2] = { 0, 0 };
    RowBuffers buffers;
    float held[2][blockSize] {};
};
