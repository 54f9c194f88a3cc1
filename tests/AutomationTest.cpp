// Host automation of the generator and feel controls reaches the sound in the block the host
// delivers it, whatever the block size and whether or when the message thread runs: a bounce far
// faster than real time plays what real-time playback plays.

#include "engine/PindrelProcessor.h"
#include "tests/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace audio_test;

namespace
{
constexpr double rate = 48000.0;
constexpr double bpm = 125.0;

juce::MemoryBlock fixedGrooveState()
{
    PindrelProcessor p;
    p.setParameterPlain ("humanize", 60.0f);
    p.setParameterPlain ("density", 40.0f);
    p.setParameterPlain ("variation", 80.0f);
    p.setParameterPlain (PindrelProcessor::getRowParameterId (4, "nudge"), 6.0f);
    for (int r = 0; r < pn::numDrumRows; ++r)
        p.rowSeeds[(size_t) r] = 31000u + 7907u * (uint32_t) r;
    p.regenerate();
    p.rowLocked[2] = true; // a locked row keeps its hits through every regeneration
    juce::MemoryBlock state;
    p.getStateInformation (state);
    return state;
}

int64_t barsOfSamples (int bars)
{
    return (int64_t) std::llround (bars * 4 * 60.0 / bpm * rate);
}

// The host sends a new swing and density at every 2048th sample (a block boundary at 64, 512
// and 2048 samples), stepping through a ramp; timerEvery > 0 runs the processor's timer between
// blocks whenever that many samples have played, as the message thread does in real time.
Rendering renderRamp (const juce::MemoryBlock& state, int blockSize, int64_t timerEvery)
{
    PindrelProcessor p;
    p.setStateInformation (state.getData(), (int) state.getSize());
    int64_t nextTick = timerEvery;
    return renderFromStart (p, rate, bpm, barsOfSamples (8), blockSize, 0.0, -1, [&] (int64_t sample) {
        while (timerEvery > 0 && sample >= nextTick)
        {
            p.timerCallback();
            nextTick += timerEvery;
        }
        if (sample % 2048 != 0)
            return;
        const auto step = sample / 2048;
        p.setParameterPlain ("swing", 50.0f + 0.5f * (float) (step % 45));
        p.setParameterPlain ("density", 20.0f + (float) ((step * 7) % 80));
    });
}

std::vector<Note> noteOns (const std::vector<Note>& midi, int64_t from, int64_t to)
{
    std::vector<Note> out;
    for (const auto& n : midi)
        if ((n.status & 0xf0) == 0x90 && n.sample >= from && n.sample < to)
            out.push_back (n);
    return out;
}
} // namespace

TEST (Automation, RampPlaysTheSameAtAnyBlockSizeAndSpeed)
{
    const auto state = fixedGrooveState();
    const auto bounced = renderRamp (state, 2048, 0);
    ASSERT_GT (bounced.midi.size(), 200u);

    struct Run
    {
        const char* name;
        int blockSize;
        int64_t timerEvery;
    };
    const Run runs[] = {
        { "blocks of 512, as fast as possible", 512, 0 },
        { "blocks of 64, as fast as possible", 64, 0 },
        { "blocks of 512, timer every 33 ms", 512, 1584 },
        { "blocks of 64, timer after every block", 64, 64 },
        { "blocks of 2048, timer every 33 ms", 2048, 1584 },
    };
    for (const auto& run : runs)
    {
        const auto other = renderRamp (state, run.blockSize, run.timerEvery);
        EXPECT_EQ (other.midi, bounced.midi) << run.name;
        EXPECT_TRUE (other.left == bounced.left && other.right == bounced.right) << run.name << ": audio differs";
    }

    // The ramp changed the groove: without it the bounce plays other notes.
    PindrelProcessor still;
    still.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NE (renderFromStart (still, rate, bpm, barsOfSamples (8), 2048).midi, bounced.midi);
}

// A step of a generator control (density) and of a feel control (swing) is heard from the block it
// is set in on: before it the groove plays as it was, from it on as a groove made at the new value.
TEST (Automation, StepLandsInTheBlockItIsSetIn)
{
    const auto state = fixedGrooveState();
    struct ParameterStep
    {
        const char* id;
        float before, after;
    };
    for (const auto& step : { ParameterStep { "density", 20.0f, 100.0f }, ParameterStep { "swing", 50.0f, 75.0f } })
    {
        const auto reference = [&] (float value) {
            PindrelProcessor p;
            p.setStateInformation (state.getData(), (int) state.getSize());
            p.setParameterPlain (step.id, value);
            p.regenerate(); // as the message thread would, long before the bounce
            return renderFromStart (p, rate, bpm, barsOfSamples (4), 512).midi;
        };
        const auto before = reference (step.before);
        const auto after = reference (step.after);

        // A block in the second bar with a hit the new value brings and the old one does not have.
        const int64_t end = barsOfSamples (4);
        int64_t at = -1;
        for (int64_t b = barsOfSamples (1) / 512 * 512; b < end && at < 0; b += 512)
            if (noteOns (after, b, b + 512) != noteOns (before, b, b + 512) && ! noteOns (after, b, b + 512).empty())
                at = b;
        ASSERT_GE (at, 0) << step.id;

        PindrelProcessor p;
        p.setStateInformation (state.getData(), (int) state.getSize());
        p.setParameterPlain (step.id, step.before);
        p.regenerate();
        const auto stepped = renderFromStart (p, rate, bpm, end, 512, 0.0, -1, [&] (int64_t sample) {
            if (sample == at)
                p.setParameterPlain (step.id, step.after);
        }).midi;
        EXPECT_EQ (noteOns (stepped, 0, at), noteOns (before, 0, at)) << step.id;
        EXPECT_EQ (noteOns (stepped, at, end), noteOns (after, at, end)) << step.id;
    }
}

// Switching back to a stored slot sets the bar count it was stored with, a generator parameter the
// audio thread sees move: the slot still plays as stored, not a groove made again at that length.
TEST (Automation, AStoredSlotPlaysAsStoredWhenItsLengthComesBack)
{
    PindrelProcessor p;
    p.timerCallback();
    p.switchSlot (2);
    p.setParameterPlain (pn::ids::bars, 2.0f); // 4 bars
    p.timerCallback();
    ASSERT_EQ (p.pattern.bars, 4);
    p.pattern.steps[0] = RowSteps {};
    p.pattern.steps[0][60].velocity = 99; // drawn by hand in bar 4
    p.rebuildPlayback();
    const auto drawn = p.pattern;
    p.switchSlot (0);
    p.setParameterPlain (pn::ids::bars, 1.0f); // slot A at 2 bars
    p.timerCallback();
    ASSERT_EQ (p.pattern.bars, 2);

    // Slot A plays for two bars, then the message thread switches to slot C between two blocks.
    const int64_t switchAt = barsOfSamples (2) / 512 * 512;
    const int64_t end = barsOfSamples (8);
    const auto played = renderFromStart (p, rate, bpm, end, 512, 0.0, -1, [&] (int64_t sample) {
        if (sample == switchAt)
            p.switchSlot (2);
    });
    ASSERT_TRUE (p.pattern == drawn);
    ASSERT_EQ (p.getBars(), 4);

    // What slot C plays from the switch on is what an instance given its state plays there.
    juce::MemoryBlock state;
    p.getStateInformation (state);
    PindrelProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    const auto reference = renderFromStart (restored, rate, bpm, end, 512);
    const auto fromSwitch = noteOns (played.midi, switchAt, end);
    ASSERT_FALSE (fromSwitch.empty());
    EXPECT_EQ (fromSwitch, noteOns (reference.midi, switchAt, end));
    int drawnKicks = 0;
    for (const auto& n : noteOns (reference.midi, 0, end))
        drawnKicks += n.note == rowMidiNote (0) ? 1 : 0;
    EXPECT_GT (drawnKicks, 0);
}
