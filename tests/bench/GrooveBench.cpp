/*
 * Times pattern generation and the conversion of patterns into playback events, first apart and
 * then together for eight slots. Fixed settings, feel values and a dense pattern are built before
 * the timed loops start, so runs can be compared and that setup stays out of the measurement.
 * Where patterns are generated, the seed base advances with each call, which spreads the time over
 * many seeds instead of one.
 */
#include "engine/FeelRenderer.h"
#include "engine/GrooveGenerator.h"

#include <benchmark/benchmark.h>

namespace
{
GeneratorSettings benchSettings (int style)
{
    GeneratorSettings s;
    s.style = style;
    s.density = 0.7f;
    s.ghosts = 0.6f;
    s.rowGhosts.fill (-1.0f);
    s.skip = 0.6f;
    s.variation = 0.7f;
    s.bars = 4;
    s.varySeed = 0x2468ace1u;
    s.fillSeed = 0x13579bdfu;
    return s;
}

// Unsigned multiplication wraps at 2^32 and puts consecutive bases far apart: for row 0, base 1
// gives 2654435761 and base 2 gives 1013904226. Rows of one base differ by steps of 97.
RowSeeds benchSeeds (uint32_t base)
{
    RowSeeds seeds {};
    for (int r = 0; r < pn::numRows; ++r)
        seeds[(size_t) r] = base * 2654435761u + (uint32_t) r * 97u;
    return seeds;
}

FeelSettings benchFeel()
{
    FeelSettings f;
    f.swing = 0.64;
    f.humanize = 0.6f;
    // Repeats the 0.6 of humanize, giving 10.8 ms, so the two should change together.
    f.humanizeMs = 0.6 * 18.0;
    f.accent = 0.7f;
    f.tempo = 132.0;
    f.hasGroove = true;
    for (int i = 0; i < 16; ++i)
    {
        f.grooveVelocity[(size_t) i] = 0.8f + 0.02f * (float) i;
        f.grooveTiming[(size_t) i] = (i % 2 ? 0.1 : -0.05);
    }
    for (int r = 0; r < pn::numRows; ++r)
    {
        // Nudges run from -6 to 5 ms and the swing values cycle through -0.05, 0 and 0.05, so the
        // rows do not share one timing.
        f.rowNudgeMs[(size_t) r] = r - 6.0;
        f.rowSwing[(size_t) r] = (r % 3 - 1) * 0.05;
    }
    return f;
}

// Twelve rows at 1/32 over four bars, every step a hit and every third a roll:
// the processor's worst case short of every step rolling.
Pattern fullPattern()
{
    Pattern p;
    p.bars = 4;
    p.inUse.fill (true);
    p.division.fill (3);
    p.kind[11] = 1;
    for (int r = 0; r < pn::numRows; ++r)
        for (int j = 0; j < pn::maxSteps; ++j)
        {
            auto& s = p.steps[(size_t) r][(size_t) j];
            // Stays within 40 to 119, so no step ends up with velocity 0: row 2, step 12 gives 40
            // + 86 % 80 = 46.
            s.velocity = (uint8_t) (40 + (j * 7 + r) % 80);
            s.rolls = (uint8_t) (j % 3 == 0 ? 3 : 1);
            // Covers -1 to 1 in steps of 0.1; the offset below covers -4 to 4 in the same
            // repeating way.
            s.humanise = (float) ((j * 13 + r * 5) % 21 - 10) / 10.0f;
            s.length = 2;
            s.offset = (int8_t) ((j % 9) - 4);
            s.chance = (uint8_t) (j % 5 == 0 ? 60 : 100);
        }
    return p;
}
} // namespace

static void BM_GeneratePattern4Bars (benchmark::State& state)
{
    const auto settings = benchSettings ((int) state.range (0));
    const RowMask keep {};
    uint32_t base = 1;
    Pattern p;
    for (auto _ : state)
    {
        generatePattern (p, settings, benchSeeds (base++), keep);
        benchmark::DoNotOptimize (p);
    }
}
BENCHMARK (BM_GeneratePattern4Bars)->DenseRange (0, 4)->Unit (benchmark::kMicrosecond);

static void BM_RenderTwelveRows32ndWithRolls (benchmark::State& state)
{
    const Pattern p = fullPattern();
    const auto feel = benchFeel();
    const std::array<bool, pn::numRows> skip {};
    PlaybackEvents out;
    // Room for 12 rows of 128 steps with 3 roll hits each, reserved here to keep buffer growth out
    // of the timed loop.
    out.reserve (4608);
    for (auto _ : state)
    {
        renderPlaybackEvents (p, feel, skip, out);
        benchmark::DoNotOptimize (out.data());
    }
    state.counters["events"] = (double) out.size();
}
BENCHMARK (BM_RenderTwelveRows32ndWithRolls)->Unit (benchmark::kMicrosecond);

// What GENERATE costs: eight slots generated and rendered. Argument 0: the
// eight generated drum rows at 1/16; argument 1: the same plus four tracks at
// 1/32 with a hit on every step (every third a roll) in every slot.
static void BM_GenerateAndRenderEightSlots (benchmark::State& state)
{
    const bool withTracks = state.range (0) != 0;
    const auto settings = benchSettings (0);
    const auto feel = benchFeel();
    const RowMask keep {};
    const std::array<bool, pn::numRows> skip {};
    const Pattern tracks = fullPattern();

    std::array<Pattern, pn::numSlots> slots;
    std::array<PlaybackEvents, pn::numSlots> events;
    for (int s = 0; s < pn::numSlots; ++s)
    {
        auto& p = slots[(size_t) s];
        p = tracks;
        // Has to come before the loop below, which sets the track rows back to 3; the drum rows
        // stay at 1.
        p.division.fill (1);
        for (int r = pn::numDrumRows; r < pn::numRows; ++r)
        {
            p.division[(size_t) r] = 3;
            p.inUse[(size_t) r] = withTracks;
        }
        events[(size_t) s].reserve (4608);
    }

    uint32_t base = 1;
    size_t total = 0;
    for (auto _ : state)
    {
        // Cleared per iteration, so the counter reports the events of the last eight slots, not a
        // sum over the whole run.
        total = 0;
        for (int s = 0; s < pn::numSlots; ++s)
        {
            // Each slot takes its own base: 1 to 8 in the first iteration, 9 to 16 in the next.
            generatePattern (slots[(size_t) s], settings, benchSeeds (base++), keep);
            renderPlaybackEvents (slots[(size_t) s], feel, skip, events[(size_t) s]);
            total += events[(size_t) s].size();
        }
        benchmark::DoNotOptimize (total);
    }
    state.counters["events"] = (double) total;
}
BENCHMARK (BM_GenerateAndRenderEightSlots)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
