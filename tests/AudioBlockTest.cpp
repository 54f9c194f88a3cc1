/*
 * Checks the processor's block callback from the outside: a fake host moves a transport, renders
 * block after block and collects the MIDI with absolute sample positions. The tests publish their
 * own events after the host is built, because its constructor clears the generated groove, then
 * compare note times, slot switches, gating and the preview clock with values worked out by hand.
 * Most run at 48 kHz and 120 bpm, where one beat is 24000 samples.
 */
#include "engine/PindrelProcessor.h"
#include "engine/OutputStage.h"
#include "tests/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace audio_test;

// Beat 0.5 is sample 12000 and beat 3 is sample 72000. A drum's note-off follows 2880 samples (60
// ms) after its note-on, and velocity 0.8 becomes 102, which is 101.6 rounded.
TEST (AudioBlock, DrumNoteOffsAtTheExactSampleForAnyBlockSize)
{
    for (int blockSize : { 64, 512, 4096 })
    {
        PindrelProcessor p;
        FakeHost host (p, 48000.0, blockSize);
        host.head.bpm = 120.0;
        publishEvents (p, 0, { drumEvent (0.5, 4, 0.8f), drumEvent (3.0, 0, 1.0f) }, 4.0);
        host.head.playing = true;
        // The loop is 96000 samples long. Rendering rounds up to whole blocks, so one block less
        // is asked for: at 4096 that gives 23 blocks or 94208 samples, which ends before the
        // pattern repeats and adds a fifth note.
        const auto notes = host.run (96000 - blockSize);

        ASSERT_EQ (notes.size(), 4u) << blockSize;
        EXPECT_EQ (notes[0], (Note { 12000, 0x99, 42, 102 })) << blockSize;
        EXPECT_EQ (notes[1], (Note { 12000 + 2880, 0x89, 42, 0 })) << blockSize;
        EXPECT_EQ (notes[2], (Note { 72000, 0x99, 36, 127 })) << blockSize;
        EXPECT_EQ (notes[3], (Note { 72000 + 2880, 0x89, 36, 0 })) << blockSize;
    }
}

TEST (AudioBlock, PitchedNoteOnAndOff)
{
    PindrelProcessor p;
    FakeHost host (p, 48000.0, 512);
    host.head.bpm = 120.0;
    // Velocity 0.002 would round to 0, and a note-on with velocity 0 means note-off in MIDI, so
    // the expected value is 1. Note -24 leaves as 36, that is, relative to 60.
    PlaybackEvent e = drumEvent (1.0, 8, 0.002f);
    e.note = -24;
    e.lengthBeats = 0.5;
    publishEvents (p, 0, { e }, 4.0);
    host.head.playing = true;
    const auto notes = host.run (48000);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0], (Note { 24000, 0x91, 36, 1 }));
    // Half a beat is 12000 samples; the note-off comes one sample before that, so a following note
    // of the same pitch could start at the full length without overlapping.
    EXPECT_EQ (notes[1], (Note { 24000 + 11999, 0x81, 36, 0 }));
}

// A retrigger of a sounding note first ends it; nothing is left hanging.
TEST (AudioBlock, RetriggerEndsThePendingNoteFirst)
{
    PindrelProcessor p;
    FakeHost host (p, 48000.0, 4096);
    host.head.bpm = 120.0;
    // The second hit is 0.05 beats or 1200 samples after the first, well inside the 2880 samples a
    // drum note lasts. The first note's own off must then be replaced by the one at 1200, not sent
    // a second time.
    publishEvents (p, 0, { drumEvent (0.0, 1, 1.0f), drumEvent (0.05, 1, 1.0f) }, 4.0);
    host.head.playing = true;
    const auto notes = host.run (90000);
    ASSERT_EQ (notes.size(), 4u);
    EXPECT_EQ (notes[0], (Note { 0, 0x99, 38, 127 }));
    EXPECT_EQ (notes[1], (Note { 1200, 0x89, 38, 0 }));
    EXPECT_EQ (notes[2], (Note { 1200, 0x99, 38, 127 }));
    EXPECT_EQ (notes[3], (Note { 1200 + 2880, 0x89, 38, 0 }));

    int balance = 0;
    PindrelProcessor q;
    FakeHost busy (q, 48000.0, 256);
    busy.head.bpm = 180.0;
    std::vector<PlaybackEvent> dense;
    // At 180 bpm a beat is 16000 samples, so hits on one row are 1000 samples apart and each lands
    // while the last is still sounding.
    for (int i = 0; i < 64; ++i)
        for (int row : { 0, 1, 2, 3, 4, 5, 6, 7 })
            dense.push_back (drumEvent (i / 16.0, row, 1.0f));
    publishEvents (q, 0, dense, 4.0);
    busy.head.playing = true;
    for (const auto& n : busy.run (48000 * 3))
        balance += (n.status & 0xf0) == 0x90 ? 1 : -1;
    // Notes still sounding when the transport stops get their offs in the stopped block, so the
    // count of ons minus offs can only be zero after this run.
    busy.head.playing = false;
    for (const auto& n : busy.run (4096))
        balance += (n.status & 0xf0) == 0x90 ? 1 : -1;
    EXPECT_EQ (balance, 0);
}

TEST (AudioBlock, StopAndPrepareSendPendingNoteOffs)
{
    PindrelProcessor p;
    FakeHost host (p, 48000.0, 512);
    host.head.bpm = 120.0;
    publishEvents (p, 0, { drumEvent (0.0, 0, 1.0f) }, 4.0);
    host.head.playing = true;
    auto notes = host.run (512);
    ASSERT_EQ (notes.size(), 1u);
    host.head.playing = false;
    notes = host.run (512);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].status, 0x89);
    // The off is sent at the first sample of the stopped block, not at sample 2880 where it was
    // due.
    EXPECT_EQ (notes[0].sample, 512);

    host.head.playing = true;
    // Back to beat 0 so that the hit sounds again; the position has already moved past it by one
    // block.
    host.head.ppq = 0.0;
    host.run (512);
    // Preparing again must not forget the sounding note: its off is kept for the next block.
    p.prepareToPlay (48000.0, 512);
    notes = host.run (512);
    ASSERT_GE (notes.size(), 1u);
    EXPECT_EQ (notes[0].status, 0x89);

    // A host bypass ends the sounding notes in its first block and leaves silence.
    host.head.ppq = 0.0;
    host.run (512);
    juce::MidiBuffer bypassed;
    p.processBlockBypassed (host.buffer, bypassed);
    ASSERT_EQ (bypassed.getNumEvents(), 1);
    const auto off = (*bypassed.begin()).getMessage();
    EXPECT_TRUE (off.isNoteOff());
    EXPECT_EQ (off.getNoteNumber(), 36);
    EXPECT_EQ (host.buffer.getMagnitude (0, host.buffer.getNumSamples()), 0.0f);
}

TEST (AudioBlock, SlotNotesQueueAndSwitchAtTheBar)
{
    PindrelProcessor p;
    FakeHost host (p, 48000.0, 512);
    host.head.bpm = 120.0;
    publishEvents (p, 0, { drumEvent (0.0, 0, 1.0f) }, 4.0);
    publishEvents (p, 2, { drumEvent (0.0, 1, 1.0f) }, 4.0);
    host.head.playing = true;
    host.head.ppq = 1.0;
    // The transport starts at beat 1 with sample 0, so beat 4 is sample 96000 - 24000 = 72000.
    host.startOffset = 24000;
    host.run (512);

    // Notes 36-43 queue slots A-H; 35 and 44 do nothing.
    struct Case
    {
        int note, expected;
    };
    // The order matters: the last case leaves slot 2 queued, and the bar switch below relies on
    // it.
    for (const auto c : { Case { 35, -1 }, Case { 44, -1 }, Case { 36, 0 }, Case { 43, 7 }, Case { 38, 2 } })
    {
        p.pendingSlot.store (-1);
        host.incoming.addEvent (juce::MidiMessage::noteOn (1, c.note, (juce::uint8) 100), 0);
        host.incoming.addEvent (juce::MidiMessage::noteOff (1, c.note), 10);
        host.run (512);
        EXPECT_EQ (p.pendingSlot.load(), c.expected) << c.note;
    }
    // Only queued so far: the blocks rendered up to here end shortly after beat 1, before the bar
    // line.
    EXPECT_EQ (p.currentSlot.load(), 0);

    // The switch happens at beat 4: the snare of slot C plays on the bar line.
    const auto notes = host.runUntilBeat (4.5);
    EXPECT_EQ (p.currentSlot.load(), 2);
    EXPECT_EQ (p.pendingSlot.load(), -1);
    bool snareOnBar = false;
    for (const auto& n : notes)
        snareOnBar = snareOnBar || (n.status == 0x99 && n.note == 38 && std::abs (n.sample - host.sampleOfBeat (4.0)) <= 1);
    EXPECT_TRUE (snareOnBar);

    // In song mode no note changes the slot; while stopped a queued slot applies at once.
    p.songMode.store (true);
    host.incoming.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    host.run (512);
    EXPECT_EQ (p.pendingSlot.load(), -1);
    p.songMode.store (false);
    host.head.playing = false;
    p.pendingSlot.store (5);
    // Slot 5 is taken over in this one block, with no bar line to wait for.
    host.run (512);
    EXPECT_EQ (p.currentSlot.load(), 5);
    EXPECT_EQ (p.pendingSlot.load(), -1);
}

TEST (AudioBlock, SwitchPointWithinTheBlock)
{
    struct Case
    {
        double from, to;
        bool firstBlock;
        int expectedSlot;
    };
    // ppq 7.5 with a 0.6-beat block switches at 8; 8.2-8.5 waits; a first playing block switches at once.
    const Case cases[] = { { 7.5, 8.1, false, 1 }, { 8.2, 8.5, false, 0 }, { 8.2, 8.5, true, 1 } };
    for (const auto& c : cases)
    {
        PindrelProcessor p;
        const int blockSize = (int) std::lround ((c.to - c.from) * 24000.0);
        FakeHost host (p, 48000.0, blockSize);
        host.head.bpm = 120.0;
        publishEvents (p, 1, { drumEvent (0.0, 2, 1.0f) }, 4.0);
        host.head.playing = true;
        // A block rendered just before makes the transport count as already running; without it
        // the tested block would be the first playing one and switch at once.
        if (! c.firstBlock)
        {
            host.head.ppq = c.from - (c.to - c.from);
            host.run (blockSize);
        }
        // Queued only after the lead-in block. For the case at 8.2 that block spans 7.9 to 8.2, so
        // a slot queued earlier would already have switched at beat 8.
        p.pendingSlot.store (1);
        host.head.ppq = c.from;
        const auto notes = host.run (blockSize);
        EXPECT_EQ (p.currentSlot.load(), c.expectedSlot) << c.from;
        if (c.expectedSlot == 1 && ! c.firstBlock)
        {
            ASSERT_EQ (notes.size(), 1u);
            EXPECT_EQ (notes[0].note, 39);
            // From 7.5 the bar line lies 0.5 beats or 12000 samples into the block, and the new
            // slot's first event must sound there.
            EXPECT_EQ (notes[0].sample - host.blockStartSample(), (int) std::lround ((8.0 - c.from) * 24000.0));
        }
    }
}

TEST (AudioBlock, MidiTriggerGate)
{
    PindrelProcessor p;
    FakeHost host (p, 48000.0, 512);
    host.head.bpm = 120.0;
    p.midiTrigger.store (true);
    // Hits 98, 97 and 200 samples into the block.
    const double spb = 24000.0;
    publishEvents (p, 0,
                   { drumEvent (97.0 / spb + 1e-9, 0, 1.0f), drumEvent (98.0 / spb + 1e-9, 1, 1.0f),
                     drumEvent (200.0 / spb + 1e-9, 2, 1.0f) },
                   4.0);
    host.head.playing = true;
    host.incoming.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 100);
    auto notes = host.run (512);
    std::vector<int> sounded;
    for (const auto& n : notes)
        if ((n.status & 0xf0) == 0x90)
            sounded.push_back (n.note);
    // The note-on is at sample 100. The hit at 98 still sounds and the one at 97 does not, so the
    // gate reaches two samples back; note 36 is therefore absent.
    EXPECT_EQ (sounded, (std::vector<int> { 38, 39 }));

    // No held note: nothing sounds while the host plays; a stopped host is never gated.
    PindrelProcessor q;
    FakeHost gated (q, 48000.0, 512);
    gated.head.bpm = 120.0;
    q.midiTrigger.store (true);
    publishEvents (q, 0, { drumEvent (0.1, 0, 1.0f) }, 4.0);
    gated.head.playing = true;
    EXPECT_TRUE (gated.run (24000).empty());
    gated.head.playing = false;
    q.previewPlaying.store (true);
    gated.run (512); // the host stop ends the gate; the next block starts the preview
    q.previewPlaying.store (false);
    gated.run (512);
    q.previewPlaying.store (true);
    // The trigger mode is still on and no key is held, yet the hit at beat 0.1 sounds, because the
    // host is stopped.
    EXPECT_FALSE (gated.run (24000).empty());

    // A note-on and its note-off at one position leave the note held; CC 123 releases it.
    PindrelProcessor r;
    FakeHost held (r, 48000.0, 512);
    held.incoming.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 90), 7);
    held.incoming.addEvent (juce::MidiMessage::noteOff (1, 50), 7);
    held.run (512);
    EXPECT_EQ (r.heldNoteCount, 1);
    // Sent on channel 3 while the note was held on channel 1: the release applies across channels.
    held.incoming.addEvent (juce::MidiMessage::controllerEvent (3, 123, 0), 20);
    held.run (512);
    EXPECT_EQ (r.heldNoteCount, 0);
    // The list covers the current block only; the note-on at sample 7 of the block before is not
    // in it.
    EXPECT_EQ (r.numGateChanges, 1);
    EXPECT_EQ (r.gateChanges[0].samplePosition, 20);
    EXPECT_FALSE (r.gateChanges[0].anyHeld);
}

TEST (AudioBlock, PreviewClock)
{
    PindrelProcessor p;
    FakeHost host (p, 48000.0, 480);
    host.answers = false; // like the framework's standalone player: no tempo, never playing
    p.setParameterPlain ("tempo", 150.0f);
    publishEvents (p, 0, { drumEvent (0.0, 0, 1.0f) }, 4.0);
    p.previewPlaying.store (true);
    auto notes = host.run (480);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].sample, 0);
    // One block is 10 ms, so at 150 bpm the clock moves by 0.025 beats. The value already points
    // to the start of the next block.
    EXPECT_DOUBLE_EQ (p.previewBeats, 150.0 * (480.0 / 48000.0) / 60.0);
    EXPECT_DOUBLE_EQ (p.currentBpm.load(), 150.0);
    EXPECT_FALSE (p.hostTempoKnown.load());

    host.run (480 * 9);
    // Ten blocks have been rendered, but the playhead shows where the last one began: 9 * 0.025 =
    // 0.225 beats.
    EXPECT_NEAR (p.playheadBeats.load(), 9 * 150.0 * 0.01 / 60.0, 1e-9);

    // A host start ends the preview; a restart from stopped begins at beat 0 again.
    host.answers = true;
    host.head.playing = true;
    host.head.bpm = 120.0;
    host.run (480);
    EXPECT_FALSE (p.previewPlaying.load());
    host.head.playing = false;
    host.run (480);
    p.previewPlaying.store (true);
    host.run (480);
    // One block from beat 0 at the tempo the host reports, 0.02 beats, and not at the 150 bpm of
    // the parameter.
    EXPECT_DOUBLE_EQ (p.previewBeats, 120.0 * 0.01 / 60.0);
}

// Up to 0.8 the clipper passes samples unchanged; above, it adds 0.2 * tanh ((x - 0.8) / 0.2), so
// 0.9 gives tanh (0.5) and 5.0 gives tanh (21). Negative input mirrors this.
TEST (AudioBlock, SoftClipAndVolume)
{
    struct Case
    {
        float in, out;
    };
    const Case cases[] = { { 0.9f, 0.8f + 0.2f * std::tanh (0.5f) },
                           { -0.9f, -(0.8f + 0.2f * std::tanh (0.5f)) },
                           { 0.8f, 0.8f },
                           { -0.8f, -0.8f },
                           { 0.3f, 0.3f },
                           { 5.0f, 0.8f + 0.2f * std::tanh (21.0f) } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (pn::softClip (c.in), c.out) << c.in;
    EXPECT_NEAR (pn::softClip (0.9f), 0.8924f, 1e-4);

    EXPECT_FLOAT_EQ (pn::volumeGain (0.0f), 1.0f);
    // The bottom of the range is full silence, not the 0.032 that -30 dB would give.
    EXPECT_FLOAT_EQ (pn::volumeGain (-30.0f), 0.0f);
    EXPECT_FLOAT_EQ (pn::volumeGain (-6.0f), std::pow (10.0f, -0.3f));
}

// A zero or negative rate is replaced by 48000, in the sampler as well, so later divisions by the
// rate stay valid.
TEST (AudioBlock, SampleRateFallback)
{
    PindrelProcessor p;
    p.prepareToPlay (0.0, 512);
    EXPECT_DOUBLE_EQ (p.sampleRate, 48000.0);
    EXPECT_DOUBLE_EQ (p.sampler.sampleRate, 48000.0);
    p.prepareToPlay (-44100.0, 512);
    EXPECT_DOUBLE_EQ (p.sampleRate, 48000.0);
}

TEST (AudioBlock, NegativeCyclesDuringPreRoll)
{
    PindrelProcessor p;
    FakeHost host (p, 48000.0, 512);
    host.head.bpm = 120.0;
    PlaybackEvent e = drumEvent (0.0, 0, 1.0f);
    e.chance = 50;
    publishEvents (p, 0, { e }, 4.0);
    host.head.playing = true;
    host.head.ppq = -8.0;
    const auto notes = host.runUntilBeat (4.5);
    int hits = 0;
    for (const auto& n : notes)
        hits += n.status == 0x99 ? 1 : 0;
    int expected = 0;
    // Starting at beat -8, the 4-beat loop begins at -8, -4, 0 and 4, which are cycles -2 to 1.
    // The chance decision depends on the cycle number, so cycles before beat 0 must be numbered by
    // rounding down, not toward zero.
    for (int64_t cycle : { -2, -1, 0, 1 })
        expected += e.passesChance (cycle) ? 1 : 0;
    EXPECT_EQ (hits, expected);
}

// The same groove sends the same MIDI at the same samples whatever the block size.
TEST (AudioBlock, BlockSizeDoesNotMoveNotes)
{
    // A fixed groove with note-offs that fall on one sample: they leave in the same order at
    // every block size.
    PindrelProcessor reference;
    for (int r = 0; r < pn::numDrumRows; ++r)
        reference.rowSeeds[(size_t) r] = 3u + (uint32_t) r * 104729u;
    reference.regenerate();
    juce::MemoryBlock state;
    reference.getStateInformation (state);

    std::vector<std::vector<Note>> results;
    for (int blockSize : { 512, 2048, 100 })
    {
        PindrelProcessor p;
        p.setStateInformation (state.getData(), (int) state.getSize());
        FakeHost host (p, 48000.0, blockSize);
        // Must follow the host's construction, which has just cleared the pending events; this
        // publishes the restored groove again.
        p.rebuildPlayback();
        host.head.bpm = 125.0;
        host.head.playing = true;
        results.push_back (host.run (48000 * 8));
        // Whole blocks make the runs end at different samples (385024 for 2048, 384000 for the
        // others), so only the first seven seconds are compared.
        results.back().erase (
            std::remove_if (results.back().begin(), results.back().end(), [] (const Note& n) { return n.sample >= 48000 * 7; }),
            results.back().end());
    }
    ASSERT_GT (results[0].size(), 50u);
    int sharedOffs = 0;
    for (size_t i = 1; i < results[0].size(); ++i)
        if (results[0][i].sample == results[0][i - 1].sample && results[0][i].status == 0x89 && results[0][i - 1].status == 0x89)
            ++sharedOffs;
    // Proves that the groove has note-offs sharing a sample; without such a pair the comparisons
    // below would say nothing about their order.
    EXPECT_GT (sharedOffs, 0);
    EXPECT_EQ (results[0], results[1]);
    EXPECT_EQ (results[0], results[2]);
}

// A block of no samples while playing schedules nothing and switches no slot off the bar line.
TEST (AudioBlock, EmptyBlockWhilePlaying)
{
    PindrelProcessor p;
    FakeHost host (p, 48000.0, 512);
    host.answers = false;
    p.previewPlaying.store (true);
    host.run (512 * 4);
    p.pendingSlot.store (2);
    juce::AudioBuffer<float> empty (p.getTotalNumOutputChannels(), 0);
    juce::MidiBuffer midi;
    p.processBlock (empty, midi);
    // An empty block covers no beat, so it must leave the queued slot waiting.
    EXPECT_EQ (p.currentSlot.load(), 0);
    EXPECT_EQ (p.pendingSlot.load(), 2);
    EXPECT_GE (p.playheadBeats.load(), 0.0);
}

// A broken transport schedules nothing, quickly, and leaves no unusable tempo behind.
TEST (AudioBlock, BrokenTransportSchedulesNothing)
{
    PindrelProcessor p;
    FakeHost host (p, 48000.0, 512);
    std::vector<PlaybackEvent> events;
    for (int i = 0; i < 16; ++i)
        events.push_back (drumEvent (i * 0.25, 0, 1.0f));
    publishEvents (p, 0, events, 4.0);

    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double bpm, ppq;
    };
    // At 1.0e8 bpm one block would span about 17778 beats, or some 71000 hits of this pattern, so
    // it has to be rejected rather than walked.
    for (const auto& c : { Case { 1.0e8, 0.0 }, Case { inf, 0.0 }, Case { nan, 0.0 }, Case { -inf, 0.0 }, Case { 120.0, 1.0e300 },
                           Case { 120.0, nan }, Case { 120.0, -inf } })
    {
        host.head.playing = true;
        host.head.bpm = c.bpm;
        host.head.ppq = c.ppq;
        std::vector<Note> notes;
        host.renderBlock (notes);
        EXPECT_TRUE (notes.empty()) << c.bpm << " " << c.ppq;
        EXPECT_TRUE (std::isfinite (p.currentBpm.load())) << c.bpm;
    }

    host.head.bpm = 120.0;
    // The last case left the position at minus infinity, which adding blocks never raises; without
    // this reset the loop below would not end.
    host.head.ppq = 0.0;
    EXPECT_FALSE (host.runUntilBeat (1.0).empty());
}
