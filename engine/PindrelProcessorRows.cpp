/*
 * Works out which rows are silent and what they are called, and adds or copies tracks. Rows from
 * numDrumRows up are a fixed pool: a track exists while its inUse flag is set, and addTrack claims
 * the first free row. duplicateRow builds on addTrack and then overwrites the fresh row's
 * defaults, so its copying must follow that call.
 */
#include "engine/PindrelProcessor.h"

juce::String PindrelProcessor::getRowName (int row) const
{
    if (row < 0 || row >= pn::numRows)
        return {};
    if (row >= pn::numDrumRows && rowNames[(size_t) row].isNotEmpty())
        return rowNames[(size_t) row];
    return pn::rowDisplayNames()[row];
}

bool PindrelProcessor::isRowSilent (int row) const
{
    if (row < 0 || row >= pn::numRows)
        return true;
    return getSilentRows()[(size_t) row];
}

// Mute beats solo: a row that is both stays silent. A solo left on a row not in use doesn't count,
// so it can't silence the others.
RowMask PindrelProcessor::getSilentRows() const
{
    bool anySolo = false;
    for (int r = 0; r < pn::numRows; ++r)
        anySolo = anySolo || (pattern.inUse[(size_t) r] && rowSolo[(size_t) r]);

    RowMask silent {};
    for (int r = 0; r < pn::numRows; ++r)
        silent[(size_t) r] = ! pattern.inUse[(size_t) r] || rowMuted[(size_t) r] || (anySolo && ! rowSolo[(size_t) r]);
    return silent;
}

bool PindrelProcessor::isAnyRowFocused() const
{
    for (auto f : rowFocused)
        if (f)
            return true;
    return false;
}

int PindrelProcessor::addTrack (int kind)
{
    int row = -1;
    for (int r = pn::numDrumRows; r < pn::numRows; ++r)
        if (! pattern.inUse[(size_t) r])
        {
            row = r;
            break;
        }
    if (row < 0)
        return -1;

    const ModelChangeBatch batch (*this);
    notifyModelChanged (pn::patternChanged | pn::rowsChanged | pn::soundsChanged);
    const auto ri = (size_t) row;
    pattern.kind[ri] = (uint8_t) (kind == 1 ? 1 : 0);
    pattern.division[ri] = 1;
    juce::Random random;
    random.setSeedRandomly();
    for (auto& step : pattern.steps[ri])
    {
        step = Step {};
        // nextFloat stays below 1, so the result runs from -1 to just under 1; 0.25 becomes -0.5.
        step.humanise = random.nextFloat() * 2.0f - 1.0f;
    }

    rowHeld[ri] = rowSolo[ri] = rowMuted[ri] = rowLocked[ri] = false;
    sampler.rowGain[ri].store (1.0f);

    const juce::String base = kind == 1 ? "Bass" : "Drum";
    juce::String name = base;
    // With Bass and Bass 2 taken, this ends at Bass 3. The new row isn't marked in use yet, so a
    // name left from its earlier use can't clash.
    for (int n = 2;; ++n)
    {
        bool taken = false;
        for (int t = pn::numDrumRows; t < pn::numRows; ++t)
            if (pattern.inUse[(size_t) t] && rowNames[(size_t) t] == name)
                taken = true;
        if (! taken)
            break;
        name = base + " " + juce::String (n);
    }
    rowNames[ri] = name;
    pattern.inUse[ri] = true;

    // Each slot holds its own pattern, so steps left there by an earlier track on this row must be
    // cleared too.
    for (auto& slot : slots)
    {
        slot.pattern.steps[ri] = RowSteps {};
        slot.pattern.division[ri] = 1;
    }

    useBuiltInSound (row);
    resetRowParameters (row);
    rebuildPlayback();
    return row;
}

int PindrelProcessor::duplicateRow (int row)
{
    if (row < 0 || row >= pn::numRows || ! pattern.inUse[(size_t) row])
        return -1;

    const ModelChangeBatch batch (*this);
    const int newRow = addTrack (pattern.kind[(size_t) row] == 1 ? 1 : 0);
    if (newRow < 0)
        return -1;

    const auto src = (size_t) row;
    const auto dst = (size_t) newRow;
    for (auto& slot : slots)
    {
        slot.pattern.steps[dst] = slot.pattern.steps[src];
        slot.pattern.division[dst] = slot.pattern.division[src];
    }
    pattern.steps[dst] = pattern.steps[src];
    pattern.division[dst] = pattern.division[src];

    sampler.setRowSample (newRow, sampler.getRowSample (row));
    sampler.rowGain[dst].store (sampler.rowGain[src].load());
    manualRoot[dst] = manualRoot[src];
    manualRootSource[dst] = manualRootSource[src];

    // Values are copied in the host's 0 to 1 range. Mute, solo and lock stay off, as addTrack left
    // them.
    for (const auto& suffix : rowParameterSuffixes())
        if (auto* from = parameters.getParameter (getRowParameterId (row, suffix)))
            if (auto* to = parameters.getParameter (getRowParameterId (newRow, suffix)))
                to->setValueNotifyingHost (from->getValue());

    const juce::String base = getRowName (row);
    juce::String name;
    // Counting starts at 2 because the source keeps the bare name: copying Bass gives Bass 2, and
    // copying Bass 2 gives Bass 2 2 if that is free.
    for (int n = 2;; ++n)
    {
        name = base + " " + juce::String (n);
        bool taken = false;
        for (int r = 0; r < pn::numRows && ! taken; ++r)
        {
            if (r == newRow || (r >= pn::numDrumRows && ! pattern.inUse[(size_t) r]))
                continue;
            taken = getRowName (r) == name;
        }
        if (! taken)
            break;
    }
    rowNames[dst] = name;

    rebuildPlayback();
    return newRow;
}
