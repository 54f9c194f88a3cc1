/*
 * Drives the processor's pattern commands directly and checks the state they leave behind: seeds,
 * history, slots, the song chain, row focus and the data published for playback. The later tests
 * call timerCallback() by hand in place of a running timer. They rely on two signals:
 * playbackDirty says that playback was rebuilt, and the patternChanged notice, counted by a
 * listener, says that the pattern itself changed. A tick is run first in most of them, because the
 * first one only takes in the current control values, and playbackDirty is cleared before a step
 * whose effect on it is checked.
 */
#include "engine/PindrelProcessor.h"
#include "engine/ParameterIds.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// Counts the notices that say the pattern changed.
struct CallbackCounter : pn::ModelListener
{
    // The counter registers itself here and leaves in its destructor, so it must be declared after
    // the processor it refers to and thus be destroyed before it.
    explicit CallbackCounter (PindrelProcessor& p)
        : processor (p)
    {
        processor.addModelListener (this);
    }
    ~CallbackCounter() override { processor.removeModelListener (this); }
    void modelChanged (uint32_t mask) override
    {
        // The mask can carry several kinds of change at once; notices without the patternChanged
        // bit are not counted.
        if ((mask & pn::patternChanged) != 0)
            ++calls;
    }
    PindrelProcessor& processor;
    int calls = 0;
};
} // namespace

TEST (PatternOperations, RandomSeedRange)
{
    for (int i = 0; i < 10000; ++i)
        EXPECT_LE (randomSeed(), 2147483646u);
}

TEST (PatternOperations, GenerateKeepsLockedRows)
{
    PindrelProcessor p;
    p.rowLocked[2] = true;
    p.rowLocked[5] = true;
    // The hold and the two non-zero seeds are set up only to show that generate() clears them.
    p.rowHeld[1] = true;
    p.fillSeed = 7;
    p.varySeed = 9;
    const auto seedsBefore = p.rowSeeds;
    const auto clap = p.pattern.steps[2];
    const auto openHat = p.pattern.steps[5];
    const auto historyBefore = p.history.size();

    p.generate();

    EXPECT_EQ (p.rowSeeds[2], seedsBefore[2]);
    EXPECT_EQ (p.rowSeeds[5], seedsBefore[5]);
    EXPECT_EQ (p.pattern.steps[2], clap);
    EXPECT_EQ (p.pattern.steps[5], openHat);
    EXPECT_NE (p.rowSeeds[0], seedsBefore[0]);
    EXPECT_FALSE (p.rowHeld[1]);
    EXPECT_EQ (p.fillSeed, 0u);
    EXPECT_EQ (p.varySeed, 0u);
    EXPECT_EQ (p.history.size(), historyBefore + 1);
    // The new entry holds the seeds just drawn, not the ones they replaced.
    EXPECT_EQ (p.history.back().rowSeeds, p.rowSeeds);
}

TEST (PatternOperations, FillWithEveryRowLocked)
{
    PindrelProcessor p;
    p.rowLocked.fill (true);
    const Pattern before = p.pattern;
    // Locks protect the hits, not the command: fill() still succeeds and draws a seed while no row
    // changes.
    EXPECT_TRUE (p.fill());
    EXPECT_TRUE (before.hitsEqual (p.pattern));
    EXPECT_NE (p.fillSeed, 0u);
    // The lowest bit is set, so a drawn seed can never be 0, the value generate() resets it to.
    EXPECT_EQ (p.fillSeed & 1u, 1u);
    EXPECT_EQ (p.history[(size_t) p.historyIndex].fillSeed, p.fillSeed);

    PindrelProcessor q;
    EXPECT_TRUE (q.vary() || q.varySeed != 0u);
    EXPECT_EQ (q.varySeed & 1u, 1u);
    EXPECT_EQ (q.history.size(), 1u); // FILL and VARY rewrite the current entry
}

TEST (PatternOperations, HistoryLimitsAndTruncation)
{
    PindrelProcessor p;
    // A new processor already has one entry, so 70 more make 71; the oldest are dropped to keep
    // 64, and the index ends at 63.
    for (int i = 0; i < 70; ++i)
        p.generate();
    EXPECT_EQ (p.history.size(), 64u);
    EXPECT_EQ (p.historyIndex, 63);

    const auto entryAtBack3 = p.history[60];
    p.stepHistory (-3);
    EXPECT_EQ (p.historyIndex, 60);
    EXPECT_EQ (p.rowSeeds, entryAtBack3.rowSeeds);
    // Generating from entry 60 drops 61 to 63 and adds a new one: 61 kept + 1 = 62 entries, with
    // the index on 61.
    p.generate();
    EXPECT_EQ (p.history.size(), 62u);
    EXPECT_EQ (p.historyIndex, 61);

    // Stepping past either end leaves the index where it is.
    p.stepHistory (1);
    EXPECT_EQ (p.historyIndex, 61);
    p.historyIndex = 0;
    p.stepHistory (-1);
    EXPECT_EQ (p.historyIndex, 0);

    // Locked rows keep their seeds when stepping.
    p.historyIndex = 61;
    p.rowLocked[3] = true;
    const auto lockedSeed = p.rowSeeds[3];
    p.stepHistory (-1);
    EXPECT_EQ (p.rowSeeds[3], lockedSeed);
}

TEST (PatternOperations, SlotsSwitchClearAndQueue)
{
    PindrelProcessor p;
    p.pattern.steps[0][0].velocity = 111;
    // Leaving slot 0 stores the live pattern there. Slot 2 is the one being edited, yet it is not
    // marked as used, because its content is still only in the live pattern.
    p.switchSlot (2);
    EXPECT_EQ (p.modelSlot, 2);
    EXPECT_EQ (p.currentSlot.load(), 2);
    EXPECT_TRUE (p.slots[0].used);
    EXPECT_FALSE (p.slots[2].used);
    EXPECT_EQ (p.slots[0].pattern.steps[0][0].velocity, 111);
    EXPECT_EQ (p.pattern.steps[0][0].velocity, 111); // an empty slot starts as a copy
    EXPECT_EQ (p.history.size(), 1u);
    EXPECT_TRUE (p.undoResetRequested.load());

    // Loading a slot whose rows are 1/8 while the live rows are 1/16 converts its hits.
    p.slots[0].pattern.division[1] = 0;
    p.slots[0].pattern.steps[1] = RowSteps {};
    p.slots[0].pattern.steps[1][3].velocity = 90;
    p.switchSlot (0);
    EXPECT_EQ (p.pattern.division[1], 1);
    // The live row keeps its 1/16 division, so the stored 1/8 step 3 arrives on step 3 x 2 = 6.
    EXPECT_EQ (p.pattern.steps[1][6].velocity, 90);

    // Clearing the only used slot is refused; with another used, clearing the model slot moves first.
    PindrelProcessor q;
    EXPECT_FALSE (q.clearSlot (0));
    EXPECT_FALSE (q.clearSlot (8));
    q.switchSlot (1);
    // The chain names the slot about to be cleared twice; those entries must be turned to slot 0,
    // where the model moves.
    q.songChain = { { 0, false }, { 1, true }, { 0, true } };
    EXPECT_TRUE (q.clearSlot (1));
    EXPECT_EQ (q.modelSlot, 0);
    EXPECT_FALSE (q.slots[1].used);
    for (const auto& e : q.songChain)
        EXPECT_EQ (e.slot, 0);

    // Stopped: a queued slot switches at once; playing: it waits for the audio thread.
    PindrelProcessor r;
    r.queueSlot (4);
    EXPECT_EQ (r.modelSlot, 4);
    EXPECT_EQ (r.pendingSlot.load(), -1);
    // Setting the flag by hand is enough to make queueSlot() wait; no audio runs here, so the
    // pending slot stays pending.
    r.playing.store (true);
    r.queueSlot (6);
    EXPECT_EQ (r.modelSlot, 4);
    EXPECT_EQ (r.pendingSlot.load(), 6);
    // Slot 9 does not exist, so the request is ignored and the earlier one for slot 6 stands.
    r.queueSlot (9);
    EXPECT_EQ (r.pendingSlot.load(), 6);

    EXPECT_EQ (r.findNearestUsedSlot (4), 0); // slot A was stored when r moved to E
    r.slots[1].used = true;
    r.slots[6].used = true;
    // Slots 0, 1 and 6 are used: from 4, slot 6 is 2 away and slot 1 is 3 away. The starting slot
    // itself does not count, so the search from 0 gives 1.
    EXPECT_EQ (r.findNearestUsedSlot (4), 6);
    EXPECT_EQ (r.findNearestUsedSlot (0), 1);
}

// A slot comes back as it was stored, whatever LENGTH says: the length follows the slot's bars in
// one change the host sees, and nothing is generated (a hand-drawn 4-bar slot keeps its hits).
TEST (PatternOperations, AStoredSlotComesBackAsStored)
{
    struct ParameterChanges : juce::AudioProcessorListener
    {
        std::map<int, int> count;
        // Counts by parameter index, so a change to some other parameter would show up as an extra
        // key.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++count[index]; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    PindrelProcessor p;
    const int barsIndex = p.parameters.getParameter (pn::ids::bars)->getParameterIndex();
    p.timerCallback(); // the first tick learns the controls
    p.switchSlot (2);
    // The parameter holds a choice, not a number of bars: 2 selects 4 bars and 1 selects 2 bars.
    p.setParameterPlain (pn::ids::bars, 2.0f); // 4 bars
    p.timerCallback();
    ASSERT_EQ (p.pattern.bars, 4);
    p.pattern.steps[0] = RowSteps {};
    // At 16 steps a bar, bar 4 covers steps 48 to 63, so this hit would be lost if the slot came
    // back with 2 bars.
    p.pattern.steps[0][60].velocity = 99; // drawn by hand in bar 4
    const auto drawn = p.pattern;

    p.switchSlot (0);
    p.setParameterPlain (pn::ids::bars, 1.0f); // slot A at 2 bars
    p.timerCallback();
    ASSERT_EQ (p.pattern.bars, 2);

    ParameterChanges changes;
    // The listener joins only now, so that the two changes of length made above are not counted.
    p.addListener (&changes);
    p.switchSlot (2);
    p.timerCallback();
    // A second tick shows that the restored length is not taken for a user's change, which would
    // regenerate the pattern or notify the host again.
    p.timerCallback();
    p.removeListener (&changes);
    EXPECT_EQ (p.getBars(), 4);
    EXPECT_TRUE (p.pattern == drawn);
    EXPECT_EQ (changes.count, (std::map<int, int> { { barsIndex, 1 } }));
}

TEST (PatternOperations, SongChain)
{
    PindrelProcessor p;
    p.setSongMode (true);
    ASSERT_EQ (p.songChain.size(), 4u);
    EXPECT_EQ (songChainToText (p.songChain), "A A A A+Fill");
    EXPECT_EQ (p.pendingChainCount, 4);
    // Four entries of 2 bars with 4 beats each: 4 x 2 x 4 = 32.
    EXPECT_DOUBLE_EQ (p.getSongLengthBeats(), 32.0);
    p.setSongMode (false);
    EXPECT_EQ (p.pendingChainCount, 0);
    EXPECT_EQ (p.songPosition.load(), -1);

    EXPECT_EQ (songChainToText ({}), "");
    EXPECT_EQ (songChainToText ({ { 0, false }, { 0, false }, { 1, true } }), "A A B+Fill");

    // Only the first 16 entries are published.
    p.songChain.assign (20, { 0, false });
    p.setSongMode (true);
    EXPECT_EQ (p.pendingChainCount, 16);

    // The grid shows the playhead only while the model slot plays.
    p.songPosition.store (2);
    p.playheadBeats.store (1.5);
    EXPECT_DOUBLE_EQ (p.getGridPlayhead(), 1.5);
    // Entry 2 is the one playing. Once it names slot 3 while slot 0 is being edited, the grid gets
    // -1, meaning no playhead.
    p.songChain[2].slot = 3;
    EXPECT_DOUBLE_EQ (p.getGridPlayhead(), -1.0);
    // Position 40 is past the 20 entries, and this too must give -1 rather than an entry outside
    // the chain.
    p.songPosition.store (40);
    EXPECT_DOUBLE_EQ (p.getGridPlayhead(), -1.0);
}

TEST (PatternOperations, FillVariantSeed)
{
    PindrelProcessor p;
    p.rowSeeds[0] = 0;
    p.songFillSeed = 1;
    // (1 x 40503 + 0 - 0) | 1 = 40503, in unsigned arithmetic; large seeds wrap instead of overflowing.
    const Pattern fill = p.getSlotFillPattern (0);
    Pattern expected = p.pattern;
    // The expected pattern goes through the same applyFill() with an empty row mask, so the
    // comparison depends on the seed alone.
    applyFill (expected, p.makeGeneratorSettings(), 40503u, RowMask {});
    EXPECT_TRUE (fill == expected);

    p.rowSeeds[0] = 2147483646u;
    p.songFillSeed = 2147483647;
    Pattern wrapped = p.pattern;
    // Both products exceed 32 bits. Unsigned arithmetic wraps them modulo 2^32, which gives
    // 3281022567 here; in signed arithmetic the overflow would be undefined.
    applyFill (wrapped, p.makeGeneratorSettings(), (2147483647u * 40503u + 0u - 2147483646u * 1640531535u) | 1u, RowMask {});
    EXPECT_TRUE (p.getSlotFillPattern (0) == wrapped);
}

TEST (PatternOperations, RotateAndDuplicateRange)
{
    PindrelProcessor p;
    p.pattern.bars = 1;
    auto& row = p.pattern.steps[8];
    p.pattern.inUse[8] = true;
    row = RowSteps {};
    row[0].velocity = 100;
    row[20].velocity = 5; // beyond the 16-step row: does not move
    // One step to the left takes step 0 round to the row's last step, 15.
    p.rotateRow (8, -1);
    EXPECT_EQ (row[15].velocity, 100);
    EXPECT_EQ (row[0].velocity, 0);
    EXPECT_EQ (row[20].velocity, 5);
    // 17 steps in a row of 16 amount to 17 - 16 = 1, which brings the hit from 15 back to 0.
    p.rotateRow (8, 17);
    EXPECT_EQ (row[0].velocity, 100);

    p.pattern.bars = 2;
    row = RowSteps {};
    for (int j = 0; j < 4; ++j)
        row[(size_t) j].velocity = (uint8_t) (10 + j);
    // The numbers are beats: start, end and the distance to the copy. Beats 0 to 1 are steps 0 to
    // 3, and one beat further on is steps 4 to 7.
    p.duplicateRange ({ 8 }, 0.0, 1.0, 1.0);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ (row[(size_t) (4 + j)].velocity, 10 + j);

    const auto before = row;
    p.duplicateRange ({ 8 }, 4.0, 8.0, 4.0); // targets 32-47 lie outside the 2-bar row
    EXPECT_EQ (row, before);

    CallbackCounter counter (p);
    p.pattern.kind[8] = 1;
    // Rows 13 and -1 do not exist and must be passed over; the call as a whole sends one notice,
    // not one per row.
    p.duplicateRange ({ 8, 13, -1 }, 0.0, 1.0, 1.0);
    EXPECT_EQ (row, before);
    EXPECT_EQ (counter.calls, 1);
}

TEST (PatternOperations, FocusLocksAndRestores)
{
    PindrelProcessor p;
    // This is the user's own lock. Focus overwrites the locks while it lasts, so it has to
    // remember this one and give it back.
    p.rowLocked[6] = true;
    p.rowHeld[1] = true;
    p.focusRow (1);
    for (int r = 0; r < 12; ++r)
        EXPECT_EQ (p.rowLocked[(size_t) r], r != 1) << r;
    EXPECT_FALSE (p.rowHeld[1]);

    // Toggling adds row 3 to the focus beside row 1 and unlocks it; toggling again locks it once
    // more.
    p.toggleRowFocus (3);
    EXPECT_TRUE (p.rowFocused[3]);
    EXPECT_FALSE (p.rowLocked[3]);
    p.toggleRowFocus (3);
    EXPECT_FALSE (p.rowFocused[3]);
    EXPECT_TRUE (p.rowLocked[3]);

    p.focusRow (1); // focusing the focused row ends focus
    EXPECT_FALSE (p.isAnyRowFocused());
    for (int r = 0; r < 12; ++r)
        EXPECT_EQ (p.rowLocked[(size_t) r], r == 6) << r;

    // A hand-changed lock of an unfocused row drops focus and keeps all locks as they now are.
    p.focusRow (2);
    // Focus on row 2 had locked row 7, so unlocking it here contradicts the focus. Row 0's lock
    // also came from the focus, but it stays.
    p.rowLocked[7] = false;
    p.dropFocusIfLocksChanged();
    EXPECT_FALSE (p.isAnyRowFocused());
    EXPECT_FALSE (p.rowLocked[7]);
    EXPECT_TRUE (p.rowLocked[0]);

    // Toggling the last focused row off ends focus and gives the user's locks back.
    p.rowLocked.fill (false);
    p.rowLocked[6] = true;
    p.toggleRowFocus (1);
    p.toggleRowFocus (4);
    // Row 4 is still focused, so row 1 is locked like any other unfocused row, and the user's
    // locks are not given back yet.
    p.toggleRowFocus (1);
    EXPECT_TRUE (p.rowFocused[4]);
    EXPECT_TRUE (p.rowLocked[1]);
    p.toggleRowFocus (4);
    EXPECT_FALSE (p.isAnyRowFocused());
    for (int r = 0; r < 12; ++r)
        EXPECT_EQ (p.rowLocked[(size_t) r], r == 6) << r;
    // The locks now differ from those that were last given back, so restoring them a second time
    // would be noticed.
    p.rowLocked[0] = true;
    p.rowLocked[7] = false;

    // Ending focus when nothing is focused leaves the locks alone.
    p.clearRowFocus();
    EXPECT_TRUE (p.rowLocked[0]);
    EXPECT_FALSE (p.rowLocked[7]);
}

TEST (PatternOperations, RebuildPublishesWithoutCallback)
{
    PindrelProcessor p;
    CallbackCounter counter (p);
    // Cleared first, so that the flag found set below can only come from rebuildPlayback().
    p.playbackDirty.store (false);
    p.pattern.inUse[9] = true;
    p.pattern.kind[9] = 1;
    p.rebuildPlayback();
    EXPECT_TRUE (p.playbackDirty.load());
    EXPECT_EQ (counter.calls, 0);
    EXPECT_TRUE (p.rowPitched[9].load());
    EXPECT_DOUBLE_EQ (p.liveLengthBeats.load(), 8.0);
    // The unused slots get a length as well: 2 bars x 4 beats = 8, the same as the live pattern.
    for (int s = 0; s < 8; ++s)
        EXPECT_DOUBLE_EQ (p.pendingSlotBeats[(size_t) s], 8.0);
}

//==============================================================================
TEST (ProcessorTimer, FirstTickRebuildsWithoutRegenerating)
{
    PindrelProcessor p;
    CallbackCounter counter (p);
    const Pattern before = p.pattern;
    p.playbackDirty.store (false);
    p.timerCallback();
    EXPECT_TRUE (p.playbackDirty.load());
    EXPECT_EQ (counter.calls, 0);
    EXPECT_TRUE (p.pattern == before);

    // The first tick has remembered the values, so a second one with nothing changed must not
    // rebuild.
    p.playbackDirty.store (false);
    p.timerCallback();
    EXPECT_FALSE (p.playbackDirty.load()); // nothing changed
}

TEST (ProcessorTimer, StyleChangeResetsSwingAndTempoThenRebuilds)
{
    PindrelProcessor p;
    p.timerCallback();
    CallbackCounter counter (p);
    p.setParameterPlain ("style", 4.0f);
    p.timerCallback();
    EXPECT_FLOAT_EQ (p.getParameterValue ("swing"), 60.0f);
    EXPECT_FLOAT_EQ (p.getParameterValue ("tempo"), 134.0f);
    EXPECT_EQ (counter.calls, 1); // regenerated

    // The first tick wrote the style's swing itself. The next tick sees that as a changed control
    // and rebuilds playback, but does not generate again.
    p.playbackDirty.store (false);
    p.timerCallback();
    EXPECT_TRUE (p.playbackDirty.load()); // the swing change re-renders
    EXPECT_EQ (counter.calls, 1);
}

TEST (ProcessorTimer, RowSwingAndNudgeChangesInOneTickNeverCancel)
{
    // Pairs whose changes would leave any weighted sum of the row values unchanged.
    struct Case
    {
        const char* swingId;
        float swing;
        const char* nudgeId;
        float nudge;
    };
    // With weights 31 and 1 the first pair gives 31 x 0.5 - 15.5 = 0, and with 16 and 1 the second
    // gives 16 - 16 = 0. The third cancels with 31 and 32: 496 - 496. Change detection by such a
    // sum would miss them.
    const Case cases[] = {
        { "kick_swing", 0.5f, "kick_nudge", -15.5f },
        { "snare_swing", 1.0f, "snare_nudge", -16.0f },
        { "kick_swing", 16.0f, "snare_swing", -15.5f },
    };
    for (const auto& c : cases)
    {
        PindrelProcessor p;
        p.timerCallback();
        p.setParameterPlain (c.swingId, c.swing);
        p.setParameterPlain (c.nudgeId, c.nudge);
        p.playbackDirty.store (false);
        p.timerCallback();
        EXPECT_TRUE (p.playbackDirty.load()) << c.swingId << " and " << c.nudgeId;

        p.playbackDirty.store (false);
        p.timerCallback();
        EXPECT_FALSE (p.playbackDirty.load()) << "settles after " << c.swingId;
    }
}

TEST (ProcessorTimer, KnobsGhostsMaskAndSlotFollow)
{
    PindrelProcessor p;
    p.timerCallback();
    CallbackCounter counter (p);

    // The ghosts knob reaches rows 1 and 3 and leaves row 0 at 0; like density, it regenerates the
    // pattern.
    p.setParameterPlain ("ghosts", 80.0f);
    p.timerCallback();
    EXPECT_FLOAT_EQ (p.rowGhostAmounts[1].load(), 80.0f);
    EXPECT_FLOAT_EQ (p.rowGhostAmounts[3].load(), 80.0f);
    EXPECT_FLOAT_EQ (p.rowGhostAmounts[0].load(), 0.0f);
    EXPECT_EQ (counter.calls, 1);

    p.setParameterPlain ("density", 10.0f);
    p.timerCallback();
    EXPECT_EQ (counter.calls, 2);

    // Humanize and the nudge below only affect how the pattern is rendered, so playback is rebuilt
    // and the count stays at 2.
    p.setParameterPlain ("humanize", 70.0f);
    p.playbackDirty.store (false);
    p.timerCallback();
    EXPECT_EQ (counter.calls, 2);
    EXPECT_TRUE (p.playbackDirty.load());

    p.setParameterPlain ("rim_nudge", 5.0f);
    p.playbackDirty.store (false);
    p.timerCallback();
    EXPECT_EQ (counter.calls, 2);
    EXPECT_TRUE (p.playbackDirty.load());

    // Bit 3 regenerates row 3 alone; other rows stay even when unlocked.
    const Pattern before = p.pattern;
    p.rowSeeds[3] = 12345;
    // Row 0 gets a new seed but no bit in the mask, so its steps must not follow that seed yet.
    p.rowSeeds[0] = 999;
    // fetch_or adds the bit without losing others already set; the tick takes the mask and leaves
    // it at 0.
    p.rowRegenerateMask.fetch_or (1 << 3);
    p.timerCallback();
    EXPECT_EQ (counter.calls, 3);
    EXPECT_EQ (p.rowRegenerateMask.load(), 0);
    for (int r = 0; r < 12; ++r)
    {
        if (r != 3)
        {
            EXPECT_EQ (p.pattern.steps[(size_t) r], before.steps[(size_t) r]) << r;
        }
    }

    // A held row 3 stays unchanged.
    const auto rim = p.pattern.steps[3];
    p.rowHeld[3] = true;
    p.rowSeeds[3] = 777;
    p.rowRegenerateMask.fetch_or (1 << 3);
    p.timerCallback();
    EXPECT_EQ (p.pattern.steps[3], rim);

    // The timer follows a slot switch made by the audio thread.
    p.currentSlot.store (5);
    // Only currentSlot was changed, as the audio thread would do it; the tick brings modelSlot
    // into line.
    p.timerCallback();
    EXPECT_EQ (p.modelSlot, 5);
}

TEST (ProcessorTimer, SyncedMirrorsCauseNoRegeneration)
{
    PindrelProcessor p;
    p.timerCallback();
    CallbackCounter counter (p);
    p.setParameterPlain ("style", 2.0f);
    p.setParameterPlain ("bars", 2.0f);
    p.setParameterPlain ("swing", 66.0f);
    // Marks the three values as already seen. Otherwise the tick would treat the style as newly
    // chosen, regenerate, and replace the swing of 66 with the style's own.
    p.syncGeneratorMirrors();
    p.timerCallback();
    EXPECT_EQ (counter.calls, 0);
    EXPECT_FLOAT_EQ (p.getParameterValue ("swing"), 66.0f);
}
