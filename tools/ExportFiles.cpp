// Exports a fixed groove for a check by outside readers (tools/check-export-files.py):
//   pindrel_exportfiles <parent folder>
// runs EXPORT ALL without baked swing into the parent folder and prints the folder it made.
//
// The groove, two bars at 130 bpm and 48 kHz, straight, without humanize or accent:
//   Kick        steps 0, 8, 16, 24 at velocities 100, 80, 100, 80
//   Closed Hat  steps 2, 6, ..., 30 at velocity 90
//   Perc        step 31 at velocity 100, a roll of three
//   Bass (9)    step 4 for 2 steps at pitch -24, velocity 100; step 20 for 4 steps at pitch -12, velocity 64
#include "engine/PindrelProcessor.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: pindrel_exportfiles <parent folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File parent (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    if (! parent.isDirectory())
    {
        std::cerr << "not a folder: " << parent.getFullPathName() << "\n";
        return 2;
    }

    juce::File folder;
    {
        PindrelProcessor p;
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
        p.rowNames[8] = "Bass";
        p.pattern.insertHit (8, 4, 2, -24, 100);
        p.pattern.insertHit (8, 20, 4, -12, 64);

        folder = p.exportAll (parent, false);
    }

    if (folder == juce::File())
    {
        std::cerr << "export failed\n";
        return 1;
    }
    std::cout << folder.getFullPathName() << "\n";
    return 0;
}
