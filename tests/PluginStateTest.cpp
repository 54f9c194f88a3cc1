/*
 * Checks how the processor's state is saved and loaded again, as a value tree, as XML text and as
 * the binary block handed to a host. Most tests build a state, change something in it, load it
 * into a processor and look at the model or compare the rewritten text. Out-of-range values inside
 * a well-formed state are clamped, replaced or ignored one by one, while a block that cannot be
 * accepted as a whole must leave the model as it was. The passed bool selects the extended form
 * with slots and song state, or the short preset form. Sample tests compare pointers, so they also
 * show whether a sound was loaded anew.
 */
#include "engine/PindrelProcessor.h"
#include "sounds/BuiltInKits.h"
#include "sounds/PluginState.h"

#include <gtest/gtest.h>

namespace
{
// Gives one string holding everything the extended form writes, so comparing two of them compares
// the whole saved model. A field that is not written goes unnoticed here.
juce::String extendedText (PindrelProcessor& p)
{
    return p.writeState (true).createXml()->toString (juce::XmlElement::TextFormat().singleLine());
}

// The same route a host takes when it saves a project, including the binary header around the XML.
juce::MemoryBlock stateBlob (PindrelProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// A state tree from the processor with one "PindrelData" attribute or Lane attribute replaced.
juce::ValueTree withData (PindrelProcessor& p, const juce::String& attribute, const juce::var& value, int lane = -1)
{
    // ValueTree objects are handles to shared data, so the property set through the child below
    // also shows in the returned tree. A lane is addressed by its child position, which holds
    // because the lanes come first in the tree the processor writes.
    auto tree = p.writeState (true);
    auto data = tree.getChildWithName ("PindrelData");
    (lane < 0 ? data : data.getChild (lane)).setProperty (attribute, value, nullptr);
    return tree;
}

// Gives nearly every saved field a value unlike its default, so one that is lost on the way shows
// up in the text. The values are legal ones; clamping on load would otherwise make the round trip
// differ.
void makeInterestingModel (PindrelProcessor& p)
{
    p.setParameterPlain ("swing", 63.5f);
    p.setParameterPlain ("snare_decay", 640.0f);
    p.pattern.steps[2][5] = Step { 99, 3, -0.25f, -7, 4, 55, -12 };
    p.rowMuted[6] = true;
    p.rowLocked[3] = true;
    p.rowGhostAmounts[7].store (33.0f);
    p.sampler.rowGain[4].store (0.75f);
    p.grooveKey = 9;
    p.splitOutputs.store (true);
    p.midiTrigger.store (true);
    p.presetName = "Night Bus";
    p.fillSeed = 4242425;
    // The new track of kind 1 takes row 8, which the next lines name and fill, so it must come
    // before them.
    p.addTrack (1);
    p.rowNames[8] = "Low End";
    p.pattern.steps[8][0].velocity = 90;
    p.pattern.steps[8][0].length = 6;
    p.pattern.steps[8][0].pitch = -12;
    p.setManualRootNote (0, 4);
    // Edits above belong to slot 0, which is stored by the switch; the step set below belongs to
    // slot 2, the one being edited from here on.
    p.switchSlot (2);
    p.pattern.steps[0][1].velocity = 77;
    // The chain is filled before song mode is switched on, as a state with an empty chain loads
    // with song mode off.
    p.songChain = { { 0, false }, { 2, false }, { 2, true } };
    p.setSongMode (true);
    p.songFillSeed = 17;
    GrooveReference g;
    g.valid = true;
    g.hasSwing = true;
    g.swing = 0.61;
    g.bars = 2;
    g.tempo = 128.0;
    g.onsetCount = 37;
    for (int i = 0; i < 16; ++i)
    {
        // Factors run from 0.90 to 1.05 and timings from -0.10 to 0.05, inside the limits of 0.5
        // to 1.25 and -0.25 to 0.25 applied on reading.
        g.velocityFactor[(size_t) i] = 0.9f + 0.01f * (float) i;
        g.timing[(size_t) i] = -0.1 + 0.01 * i;
    }
    p.grooveReference = g;
    p.grooveReferenceName = "loop";
}
} // namespace

TEST (PluginState, ExtendedRoundTripRewritesIdenticalText)
{
    PindrelProcessor a;
    makeInterestingModel (a);
    const auto blob = stateBlob (a);
    EXPECT_FALSE (a.slots[2].used); // writing does not mark the model slot as used

    // A fresh processor holds defaults, so a match with the first one can only come from the
    // block.
    PindrelProcessor b;
    b.setStateInformation (blob.getData(), (int) blob.getSize());
    // Covers all that is written; the checks after it look at the live fields, which would catch a
    // value that is written and read wrongly in the same way.
    EXPECT_EQ (extendedText (b), extendedText (a));

    EXPECT_EQ (b.modelSlot, 2);
    EXPECT_EQ (b.currentSlot.load(), 2);
    EXPECT_TRUE (b.slots[0].used);
    EXPECT_FALSE (b.slots[2].used);
    EXPECT_TRUE (b.songMode.load());
    ASSERT_EQ (b.songChain.size(), 3u);
    EXPECT_TRUE (b.songChain[2].fill);
    EXPECT_EQ (b.manualRootNote (0), 4);
    EXPECT_EQ (b.grooveKey, 9);
    EXPECT_TRUE (b.splitOutputs.load());
    EXPECT_EQ (b.pattern.steps[2][5], a.pattern.steps[2][5]);
    EXPECT_EQ (b.rowNames[8], "Low End");
    EXPECT_EQ (b.pattern.kind[8], 1);
    // A load starts the undo history afresh with the loaded state as its one entry, and asks for
    // the undo stacks to be reset.
    EXPECT_EQ (b.history.size(), 1u);
    EXPECT_TRUE (b.undoResetRequested.load());
    // Slot numbers are parted by spaces and an "f" marks an entry played as a fill.
    EXPECT_EQ (b.writeState (true).getChildWithName ("PindrelData")["chain"].toString(), "0 2 2f");
}

// Elements this version does not know, before, between and after the known ones, shift nothing:
// lanes and slots are read by their names, in order among their own kind.
TEST (PluginState, UnknownElementsShiftNothing)
{
    PindrelProcessor a;
    makeInterestingModel (a);
    a.pattern.steps[1][3].velocity = 44; // a lane of its own beside the slot's
    // Taken before the foreign elements go in, since the loading side should write none of them
    // back.
    const auto expected = extendedText (a);

    auto tree = a.writeState (true);
    auto data = tree.getChildWithName ("PindrelData");
    auto slotsTree = data.getChildWithName ("Slots");
    ASSERT_TRUE (a.slots[0].used);
    // Covers three levels: the data element, the list of slots and the first stored slot. Copying
    // the handles into the loop still edits the one tree.
    for (auto parent : { data, slotsTree, slotsTree.getChild (0) })
    {
        // With one element at index 0 and one at index 3, the first two original children move by
        // one place and the later ones by two, so reading by position would mix up the lanes.
        parent.addChild (juce::ValueTree ("Meta").setProperty ("v", 2, nullptr), 0, nullptr);
        parent.addChild (juce::ValueTree ("Meta"), 3, nullptr);
        parent.appendChild (juce::ValueTree ("Future"), nullptr);
    }
    // Confirms that the insertion reached the tree that is saved below.
    ASSERT_TRUE (data.getChild (0).hasType ("Meta"));

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), blob);
    PindrelProcessor b;
    b.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (b.rowNames[8], "Low End");
    EXPECT_EQ (b.pattern.steps[2][5], a.pattern.steps[2][5]);
    EXPECT_EQ (extendedText (b), expected);
}

TEST (PluginState, ShortFormLeavesSongStateAlone)
{
    PindrelProcessor a;
    a.setParameterPlain ("density", 12.0f);
    const auto preset = a.writeState (false);
    // The short form carries neither the slot number nor the stored slots, so loading it has
    // nothing to overwrite them with.
    EXPECT_FALSE (preset.getChildWithName ("PindrelData").hasProperty ("slot"));
    EXPECT_FALSE (preset.getChildWithName ("PindrelData").getChildWithName ("Slots").isValid());

    PindrelProcessor b;
    // Song state is set away from its defaults, so both a reset and an overwrite by the preset
    // would show.
    b.switchSlot (3);
    b.songChain = { { 3, false }, { 0, true } };
    b.setSongMode (true);
    b.splitOutputs.store (true);
    b.grooveKey = 5;
    const auto slotsBefore = b.slots[0].used;
    // Only the sound settings may change: density becomes 12, while slot, chain, song mode, output
    // split and key stay.
    b.readState (preset, false);
    EXPECT_FLOAT_EQ (b.getParameterValue ("density"), 12.0f);
    EXPECT_TRUE (b.songMode.load());
    EXPECT_EQ (b.songChain.size(), 2u);
    EXPECT_EQ (b.modelSlot, 3);
    EXPECT_EQ (b.slots[0].used, slotsBefore);
    EXPECT_TRUE (b.splitOutputs.load());
    EXPECT_EQ (b.grooveKey, 5);
}

TEST (PluginState, ValuesAreMadeFiniteAndLegal)
{
    PindrelProcessor p;
    // One attribute replaced by one value. A lane of -1 puts it on the data element itself,
    // otherwise on that lane.
    struct Case
    {
        const char* attribute;
        juce::var value;
        int lane;
        std::function<bool (PindrelProcessor&)> check;
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // Numbers are mostly clamped: 9 bars become 4, key 40 becomes 11, gain -3 becomes 0. Values
    // that are not finite take a fallback instead, 1.0 for gain and 0 for ghosts. Some attributes
    // count only on certain rows: a name, a kind or an inactive mark is ignored on the fixed rows
    // used here, and ghosts of 40 leave row 2 at 0 while 250 gives row 3 its limit of 100.
    const Case cases[] = {
        { "bars", 0, -1, [] (PindrelProcessor& q) { return q.pattern.bars == 1; } },
        { "bars", 9, -1, [] (PindrelProcessor& q) { return q.pattern.bars == 4; } },
        { "bars", 3, -1, [] (PindrelProcessor& q) { return q.pattern.bars == 4; } },
        { "bars", "-99999999999999999999", -1, [] (PindrelProcessor& q) { return q.pattern.bars == 1; } },
        { "key", 40, -1, [] (PindrelProcessor& q) { return q.grooveKey == 11; } },
        { "key", -7, -1, [] (PindrelProcessor& q) { return q.grooveKey == -1; } },
        { "builtInKit", 9, -1, [] (PindrelProcessor& q) { return q.builtInKit == 4; } },
        { "slot", 12, -1, [] (PindrelProcessor& q) { return q.modelSlot == 7 && q.currentSlot.load() == 7; } },
        { "chain", "0 9 -1 3f x 2", -1,
          [] (PindrelProcessor& q) { // "x" has no digits: slot 0
              // 9 and -1 are no slots and are dropped, which leaves 0, 3 with fill, 0 and 2.
              return q.songChain.size() == 4 && q.songChain[1].slot == 3 && q.songChain[1].fill && q.songChain[2].slot == 0;
          } },
        { "chain", "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", -1, [] (PindrelProcessor& q) { return q.songChain.size() == 16; } },
        { "song", 1, -1, [] (PindrelProcessor& q) { return ! q.songMode.load(); } }, // empty chain: song mode stays off
        { "fillSeed", "-1", -1, [] (PindrelProcessor& q) { return q.fillSeed == 4294967295u; } },
        { "div", 7, 0, [] (PindrelProcessor& q) { return q.pattern.division[0] == 3; } },
        { "gain", 2.0, 1, [] (PindrelProcessor& q) { return q.sampler.rowGain[1].load() == 1.5f; } },
        { "gain", nan, 1, [] (PindrelProcessor& q) { return q.sampler.rowGain[1].load() == 1.0f; } },
        { "gain", "inf", 1, [] (PindrelProcessor& q) { return q.sampler.rowGain[1].load() == 1.0f; } },
        { "gain", -3.0, 1, [] (PindrelProcessor& q) { return q.sampler.rowGain[1].load() == 0.0f; } },
        { "ghosts", nan, 1, [] (PindrelProcessor& q) { return q.rowGhostAmounts[1].load() == 0.0f; } },
        { "ghosts", 250.0, 3, [] (PindrelProcessor& q) { return q.rowGhostAmounts[3].load() == 100.0f; } },
        { "ghosts", 40.0, 2, [] (PindrelProcessor& q) { return q.rowGhostAmounts[2].load() == 0.0f; } },
        { "kind", 1, 3, [] (PindrelProcessor& q) { return q.pattern.kind[3] == 0; } },
        { "kind", 2, 9, [] (PindrelProcessor& q) { return q.pattern.kind[9] == 0; } },
        { "kind", "1.5", 9, [] (PindrelProcessor& q) { return q.pattern.kind[9] == 0; } },
        { "kind", "1", 9, [] (PindrelProcessor& q) { return q.pattern.kind[9] == 1; } },
        { "active", 0, 2, [] (PindrelProcessor& q) { return q.pattern.inUse[2]; } },
        { "name", "Mine", 2, [] (PindrelProcessor& q) { return q.rowNames[2].isEmpty(); } },
        { "note", 30, 0, [] (PindrelProcessor& q) { return q.manualRoot[0] == 11; } },
        { "steps", "300:9:99999:-80:0:0:99 5", 0,
          [] (PindrelProcessor& q) {
              // Each field is clamped by itself: velocity 300 to 127, rolls 9 to 3, humanise 99999
              // thousandths to 1.0, pitch -80 to -36, length and chance 0 to 1, the last 99 to 20.
              // The second token has a velocity alone, so its chance takes the default of 100, and
              // the steps without a token are empty.
              const auto& s = q.pattern.steps[0];
              return s[0] == Step { 127, 3, 1.0f, -36, 1, 1, 20 } && s[1].velocity == 5 && s[1].chance == 100 && s[2] == Step {};
          } },
    };
    for (const auto& c : cases)
    {
        // A new processor for each case keeps one bad value from hiding the effect of the next.
        PindrelProcessor q;
        q.readState (withData (p, c.attribute, c.value, c.lane), true);
        EXPECT_TRUE (c.check (q)) << c.attribute << " = " << c.value.toString() << " on lane " << c.lane;
    }

    // Parameter values are made finite and legal before they reach the parameter tree.
    auto tree = p.writeState (true);
    // NaN has no nearest limit, so swing falls back to 58, whereas 99 for volume and -1e30 for
    // kick_tune go to the ends of their ranges, 6 and -24.
    tree.getChildWithProperty ("id", "swing").setProperty ("value", nan, nullptr);
    tree.getChildWithProperty ("id", "volume").setProperty ("value", 99.0, nullptr);
    tree.getChildWithProperty ("id", "kick_tune").setProperty ("value", "-1e30", nullptr);
    juce::ValueTree impostor ("NOTPARAM"); // the framework reads a value from any child naming an id
    impostor.setProperty ("id", "density", nullptr);
    impostor.setProperty ("value", "inf", nullptr);
    tree.appendChild (impostor, nullptr);
    PindrelProcessor q;
    q.readState (tree, true);
    EXPECT_FLOAT_EQ (q.getParameterValue ("swing"), 58.0f);
    EXPECT_FLOAT_EQ (q.getParameterValue ("volume"), 6.0f);
    EXPECT_FLOAT_EQ (q.getParameterValue ("kick_tune"), -24.0f);
    EXPECT_TRUE (std::isfinite (q.getParameterValue ("density")));
}

TEST (PluginState, StepAndGrooveTexts)
{
    RowSteps steps {};
    // Humanise is stored in whole thousandths, so 0.1234 is written as 123 and comes back as
    // 0.123; the text form loses the rest.
    steps[0] = Step { 100, 2, 0.1234f, -5, 3, 60, 7 };
    steps[127] = Step { 1, 1, -0.0005f, 36, 128, 1, -20 };
    const auto text = rowStepsToText (steps);
    // An untouched step is still written in full, as 0:1:0:0:1:100:0, which keeps the token
    // position equal to the step index.
    EXPECT_TRUE (text.startsWith ("100:2:123:-5:3:60:7 0:1:0:0:1:100:0 "));
    EXPECT_TRUE (text.endsWith (" 1:1:0:36:128:1:-20")); // -0.5 rounds to even
    EXPECT_EQ (juce::StringArray::fromTokens (text, " ", "").size(), 128);

    RowSteps back {};
    rowStepsFromText (text, back);
    EXPECT_EQ (back[0].humanise, 0.123f);
    EXPECT_EQ (back[0].velocity, 100);
    EXPECT_EQ (back[127].length, 128);

    // Reading replaces the row rather than merging into it: the rolls of 2 and length of 3 left
    // from the previous read go back to defaults.
    rowStepsFromText ("100", back);
    EXPECT_EQ (back[0], (Step { 100, 1, 0.0f, 0, 1, 100, 0 }));
    rowStepsFromText ("0:0:5000", back);
    EXPECT_EQ (back[0].rolls, 1);
    EXPECT_EQ (back[0].humanise, 1.0f);
    // Leading digits count and trailing letters are skipped, so "12abc" is 12 and "2x" is 2.
    rowStepsFromText ("12abc:2x", back);
    EXPECT_EQ (back[0].velocity, 12);
    EXPECT_EQ (back[0].rolls, 2);

    GrooveReference g;
    g.valid = true;
    g.hasSwing = true;
    g.swing = 0.58;
    g.bars = 2;
    g.tempo = 128.0;
    g.onsetCount = 37;
    g.velocityFactor.fill (1.0f);
    const auto grooveText = grooveToText (g);
    // Order of the text: swing, swing flag, bars, tempo, onset count, then 16 velocity factors and
    // 16 timings, with bars between the groups. The decimals are fixed per group, four, two, three
    // and four.
    EXPECT_TRUE (grooveText.startsWith ("0.5800 1 2 128.00 37 | 1.000 1.000"));
    EXPECT_TRUE (grooveText.endsWith (
        "| 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000"));

    const auto read = grooveFromText (grooveText);
    EXPECT_TRUE (read.valid);
    EXPECT_DOUBLE_EQ (read.swing, 0.58);
    EXPECT_EQ (read.onsetCount, 37);

    struct Bad
    {
        const char* text;
    };
    // A wrong number of values or an unusable tempo makes the whole groove invalid: short groups,
    // four head values instead of five, a tempo of nan, and a tempo of 0.
    const Bad bad[] = { { "" },
                        { "0.5 1 1 120 4 | 1 1 | 0 0" },
                        { "0.5 1 1 120 | 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 | 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0" },
                        { "0.5 1 1 nan 4 | 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 | 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0" },
                        { "0.5 1 1 0 4 | 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 | 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0" } };
    for (const auto& b : bad)
        EXPECT_FALSE (grooveFromText (b.text).valid) << b.text;

    // Values out of range are clamped here rather than refused: swing 0.9 to 0.75, bars 0 to 1,
    // factors 9 and 0 to 1.25 and 0.5, timing 0.5 to 0.25. A nan among the timings becomes 0,
    // unlike a nan tempo.
    const auto clamped =
        grooveFromText ("0.9 1 0 120 4 | 9 0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 | 0.5 -0.5 0 0 0 0 0 0 0 0 0 0 0 0 0 nan");
    EXPECT_TRUE (clamped.valid);
    EXPECT_DOUBLE_EQ (clamped.swing, 0.75);
    EXPECT_EQ (clamped.bars, 1);
    EXPECT_FLOAT_EQ (clamped.velocityFactor[0], 1.25f);
    EXPECT_FLOAT_EQ (clamped.velocityFactor[1], 0.5f);
    EXPECT_DOUBLE_EQ (clamped.timing[0], 0.25);
    EXPECT_DOUBLE_EQ (clamped.timing[15], 0.0);

    // A malformed groove clears the reference name too.
    PindrelProcessor p;
    auto tree = withData (p, "refGroove", "0.5 1 1 120 4 | 1 | 2");
    tree.getChildWithName ("PindrelData").setProperty ("refName", "ghost", nullptr);
    p.readState (tree, true);
    EXPECT_FALSE (p.grooveReference.valid);
    EXPECT_TRUE (p.grooveReferenceName.isEmpty());
}

TEST (PluginState, SampleRule)
{
    PindrelProcessor p;
    // Held as a pointer, so the check after the reload asks for the same object and not merely for
    // an equal sound.
    const auto kick = p.sampler.getRowSample (0);
    p.readState (p.writeState (true), true);
    EXPECT_EQ (p.sampler.getRowSample (0), kick); // same source: not reloaded

    // Another kit's identifier loads that kit sound; invalid identifiers and missing files give the current kit.
    p.readState (withData (p, "sample", "builtin:3/1", 0), true);
    EXPECT_EQ (p.sampler.getRowSample (0), builtInKitSample (3, 1));
    // There is no kit 7, so the row gets its own sound from the current kit, not sound 1 of some
    // other kit.
    p.readState (withData (p, "sample", "builtin:7/1", 0), true);
    EXPECT_EQ (p.sampler.getRowSample (0), builtInDrumSound (0, p.builtInKit));
    p.readState (withData (p, "sample", "/no/such/file.wav", 1), true);
    EXPECT_EQ (p.sampler.getRowSample (1), builtInDrumSound (1, p.builtInKit));
    p.readState (withData (p, "sample", "relative/kick.wav", 1), true);
    EXPECT_EQ (p.sampler.getRowSample (1), builtInDrumSound (1, p.builtInKit));

    // A "Bass" row ignores a kit identifier and gets the bass.
    auto tree = p.writeState (true);
    // A handle into the tree, so the later changes to this lane in the loop take effect without
    // fetching it again.
    auto lane = tree.getChildWithName ("PindrelData").getChild (9);
    lane.setProperty ("active", 1, nullptr);
    lane.setProperty ("kind", 1, nullptr);
    lane.setProperty ("sample", "builtin:0/0", nullptr);
    p.readState (tree, true);
    ASSERT_NE (p.sampler.getRowSample (9), nullptr);
    EXPECT_TRUE (p.sampler.getRowSample (9)->source.isEmpty());
    EXPECT_TRUE (p.sampler.getRowSample (9)->name.contains ("Sub Bass"));

    // A row that plays the built-in sound keeps that very sample through every load that asks
    // for it again (a missing file, a kit identifier on a "Bass" row, an undo step).
    const auto bass = p.sampler.getRowSample (9);
    const auto kit = p.sampler.getRowSample (1);
    // Empties the list of replaced samples by passing a time well ahead, so whatever it holds at
    // the end was put there by the loop.
    p.sampler.purgeRetired (p.millisecondClock.now() + 10000, 0);
    for (const char* source : { "/no/such/bass.wav", "builtin:0/0", "", "relative.wav" })
    {
        lane.setProperty ("sample", source, nullptr);
        // Row 1 skips the kit identifier, because on a drum row it is valid and would load another
        // sound; the bass row ignores it.
        if (! juce::String (source).startsWith ("builtin:"))
            tree.getChildWithName ("PindrelData").getChild (1).setProperty ("sample", source, nullptr);
        p.readState (tree, true);
        EXPECT_EQ (p.sampler.getRowSample (9), bass) << source;
        // Goes through the text used for undo steps, which has to keep the sample just as a normal
        // load does.
        p.restoreSnapshot (p.stateAsXmlText());
        EXPECT_EQ (p.sampler.getRowSample (9), bass) << source;
    }
    EXPECT_EQ (p.sampler.getRowSample (1), kit);
    // Nothing was retired, so no load in the loop swapped a sample, not even for an equal one.
    EXPECT_TRUE (p.sampler.retired.empty());
}

TEST (PluginState, MissingParametersAreBackFilled)
{
    PindrelProcessor p;
    // Both parameters are moved off their defaults first; a missing entry must bring back 50 and 1
    // and not leave the 90 and 4 in place.
    p.setParameterPlain ("accent", 90.0f);
    p.setParameterPlain ("clap_toneq", 4.0f);
    auto tree = p.writeState (false);
    for (const char* id : { "accent", "clap_toneq" })
        tree.removeChild (tree.getChildWithProperty ("id", id), nullptr);

    p.readState (tree, false);
    EXPECT_FLOAT_EQ (p.getParameterValue ("accent"), 50.0f);
    EXPECT_FLOAT_EQ (p.getParameterValue ("clap_toneq"), 1.0f);
}

TEST (PluginState, BadBlobsChangeNothing)
{
    PindrelProcessor p;
    // Runs before the state is recorded, so whatever it changes is already part of the baseline.
    p.timerCallback();
    p.pattern.steps[0][0].velocity = 5;
    // A marker entry and a cleared flag: an accepted load would set the flag, so together with the
    // history size these show whether a refused block got as far as touching undo.
    p.undoStack.push_back ("x");
    p.undoResetRequested.store (false);
    const auto before = extendedText (p);
    const auto historyBefore = p.history.size();

    auto expectUnchanged = [&] (const void* data, int size, const char* what) {
        p.setStateInformation (data, size);
        EXPECT_EQ (extendedText (p), before) << what;
        EXPECT_EQ (p.history.size(), historyBefore) << what;
        EXPECT_EQ (p.undoStack.size(), 1u) << what;
        EXPECT_FALSE (p.undoResetRequested.load()) << what;
    };

    // A block is the four characters "VC2!", a little-endian 32-bit byte count and then the text.
    // This one ends after the count, so the one byte it announces is not there.
    const char eight[8] = { 'V', 'C', '2', '!', 1, 0, 0, 0 };
    expectUnchanged (eight, 8, "8 bytes");
    const char zeroCount[12] = { 'V', 'C', '2', '!', 0, 0, 0, 0, '<', 'a', '/', '>' };
    expectUnchanged (zeroCount, 12, "count 0");
    // Four bytes of -1 read as a count of -1 when signed and as about 4 billion when unsigned;
    // neither fits the four bytes that follow.
    const char negativeCount[12] = { 'V', 'C', '2', '!', -1, -1, -1, -1, '<', 'a', '/', '>' };
    expectUnchanged (negativeCount, 12, "negative count");
    const char wrongHead[12] = { 'V', 'C', '3', '!', 3, 0, 0, 0, '<', 'a', '/' };
    expectUnchanged (wrongHead, 12, "wrong head");
    expectUnchanged (nullptr, 0, "nothing");

    juce::MemoryBlock foreign;
    // The framing is right here, so the refusal has to come from the name of the root element.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("Other"), foreign);
    expectUnchanged (foreign.getData(), (int) foreign.getSize(), "foreign root");

    juce::Random random (1234);
    for (int i = 0; i < 50; ++i)
    {
        juce::MemoryBlock noise ((size_t) random.nextInt (300) + 1);
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        // Every other block gets a valid head if it is long enough, so the random bytes also reach
        // the count and text checks instead of stopping at the first comparison.
        if (i % 2 == 0 && noise.getSize() > 8)
            memcpy (noise.getData(), "VC2!", 4);
        expectUnchanged (noise.getData(), (int) noise.getSize(), "noise");
    }
}

// The parser recurses once per nesting level: a deep nest is refused before it can run out of stack.
TEST (PluginState, DeepNestingIsRefused)
{
    PindrelProcessor p;
    p.timerCallback();
    const auto saved = extendedText (p);
    juce::MemoryBlock good;
    p.getStateInformation (good);
    // Skips the four head bytes and the four count bytes, and takes the text length from the
    // count.
    const juce::String goodText = juce::String::fromUTF8 (
        (const char*) good.getData() + 8, (int) juce::ByteOrder::littleEndianInt ((const char*) good.getData() + 4));
    // Guards the limit from the other side: a state the processor writes itself must stay within
    // the permitted depth.
    ASSERT_TRUE (pn::xmlNestingWithin (goodText.toRawUTF8(), goodText.getNumBytesAsUTF8(), pn::maxStateXmlDepth));

    // Makes the current model differ from the saved one, so the final load has a visible effect.
    p.pattern.steps[0][0].velocity = 5;
    const auto before = extendedText (p);
    const auto blob = [] (const juce::String& text) {
        juce::MemoryBlock b;
        b.append ("VC2!", 4);
        // The count includes the terminating zero, which is appended with the text below, and is
        // stored little-endian on any machine.
        const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.getNumBytesAsUTF8() + 1);
        b.append (&length, 4);
        b.append (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
        return b;
    };
    // Puts n opening pieces before n closing ones inside a valid root. A scan that took the "/>"
    // in the quoted attribute for the end of an element, or counted the closing tags inside
    // comments or CDATA, would see far less than 100000 levels.
    const auto nest = [] (const juce::String& open, const juce::String& close, int n) {
        return "<Pindrel>" + juce::String::repeatedString (open, n) + juce::String::repeatedString (close, n) + "</Pindrel>";
    };
    // Quotes, comments, CDATA and stray closing tags cannot hide the depth.
    for (const auto& text :
         { nest ("<a>", "</a>", 100000), nest ("<a b=\"/>\">", "</a>", 100000), nest ("<a><!-- </a></a> -->", "</a>", 100000),
           nest ("<a><![CDATA[</a>]]>", "</a>", 100000), juce::String ("<!DOCTYPE x [<!ENTITY e \"e\">]><Pindrel/>") })
    {
        const auto b = blob (text);
        p.setStateInformation (b.getData(), (int) b.getSize());
        EXPECT_EQ (extendedText (p), before) << text.substring (0, 40);
        // Undo snapshots reach the parser by another way in than the host's block, so the same
        // text is tried there too. The DOCTYPE text is hardly nested at all and must be refused as
        // well.
        p.restoreSnapshot (text);
        EXPECT_EQ (extendedText (p), before) << text.substring (0, 40);
    }

    // A saved state still loads.
    p.setStateInformation (good.getData(), (int) good.getSize());
    EXPECT_EQ (extendedText (p), saved);
}

// A state whose text is not well-formed UTF-8 is refused before any string is made of it.
TEST (PluginState, MalformedUtf8IsRefused)
{
    PindrelProcessor p;
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    const auto before = blob;
    auto* text = static_cast<char*> (blob.getData()) + 8;
    // Finds the first character after the opening quote of a steps attribute. The index counts
    // characters, so it serves as a byte offset as long as the text before it is plain ASCII.
    const auto at = juce::String (text).indexOf ("steps=\"") + 7;
    // 0xf0 announces three more bytes, so a decoder that trusted it would swallow the closing
    // quote set next and run on into the following text. Two bytes are overwritten and none added,
    // so the count in the header still holds.
    text[at] = (char) 0xf0; // a four-byte lead without its continuation bytes
    text[at + 1] = '"';
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    juce::MemoryBlock after;
    p.getStateInformation (after);
    // Compares whole blocks, so a change to any saved value would show.
    EXPECT_EQ (after, before);
}
