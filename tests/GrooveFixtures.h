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
