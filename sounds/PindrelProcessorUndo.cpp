/*
 * Keeps undo and redo as stacks of whole-state texts. The repeated update uses a cheap hash and an
 * edit flag to decide when writing the full text is worthwhile, and a text that differs from the
 * baseline puts the old baseline on the undo stack. Undo and redo pass the baseline to the
 * opposite stack, load a snapshot and take a new baseline from the result.
 */
#include "engine/PindrelProcessor.h"
#include "sounds/PluginState.h"

#include <cmath>

namespace
{
constexpr uint64_t fnvOffsetBasis = 14695981039346656037ull;
constexpr uint64_t fnvPrime = 1099511628211ull;
constexpr size_t maxUndoEntries = 100;

struct Fnv
{
    uint64_t h = fnvOffsetBasis;

    void add (uint64_t v) noexcept { h = (h ^ v) * fnvPrime; }
    void addSigned (int64_t v) noexcept { add ((uint64_t) v); }
    // Rounds to a fixed step, so with a scale of 1000000 the value 0.5 adds 500000 and differences
    // far below a millionth do not show.
    void addScaled (double v, double scale) noexcept { addSigned ((int64_t) std::nearbyint (v * scale)); }
    void addText (const juce::String& text) noexcept { add ((uint64_t) text.hashCode64()); }
};
} // namespace

uint64_t PindrelProcessor::stateHash() const
{
    Fnv f;
    for (auto* param : getParameters())
        f.addScaled (param->getValue(), 1000000.0);

    f.addSigned (pattern.bars);
    for (int r = 0; r < pn::numRows; ++r)
    {
        const auto ri = (size_t) r;
        f.add (pattern.inUse[ri] ? 1 : 0);
        f.add (pattern.kind[ri]);
        f.add (pattern.division[ri]);
        f.add (rowLocked[ri] ? 1 : 0);
        f.add (rowHeld[ri] ? 1 : 0);
        f.add (rowMuted[ri] ? 1 : 0);
        f.add (rowSolo[ri] ? 1 : 0);
        f.add (rowSeeds[ri]);
        f.addScaled (sampler.rowGain[ri].load(), 1000000.0);
        // The sample's address stands in for its audio, so a swapped sample shows without hashing
        // its content.
        f.add ((uint64_t) reinterpret_cast<uintptr_t> (sampler.rowSampleRaw[ri].load()));
        f.addText (rowNames[ri]);
        for (const auto& s : pattern.steps[ri])
        {
            f.add (s.velocity);
            f.add (s.rolls);
            f.addScaled (s.humanise, 1000000.0);
            f.addSigned (s.pitch);
            f.add (s.length);
            f.add (s.chance);
            f.addSigned (s.offset);
        }
    }

    f.addText (presetName);
    f.add (fillSeed);
    f.add (varySeed);
    f.addText (grooveReferenceName);
    f.add (grooveReference.valid ? 1 : 0);
    f.addScaled (grooveReference.swing, 10000.0);
    return f.h;
}

// Reports only work already flagged or pending; a change that the hash alone would reveal is not
// seen here.
bool PindrelProcessor::undoCheckDue() const noexcept
{
    return undoResetRequested.load() || modelEdited.load() || undoSettleCount > 0 || undoPending.isNotEmpty();
}

void PindrelProcessor::updateUndoHistory()
{
    if (undoResetRequested.exchange (false))
    {
        // The baseline holds every edit made so far.
        modelEdited.store (false);
        if (! undoStack.empty() || ! redoStack.empty())
            notifyModelChanged (pn::historyChanged);
        undoStack.clear();
        redoStack.clear();
        undoPending.clear();
        undoBaseline = stateAsXmlText();
        undoStateHash = stateHash();
        return;
    }

    ++undoTickCount;
    if (undoTickCount % 3 != 0)
        return;

    // An edit that a notice or a parameter announced is compared as text even where the hash
    // does not see it (the kit, ghost amounts, the groove's factors).
    const bool edited = modelEdited.exchange (false);
    const auto hash = stateHash();
    if (hash != undoStateHash || edited)
    {
        undoStateHash = hash;
        // The next ten checks, which are thirty calls, compare the text even if the hash stays
        // still, to catch changes that follow late.
        undoSettleCount = 10;
    }
    else if (undoSettleCount > 0)
    {
        --undoSettleCount;
    }
    else if (undoPending.isEmpty() && undoTickCount % 90 != 0)
    {
        return;
    }

    const auto text = stateAsXmlText();
    if (text == undoBaseline)
    {
        undoPending.clear();
    }
    else if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
    {
        // While a mouse button is down nothing is recorded, so a whole drag becomes one undo
        // entry.
        undoPending = text;
    }
    else
    {
        undoStack.push_back (undoBaseline);
        if (undoStack.size() > maxUndoEntries)
            undoStack.erase (undoStack.begin());
        redoStack.clear();
        undoBaseline = text;
        undoPending.clear();
        notifyModelChanged (pn::historyChanged);
    }
}

void PindrelProcessor::restoreSnapshot (const juce::String& snapshot)
{
    const ModelChangeBatch batch (*this);
    notifyModelChanged (pn::historyChanged);
    // Focus and its lock copies are not part of the snapshot, so they are put back after the load.
    const auto focused = rowFocused;
    const auto focusLocks = focusLockSnapshot;
    const auto userLocks = savedLocks;

    if (const auto xml = pn::parseStateXml (snapshot))
        readState (juce::ValueTree::fromXml (*xml), false);

    rowFocused = focused;
    focusLockSnapshot = focusLocks;
    savedLocks = userLocks;
    dropFocusIfLocksChanged();

    // Taken from the model, not from the snapshot: if a sample file has vanished the two differ,
    // and the next check would record an edit and clear the redo stack.
    undoBaseline = stateAsXmlText();
    undoPending.clear();
}

void PindrelProcessor::undo()
{
    const auto text = stateAsXmlText();
    // An edit not yet recorded is recorded first. With baseline A and model B, A goes on the undo
    // stack and B becomes the baseline; then B moves to the redo stack and A is loaded.
    if (text != undoBaseline)
    {
        undoStack.push_back (undoBaseline);
        redoStack.clear();
        undoBaseline = text;
    }
    if (undoStack.empty())
        return;

    redoStack.push_back (undoBaseline);
    const auto snapshot = undoStack.back();
    undoStack.pop_back();
    restoreSnapshot (snapshot);
}

void PindrelProcessor::redo()
{
    // Redo is refused after an unrecorded edit, because its snapshots no longer follow from the
    // present state.
    if (redoStack.empty() || stateAsXmlText() != undoBaseline)
        return;

    undoStack.push_back (undoBaseline);
    const auto snapshot = redoStack.back();
    redoStack.pop_back();
    restoreSnapshot (snapshot);
}
