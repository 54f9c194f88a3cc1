/*
 * Turns the processor's model into a value tree and back, for the host's saved state and for undo
 * snapshots. The extended form adds the output and MIDI switches, the key, hand-set root notes,
 * pattern slots and the song; the plain form leaves them out, so an undo step does not change
 * them. Rows and slots are matched by their position in the tree. Reading clamps numbers to their
 * legal range and fills gaps with defaults, and it ends by renewing playback and telling
 * listeners.
 */
#include "sounds/PluginState.h"

#include "engine/PindrelProcessor.h"
#include "sounds/BuiltInKits.h"

#include <cmath>
#include <cstring>

using juce::String;
using juce::ValueTree;

namespace
{
const juce::Identifier idData ("PindrelData"), idLane ("Lane"), idSlots ("Slots"), idSlot ("Slot");

bool isFinite (double v)
{
    return std::isfinite (v);
}

// Text goes through the integer parser and other types through double. A missing property or a
// number that is not finite gives the default.
int64_t readInteger (const ValueTree& tree, const juce::Identifier& id, int64_t defaultValue)
{
    if (! tree.hasProperty (id))
        return defaultValue;
    const auto& v = tree[id];
    if (v.isString())
        return pn::parseLeadingInteger (v.toString());
    const double d = (double) v;
    // The clamp comes before the cast, because casting a double beyond the 64-bit range is
    // undefined.
    return isFinite (d) ? (int64_t) juce::jlimit (-1.0e12, 1.0e12, d) : defaultValue;
}

// Text must be "1" to the letter, so "1.0" and "01" fail, while a number has to equal 1. A missing
// property arrives as void and is false.
bool isExactlyOne (const juce::var& v)
{
    return v.isString() ? v.toString() == "1" : ! v.isVoid() && (double) v == 1.0;
}

// The clamp is done in 64 bits before narrowing, so 5000000000 with a range of 0 to 3 gives 3
// instead of wrapping. The default is clamped as well.
int readInt (const ValueTree& tree, const juce::Identifier& id, int defaultValue, int low, int high)
{
    return (int) juce::jlimit ((int64_t) low, (int64_t) high, readInteger (tree, id, defaultValue));
}

// Seeds wrap where readInt clamps: the low 32 bits are kept, so -1 becomes 4294967295.
uint32_t readSeed (const ValueTree& tree, const juce::Identifier& id, uint32_t defaultValue)
{
    return (uint32_t) (uint64_t) readInteger (tree, id, (int64_t) defaultValue);
}

bool readBool (const ValueTree& tree, const juce::Identifier& id, bool defaultValue)
{
    return tree.hasProperty (id) ? (bool) tree[id] : defaultValue;
}

// Widened to 64 bits so that a seed above 2147483647, such as 4000000000, is written as a positive
// number.
juce::var seedVar (uint32_t seed)
{
    return juce::var ((juce::int64) seed);
}
} // namespace

//==============================================================================
namespace
{
// The part that live rows and slot rows share. Callers add their own properties to the returned
// lane.
ValueTree laneTree (const RowSteps& steps, int division)
{
    ValueTree lane (idLane);
    lane.setProperty ("steps", rowStepsToText (steps), nullptr);
    lane.setProperty ("random", rowRandomToText (steps), nullptr);
    lane.setProperty ("div", division, nullptr);
    return lane;
}
} // namespace

ValueTree PindrelProcessor::writeState (bool extended)
{
    // This is a copy, so the changes made to it below do not reach the live parameter tree.
    auto state = parameters.copyState();

    ValueTree data (idData);
    data.setProperty ("bars", pattern.bars, nullptr);
    if (extended)
    {
        data.setProperty ("multiOut", splitOutputs.load(), nullptr);
        data.setProperty ("midiTrigger", midiTrigger.load(), nullptr);
        data.setProperty ("key", grooveKey, nullptr);
    }
    data.setProperty ("preset", presetName, nullptr);
    data.setProperty ("builtInKit", builtInKit, nullptr);
    data.setProperty ("fillSeed", seedVar (fillSeed), nullptr);
    data.setProperty ("varySeed", seedVar (varySeed), nullptr);
    data.setProperty ("refName", grooveReferenceName, nullptr);
    data.setProperty ("refGroove", grooveReference.valid ? grooveToText (grooveReference) : String(), nullptr);

    // One lane is written per row, unused rows included. No row number is stored, so leaving one
    // out would shift the rows after it when readState pairs lanes with rows by position.
    for (int r = 0; r < pn::numRows; ++r)
    {
        const auto ri = (size_t) r;
        auto lane = laneTree (pattern.steps[ri], pattern.division[ri]);
        lane.setProperty ("active", pattern.inUse[ri], nullptr);
        lane.setProperty ("kind", (int) pattern.kind[ri], nullptr);
        lane.setProperty ("name", rowNames[ri], nullptr);
        lane.setProperty ("solo", rowSolo[ri], nullptr);
        lane.setProperty ("seed", seedVar (rowSeeds[ri]), nullptr);
        lane.setProperty ("locked", rowLocked[ri], nullptr);
        lane.setProperty ("held", rowHeld[ri], nullptr);
        lane.setProperty ("muted", rowMuted[ri], nullptr);
        lane.setProperty ("gain", (double) sampler.rowGain[ri].load(), nullptr);
        if (pn::rowHasOwnGhostAmount (r))
            lane.setProperty ("ghosts", (double) rowGhostAmounts[ri].load(), nullptr);
        // Only the source text is stored, not the audio. Loading finds the sound again from that
        // text, and an empty one leads to the built-in sound.
        const auto sample = sampler.getRowSample (r);
        lane.setProperty ("sample", sample != nullptr ? sample->source : String(), nullptr);
        // manualRootNote gives -1 once the row plays another source, so an outdated note is not
        // saved.
        if (extended && manualRootNote (r) >= 0)
            lane.setProperty ("note", manualRootNote (r), nullptr);
        data.appendChild (lane, nullptr);
    }

    if (extended)
    {
        // The slot being edited is written from the live model; the model itself stays as it is.
        auto written = slots;
        written[(size_t) modelSlot] = currentSlotRecord();

        data.setProperty ("slot", modelSlot, nullptr);
        ValueTree slotsTree (idSlots);
        for (const auto& slot : written)
        {
            ValueTree slotTree (idSlot);
            // An unused slot still gets its child, again because position is the slot number: with
            // slots 0 and 2 in use, slot 1 is written with "used" false and no lanes.
            slotTree.setProperty ("used", slot.used, nullptr);
            if (slot.used)
            {
                slotTree.setProperty ("bars", slot.pattern.bars, nullptr);
                slotTree.setProperty ("fill", seedVar (slot.fillSeed), nullptr);
                slotTree.setProperty ("vary", seedVar (slot.varySeed), nullptr);
                for (int r = 0; r < pn::numRows; ++r)
                {
                    const auto ri = (size_t) r;
                    auto lane = laneTree (slot.pattern.steps[ri], slot.pattern.division[ri]);
                    lane.setProperty ("seed", seedVar (slot.rowSeeds[ri]), nullptr);
                    lane.setProperty ("locked", slot.locked[ri], nullptr);
                    lane.setProperty ("held", slot.held[ri], nullptr);
                    slotTree.appendChild (lane, nullptr);
                }
            }
            slotsTree.appendChild (slotTree, nullptr);
        }
        data.appendChild (slotsTree, nullptr);
        data.setProperty ("chain", chainToStateText (songChain), nullptr);
        data.setProperty ("song", songMode.load(), nullptr);
        data.setProperty ("songFill", songFillSeed, nullptr);
    }

    // Any data child already in the copy goes first, so that the state holds just one. Counting
    // down keeps the remaining indexes valid while children are removed.
    for (int i = state.getNumChildren(); --i >= 0;)
        if (state.getChild (i).hasType (idData))
            state.removeChild (i, nullptr);
    state.appendChild (data, nullptr);
    return state;
}

//==============================================================================
void PindrelProcessor::readState (const ValueTree& tree, bool extended)
{
    // A tree of another type changes nothing. Otherwise the order matters: parameters first, then
    // the rows, which may take their ghost default from a parameter, then the slots, which start
    // as copies of the loaded pattern.
    if (! tree.hasType (parameters.state.getType()))
        return;
    // Listeners hear of the load once it is whole, not of each sample on the way.
    const ModelChangeBatch batch (*this);

    // Only what the format defines is kept: one "PARAM" per known parameter with its id and a finite,
    // legal value. Unknown children and attributes are dropped here, or every later state, undo
    // snapshot and preset would carry them on. The framework takes a parameter's value from the
    // first child naming its id, whatever the child's type.
    ValueTree copy (tree.getType());
    for (const auto& child : tree)
    {
        if (! child.hasProperty ("id"))
            continue;
        const auto id = child["id"].toString();
        auto* param = parameters.getParameter (id);
        // Unknown ids are dropped, and of several children with the same id the first one wins.
        if (param == nullptr || copy.getChildWithProperty ("id", id).isValid())
            continue;
        const auto& range = param->getNormalisableRange();
        // The parameter reports its default on the 0 to 1 scale while the tree holds real units,
        // so it is converted before it can stand in for a bad value.
        const double fallback = param->convertFrom0to1 (param->getDefaultValue());
        ValueTree kept ("PARAM");
        kept.setProperty ("id", id, nullptr);
        kept.setProperty (
            "value", juce::jlimit ((double) range.start, (double) range.end, pn::finiteOr (child["value"], fallback)), nullptr);
        copy.appendChild (kept, nullptr);
    }

    // Parameters: older states lack the newer ones; every value is made finite and legal.
    using pn::RowParam;
    const juce::StringArray backFilled { pn::suffix (RowParam::lowCutRes),   pn::suffix (RowParam::highCutRes),
                                         pn::suffix (RowParam::lowCutSlope), pn::suffix (RowParam::highCutSlope),
                                         pn::suffix (RowParam::toneFreq),    pn::suffix (RowParam::toneGain),
                                         pn::suffix (RowParam::toneQ) };
    juce::StringArray backFillIds;
    for (const auto& key : pn::rowKeys())
        for (const auto& suffix : backFilled)
            backFillIds.add (key + "_" + suffix);
    backFillIds.add (pn::ids::accent);
    // Only ids with no entry are filled in here; a value that came with the state is left alone.
    for (const auto& id : backFillIds)
        if (auto* param = parameters.getParameter (id))
            if (! copy.getChildWithProperty ("id", id).isValid())
            {
                ValueTree child ("PARAM");
                child.setProperty ("id", id, nullptr);
                child.setProperty ("value", (double) param->convertFrom0to1 (param->getDefaultValue()), nullptr);
                copy.appendChild (child, nullptr);
            }
    parameters.replaceState (copy);

    const auto data = tree.getChildWithName (idData);
    // Without a data child only the parameters are loaded, and the pattern, rows and slots stay as
    // they are.
    if (data.isValid())
    {
        pattern.bars = snapBars (readInt (data, "bars", 2, 1, 4));
        if (extended)
        {
            splitOutputs.store (readBool (data, "multiOut", false));
            midiTrigger.store (readBool (data, "midiTrigger", false));
            grooveKey = readInt (data, "key", -1, -1, 11);
        }
        presetName = pn::boundedText (data.getProperty ("preset", String()).toString(), pn::maxPresetNameCharacters,
                                      pn::maxPresetNameBytes);
        // Set before the rows are read, because picking or comparing a built-in drum sound below
        // depends on the kit.
        builtInKit = readInt (data, "builtInKit", 0, 0, 4);
        fillSeed = readSeed (data, "fillSeed", 0);
        varySeed = readSeed (data, "varySeed", 0);
        grooveReference = grooveFromText (data.getProperty ("refGroove", String()).toString());
        // The name means something only next to a groove, so it is cleared when the groove text
        // gives no valid one.
        grooveReferenceName = grooveReference.valid ? pn::boundedText (data.getProperty ("refName", String()).toString(),
                                                                       pn::maxFileNameBytes, pn::maxFileNameBytes)
                                                    : String();

        // Read after the parameters were replaced, so the default for rows comes from the state
        // being loaded and not from the one before it.
        const float globalGhosts = getParameterValue (pn::ids::ghosts);
        const auto lanes = pn::childrenOfType (data, idLane, pn::numRows);
        for (int j = 0; j < pn::numRows; ++j)
        {
            const auto jj = (size_t) j;
            // A row with no lane gets an empty one and so falls back to defaults, rather than
            // keeping what it held before the load.
            const auto lane = jj < lanes.size() ? lanes[jj] : ValueTree (idLane);

            const bool trackRow = j >= pn::numDrumRows;
            // Kept before the kind is overwritten, as the sample rule below needs to know whether
            // it changed.
            const auto kindBefore = pattern.kind[jj];
            // Cleared first, so no step of the earlier pattern remains where the text sets
            // nothing.
            pattern.steps[jj].fill (Step {});
            // Drum rows are in use and of kind 0 whatever the state says. Only the rows from
            // numDrumRows up can be switched off, be a bass (kind 1) or carry a name.
            pattern.inUse[jj] = trackRow ? readBool (lane, "active", false) : true;
            pattern.kind[jj] = (uint8_t) (trackRow && isExactlyOne (lane["kind"]) ? 1 : 0);
            pattern.division[jj] = (uint8_t) readInt (lane, "div", 1, 0, 3);
            rowNames[jj] = trackRow ? pn::cleanTrackName (lane.getProperty ("name", String()).toString()) : String();
            rowSolo[jj] = readBool (lane, "solo", false);
            rowStepsFromText (lane.getProperty ("steps", String()).toString(), pattern.steps[jj]);
            rowRandomFromText (lane.getProperty ("random", String()).toString(), pattern.steps[jj]);
            rowSeeds[jj] = readSeed (lane, "seed", 1);
            rowLocked[jj] = readBool (lane, "locked", false);
            rowHeld[jj] = readBool (lane, "held", false);
            rowMuted[jj] = readBool (lane, "muted", false);
            sampler.rowGain[jj].store ((float) juce::jlimit (0.0, 1.5, pn::finiteOr (lane["gain"], 1.0)));

            const bool hasGhosts = pn::rowHasOwnGhostAmount (j);
            // With the ghosts control at 40, a row that follows it and has no entry of its own
            // gets 40, and a row that does not follow it gets 0.
            const double ghostDefault = pn::rowFollowsGhostsControl (j) ? globalGhosts : 0.0;
            // A ghost amount that is present but not finite gives 0, like a negative one.
            const double ghosts =
                hasGhosts ? pn::finiteOr (lane["ghosts"], lane.hasProperty ("ghosts") ? 0.0 : ghostDefault) : 0.0;
            rowGhostAmounts[jj].store ((float) juce::jlimit (0.0, 100.0, ghosts));

            const String source = lane.getProperty ("sample", String()).toString();
            if (extended)
            {
                // A missing note clears the one from the earlier state. The note is tied to the
                // saved source, so if the row ends up with a sound from elsewhere, manualRootNote
                // ignores it.
                manualRoot[jj] = lane.hasProperty ("note") ? readInt (lane, "note", -1, -1, 11) : -1;
                manualRootSource[jj] = manualRoot[jj] >= 0 ? source : String();
            }

            // The sample rule: keep what is loaded, else a kit sound, the built-in sound or the file.
            const auto current = sampler.getRowSample (j);
            const bool kindChanged = kindBefore != pattern.kind[jj];
            // Comparing the source text spares an undo step from reading files for rows whose
            // sample stays the same. An empty source does not say which built-in sound is meant,
            // since that depends on the kind, so a row that went from kind 0 to 1 has to choose
            // again.
            if (current != nullptr && current->source == source && ! (source.isEmpty() && kindChanged))
                continue;

            // A row that already plays the built-in sound keeps it: a fresh bass is synthesised
            // (1.9 MB with its reversed copy) and the one it replaces retired, on every load.
            const auto useBuiltIn = [&] {
                const auto now = sampler.getRowSample (j);
                // Drum sounds are compared by object, so a row counts as unchanged only if it
                // holds the very sample that this kit gives for it. A bass is recognised by a test
                // of its own, since each one may be a separate object.
                const bool kept =
                    now != nullptr
                    && (pattern.kind[jj] == 1 ? isBuiltInBassSound (*now) : now == builtInDrumSound (j, builtInKit));
                if (! kept)
                    useBuiltInSound (j);
            };
            int kit = 0, drum = 0;
            // A kit number above 4 is clamped to 4. A bass row skips this case, so a kit id saved
            // with it leads to the built-in bass below.
            if (pattern.kind[jj] != 1 && parseBuiltInSampleId (source, kit, drum))
                sampler.setRowSample (j, builtInKitSample (juce::jlimit (0, 4, kit), drum));
            else if (source.isEmpty() || source.startsWith ("builtin:") || ! juce::File::isAbsolutePath (source))
                useBuiltIn();
            else if (! loadRowSample (j, juce::File (source)))
                useBuiltIn();
        }

        if (extended)
        {
            const auto slotTrees = pn::childrenOfType (data.getChildWithName (idSlots), idSlot, pn::numSlots);
            // The loop covers all slots, not just the saved ones, so a slot missing from the state
            // is emptied.
            for (int i = 0; i < pn::numSlots; ++i)
            {
                auto& slot = slots[(size_t) i];
                slot = PatternSlot {};
                if ((size_t) i >= slotTrees.size())
                    continue;
                const auto& slotTree = slotTrees[(size_t) i];
                slot.used = readBool (slotTree, "used", false);
                if (! slot.used)
                    continue;
                // Slot lanes carry no kind or active flag; this copy takes them from the rows just
                // loaded. It also supplies the steps and division of a row that has no lane in the
                // slot.
                slot.pattern = pattern;
                slot.pattern.bars = snapBars (readInt (slotTree, "bars", pattern.bars, 1, 4));
                slot.fillSeed = readSeed (slotTree, "fill", 0);
                slot.varySeed = readSeed (slotTree, "vary", 0);
                const auto slotLanes = pn::childrenOfType (slotTree, idLane, pn::numRows);
                for (size_t kk = 0; kk < slotLanes.size(); ++kk)
                {
                    const auto& lane = slotLanes[kk];
                    rowStepsFromText (lane.getProperty ("steps", String()).toString(), slot.pattern.steps[kk]);
                    rowRandomFromText (lane.getProperty ("random", String()).toString(), slot.pattern.steps[kk]);
                    slot.pattern.division[kk] = (uint8_t) readInt (lane, "div", 1, 0, 3);
                    slot.rowSeeds[kk] = readSeed (lane, "seed", 1);
                    slot.locked[kk] = readBool (lane, "locked", false);
                    slot.held[kk] = readBool (lane, "held", false);
                }
            }

            // Focus is not saved, so a full load starts with no row focused.
            rowFocused.fill (false);
            modelSlot = readInt (data, "slot", 0, 0, pn::numSlots - 1);
            // The edited slot lives in the model, and writeState takes its record from there, so
            // the stored copy is not used.
            slots[(size_t) modelSlot].used = false;
            // The queue is emptied first, so the audio thread cannot switch to a slot queued before.
            pendingSlot.store (-1);
            currentSlot.store (modelSlot);
            songChain = chainFromStateText (data.getProperty ("chain", String()).toString());
            // Song mode needs something to play, so a saved "song" flag is ignored when the chain
            // is empty.
            songMode.store (readBool (data, "song", false) && ! songChain.empty());
            if (! songMode.load())
                songPosition.store (-1);
            songFillSeed = (int) readInteger (data, "songFill", 1);
        }
    }

    // Renewed last, once for the whole load, and also when the tree held parameters alone.
    syncGeneratorMirrors();
    rebuildPlayback();
    notifyModelChanged (pn::allChanged);
}

//==============================================================================
void PindrelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The host may call from another thread; the lock keeps the message thread from changing the
    // model while it is written out.
    const juce::MessageManagerLock messageLock;
    if (auto xml = writeState (true).createXml())
        copyXmlToBinary (*xml, destData);
}

// The raw bytes are checked before a model field is touched, so refused data leaves the current
// state and its undo history as they were.
void PindrelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The framework's binary XML form: "VC2!", a 32-bit little-endian text length, the text.
    // Text that is not well-formed UTF-8 is refused before the framework makes a string of it.
    if (data == nullptr || sizeInBytes < 9 || std::memcmp (data, "VC2!", 4) != 0)
        return;
    const auto* bytes = static_cast<const char*> (data);
    const auto textLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    // The length in the header cannot lead past the block: a claim of 5000 in a block of 108 bytes
    // gives 100. A negative length turns into a huge size here, but the test below refuses it
    // before the size is used.
    const auto available = (size_t) std::min (textLength, sizeInBytes - 8);
    // Nesting is measured on the raw text, so a document that is too deep is turned away before it
    // is parsed.
    if (textLength <= 0 || ! pn::isValidUtf8 (bytes + 8, available)
        || ! pn::xmlNestingWithin (bytes + 8, available, pn::maxStateXmlDepth))
        return;

    // The text as the framework's binary reader takes it, parsed through the state guard.
    const auto xml = pn::parseStateXml (String::fromUTF8 (bytes + 8, (int) available));
    // Taken only after the parse, so the message thread is not held up while the text is read.
    const juce::MessageManagerLock messageLock;
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType().toString()))
        return;

    readState (ValueTree::fromXml (*xml), true);
    history.clear();
    historyIndex = -1;
    pushHistory();
    // Undo must not lead back past the load. The next updateUndoHistory empties its stacks and
    // takes the loaded state as its baseline.
    undoResetRequested.store (true);
}

// Gives the plain form on a single line, or an empty string if no XML could be made. The undo code
// compares these texts for equality to tell whether anything changed.
String PindrelProcessor::stateAsXmlText()
{
    if (auto xml = writeState (false).createXml())
        return xml->toString (juce::XmlElement::TextFormat().singleLine());
    return {};
}
