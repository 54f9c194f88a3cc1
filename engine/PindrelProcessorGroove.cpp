/*
 * Turns the groove model into event lists for the audio thread. Generating, filling, varying and
 * stepping through history change seeds and then call regenerate(), which makes the pattern and
 * ends in rebuildPlayback(); hand edits such as rotating a row change the steps and call
 * rebuildPlayback() themselves. That method renders the lists first and publishes them under
 * publishLock, then raises playbackDirty. The live groove sits in the pattern and row fields,
 * modelSlot names the slot it belongs to, and the other slots keep stored copies that switchSlot()
 * exchanges with it.
 */
#include "engine/PindrelProcessor.h"

#include <algorithm>
#include <cmath>

// Scales a 32-bit random value to 0..2147483646 by multiplying and keeping the high half:
// 2147483648 gives 1073741823. The product stays below 2^63, so it cannot overflow.
uint32_t randomSeed()
{
    // Each thread seeds a generator of its own on its first call, so callers share no state and
    // need no lock.
    thread_local juce::Random random = [] {
        juce::Random r;
        r.setSeedRandomly();
        return r;
    }();
    // The step through uint32_t matters: a negative int widened directly to 64 bits would be
    // sign-extended and leave the range.
    const auto value = (uint64_t) (uint32_t) random.nextInt();
    return (uint32_t) ((value * 2147483647ull) >> 32);
}

// Slot 0 followed by slot 1 with a fill reads "A B+Fill". A slot outside 0..7 is clamped, so the
// letter stays within A to H.
juce::String songChainToText (const std::vector<SongChainEntry>& chain)
{
    juce::StringArray words;
    for (const auto& entry : chain)
        words.add (juce::String::charToString ((juce::juce_wchar) ('A' + juce::jlimit (0, 7, entry.slot)))
                   + (entry.fill ? "+Fill" : ""));
    return words.joinIntoString (" ");
}

//==============================================================================
RowMask PindrelProcessor::getLockMask() const
{
    RowMask mask {};
    for (int r = 0; r < pn::numRows; ++r)
        mask[(size_t) r] = rowLocked[(size_t) r] || rowHeld[(size_t) r];
    return mask;
}

GeneratorSettings PindrelProcessor::makeGeneratorSettings() const
{
    return makeGeneratorSettings (readRenderControls());
}

// Takes the controls as an argument so that a caller can use one reading for the settings and for
// its own records, as regenerate() does.
GeneratorSettings PindrelProcessor::makeGeneratorSettings (const RenderControls& controls) const
{
    std::array<float, pn::numRows> amounts {};
    for (int r = 0; r < pn::numRows; ++r)
        amounts[(size_t) r] = rowGhostAmounts[(size_t) r].load();
    return generatorSettingsFor (controls, amounts, varySeed, fillSeed);
}

FeelSettings PindrelProcessor::makeFeelSettings() const
{
    return makeFeelSettings (readRenderControls());
}

FeelSettings PindrelProcessor::makeFeelSettings (const RenderControls& controls) const
{
    FeelSettings f;
    applyFeelControls (controls, f);
    // processBlock stores this tempo on the audio thread, and it can be 0 when the host's
    // transport is unusable.
    f.tempo = currentBpm.load();
    f.useHitOffsets = true;
    f.hasGroove = grooveReference.valid;
    if (grooveReference.valid)
    {
        f.grooveVelocity = grooveReference.velocityFactor;
        f.grooveTiming = grooveReference.timing;
    }
    return f;
}

//==============================================================================
void PindrelProcessor::generate()
{
    // The holds must be cleared before regenerate(), because getLockMask() counts a held row as
    // kept. Locked rows keep their seeds, and the history entry is pushed last so that it records
    // the new ones.
    const ModelChangeBatch batch (*this);
    rowHeld.fill (false);
    for (int r = 0; r < pn::numDrumRows; ++r)
        if (! rowLocked[(size_t) r])
            rowSeeds[(size_t) r] = randomSeed();
    fillSeed = 0;
    varySeed = 0;
    regenerate();
    pushHistory();
}

// The seed must be a reference to the processor's own fillSeed or varySeed, since regenerate()
// reads the members and not this argument. Tries up to eight seeds and returns true if the hits
// are still the same after the last, so true means nothing changed. The current history entry is
// updated in place on each try; no entry is added.
static bool retryUntilChanged (PindrelProcessor& p, uint32_t& seed)
{
    const Pattern before = p.pattern;
    bool equal = true;
    for (int tries = 0; tries < 8; ++tries)
    {
        // Setting the lowest bit keeps the seed from being 0, the value generate() resets both
        // seeds to.
        seed = randomSeed() | 1u;
        if (p.historyIndex >= 0 && p.historyIndex < (int) p.history.size())
        {
            auto& entry = p.history[(size_t) p.historyIndex];
            entry.fillSeed = p.fillSeed;
            entry.varySeed = p.varySeed;
        }
        p.regenerate();
        equal = before.hitsEqual (p.pattern);
        if (! equal)
            break;
    }
    return equal;
}

bool PindrelProcessor::fill()
{
    const ModelChangeBatch batch (*this);
    notifyModelChanged (pn::historyChanged);
    return retryUntilChanged (*this, fillSeed);
}

bool PindrelProcessor::vary()
{
    const ModelChangeBatch batch (*this);
    notifyModelChanged (pn::historyChanged);
    return retryUntilChanged (*this, varySeed);
}

// Expects fillSeed and varySeed to be set already. They are copied into the current history entry
// so that stepping away and back brings them back.
void PindrelProcessor::applyFillAndVarySeeds()
{
    const ModelChangeBatch batch (*this);
    notifyModelChanged (pn::historyChanged);
    if (historyIndex >= 0 && historyIndex < (int) history.size())
    {
        history[(size_t) historyIndex].fillSeed = fillSeed;
        history[(size_t) historyIndex].varySeed = varySeed;
    }
    regenerate();
}

void PindrelProcessor::regenerate()
{
    // One reading serves both the pattern and modelControls. A second reading could differ if a
    // parameter moved in between, and gatherPlaybackSources() would then pair the pattern with
    // settings it was not made with. modelControls must be set before rebuildPlayback() for the
    // same reason.
    const auto controls = readRenderControls();
    regeneratePattern (pattern, makeGeneratorSettings (controls), rowSeeds, getLockMask());
    modelControls = controls;
    rebuildPlayback();
    notifyModelChanged (pn::patternChanged);
}

//==============================================================================
void PindrelProcessor::pushHistory()
{
    // A new entry drops those ahead of the current one: with five entries and index 2, entries 3
    // and 4 go and the new one becomes index 3.
    if (historyIndex + 1 < (int) history.size())
        history.erase (history.begin() + (historyIndex + 1), history.end());

    HistoryEntry entry;
    entry.rowSeeds = rowSeeds;
    entry.fillSeed = fillSeed;
    entry.varySeed = varySeed;
    history.push_back (entry);

    if ((int) history.size() > pn::maxHistoryEntries)
        history.erase (history.begin());

    historyIndex = (int) history.size() - 1;
    notifyModelChanged (pn::historyChanged);
}

// Steps outside the history are ignored. Locked rows keep their present seeds, so the result can
// differ from the groove the entry was made with.
void PindrelProcessor::stepHistory (int delta)
{
    const int target = historyIndex + delta;
    if (target < 0 || target >= (int) history.size())
        return;

    const ModelChangeBatch batch (*this);
    notifyModelChanged (pn::historyChanged);
    historyIndex = target;
    const auto& entry = history[(size_t) target];
    for (int r = 0; r < pn::numDrumRows; ++r)
        if (! rowLocked[(size_t) r])
            rowSeeds[(size_t) r] = entry.rowSeeds[(size_t) r];
    fillSeed = entry.fillSeed;
    varySeed = entry.varySeed;
    regenerate();
}

juce::String PindrelProcessor::getHistoryName() const
{
    if (historyIndex >= 0 && historyIndex < (int) history.size())
        return history[(size_t) historyIndex].name;
    return {};
}

//==============================================================================
uint32_t PindrelProcessor::slotFillSeed (int slot) const
{
    const bool isModel = slot == modelSlot || slot < 0 || slot >= pn::numSlots;
    // The live slot's record in slots is not kept up to date, so its seed comes from rowSeeds.
    // With songFillSeed 0, slot 3 and a row seed of 1, the sum wraps to 2654435764 and the last
    // bit makes it 2654435765, so the result is never 0.
    const uint32_t r = isModel ? rowSeeds[0] : slots[(size_t) slot].rowSeeds[0];
    // Unsigned arithmetic wraps as the seed formula expects.
    return ((uint32_t) songFillSeed * 40503u + (uint32_t) slot - r * 1640531535u) | 1u;
}

// Everything the events are made from, with the feel parameters as they stand and the generator
// parameters the live pattern was made with.
void PindrelProcessor::gatherPlaybackSources (PlaybackSources& sources) const
{
    sources.controls = readRenderControls();
    sources.controls.takeGenerator (modelControls);
    sources.model = pattern;
    for (int s = 0; s < pn::numSlots; ++s)
    {
        const auto si = (size_t) s;
        // An unused slot plays the live pattern, so only used slots other than the live one need a
        // stored copy.
        sources.usesModel[si] = s == modelSlot || ! slots[si].used;
        if (! sources.usesModel[si])
            sources.stored[si] = getStoredSlotPattern (s);
        sources.needsFill[si] = false;
        sources.fillSeeds[si] = slotFillSeed (s);
    }
    for (const auto& entry : songChain)
        if (entry.fill && entry.slot >= 0 && entry.slot < pn::numSlots)
            sources.needsFill[(size_t) entry.slot] = true;
    sources.rowSeeds = rowSeeds;
    sources.keep = getLockMask();
    sources.fillSeed = fillSeed;
    sources.varySeed = varySeed;
    for (int r = 0; r < pn::numRows; ++r)
        sources.ghostAmounts[(size_t) r] = rowGhostAmounts[(size_t) r].load();
    sources.silent = getSilentRows();
    sources.feel = makeFeelSettings (sources.controls);
}

void PindrelProcessor::rebuildPlayback()
{
    auto& sources = *builtSources;
    gatherPlaybackSources (sources);

    // The audio thread makes its lists with the same calls when the parameters move.
    std::array<PlaybackEvents, pn::numSlots> events, fills;
    std::array<double, pn::numSlots> lengths {};
    EventSortScratch scratch;
    Pattern fillPattern;
    for (int s = 0; s < pn::numSlots; ++s)
    {
        events[(size_t) s].reserve (1024);
        fills[(size_t) s].reserve (1024);
        renderSlotEvents (sources, sources.model, s, sources.controls, sources.feel.tempo, events[(size_t) s], scratch);
        lengths[(size_t) s] = snapBars (sources.slotPattern (s, sources.model).bars) * 4.0;
        renderSlotFillEvents (sources, sources.model, s, sources.controls, sources.feel.tempo, fills[(size_t) s], fillPattern,
                              scratch);
    }

    // processBlock reads this when a row is auditioned: a pitched row gets a length of 0.35
    // seconds, about 16800 samples at 48 kHz, and other rows get -1.
    for (int r = 0; r < pn::numRows; ++r)
        rowPitched[(size_t) r].store (pattern.inUse[(size_t) r] && pattern.kind[(size_t) r] == 1);

    {
        // Rendering is finished by now, so the lock covers only copying. Lists, lengths, sources,
        // tempo and chain are written under one lock because they describe the same state.
        const juce::SpinLock::ScopedLockType lock (publishLock);
        for (int s = 0; s < pn::numSlots; ++s)
        {
            pendingEvents[(size_t) s] = events[(size_t) s];
            pendingFillEvents[(size_t) s] = fills[(size_t) s];
            pendingSlotBeats[(size_t) s] = lengths[(size_t) s];
        }
        pendingSources->assignFrom (sources);

        playbackBpm = sources.feel.tempo;
        // The count stays 0 outside song mode, even though songChain keeps its entries.
        pendingChainCount = 0;
        if (songMode.load())
            pn::forEachPlayedChainEntry (songChain, [this] (const SongChainEntry& entry, int position) {
                pendingChain[(size_t) position] = entry;
                pendingChainCount = position + 1;
                return true;
            });

        liveLengthBeats.store (snapBars (pattern.bars) * 4.0);
    }

    // Raised after the data is complete; raised earlier, it could announce lists that are still
    // being written.
    playbackDirty.store (true);
    // A rebuild follows every edit of the groove, also one made by hand without a notice.
    modelEdited.store (true);
}

//==============================================================================
PatternSlot PindrelProcessor::currentSlotRecord() const
{
    PatternSlot slot;
    slot.used = true;
    slot.pattern = pattern;
    slot.rowSeeds = rowSeeds;
    slot.locked = rowLocked;
    slot.held = rowHeld;
    slot.fillSeed = fillSeed;
    slot.varySeed = varySeed;
    return slot;
}

void PindrelProcessor::storeCurrentSlot()
{
    slots[(size_t) modelSlot] = currentSlotRecord();
}

// Which rows are in use and their kinds belong to the whole processor, not to a slot, so the live
// values replace those stored with the pattern. A slot out of range gives the live pattern.
Pattern PindrelProcessor::getStoredSlotPattern (int slot) const
{
    if (slot < 0 || slot >= pn::numSlots)
        return pattern;
    Pattern p = slots[(size_t) slot].pattern;
    p.inUse = pattern.inUse;
    p.kind = pattern.kind;
    return p;
}

Pattern PindrelProcessor::getSlotPattern (int slot) const
{
    if (slot != modelSlot && slot >= 0 && slot < pn::numSlots && slots[(size_t) slot].used)
        return getStoredSlotPattern (slot);
    return pattern;
}

Pattern PindrelProcessor::getSlotFillPattern (int slot) const
{
    Pattern p = getSlotPattern (slot);
    // The empty mask keeps no row, so the live pattern's locks do not apply to a slot's fill.
    applyFill (p, makeGeneratorSettings(), slotFillSeed (slot), RowMask {});
    return p;
}

void PindrelProcessor::switchSlot (int slot)
{
    if (slot < 0 || slot >= pn::numSlots || slot == modelSlot)
        return;

    const ModelChangeBatch batch (*this);
    notifyModelChanged (pn::rowsChanged | pn::slotsChanged);
    // Must run while modelSlot still names the slot being left, or the live groove would overwrite
    // the target's record.
    storeCurrentSlot();
    rowFocused.fill (false);

    auto& target = slots[(size_t) slot];
    const bool stored = target.used;
    if (stored)
    {
        const auto divisions = pattern.division;
        const auto inUse = pattern.inUse;
        const auto kinds = pattern.kind;
        pattern = target.pattern;
        pattern.inUse = inUse;
        pattern.kind = kinds;
        for (int r = 0; r < pn::numRows; ++r)
        {
            const auto ri = (size_t) r;
            // Divisions are shared by all slots too, so a row stored with another one is converted
            // to the present division. This has to happen before the new value is written, as the
            // conversion needs both.
            if (pattern.division[ri] != divisions[ri])
            {
                pattern.steps[ri] = convertRowDivision (pattern.steps[ri], pattern.division[ri], divisions[ri]);
                pattern.division[ri] = divisions[ri];
            }
        }
        rowSeeds = target.rowSeeds;
        rowLocked = target.locked;
        rowHeld = target.held;
        fillSeed = target.fillSeed;
        varySeed = target.varySeed;
    }

    modelSlot = slot;
    // The live fields now hold this groove, so the record no longer counts as used. If it was
    // unused before, the live pattern simply stays and the new slot begins as a copy of the one
    // left.
    target.used = false;
    currentSlot.store (slot);
    undoResetRequested.store (true);

    // The seeds in the history belong to the slot just left, so it restarts with one entry for
    // this slot.
    history.clear();
    historyIndex = -1;
    pushHistory();

    if (stored && getBars() != pattern.bars)
    {
        // A stored slot comes back as stored: the length follows its bar count (one change the
        // host sees), and the timer, its mirror set, does not take it for a new length.
        setParameterPlain (pn::ids::bars, pattern.bars == 1 ? 0.0f : (pattern.bars == 2 ? 1.0f : 2.0f));
        syncGeneratorMirrors();
        rebuildPlayback();
        notifyModelChanged (pn::patternChanged);
    }
    else if (getBars() != pattern.bars)
    {
        // An unused slot has no stored length to respect, so the pattern is made again at the
        // parameter's bar count.
        regenerate();
    }
    else
    {
        rebuildPlayback();
        notifyModelChanged (pn::patternChanged);
    }
}

// While something plays outside song mode, the request waits for processBlock, which switches at
// the next bar line: queued at beat 5.2, it takes effect at beat 8. Otherwise the request is
// withdrawn and the model switches here at once.
void PindrelProcessor::queueSlot (int slot)
{
    if (slot < 0 || slot >= pn::numSlots)
        return;

    const ModelChangeBatch batch (*this);
    notifyModelChanged (pn::slotsChanged);
    pendingSlot.store (slot);
    if (songMode.load() || (! playing.load() && ! previewPlaying.load()))
    {
        pendingSlot.store (-1);
        currentSlot.store (slot);
        switchSlot (slot);
    }
}

// Searches outwards and tries the lower slot first, so from slot 3 with 2 and 4 both used the
// answer is 2. Returns -1 if none is used.
int PindrelProcessor::findNearestUsedSlot (int slot) const
{
    for (int d = 1; d <= 7; ++d)
        for (int candidate : { slot - d, slot + d })
            if (candidate >= 0 && candidate < pn::numSlots && slots[(size_t) candidate].used)
                return candidate;
    return -1;
}

bool PindrelProcessor::clearSlot (int slot)
{
    if (slot < 0 || slot >= pn::numSlots)
        return false;

    const ModelChangeBatch batch (*this);
    if (slot == modelSlot)
    {
        // The live slot can be cleared only if another used slot can take over; if not, nothing
        // changes and the result is false.
        const int nearest = findNearestUsedSlot (slot);
        if (nearest < 0)
            return false;
        pendingSlot.store (-1);
        currentSlot.store (nearest);
        switchSlot (nearest);
        for (auto& entry : songChain)
            if (entry.slot == slot)
                entry.slot = nearest;
    }

    // Must follow switchSlot(), which stores the old groove in this very record. A chain entry
    // that still names a cleared slot plays the live pattern.
    slots[(size_t) slot] = PatternSlot {};
    rebuildPlayback();
    notifyModelChanged (pn::slotsChanged);
    return true;
}

void PindrelProcessor::setSongMode (bool on)
{
    // An empty chain is filled with the live slot four times, the last with a fill, so song mode
    // has something to play.
    if (on && songChain.empty())
    {
        for (int i = 0; i < 4; ++i)
            songChain.push_back ({ modelSlot, i == 3 });
    }
    songMode.store (on);
    if (! on)
        songPosition.store (-1);
    rebuildPlayback();
    notifyModelChanged (pn::slotsChanged);
}

double PindrelProcessor::getSongLengthBeats() const
{
    double beats = 0.0;
    for (const auto& entry : songChain)
        beats += 4.0 * snapBars (getSlotPattern (entry.slot).bars);
    return beats;
}

// Returns -1 for no playhead when the song is playing a slot other than the one shown, or when its
// position lies past the end of a chain that has since become shorter.
double PindrelProcessor::getGridPlayhead() const
{
    const int position = songPosition.load();
    if (position >= 0 && (position >= (int) songChain.size() || songChain[(size_t) position].slot != modelSlot))
        return -1.0;
    return playheadBeats.load();
}

//==============================================================================
void PindrelProcessor::rotateRow (int row, int n)
{
    if (row < 0 || row >= pn::numRows || n == 0)
        return;
    const int length = pattern.getRowLength (row);
    if (length < 2)
        return;

    // Brings n into 0..length-1, also when negative: with 16 steps, n = -1 gives k = 15 and moves
    // the row one step earlier, while n = 16 gives 0 and changes nothing. A positive n moves steps
    // later.
    const int k = ((n % length) + length) % length;
    auto& steps = pattern.steps[(size_t) row];
    std::rotate (steps.begin(), steps.begin() + (length - k), steps.begin() + length);
    rebuildPlayback();
    notifyModelChanged (pn::patternChanged);
}

void PindrelProcessor::duplicateRange (const juce::Array<int>& rows, double fromBeat, double toBeat, double offsetBeats)
{
    for (int row : rows)
    {
        if (row < 0 || row >= pn::numRows || pattern.kind[(size_t) row] == 1)
            continue;

        const int length = pattern.getRowLength (row);
        const double perBeat = stepsPerBar (pattern, row) / 4.0;
        // The small tolerance stops rounding noise just above a whole step from skipping it. At 16
        // steps per bar, beats 1 to 2 cover steps 4 to 7, with last exclusive, and an offset of
        // one beat copies them to steps 8 to 11.
        const int first = std::max (0, (int) std::ceil (perBeat * fromBeat - 0.000001));
        const int last = std::min (length, (int) std::ceil (perBeat * toBeat - 0.000001));
        if (first >= last)
            continue;
        const int shift = juce::roundToInt (perBeat * offsetBeats);
        if (shift == 0)
            continue;

        auto& steps = pattern.steps[(size_t) row];
        // Reading from a copy keeps overlapping ranges right: a shift shorter than the range would
        // otherwise reread steps already overwritten. Targets outside the row are dropped, not
        // wrapped.
        const RowSteps source = steps;
        for (int j = first; j < last; ++j)
        {
            const int target = j + shift;
            if (target >= 0 && target < length)
                steps[(size_t) target] = source[(size_t) j];
        }
        rebuildPlayback();
    }
    notifyModelChanged (pn::patternChanged);
}

//==============================================================================
void PindrelProcessor::focusRow (int row)
{
    if (row < 0 || row >= pn::numRows)
        return;
    if (rowFocused[(size_t) row])
    {
        clearRowFocus();
        return;
    }
    // Saved only when focus begins. With a focus active, rowLocked holds the locks the focus made,
    // and saving those would lose the user's own.
    if (! isAnyRowFocused())
        savedLocks = rowLocked;

    rowFocused.fill (false);
    rowFocused[(size_t) row] = true;
    for (int r = 0; r < pn::numRows; ++r)
        rowLocked[(size_t) r] = r != row;
    // A held row counts as kept in getLockMask(), so the focused row would stay unchanged without
    // this.
    rowHeld[(size_t) row] = false;
    focusLockSnapshot = rowLocked;
    notifyModelChanged (pn::rowsChanged);
}

void PindrelProcessor::clearRowFocus()
{
    // Without a focus there are no saved locks to give back.
    const bool wasFocused = isAnyRowFocused();
    rowFocused.fill (false);
    if (wasFocused)
        rowLocked = savedLocks;
    // Holds end on all rows, even if no row was focused.
    rowHeld.fill (false);
    notifyModelChanged (pn::rowsChanged);
}

// Adds or removes one row of a group, where focusRow() replaces the group. The first row goes
// through focusRow() so that the user's locks are saved.
void PindrelProcessor::toggleRowFocus (int row)
{
    if (row < 0 || row >= pn::numRows)
        return;

    if (! isAnyRowFocused())
    {
        focusRow (row);
        return;
    }

    const auto ri = (size_t) row;
    if (rowFocused[ri])
    {
        if (std::count (rowFocused.begin(), rowFocused.end(), true) == 1)
        {
            // The last focused row: focus ends and the user's own locks come back.
            clearRowFocus();
            return;
        }
        rowFocused[ri] = false;
        rowLocked[ri] = true;
    }
    else
    {
        rowFocused[ri] = true;
        rowLocked[ri] = false;
        rowHeld[ri] = false;
    }
    focusLockSnapshot = rowLocked;
    notifyModelChanged (pn::rowsChanged);
}

// A changed lock on an unfocused row means the locks were edited during focus. Focus then ends
// without restoring savedLocks, which would undo that edit. Focused rows are not compared.
void PindrelProcessor::dropFocusIfLocksChanged()
{
    if (! isAnyRowFocused())
        return;
    for (int r = 0; r < pn::numRows; ++r)
    {
        const auto ri = (size_t) r;
        if (! rowFocused[ri] && rowLocked[ri] != focusLockSnapshot[ri])
        {
            rowFocused.fill (false);
            notifyModelChanged (pn::rowsChanged);
            return;
        }
    }
}
