/*
 * Applies one built-in feel by index: it writes the feel's values into the parameters, clears the
 * drum rows' flags, takes the feel's name as the preset name and generates a new groove.
 */
#include "engine/PindrelProcessor.h"

#include "sounds/BuiltInFeels.h"

void PindrelProcessor::applyFeel (int index)
{
    const auto& feels = builtInFeels();
    if (index < 0 || index >= (int) feels.size())
        return;
    const auto& feel = feels[(size_t) index];
    const ModelChangeBatch batch (*this);
    notifyModelChanged (pn::presetChanged);

    setParameterPlain (pn::ids::style, (float) feel.style);
    setParameterPlain (pn::ids::bars, (float) feel.length);
    setParameterPlain (pn::ids::swing, feel.swing);
    setParameterPlain (pn::ids::density, feel.density);
    setParameterPlain (pn::ids::ghosts, feel.ghosts);
    // A row that doesn't follow the ghosts control is set to 0, so it keeps nothing of an earlier
    // amount.
    for (int r = 0; r < pn::numRows; ++r)
        rowGhostAmounts[(size_t) r].store (pn::rowFollowsGhostsControl (r) ? feel.ghosts : 0.0f);
    setParameterPlain (pn::ids::skip, feel.skip);
    setParameterPlain (pn::ids::variation, feel.variation);
    setParameterPlain (pn::ids::humanize, feel.humanize);
    setParameterPlain (pn::ids::accent, feel.accent);
    setParameterPlain (pn::ids::tempo, (float) getDefaultTempoForStyle (feel.style));

    // The timer must not take these for a style change (which would reset swing and tempo)
    // or a generator change; generate() below makes the new groove.
    syncGeneratorMirrors();

    for (int r = 0; r < pn::numDrumRows; ++r)
    {
        const auto ri = (size_t) r;
        rowLocked[ri] = rowMuted[ri] = rowSolo[ri] = rowHeld[ri] = false;
    }

    presetName = feel.name;
    // A feel has no file. With the path empty, currentPresetFile() goes by the name alone.
    presetFile.clear();
    generate();
}
