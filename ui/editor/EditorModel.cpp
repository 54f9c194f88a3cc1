/*
 * Stands between the editor window and the processor: the window asks here, and the calls go on to
 * the processor, its pattern, its sampler or the free preset functions. Many row methods check the
 * row first and answer with a neutral value, or do nothing, when it is out of range. Some writes
 * finish by rebuilding playback and notifying listeners, while others only store a value and leave
 * both to the caller, so look at the body before adding a call. The larger edits, such as
 * rerolling a row, replacing the song chain or removing a track, depend on the order of their
 * steps.
 */
#include "ui/editor/EditorModel.h"

#include "engine/FileChecks.h"
#include "engine/PindrelProcessor.h"
#include "sounds/BuiltInFeels.h"
#include "sounds/BuiltInKits.h"
#include "sounds/PluginState.h"
#include "sounds/Presets.h"
#include "ui/editor/PindrelEditor.h"

// The processor is built below the window; its editor factory lives with the
// window, here, in the one window file that sees the processor.
juce::AudioProcessorEditor* PindrelProcessor::createEditor()
{
    // JUCE takes ownership of the returned editor and deletes it when the window closes, hence the
    // bare new.
    return new PindrelEditor (*this);
}

namespace
{
bool validRow (int row) noexcept
{
    // Rows run from 0 to numRows - 1, the drum rows first and the added tracks from numDrumRows
    // on.
    return row >= 0 && row < pn::numRows;
}
size_t index (int row) noexcept
{
    // Only a cast, without a check: a row of -1 would become a huge index, so validRow or an
    // equivalent test has to come first.
    return (size_t) row;
}
} // namespace

EditorModel::EditorModel (PindrelProcessor& p)
    : processor (p)
{
}

juce::AudioProcessor& EditorModel::asAudioProcessor (PindrelProcessor& p) noexcept
{
    return p;
}

//==============================================================================
juce::AudioProcessor& EditorModel::audioProcessor() noexcept
{
    return processor;
}
juce::AudioProcessorValueTreeState& EditorModel::parameters() noexcept
{
    return processor.parameters;
}
juce::AudioProcessor::WrapperType EditorModel::wrapperType() const noexcept
{
    return processor.wrapperType;
}

bool EditorModel::isStandalone() const noexcept
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

bool EditorModel::isKnownPluginHost() const noexcept
{
    // An undefined wrapper counts neither as standalone nor as a known host, so this is not the
    // plain opposite of isStandalone().
    return processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone
           && processor.wrapperType != juce::AudioProcessor::wrapperType_Undefined;
}

juce::RangedAudioParameter* EditorModel::findParameter (const juce::String& id) const
{
    // Gives null for an id that no parameter has, so callers test the result as setRowTune does.
    return processor.parameters.getParameter (id);
}

juce::String EditorModel::rowParameterId (int row, const juce::String& suffix)
{
    // A row out of range yields the id of row 0, not an empty id. A caller that wants such a row
    // refused has to check it beforehand.
    return PindrelProcessor::getRowParameterId (validRow (row) ? row : 0, suffix);
}

//==============================================================================
void EditorModel::setOnModelChanged (std::function<void()> callback)
{
    // There is room for one callback: setting another replaces it, and an empty one removes it.
    // The listeners below are registered separately.
    processor.onModelChanged = std::move (callback);
}
void EditorModel::addModelListener (pn::ModelListener* listener)
{
    processor.addModelListener (listener);
}
void EditorModel::removeModelListener (pn::ModelListener* listener)
{
    processor.removeModelListener (listener);
}
void EditorModel::notifyModelChanged (uint32_t changeMask)
{
    // The mask combines flags with |, as in patternChanged | rowsChanged, so one call can announce
    // several kinds of change.
    processor.notifyModelChanged (changeMask);
}

juce::uint32 EditorModel::now() const
{
    return processor.millisecondClock.now();
}

//==============================================================================
const Pattern& EditorModel::pattern() const noexcept
{
    return processor.pattern;
}
void EditorModel::setRowSteps (int row, const RowSteps& steps) noexcept
{
    // Writes into the live pattern and nothing more: playback is not rebuilt and no listener hears
    // of it, so a caller follows up with rebuildPlayback() and notifyModelChanged() as needed.
    if (validRow (row))
        processor.pattern.steps[index (row)] = steps;
}
int EditorModel::bars() const
{
    return processor.pattern.bars;
}

bool EditorModel::isRowInUse (int row) const noexcept
{
    return validRow (row) && processor.pattern.inUse[index (row)];
}

int EditorModel::rowKind (int row) const noexcept
{
    return validRow (row) ? (int) processor.pattern.kind[index (row)] : 0;
}

int EditorModel::rowDivision (int row) const noexcept
{
    // The fallback of 1 is the same division that removeTrack gives to a row it clears.
    return validRow (row) ? (int) processor.pattern.division[index (row)] : 1;
}

juce::String EditorModel::rowName (int row) const
{
    return processor.getRowName (row);
}
RowMask EditorModel::lockedRows() const noexcept
{
    return processor.rowLocked;
}

bool EditorModel::isRowLocked (int row) const noexcept
{
    return validRow (row) && processor.rowLocked[index (row)];
}

void EditorModel::setRowLocked (int row, bool locked)
{
    if (! validRow (row))
        return;
    processor.rowLocked[index (row)] = locked;
    // Setting the lock by hand ends a hold on the row, whether the lock goes on or off.
    processor.rowHeld[index (row)] = false;
    processor.notifyModelChanged (pn::rowsChanged);
}

bool EditorModel::isRowMuted (int row) const noexcept
{
    return validRow (row) && processor.rowMuted[index (row)];
}
bool EditorModel::isRowSolo (int row) const noexcept
{
    return validRow (row) && processor.rowSolo[index (row)];
}
bool EditorModel::isRowFocused (int row) const noexcept
{
    return validRow (row) && processor.rowFocused[index (row)];
}
bool EditorModel::isRowSilent (int row) const
{
    return processor.isRowSilent (row);
}

void EditorModel::setRowMuted (int row, bool muted)
{
    if (! validRow (row))
        return;
    processor.rowMuted[index (row)] = muted;
    if (muted)
    {
        // A row being muted gives up its solo and its focus. The focus is tested first because
        // toggleRowFocus works both ways and would otherwise put the focus on this row. Unmuting
        // brings neither of them back.
        processor.rowSolo[index (row)] = false;
        if (processor.rowFocused[index (row)])
            processor.toggleRowFocus (row);
    }
    // Comes after all the flags have changed, so the rebuilt playback sees them together.
    processor.rebuildPlayback();
}

void EditorModel::setRowSolo (int row, bool solo)
{
    if (! validRow (row))
        return;
    processor.rowSolo[index (row)] = solo;
    processor.rebuildPlayback();
}

void EditorModel::focusRow (int row, bool several)
{
    // With several set, the row is toggled by itself through toggleRowFocus; without it, the
    // request goes to the processor's focusRow.
    if (several)
        processor.toggleRowFocus (row);
    else
        processor.focusRow (row);
}

bool EditorModel::setRowDivision (int row, int division, const RowSteps& converted)
{
    if (! validRow (row))
        return false;
    // Limited before the comparison: a request for 5 becomes 3, and on a row already at 3 the
    // method returns false and drops the converted steps.
    division = juce::jlimit (0, 3, division);
    if (division == (int) processor.pattern.division[index (row)])
        return false;
    // The caller passes steps that already fit the new division; nothing here converts them. Steps
    // and division change together before the rebuild, so playback is never built from a
    // mismatched pair.
    processor.pattern.steps[index (row)] = converted;
    processor.pattern.division[index (row)] = (uint8_t) division;
    processor.rebuildPlayback();
    processor.notifyModelChanged (pn::patternChanged);
    return true;
}

bool EditorModel::canAddTrack() const noexcept
{
    // Only the rows after the drum rows can hold added tracks, so the drum rows are not looked at.
    // One free row is enough.
    for (int r = pn::numDrumRows; r < pn::numRows; ++r)
        if (! processor.pattern.inUse[index (r)])
            return true;
    return false;
}

//==============================================================================
juce::String EditorModel::rowSampleName (int row) const
{
    if (! validRow (row))
        return {};
    // Fetched once and kept, so the null test and the name concern the same sample even if the
    // row's sample is replaced in between.
    const auto sample = processor.sampler.getRowSample (row);
    return sample != nullptr ? sample->name : juce::String();
}

SampleDataPtr EditorModel::rowSample (int row) const
{
    return validRow (row) ? processor.sampler.getRowSample (row) : nullptr;
}

float EditorModel::rowGain (int row) const noexcept
{
    // The fallback of 1 leaves a level unchanged when multiplied, and it is also the gain
    // removeTrack restores.
    return validRow (row) ? processor.sampler.rowGain[index (row)].load() : 1.0f;
}

void EditorModel::setRowGain (int row, float gain) noexcept
{
    if (! validRow (row))
        return;
    // Stored as given, with no limits applied here.
    processor.sampler.rowGain[index (row)].store (gain);
    processor.modelEdited.store (true); // the undo history looks for a snapshot
}

float EditorModel::ghostAmount (int row) const noexcept
{
    return validRow (row) ? processor.rowGhostAmounts[index (row)].load() : 0.0f;
}

bool EditorModel::setGhostAmount (int row, float amount) noexcept
{
    if (! validRow (row))
        return false;
    // Limited to 0 to 100 before the comparison, so 120 on a row already at 100 counts as no
    // change and requests nothing.
    const float v = juce::jlimit (0.0f, 100.0f, amount);
    if (v == processor.rowGhostAmounts[index (row)].load())
        return false;
    processor.rowGhostAmounts[index (row)].store (v);
    // Sets this row's bit and leaves the others: row 3 adds 8. The amount is stored first, so a
    // thread that sees the bit also finds the new amount.
    processor.rowRegenerateMask.fetch_or (1 << row);
    return true;
}

void EditorModel::audition (int row, int pitch, float velocity) noexcept
{
    if (! validRow (row))
        return;
    // The pitch is stored before the velocity, so a thread that sees the new velocity also sees
    // the pitch that goes with it.
    processor.auditionPitch[index (row)].store (pitch);
    processor.auditionVelocity[index (row)].store (velocity);
}

void EditorModel::useBuiltInSound (int row)
{
    processor.useBuiltInSound (row);
}
bool EditorModel::loadRowSample (int row, const juce::File& file)
{
    return processor.loadRowSample (row, file);
}
juce::String EditorModel::audioFileWildcard() const
{
    return processor.getFormatManager().getWildcardForAllFormats();
}
void EditorModel::resetRowParameters (int row)
{
    processor.resetRowParameters (row);
}
int EditorModel::grooveKey() const noexcept
{
    return processor.grooveKey;
}

//==============================================================================
void EditorModel::generate()
{
    processor.generate();
}
bool EditorModel::fill()
{
    return processor.fill();
}
bool EditorModel::vary()
{
    return processor.vary();
}
void EditorModel::stepHistory (int delta)
{
    processor.stepHistory (delta);
}

bool EditorModel::canStepHistory (int delta) const noexcept
{
    // With three entries and the index at 2, a delta of 1 gives 3 and is refused, while -1 gives 1
    // and is allowed. An empty history refuses every step.
    const int target = processor.historyIndex + delta;
    return target >= 0 && target < (int) processor.history.size();
}

void EditorModel::undo()
{
    processor.undo();
}
void EditorModel::redo()
{
    processor.redo();
}
bool EditorModel::canUndo() const noexcept
{
    return ! processor.undoStack.empty();
}
bool EditorModel::canRedo() const noexcept
{
    return ! processor.redoStack.empty();
}
void EditorModel::switchSlot (int slot)
{
    processor.switchSlot (slot);
}
int EditorModel::modelSlot() const noexcept
{
    return processor.modelSlot;
}
int EditorModel::songPosition() const noexcept
{
    return processor.songPosition.load();
}

int EditorModel::songEntrySlot (int index) const
{
    // Returns -1 for a position outside the chain, which cannot be mistaken for a slot because
    // setSongChain keeps slots at 0 or above.
    return index >= 0 && index < (int) processor.songChain.size() ? processor.songChain[(size_t) index].slot : -1;
}

void EditorModel::rebuildPlayback()
{
    processor.rebuildPlayback();
}

void EditorModel::rerollRow (int row)
{
    // Stricter than validRow: added tracks are not drum rows and are turned away here.
    if (row < 0 || row >= pn::numDrumRows)
        return;

    // The new seed has to be in place before generatePattern runs, as the seeds are handed to it
    // below.
    processor.rowSeeds[index (row)] = randomSeed();
    const bool wasLocked = processor.rowLocked[index (row)];

    // Every row is marked to be kept except the one being rerolled. For row 2 the mask is true
    // everywhere but at index 2, so the other rows' patterns stay as they are.
    RowMask keep {};
    keep.fill (true);
    keep[index (row)] = false;
    generatePattern (processor.pattern, processor.makeGeneratorSettings(), processor.rowSeeds, keep);

    processor.rowLocked[index (row)] = wasLocked;
    // The row has fresh steps now, so an earlier hold on it ends.
    processor.rowHeld[index (row)] = false;
    processor.rebuildPlayback();
    processor.notifyModelChanged (pn::patternChanged | pn::rowsChanged);
}

void EditorModel::setSongMode (bool on)
{
    processor.setSongMode (on);
}
bool EditorModel::isSongMode() const noexcept
{
    return processor.songMode.load();
}
int EditorModel::pendingSlot() const noexcept
{
    return processor.pendingSlot.load();
}

bool EditorModel::isSlotUsed (int slot) const noexcept
{
    // Reads the stored record only. copyCurrentSlotTo leaves the record of the slot being edited
    // unused, so a false for modelSlot() does not mean that its pattern is empty.
    return slot >= 0 && slot < pn::numSlots && processor.slots[(size_t) slot].used;
}

int EditorModel::findNearestUsedSlot (int slot) const
{
    return processor.findNearestUsedSlot (slot);
}

bool EditorModel::clearSlot (int slot)
{
    return processor.clearSlot (slot);
}

void EditorModel::storeCurrentSlot()
{
    processor.storeCurrentSlot();
}

void EditorModel::copyCurrentSlotTo (int slot)
{
    if (slot < 0 || slot >= pn::numSlots || slot == processor.modelSlot)
        return;
    // The record is stored and copied; the slot being edited lives in the live pattern, so its own
    // record stays unused.
    processor.storeCurrentSlot();
    // The copy sits between the other two steps for a reason: the record must first receive the
    // live pattern, and clearing the flag before copying would mark the new slot unused as well.
    processor.slots[(size_t) slot] = processor.slots[(size_t) processor.modelSlot];
    processor.slots[(size_t) processor.modelSlot].used = false;
    processor.rebuildPlayback();
    processor.notifyModelChanged (pn::slotsChanged);
}

const std::vector<SongChainEntry>& EditorModel::songChain() const noexcept
{
    return processor.songChain;
}

void EditorModel::setSongChain (std::vector<SongChainEntry> chain)
{
    // Entries beyond the limit are dropped from the end, and the early ones stay in order.
    if (chain.size() > (size_t) pn::maxChainEntries)
        chain.resize ((size_t) pn::maxChainEntries);
    // Slots outside the range move to the nearest valid one, so -1 becomes 0. This keeps every
    // entry usable as an index into the slots.
    for (auto& entry : chain)
        entry.slot = juce::jlimit (0, pn::numSlots - 1, entry.slot);

    // Lives until the method returns, so it spans the change of song mode as well as the
    // notification at the end.
    const PindrelProcessor::ModelChangeBatch batch (processor);
    processor.songChain = std::move (chain);
    processor.rebuildPlayback();
    // A chain without entries leaves nothing for song mode to follow, so the mode is switched off
    // along with it.
    if (processor.songChain.empty() && processor.songMode.load())
        processor.setSongMode (false);
    processor.notifyModelChanged (pn::slotsChanged);
}

void EditorModel::newSongFills()
{
    // Setting the lowest bit makes the seed odd and therefore never 0: 6 becomes 7, and 0 becomes
    // 1. Only the seed changes here; playback is not rebuilt.
    processor.songFillSeed = (int) (randomSeed() | 1u);
}

LoopAnalysis EditorModel::analyseLoop (const juce::File& file, double tempoHint, const std::function<bool()>& cancelled)
{
    // A static call that gets everything through its arguments and does not use this model's
    // processor. The result reaches the processor only when it is passed to storeLoopAnalysis.
    return PindrelProcessor::analyseLoopFile (file, tempoHint, cancelled);
}

double EditorModel::loopTempoHint() const noexcept
{
    return processor.loopTempoHint();
}

juce::String EditorModel::storeLoopAnalysis (const LoopAnalysis& analysis)
{
    return processor.storeLoopAnalysis (analysis);
}

void EditorModel::clearGroove()
{
    // Goes back to a default-constructed reference, and the name is cleared with it so that no
    // groove name outlives its groove. Playback is rebuilt before the listeners are told.
    processor.grooveReference = GrooveReference();
    processor.grooveReferenceName.clear();
    processor.rebuildPlayback();
    processor.notifyModelChanged (pn::presetChanged);
}

bool EditorModel::hasGroove() const noexcept
{
    return processor.grooveReference.valid;
}
juce::String EditorModel::grooveName() const
{
    return processor.grooveReferenceName;
}

float EditorModel::grooveSwingPercent() const noexcept
{
    const auto& g = processor.grooveReference;
    // A swing of 0.58 is returned as 58. Zero covers both no groove at all and a groove without a
    // swing value, so use hasGroove() to tell them apart.
    return g.valid && g.hasSwing ? (float) (g.swing * 100.0) : 0.0f;
}

juce::StringArray EditorModel::createDragFiles (int kind, bool withFeel)
{
    return processor.createDragFiles (kind, withFeel);
}

juce::String EditorModel::createRowDragFile (int row, bool midi, bool withFeel)
{
    return processor.createRowDragFile (row, midi, withFeel);
}

bool EditorModel::isRowExportable (int row) const
{
    return processor.isRowExportable (row);
}

int EditorModel::exportableRowCount() const
{
    int n = 0;
    for (int r = 0; r < pn::numRows; ++r)
        n += processor.isRowExportable (r) ? 1 : 0;
    return n;
}

juce::String EditorModel::dragFolder (int kind) const
{
    return PindrelProcessor::dragFolder (kind).getFullPathName();
}

//==============================================================================
double EditorModel::playheadBeats() const noexcept
{
    return processor.playheadBeats.load();
}
double EditorModel::gridPlayhead() const
{
    return processor.getGridPlayhead();
}
bool EditorModel::isPreviewPlaying() const noexcept
{
    return processor.previewPlaying.load();
}
void EditorModel::setPreviewPlaying (bool on) noexcept
{
    processor.previewPlaying.store (on);
}
bool EditorModel::hasAudioOutput() const noexcept
{
    // Inside a host this is true at all times; only the standalone application has to wait until
    // its audio has been prepared.
    return ! isStandalone() || processor.audioPrepared.load();
}
bool EditorModel::splitOutputs() const noexcept
{
    return processor.splitOutputs.load();
}
void EditorModel::setSplitOutputs (bool on) noexcept
{
    processor.splitOutputs.store (on);
}
bool EditorModel::midiTrigger() const noexcept
{
    return processor.midiTrigger.load();
}
void EditorModel::setMidiTrigger (bool on) noexcept
{
    processor.midiTrigger.store (on);
}

//==============================================================================
// Lane rows, sound strip and velocity lane
bool EditorModel::hasRowSample (int row) const noexcept
{
    return validRow (row) && processor.sampler.getRowSample (row) != nullptr;
}

void EditorModel::rotateRow (int row, int steps)
{
    processor.rotateRow (row, steps);
}

void EditorModel::setTrackName (int row, const juce::String& name)
{
    // Only added tracks can be renamed, so drum rows are ignored along with rows out of range.
    if (row < pn::numDrumRows || row >= pn::numRows)
        return;
    processor.rowNames[index (row)] = pn::cleanTrackName (name);
    processor.notifyModelChanged (pn::rowsChanged);
}

void EditorModel::removeTrack (int row)
{
    // A track row that is not in use is left alone, so removing the same track twice does nothing
    // the second time.
    if (row < pn::numDrumRows || row >= pn::numRows || ! processor.pattern.inUse[index (row)])
        return;

    const PindrelProcessor::ModelChangeBatch batch (processor);
    const auto ri = index (row);

    // Out of the focus first: the last focused row gives the user's locks back.
    if (processor.rowFocused[ri])
        processor.toggleRowFocus (row);

    auto& live = processor.pattern;
    // From here on the row gets back the values of an unused one: blank steps, kind 0 and division
    // 1.
    live.steps[ri].fill (Step {});
    live.kind[ri] = 0;
    live.division[ri] = 1;
    live.inUse[ri] = false;
    // The stored slots hold their own copy of the row. Without this, switching to another slot
    // would bring the removed track's steps back.
    for (auto& slot : processor.slots)
    {
        slot.pattern.steps[ri].fill (Step {});
        slot.pattern.kind[ri] = 0;
        slot.pattern.division[ri] = 1;
        slot.locked[ri] = slot.held[ri] = false;
    }

    processor.rowHeld[ri] = processor.rowSolo[ri] = processor.rowMuted[ri] = false;
    // While other rows keep the focus, it locks this one too (a changed lock would end
    // the focus at the processor's next tick); the next track starts unlocked anyway.
    if (! processor.isAnyRowFocused())
        processor.rowLocked[ri] = false;
    processor.rowNames[ri].clear();
    processor.sampler.rowGain[ri].store (1.0f);
    // The row returns to the sound of the kit chosen now, at normal gain, so the next track on
    // this row does not inherit the removed one's sample.
    processor.sampler.setRowSample (row, builtInDrumSound (row, processor.builtInKit));
    processor.setManualRootNote (row, -1);
    processor.resetRowParameters (row);
    // Playback is rebuilt once, after pattern, flags and sound have all been reset, and one
    // combined mask then tells the listeners.
    processor.rebuildPlayback();
    processor.notifyModelChanged (pn::patternChanged | pn::rowsChanged | pn::soundsChanged);
}

void EditorModel::setGrooveKey (int key)
{
    // Keys run from 0 to 11, and every other value is stored as -1: 12 becomes -1 and does not
    // wrap round to 0.
    processor.grooveKey = key >= 0 && key < 12 ? key : -1;
    processor.notifyModelChanged (pn::soundsChanged);
}

float EditorModel::detectRootNote (int row)
{
    return processor.detectRootNote (row);
}
bool EditorModel::isRootNoteBestGuess (int row)
{
    return processor.isRootNoteBestGuess (row);
}
int EditorModel::manualRootNote (int row) const
{
    return processor.manualRootNote (row);
}
void EditorModel::setManualRootNote (int row, int pitchClass)
{
    processor.setManualRootNote (row, pitchClass);
}
float EditorModel::playedRootNote (int row)
{
    return processor.playedRootNote (row);
}

bool EditorModel::setRowTune (int row, float semitones)
{
    auto* p = findParameter (rowParameterId (row, "tune"));
    if (p == nullptr)
        return false;
    // The value is first brought onto the parameter's own range and step, so any number of
    // semitones may be passed in.
    const float snapped = p->getNormalisableRange().snapToLegalValue (semitones);
    // The gesture tells the host where one edit begins and ends, and the two calls must stay
    // paired around the change. The host expects a value from 0 to 1, hence the conversion: in a
    // linear range from -12 to 12, 6 would become 0.75.
    p->beginChangeGesture();
    p->setValueNotifyingHost (p->convertTo0to1 (snapped));
    p->endChangeGesture();
    return true;
}

//==============================================================================
// Actions, keys and drops
bool EditorModel::isRowHeld (int row) const noexcept
{
    return validRow (row) && processor.rowHeld[index (row)];
}

void EditorModel::setRowHeld (int row, bool held) noexcept
{
    // Changes the flag alone, without notifying, unlike setRowLocked.
    if (validRow (row))
        processor.rowHeld[index (row)] = held;
}

bool EditorModel::isAnyRowFocused() const
{
    return processor.isAnyRowFocused();
}

void EditorModel::setPatternBars (int bars) noexcept
{
    // The number passes through snapBars, so bars() may afterwards return something other than
    // what was asked for. Playback is not rebuilt here.
    processor.pattern.bars = snapBars (bars);
}

uint32_t EditorModel::fillSeed() const noexcept
{
    return processor.fillSeed;
}
uint32_t EditorModel::varySeed() const noexcept
{
    return processor.varySeed;
}
void EditorModel::setFillSeed (uint32_t seed) noexcept
{
    processor.fillSeed = seed;
}
void EditorModel::setVarySeed (uint32_t seed) noexcept
{
    processor.varySeed = seed;
}
void EditorModel::applyFillAndVarySeeds()
{
    processor.applyFillAndVarySeeds();
}

bool EditorModel::historyEntryHasName() const
{
    return processor.getHistoryName().isNotEmpty();
}

juce::String EditorModel::keepAsPreset (bool& allNamesTaken, juce::String& reason)
{
    // Cleared first, so text left in the caller's string from an earlier try cannot be taken for
    // this one's reason.
    reason.clear();
    const auto name = processor.keepAsPreset (&reason);
    // The processor refuses with this text only when every numbered hearted name exists; its
    // other failures are the preset file's.
    allNamesTaken = name.isEmpty() && reason.startsWith ("Every hearted name");
    return name;
}

juce::File EditorModel::exportAll (const juce::File& parent, bool withFeel)
{
    return processor.exportAll (parent, withFeel);
}

void EditorModel::duplicateRange (const std::vector<int>& rows, double fromBeat, double toBeat, double offsetBeats)
{
    // The processor takes a JUCE array, so the rows are copied over in their order, with no checks
    // or sorting here.
    juce::Array<int> list;
    for (int r : rows)
        list.add (r);
    processor.duplicateRange (list, fromBeat, toBeat, offsetBeats);
}

void EditorModel::queueSlot (int slot)
{
    processor.queueSlot (slot);
}

bool EditorModel::isHostPlaying() const noexcept
{
    return processor.hostPlaying.load();
}

EditorModel::KitLoad EditorModel::loadKitFromFiles (const juce::StringArray& paths)
{
    auto result = processor.loadKitFromFiles (paths);
    // Both lists are moved out of the local result, which is not used again.
    return { std::move (result.loaded), std::move (result.unrecognised) };
}

//==============================================================================
// Refresh: tracks, the LCD, the tick's polled state
int EditorModel::addTrack (int kind)
{
    return processor.addTrack (kind);
}
int EditorModel::duplicateRow (int row)
{
    return processor.duplicateRow (row);
}
double EditorModel::songLengthBeats() const
{
    return processor.getSongLengthBeats();
}
double EditorModel::currentBpm() const noexcept
{
    return processor.currentBpm.load();
}
bool EditorModel::hostTempoKnown() const noexcept
{
    return processor.hostTempoKnown.load();
}
int EditorModel::currentSlot() const noexcept
{
    return processor.currentSlot.load();
}
juce::String EditorModel::songChainText() const
{
    return songChainToText (processor.songChain);
}
bool EditorModel::hasPendingSnapshot() const noexcept
{
    return processor.undoPending.isNotEmpty();
}
juce::String EditorModel::presetName() const
{
    return processor.presetName;
}
juce::String EditorModel::currentPresetFile()
{
    return processor.currentPresetFile();
}

//==============================================================================
// Presets, feels and kits
juce::File EditorModel::presetsFolder() const
{
    // The leading :: matters here and in the methods below: without it the name would find this
    // member first, and the call would recurse without end.
    return ::presetsFolder();
}
juce::Array<juce::File> EditorModel::listPresets (const juce::File& folder) const
{
    return ::listPresets (folder);
}
juce::Array<juce::File> EditorModel::listPresetFolders (const juce::File& folder) const
{
    return ::listPresetFolders (folder);
}
int EditorModel::countPresets (const juce::File& folder) const
{
    return ::countPresets (folder);
}
juce::String EditorModel::createPresetFolder (const juce::String& name, juce::File& created)
{
    // Reset at the start, so the caller sees File() whenever the returned message is not empty.
    created = juce::File();
    const auto folder = ::presetsFolder();
    const auto message = ::createPresetFolder (name, folder);
    // The path is built from the name as presetNameFromText returns it, not from the typed text,
    // as the two can differ.
    if (message.isEmpty())
        created = pn::childOf (folder, ::presetNameFromText (name));
    return message;
}
juce::String EditorModel::setPresetsFolder (const juce::File& folder)
{
    return ::setPresetsFolder (folder);
}
int EditorModel::movePresets (const juce::File& source, const juce::File& target)
{
    return ::movePresets (source, target);
}
juce::String EditorModel::presetNameFromText (const juce::String& text)
{
    return ::presetNameFromText (text);
}
bool EditorModel::presetNameIsCutToBytes (const juce::String& typed)
{
    return ::presetNameIsCutToBytes (typed);
}

juce::String EditorModel::savePreset (const juce::String& name, const juce::File& folder)
{
    return processor.savePreset (name, folder);
}
juce::String EditorModel::loadPreset (const juce::File& file)
{
    return processor.loadPreset (file);
}
juce::String EditorModel::stepPreset (int delta)
{
    return processor.stepPreset (delta);
}
juce::String EditorModel::lastSaveFolder() const
{
    return processor.lastSaveFolder;
}
void EditorModel::setLastSaveFolder (const juce::String& folder)
{
    // Kept in the processor rather than the window, so it is still there after the editor is
    // closed and opened again.
    processor.lastSaveFolder = folder;
}

int EditorModel::numBuiltInFeels()
{
    return (int) ::builtInFeels().size();
}
juce::String EditorModel::builtInFeelName (int index)
{
    const auto& feels = ::builtInFeels();
    // An index out of range gives an empty name instead of failing.
    return index >= 0 && index < (int) feels.size() ? feels[(size_t) index].name : juce::String();
}
int EditorModel::builtInFeelStyle (int index)
{
    const auto& feels = ::builtInFeels();
    // Out of range gives -1, which equals no style index, so the feels menu would skip such an
    // entry.
    return index >= 0 && index < (int) feels.size() ? feels[(size_t) index].style : -1;
}
bool EditorModel::isBuiltInFeelName (const juce::String& name)
{
    // Compares whole names, case included.
    for (const auto& feel : ::builtInFeels())
        if (feel.name == name)
            return true;
    return false;
}
void EditorModel::applyFeel (int index)
{
    processor.applyFeel (index);
}

int EditorModel::numBuiltInKits() noexcept
{
    return pn::numBuiltInKits;
}
juce::String EditorModel::builtInKitName (int kit)
{
    // Unlike the feel names, a kit number out of range is moved to the nearest kit: -1 gives the
    // name of kit 0. The result therefore always belongs to a real kit.
    return pn::builtInKitName (juce::jlimit (0, pn::numBuiltInKits - 1, kit));
}
int EditorModel::builtInKit() const noexcept
{
    return processor.builtInKit;
}
void EditorModel::setBuiltInKit (int kit)
{
    processor.setBuiltInKit (kit);
}

juce::String EditorModel::currentHistoryName() const
{
    const int i = processor.historyIndex;
    // The index is checked against the history's size because the history can be empty; the name
    // is then empty too.
    return i >= 0 && i < (int) processor.history.size() ? processor.history[(size_t) i].name : juce::String();
}

float EditorModel::parameterValue (const juce::String& id) const
{
    return processor.getParameterValue (id);
}
