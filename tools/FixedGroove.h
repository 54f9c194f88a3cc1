#pragma once

// The fixed groove the export checks read back (tools/check-export-files.py), two bars at 130 bpm
// and 48 kHz, straight, without humanize or accent:
//   Kick        steps 0, 8, 16, 24 at velocities 100, 80, 100, 80
//   Closed Hat  steps 2, 6, ..., 30 at velocity 90
//   Perc        step 31 at velocity 100, a roll of three
//   Track 9     a bass track (named by the caller): step 4 for 2 steps at pitch -24, velocity 100;
//               step 20 for 4 steps at pitch -12, velocity 64

#include "engine/PindrelProcessor.h"

inline void setUpFixedGroove (PindrelProcessor& p, const juce::String& bassName)
{
    p.setParameterPlain (pn::ids::swing, 50.0f);
    p.setParameterPlain (pn::ids::humanize, 0.0f);
    p.setParameterPlain (pn::ids::accent, 50.0f);
    p.setParameterPlain (pn::ids::volume, 0.0f);
    p.currentBpm.store (130.0);

    p.pattern = Pattern {};
    auto hit = [&p] (int row, int step, int velocity) -> Step& {
        auto& s = p.pattern.steps[(size_t) row][(size_t) step];
        s.velocity = (uint8_t) velocity;
        return s;
    };
    for (int k = 0; k < 4; ++k)
        hit (0, k * 8, k % 2 == 0 ? 100 : 80);
    for (int step = 2; step < 32; step += 4)
        hit (4, step, 90);
    hit (7, 31, 100).rolls = 3;

    p.pattern.inUse[8] = true;
    p.pattern.kind[8] = 1;
    p.rowNames[8] = bassName;
    p.pattern.insertHit (8, 4, 2, -24, 100);
    p.pattern.insertHit (8, 20, 4, -12, 64);
}
