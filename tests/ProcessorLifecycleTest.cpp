/*
 * Checks the state a PindrelProcessor has right after construction, with no audio run yet, and
 * what must hold for its bus layouts, its change callback and the reset of one row. Each test
 * makes its own processor and reads its public members directly, so a changed default shows up
 * here first. The callback test depends on draining the message queue at set points, once while
 * the processor lives and once after it is gone.
 */
#include "engine/PindrelProcessor.h"

#include "tests/TestHelpers.h"

#include <gtest/gtest.h>

TEST (ProcessorLifecycle, BusesAndBasics)
{
    PindrelProcessor p;
    EXPECT_EQ (p.getName(), "Pindrel");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_TRUE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 0.5);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);

    // In bus order. The main output takes index 0, so a row's own output has the row number plus
    // one: rim is row 3 and bus 4.
    const char* names[] = { "Main",   "Kick", "Snare",   "Clap",     "Rim",      "Closed Hat", "Open Hat",
                            "Shaker", "Perc", "Track 9", "Track 10", "Track 11", "Track 12" };
    ASSERT_EQ (p.getBusCount (false), 13);
    for (int i = 0; i < 13; ++i)
    {
        auto* bus = p.getBus (false, i);
        EXPECT_EQ (bus->getName(), names[i]);
        EXPECT_TRUE (bus->isEnabled());
        EXPECT_EQ (bus->getCurrentLayout(), juce::AudioChannelSet::stereo());
    }
    // 13 stereo buses make 26 channels.
    EXPECT_EQ (p.getTotalNumOutputChannels(), 26);

    auto layout = p.getBusesLayout();
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout));
    // The changes add up in one layout: the main output may be mono and a row's output may be
    // switched off. Making a row's output mono is then the one new change, so the refusal is due
    // to it.
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    layout.outputBuses.getReference (3) = juce::AudioChannelSet::disabled();
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout));
    layout.outputBuses.getReference (4) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout));
}

TEST (ProcessorLifecycle, InitialState)
{
    PindrelProcessor p;
    EXPECT_EQ (p.modelSlot, 0);
    EXPECT_EQ (p.currentSlot.load(), 0);
    // -1 means none here, as in the song position, groove key and manual roots below.
    EXPECT_EQ (p.pendingSlot.load(), -1);
    EXPECT_FALSE (p.songMode.load());
    EXPECT_EQ (p.songPosition.load(), -1);
    EXPECT_EQ (p.builtInKit, 0);
    EXPECT_EQ (p.grooveKey, -1);
    EXPECT_DOUBLE_EQ (p.playheadBeats.load(), -1.0);
    EXPECT_DOUBLE_EQ (p.currentBpm.load(), p.getParameterValue ("tempo")); // no audio yet: the tempo parameter
    EXPECT_EQ (p.songFillSeed, 1);
    EXPECT_FALSE (p.grooveReference.valid);
    EXPECT_TRUE (p.songChain.empty());
    EXPECT_TRUE (p.undoResetRequested.load());

    // The constructor's GENERATE: one history entry and the first published playback data.
    EXPECT_EQ (p.history.size(), 1u);
    EXPECT_EQ (p.historyIndex, 0);
    EXPECT_TRUE (p.playbackDirty.load());
    for (int r = 0; r < 8; ++r)
        EXPECT_LE (p.rowSeeds[(size_t) r], 2147483646u);
    EXPECT_EQ (p.fillSeed, 0u);
    EXPECT_EQ (p.varySeed, 0u);

    for (int r = 0; r < 12; ++r)
    {
        // Just snare and rim, rows 1 and 3, start with ghost notes.
        EXPECT_FLOAT_EQ (p.rowGhostAmounts[(size_t) r].load(), r == 1 || r == 3 ? 50.0f : 0.0f) << r;
        EXPECT_EQ (p.manualRoot[(size_t) r], -1);
        EXPECT_FALSE (p.rowPitched[(size_t) r].load());
        for (int s = 0; s < pn::numRowParameters; ++s)
            EXPECT_NE (p.rowParameterValues[(size_t) r][(size_t) s], nullptr);
    }
    for (auto& mirror : p.generatorMirrors)
        EXPECT_FLOAT_EQ (mirror.load(), -1.0f);
    for (const auto& slot : p.slots)
        EXPECT_FALSE (slot.used);
    for (int s = 0; s < 8; ++s)
    {
        // Room for 4608 events is reserved at construction, so filling a list up to that size
        // needs no new memory.
        EXPECT_GE (p.pendingEvents[(size_t) s].capacity(), 4608u);
        EXPECT_GE (p.audioFillEvents[(size_t) s].capacity(), 4608u);
    }
    for (const auto& off : p.pendingNoteOffs)
    {
        // A count of -1 marks an entry with no note-off waiting. Channel 10 is the usual drum
        // channel in General MIDI.
        EXPECT_EQ (off.samplesLeft, -1);
        EXPECT_EQ (off.channel, 10);
    }
}

TEST (ProcessorLifecycle, ChangeCallbackAfterDestructionDoesNothing)
{
    // Declared outside the inner block because the callback holds a reference to it and the last
    // check comes after the processor is destroyed.
    int calls = 0;
    {
        PindrelProcessor p;
        p.onModelChanged = [&calls] { ++calls; };
        p.postModelChangedAsync();
        testing_helpers::drainMessages();
        EXPECT_EQ (calls, 1);
        // Left in the queue on purpose: the message is delivered after the destructor has run and
        // must then do nothing. The first post has shown that the callback works at all.
        p.postModelChangedAsync();
    }
    testing_helpers::drainMessages();
    EXPECT_EQ (calls, 1);
}

TEST (ProcessorLifecycle, ResetRowParameters)
{
    PindrelProcessor p;
    p.setParameterPlain ("rim_decay", 1200.0f);
    p.setParameterPlain ("rim_pan", -40.0f);
    p.setParameterPlain ("snare_pan", 30.0f);
    // Row 3 is the rim. Its decay and pan return to their defaults, 300 and 0, while the snare's
    // pan shows that other rows are left alone.
    p.resetRowParameters (3);
    EXPECT_FLOAT_EQ (p.getParameterValue ("rim_decay"), 300.0f);
    EXPECT_FLOAT_EQ (p.getParameterValue ("rim_pan"), 0.0f);
    EXPECT_FLOAT_EQ (p.getParameterValue ("snare_pan"), 30.0f);
}
