#include "engine/PindrelProcessor.h"

#include "sounds/BuiltInFeels.h"

void PindrelProcessor::applyFeel (int index)
{
    const auto& feels = builtInFeels();
    if (index < 0 || index >= (int) feels.size())
        return;
    const auto& feel = feels[(size_t) index];

    setParameterPlain ("style", (float) feel.style);
    setParameterPlain ("bars", (float) feel.length);
    setParameterPlain ("swing", feel.swing);
    setParameterPlain ("density", feel.density);
    setParameterPlain ("ghosts", feel.ghosts);
    for (int r = 0; r < pn::numRows; ++r)
        rowGhostAmounts[(size_t) r].store (r == 1 || r == 3 ? feel.ghosts : 0.0f);
    setParameterPlain ("skip", feel.skip);
    setParameterPlain ("variation", feel.variation);
    setParameterPlain ("humanize", feel.humanize);
    setParameterPlain ("accent", feel.accent);
    setParameterPlain ("tempo", (float) getDefaultTempoForStyle (feel.style));

    // The timer must not take these for a style change (which would reset swing and tempo)
    // or a generator change; generate() below makes the new groove.
    syncGeneratorMirrors();

    for (int r = 0; r < pn::numDrumRows; ++r)
    {
        const auto ri = (size_t) r;
        rowLocked[ri] = rowMuted[ri] = rowSolo[ri] = rowHeld[ri] = false;
    }

    presetName = feel.name;
    presetFile.clear();
    generate();
}
