#pragma once

#include "engine/PindrelProcessor.h"

// A four-bar 2-Step groove at density 80 and 130 BPM from fixed seeds, on a fresh pattern: the
// same groove on every run and build. The render regression pins and the benchmarks use it.
inline void fixedSeedGroove (PindrelProcessor& p)
{
    p.pattern = Pattern {};
    p.setParameterPlain (pn::ids::bars, 2.0f);
    p.setParameterPlain (pn::ids::density, 80.0f);
    p.currentBpm.store (130.0);
    for (int r = 0; r < pn::numRows; ++r)
        p.rowSeeds[(size_t) r] = 0x9e3779b9u * (uint32_t) (r + 1) + 12345u;
    p.fillSeed = p.varySeed = 0;
    p.regenerate();
}

// A dense four-bar groove on all twelve rows (tracks 9-12 as drum tracks) with the built-in
// kit sounds: every row on half of its sixteenths or more, rolls, ghost velocities, a low cut
// and drive on some rows, and the drum bus on.
inline void denseTwelveRowGroove (PindrelProcessor& p)
{
    p.pattern = Pattern {};
    p.pattern.bars = 4;
    p.pattern.inUse.fill (true);
    p.setParameterPlain ("bars", 2.0f);
    p.setParameterPlain ("bus_lowcut", 40.0f);
    p.setParameterPlain ("bus_glue", 60.0f);
    p.setParameterPlain ("bus_drive", 30.0f);
    p.currentBpm.store (130.0);

    for (int r = 0; r < pn::numRows; ++r)
    {
        auto& row = p.pattern.steps[(size_t) r];
        for (int j = 0; j < 64; ++j)
        {
            if ((j + r) % (r < 4 ? 3 : 2) != 0 && j % 4 != 0)
                continue;
            row[(size_t) j].velocity = (uint8_t) (50 + (j * 13 + r * 7) % 78);
            row[(size_t) j].rolls = (uint8_t) (j % 7 == 3 ? 3 : 1);
        }
        if (r % 4 == 1)
        {
            p.setParameterPlain (PindrelProcessor::getRowParameterId (r, "lowcut"), 200.0f);
            p.setParameterPlain (PindrelProcessor::getRowParameterId (r, "drive"), 20.0f);
        }
    }
}
