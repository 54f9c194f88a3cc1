/*
 * Runs PindrelProcessor block by block to check for heap calls on the audio thread, output routing
 * with a disabled bus, and the limits of the volume. The first test processes blocks on a second
 * thread while its own thread edits the model, until an atomic flag ends the edits. The routing
 * and volume tests audition rows for one block and read the host's buffer. One test checks the
 * allocation counter itself, since its zeros carry the first test.
 */
#include "engine/PindrelProcessor.h"
#include "sounds/BuiltInKits.h"
#include "tests/AllocationCounter.h"
#include "tests/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace audio_test;

namespace
{
// A dense groove: every drum row at 1/32 with rolls, and all four tracks in use.
void makeDenseGroove (PindrelProcessor& p)
{
    p.setParameterPlain ("bars", 2.0f);
    p.setParameterPlain ("density", 100.0f);
    p.setParameterPlain ("skip", 100.0f);
    for (int r = 0; r < 8; ++r)
        p.pattern.division[(size_t) r] = 3;
    for (int i = 0; i < 4; ++i)
        p.addTrack (i % 2);
    p.generate();
    // These rows are filled by hand after generate(), on every second step; rebuildPlayback()
    // comes last so that playback is built from them too.
    for (int r = 8; r < 12; ++r)
        for (int j = 0; j < p.pattern.getRowLength (r); j += 2)
        {
            p.pattern.steps[(size_t) r][(size_t) j].velocity = 100;
            p.pattern.steps[(size_t) r][(size_t) j].rolls = 3;
        }
    p.rebuildPlayback();
}
} // namespace

// The audio thread neither allocates nor frees, while the message thread regenerates,
// switches slots and swaps row samples beside it and the host automates the generator and the
// feel, so that blocks make their own playback lists again.
TEST (RealTime, ProcessBlockNeverAllocatesWhileTheModelChanges)
{
    PindrelProcessor p;
    makeDenseGroove (p);
    p.switchSlot (1);
    p.pattern.steps[0][0].velocity = 127;
    p.switchSlot (0);

    FakePlayHead head;
    // The play head keeps a pointer to this flag, so it has to outlive every block.
    const bool answers = true;
    head.answers = &answers;
    head.bpm = 140.0;
    head.playing = true;
    p.setPlayHead (&head);
    p.prepareToPlay (48000.0, 512);
    p.midiTrigger.store (false);

    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    // block() adds notes to this buffer while allocations are counted. The 65536 bytes reserved
    // here keep its growth from being charged to the processor.
    midi.ensureSize (1 << 16);

    auto* density = p.parameters.getParameter ("density");
    auto* swing = p.parameters.getParameter ("swing");
    auto block = [&] (int i) {
        if (i % 3 == 0)
            density->setValueNotifyingHost ((float) (i % 17) / 16.0f);
        if (i % 5 == 0)
            swing->setValueNotifyingHost ((float) (i % 11) / 10.0f);
        midi.clear();
        if (i % 700 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (i / 700) % 8, (juce::uint8) 100), 3);
        p.auditionPitch[(size_t) (i % 12)].store (i % 5);
        p.auditionVelocity[(size_t) (i % 12)].store (i % 3 == 0 ? 0.8f : 0.0f);
        p.processBlock (buffer, midi);
        // Moves the host position on by one block in quarter notes: 512 * 140 / (60 * 48000) is
        // about 0.0249.
        head.ppq += 512.0 * head.bpm / (60.0 * 48000.0);
    };
    // These blocks run before the counter exists, so one-time allocations of the first blocks are
    // not counted.
    for (int i = 0; i < 400; ++i)
        block (i);

    std::atomic<bool> finished { false };
    size_t allocations = 0, frees = 0;
    std::thread audio ([&] {
        // The counter is built on the thread it is to watch. The totals are plain variables: they
        // are written before the thread ends and read only after join(), which makes the hand-over
        // well defined.
        pn::test::AllocationCounter counter;
        for (int i = 0; i < 10000; ++i)
        {
            block (i);
            if (i % 2500 == 1250)
                p.splitOutputs.store (! p.splitOutputs.load());
        }
        allocations = counter.count();
        frees = counter.frees();
        finished.store (true);
    });

    int changes = 0;
    while (! finished.load())
    {
        switch (changes++ % 4)
        {
            case 0:
                p.generate();
                break;
            case 1:
                p.fill();
                break;
            case 2:
                p.queueSlot (changes % 8 == 2 ? 1 : 0);
                break;
            default:
                p.sampler.setRowSample (changes % 12, builtInKitSample (changes % 5, changes % 8));
                p.sampler.purgeRetired (juce::Time::getMillisecondCounter(), 0);
                break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    audio.join();
    // head is declared after p and so is destroyed first; the processor must let go of it before
    // that.
    p.setPlayHead (nullptr);

    // Zero counts mean something only if the edits really ran beside the blocks, so a minimum
    // number of them is required.
    EXPECT_GT (changes, 20);
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (frees, 0u);
}

// The counter must see the framework's own heap blocks, which use malloc rather than new.
TEST (RealTime, CounterSeesFrameworkHeapBlocks)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer runtime owns malloc";
#else
    juce::MidiBuffer midi;
    juce::Array<int> numbers;
    pn::test::AllocationCounter counter;
    for (int i = 0; i < 100; ++i)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), i);
        numbers.add (i);
    }
    EXPECT_GT (counter.count(), 0u);
#endif
}

TEST (RealTime, SplitOutputsWithADisabledBusFallBackToMain)
{
    auto render = [] (bool split, float driveAmount, int row) {
        PindrelProcessor p;
        auto layout = p.getBusesLayout();
        // Bus 0 is Main, so row r has bus r + 1: row 2 is bus 3, and row 0 is bus 1 on channels 2
        // and 3.
        layout.outputBuses.getReference (3) = juce::AudioChannelSet::disabled(); // the Clap bus
        EXPECT_TRUE (p.setBusesLayout (layout));
        p.splitOutputs.store (split);
        p.setParameterPlain ("bus_drive", driveAmount);
        FakeHost host (p, 48000.0, 512);
        host.answers = false;
        p.auditionVelocity[(size_t) row].store (1.0f);
        host.run (512);
        return host.buffer;
    };

    // Clap (row 2) has no bus of its own: it plays on Main, and the drum bus stays off there.
    const auto clapSplit = render (true, 100.0f, 2);
    // The split render has drive at 100 and this one at 0; equality to the last bit shows that the
    // drive did not touch the clap.
    const auto clapDry = render (false, 0.0f, 2);
    EXPECT_EQ (clapSplit.getNumChannels(), 24);
    EXPECT_GT (clapSplit.getMagnitude (0, 0, 512), 0.01f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (clapSplit.getSample (ch, i), clapDry.getSample (ch, i)) << ch << " " << i;

    // Kick (row 0) plays on its own bus (channels 2 and 3), not on Main.
    const auto kickSplit = render (true, 0.0f, 0);
    EXPECT_EQ (kickSplit.getMagnitude (0, 0, 512), 0.0f);
    EXPECT_GT (kickSplit.getMagnitude (2, 0, 512), 0.01f);
    EXPECT_GT (kickSplit.getMagnitude (3, 0, 512), 0.01f);
}

TEST (RealTime, VolumeAtMinus30IsExactSilence)
{
    PindrelProcessor p;
    // As an ordinary gain, -30 dB would be about 0.03 and leave a signal; the comparison with
    // exactly 0.0 requires the bottom of the range to mute.
    p.setParameterPlain ("volume", -30.0f);
    FakeHost host (p, 48000.0, 512);
    host.answers = false;
    for (int r = 0; r < 8; ++r)
        p.auditionVelocity[(size_t) r].store (1.0f);
    host.run (512);
    for (int ch = 0; ch < host.buffer.getNumChannels(); ++ch)
        EXPECT_EQ (host.buffer.getMagnitude (ch, 0, 512), 0.0f) << ch;

    // A loud mix is soft-clipped: nothing leaves above the clip's ceiling of 1.0.
    PindrelProcessor q;
    q.setParameterPlain ("volume", 6.0f);
    q.setParameterPlain ("bus_drive", 100.0f);
    FakeHost loud (q, 48000.0, 512);
    loud.answers = false;
    for (int r = 0; r < 8; ++r)
        q.auditionVelocity[(size_t) r].store (1.0f);
    loud.run (512);
    EXPECT_GT (loud.buffer.getMagnitude (0, 0, 512), 0.8f);
    EXPECT_LT (loud.buffer.getMagnitude (0, 0, 512), 1.0f);
}
