// Millisecond offsets (humanize, nudges, hit offsets) become samples at the tempo of the block
// that plays them: a tempo change takes effect on the next block, and a host that renders faster
// than real time, before the message thread ever runs, hears what real-time playback plays.

#include "engine/PindrelProcessor.h"
#include "tests/AllocationCounter.h"
#include "tests/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace audio_test;

namespace
{
constexpr double rate = 48000.0;

juce::MemoryBlock humanisedState()
{
    PindrelProcessor p;
    p.setParameterPlain ("humanize", 100.0f);
    p.setParameterPlain ("density", 90.0f);
    p.setParameterPlain (PindrelProcessor::getRowParameterId (0, "nudge"), -12.0f);
    p.setParameterPlain (PindrelProcessor::getRowParameterId (4, "nudge"), 9.0f);
    // Fixed seeds, so every run plays the same groove; this one has a note-off 53 samples after
    // the four bars the bounce test renders, which a rendering that overran them would show.
    for (int r = 0; r < pn::numDrumRows; ++r)
        p.rowSeeds[(size_t) r] = 25000u + 7919u * (uint32_t) r;
    p.regenerate();
    p.pattern.steps[1][4].velocity = 100;
    p.pattern.steps[1][4].offset = 17;
    p.rebuildPlayback();
    juce::MemoryBlock state;
    p.getStateInformation (state);
    return state;
}

void restore (PindrelProcessor& p, const juce::MemoryBlock& state)
{
    p.setStateInformation (state.getData(), (int) state.getSize());
}
} // namespace

// An offline bounce right after the state load (events rendered at the saved tempo parameter) plays
// what a processor whose events were rendered at the host's tempo plays, in blocks of any size;
// so does a bounce with a tempo change against one whose events were rendered at the later tempo.
TEST (TempoFollow, BounceIsTheSameWhenTheEventsWereRenderedAtAnotherTempo)
{
    const auto state = humanisedState();
    const auto samples = (int64_t) std::llround (4 * 4 * 60.0 / 125.0 * rate);

    PindrelProcessor bounced, realTime;
    restore (bounced, state);
    restore (realTime, state);
    realTime.currentBpm.store (125.0);
    realTime.rebuildPlayback();
    ASSERT_EQ (bounced.playbackBpm, (double) bounced.getParameterValue ("tempo"));
    ASSERT_NE (bounced.playbackBpm, 125.0);
    ASSERT_EQ (realTime.playbackBpm, 125.0);

    const auto a = renderFromStart (bounced, rate, 125.0, samples, 512);
    const auto b = renderFromStart (realTime, rate, 125.0, samples, 512);
    ASSERT_GT (a.midi.size(), 100u);
    EXPECT_EQ (a.midi, b.midi);
    EXPECT_TRUE (a == b);
    EXPECT_EQ (renderFromStart (realTime, rate, 125.0, samples, 100).midi, a.midi);

    // The tempo goes to 141 after 2 s.
    PindrelProcessor changing, renderedLater;
    restore (changing, state);
    restore (renderedLater, state);
    renderedLater.currentBpm.store (141.0);
    renderedLater.rebuildPlayback();
    const auto c = renderFromStart (changing, rate, 125.0, samples, 480, 141.0, 96000);
    const auto d = renderFromStart (renderedLater, rate, 125.0, samples, 480, 141.0, 96000);
    EXPECT_EQ (c.midi, d.midi);
    EXPECT_TRUE (c == d);
    EXPECT_NE (c.midi, a.midi);
}

// One hit 1 beat into a 1-bar loop, 10 ms late (and one 10 ms early on beat 0, which wraps to the
// end of the loop), published timed for 130 BPM: each lands where its own block's tempo puts it,
// also after the tempo changes between two loops.
// Before any audio block the tempo in use is the tempo the window shows: a slider move and a style's
// tempo reach the LCD's figure and every export name; the first block then takes over.
TEST (TempoFollow, BeforeAudioTheTempoInUseIsTheParameter)
{
    PindrelProcessor p;
    p.timerCallback();
    p.setParameterPlain ("tempo", 138.0f);
    EXPECT_DOUBLE_EQ (p.currentBpm.load(), 138.0);
    EXPECT_EQ (p.exportFileStem(), "Pindrel 2-Step 138bpm A");

    p.setParameterPlain ("style", 1.0f); // 4x4 Garage brings its own tempo
    p.timerCallback();
    EXPECT_DOUBLE_EQ (p.currentBpm.load(), (double) p.getParameterValue ("tempo"));
    EXPECT_NE (p.currentBpm.load(), 138.0);

    // Once audio runs, the block's tempo is the one in use (here the preview's, the parameter).
    p.prepareToPlay (rate, 512);
    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_TRUE (p.audioHasRun.load());
    p.currentBpm.store (125.0); // as a host tempo would set it
    p.setParameterPlain ("tempo", 140.0f);
    EXPECT_DOUBLE_EQ (p.currentBpm.load(), 125.0);
}

TEST (TempoFollow, OffsetsBecomeSamplesAtTheBlockTempo)
{
    auto hit = [] (double gridBeat, double offsetMs, int row) {
        PlaybackEvent e = drumEvent (eventTimeAt (gridBeat, offsetMs, 130.0, 4.0), row, 1.0f);
        e.gridBeat = gridBeat;
        e.offsetMs = offsetMs;
        return e;
    };
    const double tempos[] = { 120.0, 150.0, 90.0, 130.0 };
    for (double first : tempos)
        for (double second : tempos)
        {
            PindrelProcessor p;
            FakeHost host (p, rate, 480);
            publishEvents (p, 0, { hit (1.0, 10.0, 0), hit (0.0, -10.0, 1) }, 4.0);
            host.head.bpm = first;
            host.head.playing = true;
            auto notes = host.runUntilBeat (4.0);
            const int64_t changedAt = host.samplesDone;
            const double changedAtBeat = host.head.ppq;
            host.head.bpm = second;
            const auto later = host.runUntilBeat (8.0);
            notes.insert (notes.end(), later.begin(), later.end());

            const auto sampleOf = [&] (double beat, double bpm, int64_t from, double fromBeat) {
                return from + (int64_t) std::floor ((beat - fromBeat) * 60.0 * rate / bpm + 1.0e-6);
            };
            const std::vector<int64_t> expected {
                sampleOf (1.0 + 10.0 * first / 60000.0, first, 0, 0.0),
                sampleOf (4.0 - 10.0 * first / 60000.0, first, 0, 0.0),
                sampleOf (5.0 + 10.0 * second / 60000.0, second, changedAt, changedAtBeat),
                sampleOf (8.0 - 10.0 * second / 60000.0, second, changedAt, changedAtBeat),
            };
            std::vector<int64_t> noteOns;
            for (const auto& n : notes)
                if ((n.status & 0xf0) == 0x90)
                    noteOns.push_back (n.sample);
            EXPECT_EQ (noteOns, expected) << first << " then " << second;
        }
}

// Timing the lists again for a new tempo allocates nothing, even with the tempo moving every block.
TEST (TempoFollow, TempoChangesDoNotAllocate)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer runtime owns malloc";
#else
    PindrelProcessor p;
    restore (p, humanisedState());
    p.setSongMode (true);
    FakePlayHead head;
    const bool answers = true;
    head.answers = &answers;
    head.playing = true;
    p.setPlayHead (&head);
    p.prepareToPlay (rate, 256);
    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), 256);
    juce::MidiBuffer midi;
    midi.ensureSize (1 << 16);

    size_t allocations = 0;
    {
        pn::test::AllocationCounter counter;
        for (int i = 0; i < 2000; ++i)
        {
            head.bpm = 100.0 + (double) (i % 97);
            midi.clear();
            p.processBlock (buffer, midi);
            head.ppq += 256.0 * head.bpm / (60.0 * rate);
        }
        allocations = counter.count();
    }
    p.setPlayHead (nullptr);
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (p.audioEventsBpm, 100.0 + 1999 % 97);
#endif
}
