/*
 * Drives the sampler engine by hand on one thread and compares its voices and output with values
 * worked out from the row settings. A typical test builds a Rig, puts a known sample on a row,
 * edits rowParams, starts voices with a delay in samples, then renders and reads the buffers or
 * the voice pool. The order matters: a replaced sample raises a stop flag that has to be taken
 * before new voices start, and row limits and chokes take effect while rendering. Later tests
 * follow replaced samples through the retired list and check that starting and rendering neither
 * allocate nor free memory.
 */
#include "AllocationCounter.h"

#include "engine/SamplerEngine.h"
#include "sounds/BuiltInKits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// One millisecond is 48 samples at this rate, so a 10 ms setting becomes 480 samples in the
// expectations. Samples made with the same rate play one source frame per output sample when
// untuned, which lets tests equate output index and frame.
constexpr double rate = 48000.0;

// A finished two-channel sample whose frames come from fn (frame, channel).
template <typename Fn>
std::shared_ptr<pn::SampleData> makeSample (int frames, Fn fn, double sourceRate = rate)
{
    auto s = makeSampleData();
    s->audio.setSize (2, frames);
    // Channel 0 is filled completely before channel 1, so a stateful fn such as a random generator
    // is called in a fixed order and gives the same data for the same seed.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            s->audio.setSample (c, i, fn (i, c));
    s->sourceRate = sourceRate;
    // Has to follow the fill, since the reversed copy mirrors the audio as it stands.
    s->prepareReversed();
    return s;
}

std::shared_ptr<pn::SampleData> constantSample (int frames, float value = 1.0f)
{
    return makeSample (frames, [value] (int, int) { return value; });
}

// An engine at 48 kHz with neutral sounds and the given sample on one row.
struct Rig
{
    // Rows that a test does not install keep their built-in sound, so starting a voice on them
    // still works.
    SamplerEngine engine { builtInKitRowSounds (0) };
    std::vector<float> left, right;

    explicit Rig (double sr = rate)
    {
        engine.setSampleRate (sr);
        engine.stopAllVoices();
    }

    void install (int row, SampleDataPtr sample)
    {
        engine.setRowSample (row, std::move (sample));
        // setRowSample leaves the row's stop flag raised. Taking it here ends the old voices of
        // that row now, so the flag cannot cut off a voice the test starts next.
        engine.takeStopFlags();
    }

    // Renders n samples with `row` routed to left/right (or mono) and the rest silent.
    void render (int row, int n, bool mono = false)
    {
        left.assign ((size_t) n, 0.0f);
        // Filled with zeros even for mono, where the engine gets a null right pointer, so a test
        // can check that nothing was written to it.
        right.assign ((size_t) n, 0.0f);
        RowBuffers buffers;
        clearRowBuffers (buffers);
        buffers.left[(size_t) row] = left.data();
        buffers.right[(size_t) row] = mono ? nullptr : right.data();
        engine.render (buffers, n);
    }

    // No row has a buffer here, yet voices still move: positions, envelopes, glides and fades
    // advance by n samples. Tests use it to pass time between starts.
    void renderSilently (int n)
    {
        RowBuffers buffers;
        clearRowBuffers (buffers);
        engine.render (buffers, n);
    }

    int activeVoices (int row, bool soundingOnly = false) const
    {
        int count = 0;
        // fade is -1 while a voice sounds normally and otherwise holds the samples left of its
        // fade-out, so soundingOnly leaves out voices that are already on their way out but still
        // occupy a slot.
        for (const auto& v : engine.voices)
            if (v.active && v.row == row && (! soundingOnly || v.fade < 0))
                ++count;
        return count;
    }

    const SamplerVoice* lastStarted() const
    {
        const SamplerVoice* latest = nullptr;
        // With equal start times the later pool slot wins because of >=. Two starts without a
        // render between them, in slots 0 and 1, therefore give slot 1. The result is null when no
        // voice is active, and it points into the pool, so it shows the slot's current state even
        // after another start has reused it.
        for (const auto& v : engine.voices)
            if (v.active && (latest == nullptr || v.startTime >= latest->startTime))
                latest = &v;
        return latest;
    }
};
} // namespace

TEST (SamplerEngine, ConstructorGivesEveryRowItsKitZeroSound)
{
    SamplerEngine engine { builtInKitRowSounds (0) };
    // Maps each row to its drum in the kit: the first eight rows have their own, the last four
    // reuse drums 7, 3, 6 and 2. Row 9 thus expects the source "builtin:0/3".
    const int drums[pn::numRows] = { 0, 1, 2, 3, 4, 5, 6, 7, 7, 3, 6, 2 };
    for (int r = 0; r < pn::numRows; ++r)
    {
        const auto s = engine.getRowSample (r);
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (s->source, "builtin:0/" + juce::String (drums[r])) << r;
        // The raw pointer read by the audio side must name the same object that the shared pointer
        // keeps alive.
        EXPECT_EQ (engine.rowSampleRaw[(size_t) r].load(), s.get());
        EXPECT_EQ (s->reversed.getNumSamples(), s->audio.getNumSamples());
        EXPECT_FALSE (engine.stopRow[(size_t) r].load());
        EXPECT_EQ (engine.rowGain[(size_t) r].load(), 1.0f);
    }
    EXPECT_TRUE (engine.retired.empty());
}

TEST (SamplerEngine, LevelPanAndMonoOutput)
{
    struct Case
    {
        float pan;
        bool mono;
        float rowGain;
    };
    const Case cases[] = { { 0.0f, false, 1.0f }, { -1.0f, false, 1.0f }, { 1.0f, false, 1.0f },
                           { 0.5f, false, 1.0f }, { -0.3f, true, 1.0f },  { 0.0f, false, 0.5f } };
    for (const auto& c : cases)
    {
        Rig rig;
        // The channels differ in level, 1 against 0.5, so swapped or merged channels would show in
        // the result.
        rig.install (0, makeSample (4000, [] (int, int ch) { return ch == 0 ? 1.0f : 0.5f; }));
        rig.engine.rowParams[0].pan = c.pan;
        rig.engine.rowGain[0].store (c.rowGain);
        rig.engine.startVoice (0, 1.0f, 0, 0.0f, -1);
        rig.render (0, 64, c.mono);

        // Equal-power pan scaled by sqrt(2) so that the centre is neutral. At pan 0 the angle is
        // pi/4 and cos times sqrt(2) is 1, giving 0.6 left and 0.3 right. At pan -1 the angle is
        // 0: the left side rises to about 0.849 and the right is silent.
        const double a = (c.pan + 1.0) * juce::MathConstants<double>::pi / 4.0;
        const double l = 0.6 * c.rowGain * std::cos (a) * std::sqrt (2.0);
        const double r = 0.6 * c.rowGain * 0.5 * std::sin (a) * std::sqrt (2.0);
        if (c.mono)
        {
            // Mono is the average of the two panned channels, not their sum, so pan still alters
            // the level when the channels differ.
            EXPECT_NEAR (rig.left[10], 0.5 * (l + r), 1e-5) << c.pan;
            EXPECT_EQ (rig.right[10], 0.0f);
        }
        else
        {
            EXPECT_NEAR (rig.left[10], l, 1e-5) << c.pan;
            EXPECT_NEAR (rig.right[10], r, 1e-5) << c.pan;
        }
    }
}

TEST (SamplerEngine, VelocitySensitivityIsClampedAndCurved)
{
    struct Case
    {
        float sens, velocity;
        double gain;
    };
    // The rows fit gain = (1 - sens * (1 - velocity))^1.6 with both inputs limited to 0..1.
    // Sensitivity 0.5 at velocity 0 gives 0.5^1.6, about 0.33, so even a zero velocity sounds
    // unless sensitivity is full.
    const Case cases[] = {
        { 1.0f, 1.0f, 1.0 },
        { 1.0f, 0.5f, std::pow (0.5, 1.6) },
        { 0.0f, 0.2f, 1.0 },
        { 0.5f, 0.0f, std::pow (0.5, 1.6) },
        { 2.0f, 0.5f, std::pow (0.5, 1.6) }, // sensitivity above 1 counts as 1
        { -1.0f, 0.5f, 1.0 },                // below 0 as 0
        { 1.0f, 3.0f, 1.0 },                 // velocity clamped too
    };
    for (const auto& c : cases)
    {
        Rig rig;
        rig.install (0, constantSample (1000));
        rig.engine.rowParams[0].velSens = c.sens;
        rig.engine.startVoice (0, c.velocity, 0, 0.0f, -1);
        EXPECT_NEAR (rig.lastStarted()->gain, c.gain, 1e-6) << c.sens << " " << c.velocity;
        rig.render (0, 16);
        EXPECT_NEAR (rig.left[5], 0.6 * c.gain, 1e-6);
    }
}

TEST (SamplerEngine, EnvelopeShapes)
{
    // Attack: (k / attack)^2 from the very first sample, which is silent but keeps the voice.
    {
        Rig rig;
        rig.install (0, constantSample (48000));
        rig.engine.rowParams[0].attackMs = 10.0f; // 480 samples
        rig.engine.startVoice (0, 1.0f, 0, 0.0f, -1);
        rig.render (0, 1000);
        EXPECT_EQ (rig.left[0], 0.0f);
        // Halfway through the attack: (240 / 480)^2 = 0.25.
        EXPECT_NEAR (rig.left[240], 0.6 * 0.25, 1e-6);
        EXPECT_NEAR (rig.left[479], 0.6 * std::pow (479.0 / 480.0, 2.0), 1e-6);
        EXPECT_NEAR (rig.left[600], 0.6, 1e-6);
        EXPECT_EQ (rig.activeVoices (0), 1);
    }
    // One-shot hold, then a squared linear decay that ends the voice.
    {
        Rig rig;
        rig.install (0, constantSample (48000));
        rig.engine.rowParams[0].holdMs = 10.0f;
        rig.engine.rowParams[0].decayMs = 10.0f;
        rig.engine.startVoice (0, 1.0f, 0, 0.0f, -1);
        rig.render (0, 1200);
        EXPECT_NEAR (rig.left[479], 0.6, 1e-6);
        // The hold covers samples 0 to 479 and the decay the next 480. Halfway through, the linear
        // ramp is 0.5 and its square 0.25. It reaches zero at 960, which also frees the voice.
        EXPECT_NEAR (rig.left[480 + 240], 0.6 * 0.25, 1e-6);
        EXPECT_GT (rig.left[959], 0.0f);
        EXPECT_EQ (rig.left[960], 0.0f);
        EXPECT_EQ (rig.activeVoices (0), 0);
    }
    // "Full" hold plays a one-shot to its last frame.
    {
        Rig rig;
        rig.install (0, constantSample (3000));
        // The decay is only 240 samples long, so a hold that ended early would show as a drop
        // before the end. The level is still full at 2998, and the voice ends on reaching the last
        // frame, 2999, without sounding it.
        rig.engine.rowParams[0].decayMs = 5.0f;
        rig.engine.startVoice (0, 1.0f, 0, 0.0f, -1);
        rig.render (0, 4000);
        EXPECT_NEAR (rig.left[2998], 0.6, 1e-6);
        EXPECT_EQ (rig.left[2999], 0.0f);
        EXPECT_EQ (rig.activeVoices (0), 0);
    }
    // A gated hit holds for the gate minus the attack, then decays.
    {
        Rig rig;
        rig.install (8, constantSample (48000));
        rig.engine.rowParams[8].attackMs = 5.0f; // 240
        rig.engine.rowParams[8].decayMs = 10.0f; // 480
        // The gate of 1000 samples includes the 240 of attack, which leaves 760 of hold. The decay
        // therefore runs from 1000 to 1480 and is at a quarter of the level at 1240.
        rig.engine.startVoice (8, 1.0f, 0, 0.0f, 1000);
        rig.render (8, 2000);
        EXPECT_NEAR (rig.left[999], 0.6, 1e-6);
        EXPECT_NEAR (rig.left[1000 + 240], 0.6 * 0.25, 1e-6);
        EXPECT_EQ (rig.left[1480], 0.0f);
    }
}

TEST (SamplerEngine, FifthVoiceOnARowFadesTheFurthestSoundingOneFromItsStart)
{
    Rig rig;
    rig.install (0, constantSample (48000));
    for (int i = 0; i < 4; ++i)
    {
        rig.engine.startVoice (0, 1.0f, 0, 0.0f, -1);
        // Rendering between the starts spreads the positions to 400, 300, 200 and 100, so there is
        // exactly one furthest voice.
        rig.renderSilently (100);
    }
    ASSERT_EQ (rig.activeVoices (0, true), 4);
    const SamplerVoice* first = nullptr;
    for (const auto& v : rig.engine.voices)
        if (v.active && (first == nullptr || v.position > first->position))
            first = &v;

    // The fifth starts 40 samples into the block: the furthest sounds until then and fades from there.
    rig.engine.startVoice (0, 1.0f, 40, 0.0f, -1);
    // Starting a voice only queues it. The row limit is applied when rendering reaches its delay,
    // so nothing fades yet.
    EXPECT_EQ (first->fade, -1);
    rig.renderSilently (100);
    // The fade of 256 samples begins at sample 40 of this block of 100, so 60 are used and 196
    // remain.
    EXPECT_EQ (first->fade, 256 - 60);
    EXPECT_EQ (rig.activeVoices (0), 5);
    EXPECT_EQ (rig.activeVoices (0, true), 4);

    // A sixth start within the fade counts only the sounding voices and fades the next one.
    rig.engine.startVoice (0, 1.0f, 0, 0.0f, -1);
    rig.renderSilently (10);
    EXPECT_EQ (rig.activeVoices (0, true), 4);
    EXPECT_EQ (rig.activeVoices (0), 6);
    EXPECT_EQ (first->fade, 256 - 70); // not restarted

    // The first two voices have 186 and 246 fade samples left, both under 300, so both slots are
    // free afterwards.
    rig.renderSilently (300);
    EXPECT_EQ (rig.activeVoices (0), 4);
}

TEST (SamplerEngine, FullPoolTakesOverTheQuietestVoice)
{
    Rig rig;
    for (int r = 0; r < pn::numRows; ++r)
        rig.install (r, constantSample (48000));
    for (int r = 0; r < pn::numRows; ++r)
        for (int i = 0; i < 4; ++i)
            rig.engine.startVoice (r, r == 7 && i == 2 ? 0.2f : 0.9f, 0, 0.0f, -1);
    for (const auto& v : rig.engine.voices)
        ASSERT_TRUE (v.active);

    const SamplerVoice* quietest = nullptr;
    for (const auto& v : rig.engine.voices)
        if (v.row == 7 && (quietest == nullptr || v.gain < quietest->gain))
            quietest = &v;

    // With no free slot the engine reuses the quietest voice's slot at once, without a fade. The
    // pointer found above therefore now shows a row 0 voice.
    rig.engine.startVoice (0, 1.0f, 0, 0.0f, -1);
    EXPECT_EQ (quietest->row, 0);
    EXPECT_EQ (quietest->fade, -1);
    EXPECT_EQ (rig.activeVoices (7), 3);
    EXPECT_EQ (rig.activeVoices (0), 5);
    // The takeover itself does not enforce the row limit; five voices sound on row 0 until this
    // render starts the new one.
    rig.renderSilently (1); // the furthest Kick fades from the new voice's first sample
    EXPECT_EQ (rig.activeVoices (0, true), 4);
}

TEST (SamplerEngine, ClosedHatChokesAnOpenHatAfter35Ms)
{
    // trunc(0.035 x 48000) = 1680 samples between the starts.
    for (const int elapsed : { 1679, 1680, 3000 })
    {
        Rig rig;
        rig.install (4, constantSample (48000));
        rig.install (5, constantSample (48000));
        rig.engine.startVoice (5, 1.0f, 0, 0.0f, -1);
        rig.renderSilently (1000);
        // The open hat started at 0 and 1000 samples have passed, so the delays are 679, 680 and
        // 2000, counted from the next rendered sample.
        const int offset = elapsed - 1000;
        rig.engine.startVoice (4, 1.0f, offset, 0.0f, -1);
        // Row 5 alone is captured. The closed hat on row 4 has no buffer but still starts and
        // chokes.
        rig.render (5, 4000);

        if (elapsed < 1680)
        {
            EXPECT_NEAR (rig.left[3999], 0.6, 1e-6);
            EXPECT_EQ (rig.activeVoices (5), 1);
        }
        else
        {
            EXPECT_NEAR (rig.left[(size_t) offset - 1], 0.6, 1e-6) << elapsed;
            // The first fade sample still has full weight, 256/256. Weight falls by 1/256 per
            // sample: half at 128, 1/256 at 255, and zero at 256, where the voice is freed.
            EXPECT_NEAR (rig.left[(size_t) offset], 0.6, 1e-6);
            EXPECT_NEAR (rig.left[(size_t) offset + 128], 0.6 * 128.0 / 256.0, 1e-6);
            EXPECT_NEAR (rig.left[(size_t) offset + 255], 0.6 / 256.0, 1e-6);
            EXPECT_EQ (rig.left[(size_t) offset + 256], 0.0f);
            EXPECT_EQ (rig.activeVoices (5), 0);
        }
    }
}

TEST (SamplerEngine, GatedNotesCutAndGlideFromTheLatestVoice)
{
    Rig rig;
    rig.install (8, constantSample (96000));
    rig.engine.rowParams[8].glideMs = 10.0f; // 480 samples
    rig.engine.startVoice (8, 1.0f, 0, 0.0f, 48000);
    rig.renderSilently (100);
    const SamplerVoice* first = rig.lastStarted();

    rig.engine.startVoice (8, 1.0f, 20, 12.0f, 48000);
    const SamplerVoice* second = rig.lastStarted();
    ASSERT_NE (first, second);
    // The earlier note is told to stop at the very sample where the new one begins, 20 samples
    // into the next block.
    EXPECT_EQ (first->stopAt, 20);
    // A gliding voice starts at the pitch of the previous one, 0, and climbs 12 / 480 = 0.025
    // semitones per sample.
    EXPECT_FLOAT_EQ (second->pitch, 0.0f);
    EXPECT_NEAR (second->glideStep, 12.0f / 480.0f, 1e-7);

    // The first 20 samples are the delay and the glide covers the other 240, half its length. That
    // gives 6 semitones, and an increment of 2^(6/12) = sqrt(2).
    rig.renderSilently (20 + 240);
    EXPECT_NEAR (second->pitch, 6.0f, 1e-3);
    EXPECT_NEAR (second->increment, std::sqrt (2.0), 1e-3);
    EXPECT_GE (first->fade, 0); // cut at the second note's start
    rig.renderSilently (300);
    // The comparison is exact: the glide must land on the target itself and not on a sum of
    // rounded steps.
    EXPECT_EQ (second->pitch, 12.0f);
    EXPECT_EQ (second->glideStep, 0.0f);
    EXPECT_DOUBLE_EQ (second->increment, 2.0);
    EXPECT_FALSE (first->active);

    // One-shot starts neither cut nor glide.
    rig.engine.startVoice (8, 1.0f, 0, 3.0f, -1);
    EXPECT_EQ (second->stopAt, -1);
    EXPECT_EQ (rig.lastStarted()->pitch, 3.0f);
}

TEST (SamplerEngine, GlideSourceIsTheMostRecentStartNotPoolOrder)
{
    Rig rig;
    rig.install (0, constantSample (48000));
    rig.install (8, constantSample (96000));
    rig.engine.rowParams[8].glideMs = 10.0f;

    rig.engine.startVoice (0, 1.0f, 0, 0.0f, -1); // voice 0
    rig.engine.startVoice (8, 1.0f, 0, 3.0f, -1); // voice 1
    rig.engine.stopRowVoices (0);
    // Time has to pass here so that the voice about to reuse slot 0 gets a later start time than
    // the one in slot 1.
    rig.renderSilently (64);
    rig.engine.startVoice (8, 1.0f, 0, 7.0f, -1); // voice 0 again, started later
    ASSERT_EQ (rig.engine.voices[0].row, 8);
    ASSERT_EQ (rig.engine.voices[1].row, 8);
    rig.renderSilently (64);

    rig.engine.startVoice (8, 1.0f, 0, 0.0f, 4800);
    const auto* gliding = rig.lastStarted();
    // Slot 0 holds pitch 7 and is the newer voice, slot 1 holds the older pitch 3. A search that
    // simply took the last match in pool order would glide from 3.
    EXPECT_FLOAT_EQ (gliding->pitch, 7.0f);
    EXPECT_FLOAT_EQ (gliding->targetPitch, 0.0f);
}

TEST (SamplerEngine, StartTuneAndReverse)
{
    // Each frame holds its own index divided by 1000, so the output level tells which frame was
    // read.
    auto ramp = makeSample (1000, [] (int i, int) { return (float) i / 1000.0f; });

    {
        Rig rig;
        rig.install (0, ramp);
        rig.engine.rowParams[0].start = 0.5f;
        rig.engine.startVoice (0, 1.0f, 0, 0.0f, -1);
        rig.render (0, 4);
        EXPECT_NEAR (rig.left[0], 0.6 * 0.5, 1e-6);
        EXPECT_NEAR (rig.left[1], 0.6 * 0.501, 1e-6);
    }
    {
        Rig rig;
        rig.install (0, ramp);
        rig.engine.rowParams[0].reverse = true;
        rig.engine.startVoice (0, 1.0f, 0, 0.0f, -1);
        rig.render (0, 4);
        // The reversed copy begins with frame 999 and then 998, so the first two levels are 0.999
        // and 0.998.
        EXPECT_NEAR (rig.left[0], 0.6 * 0.999, 1e-6);
        EXPECT_NEAR (rig.left[1], 0.6 * 0.998, 1e-6);
    }
    {
        // Start 90 % of 10 frames is frame 9: nothing left to play.
        Rig rig;
        rig.install (0, constantSample (10));
        rig.engine.rowParams[0].start = 0.95f;
        rig.engine.startVoice (0, 1.0f, 0, 0.0f, -1);
        EXPECT_DOUBLE_EQ (rig.lastStarted()->position, 9.0);
        rig.render (0, 4);
        EXPECT_EQ (rig.left[0], 0.0f);
        EXPECT_EQ (rig.activeVoices (0), 0);
    }
    {
        // A reversed copy of the wrong length plays forward.
        auto odd = makeSampleData();
        odd->audio.makeCopyOf (ramp->audio);
        odd->reversed.setSize (2, 10);
        odd->reversed.clear();
        // Declared after odd and so destroyed before it, which matters because the engine holds
        // only a raw pointer to this sample.
        Rig rig;
        // Stored directly, past setRowSample, which can publish a finished copy in place of the
        // sample it is given.
        rig.engine.rowSampleRaw[0].store (odd.get());
        rig.engine.rowParams[0].reverse = true;
        rig.engine.startVoice (0, 1.0f, 0, 0.0f, -1);
        rig.render (0, 4);
        // Frame 1 of the forward ramp is 0.001. The cleared reversed copy would give 0.
        EXPECT_NEAR (rig.left[1], 0.6 * 0.001, 1e-6);
        rig.engine.stopAllVoices();
    }
    {
        // Tune, hit pitch and the sample's own rate set the increment; pitches are clamped.
        Rig rig;
        rig.install (0, makeSample (
                            1000, [] (int, int) { return 1.0f; }, 24000.0));
        rig.engine.rowParams[0].tune = 12.0f;
        rig.engine.startVoice (0, 1.0f, 0, 12.0f, -1);
        // The increment is the rate ratio times the pitch ratio: 24000 / 48000 = 0.5, and 12 + 12
        // semitones make a factor of 4, so 2.0.
        EXPECT_DOUBLE_EQ (rig.lastStarted()->increment, 2.0);
        rig.engine.rowParams[0].tune = 40.0f;
        rig.engine.startVoice (0, 1.0f, 0, -60.0f, -1);
        // Tune 40 counts as 24 semitones, a factor of 4, and pitch -60 as -48, a factor of 1/16.
        // Each is limited on its own before they are combined.
        EXPECT_NEAR (rig.lastStarted()->increment, 0.5 * 4.0 / 16.0, 1e-12);
    }
}

TEST (SamplerEngine, OutputDoesNotDependOnBlockSize)
{
    auto run = [] (int blockSize) {
        Rig rig;
        // Created inside run with a fixed seed, so every block size gets identical sample data.
        juce::Random random (5);
        for (int r : { 4, 5, 8, 2 })
        {
            rig.install (r, makeSample (3000 + r * 100, [&random] (int, int) { return random.nextFloat() - 0.5f; }));
            auto& p = rig.engine.rowParams[(size_t) r];
            p.lowCutHz = 300.0f + 50.0f * (float) r;
            p.lowCut24 = r % 2 == 0;
            p.highCutHz = 4000.0f;
            p.highCutRes = 0.5f;
            p.toneGainDb = r == 8 ? 5.0f : 0.0f;
            p.drive = r == 5 ? 0.7f : 0.0f;
            p.glideMs = 5.0f;
            p.attackMs = 2.0f;
            p.pan = r == 2 ? -0.5f : 0.2f;
            p.tune = -3.0f;
        }
        rig.engine.startVoice (5, 1.0f, 0, 0.0f, -1);
        // Delays may exceed the block size: with blocks of 1 this voice has to carry its wait of
        // 77 samples across as many render calls.
        rig.engine.startVoice (2, 0.7f, 77, 2.0f, -1);
        rig.engine.startVoice (8, 1.0f, 10, 0.0f, 1500);
        rig.engine.startVoice (8, 1.0f, 700, 7.0f, 1500);
        rig.engine.startVoice (4, 1.0f, 1900, 0.0f, -1); // chokes the open hat at 1900

        std::vector<float> left (4096), right (4096);
        RowBuffers buffers;
        for (int done = 0; done < 4096; done += blockSize)
        {
            for (size_t r = 0; r < (size_t) pn::numRows; ++r)
            {
                buffers.left[r] = left.data() + done;
                // Row 2 has no right buffer, so the mono path is compared too.
                buffers.right[r] = r == 2 ? nullptr : right.data() + done;
            }
            // The last block can be short: with blocks of 100, forty full ones are followed by one
            // of 96.
            rig.engine.render (buffers, std::min (blockSize, 4096 - done));
        }
        // Appending the right channel lets one vector comparison cover both sides, bit for bit.
        left.insert (left.end(), right.begin(), right.end());
        return left;
    };
    const auto whole = run (4096);
    // Guards against an empty success: runs that were all silent would also be equal.
    EXPECT_NE (whole[1000], 0.0f);
    for (int blockSize : { 1, 100, 256, 512 })
        EXPECT_EQ (run (blockSize), whole) << blockSize;
}

// Advancing without sound moves the pool as rendering does: the same voices start, glide, fade,
// end and are taken over, whatever the filters, in blocks of any size.
TEST (SamplerEngine, AdvanceMovesVoicesAsRenderDoes)
{
    Rig heard, silent;
    juce::Random random (9);
    for (int r = 0; r < pn::numRows; ++r)
    {
        // Made once per row, outside the inner loop, so both engines play the same random data.
        const auto sample = makeSample (2000 + 700 * r, [&random] (int, int) { return random.nextFloat() - 0.5f; });
        for (auto* rig : { &heard, &silent })
        {
            rig->install (r, sample);
            auto& p = rig->engine.rowParams[(size_t) r];
            p.lowCutHz = r % 3 == 0 ? 400.0f : 20.0f;
            p.drive = r % 4 == 1 ? 0.5f : 0.0f;
            p.glideMs = 8.0f;
            p.tune = (float) (r % 5) - 2.0f;
            p.decayMs = r % 2 == 0 ? 60.0f : 1000.0f;
        }
    }

    // Shared by all rows and long enough for the largest block of 512. The contents are never
    // read; only the voice state is compared.
    std::vector<float> left (512), right (512);
    RowBuffers buffers;
    for (int r = 0; r < pn::numRows; ++r)
    {
        buffers.left[(size_t) r] = left.data();
        buffers.right[(size_t) r] = right.data();
    }
    int most = 0;
    for (int block = 0; block < 300; ++block)
    {
        const int n = 1 + random.nextInt (512);
        for (int hits = random.nextInt (12); hits > 0; --hits)
        {
            const int row = random.nextInt (pn::numRows), delay = random.nextInt (n);
            const float velocity = random.nextFloat(), pitch = (float) (random.nextInt (25) - 12);
            // The last four rows get gates of 300 to 3299 samples and so cut and glide, while the
            // others play as one-shots.
            const int gate = row >= 8 ? 300 + random.nextInt (3000) : -1;
            heard.engine.startVoice (row, velocity, delay, pitch, gate);
            silent.engine.startVoice (row, velocity, delay, pitch, gate);
        }
        heard.engine.render (buffers, n);
        silent.engine.advance (n);

        int active = 0;
        for (size_t i = 0; i < SamplerEngine::numVoices; ++i)
        {
            active += heard.engine.voices[i].active ? 1 : 0;
            const auto& a = heard.engine.voices[i];
            const auto& b = silent.engine.voices[i];
            ASSERT_EQ (a.active, b.active) << "block " << block << " voice " << i;
            // A free slot's remaining fields have no meaning, so they are not compared.
            if (! a.active)
                continue;
            EXPECT_EQ (a.position, b.position);
            EXPECT_EQ (a.increment, b.increment);
            EXPECT_EQ (a.pitch, b.pitch);
            EXPECT_EQ (a.envPos, b.envPos);
            EXPECT_EQ (a.fade, b.fade);
            EXPECT_EQ (a.stopAt, b.stopAt);
            EXPECT_EQ (a.delay, b.delay);
            EXPECT_EQ (a.row, b.row);
        }
        most = std::max (most, active);
    }
    EXPECT_EQ (heard.engine.clock, silent.engine.clock);
    EXPECT_EQ (most, SamplerEngine::numVoices) << "the pool must fill for voices to be taken over";
}

TEST (SamplerEngine, FilterCurveMatchesRenderedSine)
{
    constexpr double sr = 96000.0;
    struct Case
    {
        RowSoundParams p;
        float hz;
    };
    // Each set starts from the defaults and changes just what the edit touches, so a deviation
    // points to one filter section.
    auto make = [] (auto edit) {
        RowSoundParams p;
        edit (p);
        return p;
    };
    const RowSoundParams lowCut = make ([] (RowSoundParams& p) { p.lowCutHz = 500.0f; });
    const RowSoundParams lowCut24 = make ([] (RowSoundParams& p) {
        p.lowCutHz = 500.0f;
        p.lowCut24 = true;
        p.lowCutRes = 0.5f;
    });
    const RowSoundParams highCut = make ([] (RowSoundParams& p) {
        p.highCutHz = 2000.0f;
        p.highCutRes = 0.3f;
    });
    const RowSoundParams highCut24 = make ([] (RowSoundParams& p) {
        p.highCutHz = 2000.0f;
        p.highCut24 = true;
    });
    const RowSoundParams toneUp = make ([] (RowSoundParams& p) {
        p.toneFreqHz = 1000.0f;
        p.toneGainDb = 9.0f;
        p.toneQ = 2.0f;
    });
    const RowSoundParams toneDown = make ([] (RowSoundParams& p) {
        p.toneFreqHz = 1000.0f;
        p.toneGainDb = -9.0f;
    });
    const RowSoundParams all = make ([] (RowSoundParams& p) {
        p.lowCutHz = 200.0f;
        p.highCutHz = 5000.0f;
        p.highCutRes = 1.0f;
        p.toneFreqHz = 1500.0f;
        p.toneGainDb = 6.0f;
    });
    const Case cases[] = {
        { lowCut, 250.0f },     { lowCut, 500.0f },     { lowCut, 2000.0f },  { lowCut24, 300.0f }, { lowCut24, 500.0f },
        { lowCut24, 1000.0f },  { highCut, 1000.0f },   { highCut, 2000.0f }, { highCut, 4000.0f }, { highCut24, 1500.0f },
        { highCut24, 2000.0f }, { highCut24, 3000.0f }, { toneUp, 500.0f },   { toneUp, 1000.0f },  { toneUp, 2000.0f },
        { toneDown, 1000.0f },  { toneDown, 3000.0f },  { all, 150.0f },      { all, 1500.0f },     { all, 5000.0f },
    };

    for (const auto& c : cases)
    {
        const int frames = (int) sr;
        const double w = juce::MathConstants<double>::twoPi * c.hz / sr;
        Rig rig (sr);
        // The sample has the engine's rate, so the sine is read frame by frame and keeps its
        // frequency.
        rig.install (0, makeSample (
                            frames, [w] (int i, int) { return (float) std::sin (w * i); }, sr));
        rig.engine.rowParams[0] = c.p;
        rig.engine.startVoice (0, 1.0f, 0, 0.0f, -1);
        rig.render (0, frames / 2);

        double sum = 0.0;
        // Half a second is rendered and its first half skipped, to let the filters settle before
        // the level is measured.
        const int from = frames / 4, to = frames / 2;
        for (int i = from; i < to; ++i)
            sum += (double) rig.left[(size_t) i] * rig.left[(size_t) i];
        const double rms = std::sqrt (sum / (to - from));
        // The reference is the RMS of a sine at the neutral level, 0.6 / sqrt(2), so an unfiltered
        // voice would measure 0 dB.
        const double measuredDb = 20.0 * std::log10 (rms / (0.6 * std::sqrt (0.5)));
        EXPECT_NEAR (measuredDb, c.p.getFilterResponseDb (c.hz), 0.25) << c.hz;
    }
}

TEST (SamplerEngine, FilterCurveLimits)
{
    RowSoundParams flat;
    for (float f : { 10.0f, 100.0f, 1000.0f, 20000.0f })
        EXPECT_EQ (flat.getFilterResponseDb (f), 0.0f);

    RowSoundParams deep;
    deep.lowCutHz = 2000.0f;
    deep.lowCut24 = true;
    // One hertz lies about 11 octaves below the cutoff, where a 24 dB slope would give roughly
    // -264 dB. The curve stops at its floor of -120.
    EXPECT_EQ (deep.getFilterResponseDb (1.0f), -120.0f);
    EXPECT_NEAR (deep.getFilterResponseDb (2000.0f), -3.01f, 0.02f); // fourth-order Butterworth at its cutoff

    RowSoundParams bell;
    bell.toneGainDb = 12.0f;
    bell.toneFreqHz = 800.0f;
    EXPECT_NEAR (bell.getFilterResponseDb (800.0f), 12.0f, 1e-4f);
}

TEST (SamplerEngine, SetRowSampleHandsOverSafely)
{
    Rig rig;
    const auto old = rig.engine.getRowSample (2);
    rig.install (2, constantSample (48000));
    const auto first = rig.engine.getRowSample (2);
    rig.engine.startVoice (2, 1.0f, 0, 0.0f, -1);
    ASSERT_EQ (rig.lastStarted()->sample, first.get());

    // A mono sample without its reversed copy: published as a finished copy, the original untouched.
    auto mono = makeSampleData();
    // A ramp of frame numbers, so the copied channel and the reversal can be told from single
    // values: frame 7 reads 7, and the reversed copy runs from 99 down to 0.
    mono->audio.setSize (1, 100);
    for (int i = 0; i < 100; ++i)
        mono->audio.setSample (0, i, (float) i);
    mono->name = "mono";
    mono->source = "/x/mono.wav";
    const uint32_t before = juce::Time::getMillisecondCounter();
    rig.engine.setRowSample (2, mono);

    const auto published = rig.engine.getRowSample (2);
    EXPECT_NE (published.get(), mono.get());
    EXPECT_EQ (mono->audio.getNumChannels(), 1);
    EXPECT_EQ (mono->reversed.getNumSamples(), 0);
    EXPECT_EQ (published->audio.getNumChannels(), 2);
    EXPECT_EQ (published->audio.getSample (1, 7), 7.0f);
    EXPECT_EQ (published->reversed.getSample (0, 0), 99.0f);
    EXPECT_EQ (published->reversed.getSample (1, 99), 0.0f);
    EXPECT_EQ (published->name, "mono");
    EXPECT_EQ (published->source, "/x/mono.wav");
    EXPECT_EQ (rig.engine.rowSampleRaw[2].load(), published.get());
    EXPECT_TRUE (rig.engine.stopRow[2].load());

    // Each replacement retires the sample it displaced, oldest first: the built-in one from
    // install, then the constant one. The started voice still refers to the latter through a raw
    // pointer, so this list is what the engine keeps it alive with.
    ASSERT_EQ (rig.engine.retired.size(), 2u);
    EXPECT_EQ (rig.engine.retired[0].sample, old);
    EXPECT_EQ (rig.engine.retired[1].sample, first);
    // Unsigned subtraction keeps this check right even if the millisecond counter wraps between
    // the two readings.
    EXPECT_LE ((uint32_t) (rig.engine.retired[1].retiredAtMs - before), 1000u);

    // The audio thread takes the flag before it starts anything: the old voice is gone,
    // a new one plays the new sample.
    rig.engine.takeStopFlags();
    EXPECT_FALSE (rig.engine.stopRow[2].load());
    EXPECT_EQ (rig.activeVoices (2), 0);
    rig.engine.startVoice (2, 1.0f, 0, 0.0f, -1);
    EXPECT_EQ (rig.lastStarted()->sample, published.get());

    // A finished sample is published as it is; bad calls change nothing.
    const auto finished = constantSample (10);
    rig.engine.setRowSample (3, finished);
    EXPECT_EQ (rig.engine.getRowSample (3), finished);
    const auto retiredCount = rig.engine.retired.size();
    // A row past the end, a negative row and a null sample are each refused, without retiring
    // anything.
    rig.engine.setRowSample (12, constantSample (10));
    rig.engine.setRowSample (-1, constantSample (10));
    rig.engine.setRowSample (3, nullptr);
    EXPECT_EQ (rig.engine.getRowSample (3), finished);
    EXPECT_EQ (rig.engine.retired.size(), retiredCount);
}

TEST (SamplerEngine, RetiredSamplesAgeInUnsignedMilliseconds)
{
    SamplerEngine engine { builtInKitRowSounds (0) };
    engine.retired.clear();
    // Smaller than most of the ages, so now - age wraps below zero: an age of 1999 is stored as
    // 4294965553. Subtracting that from now in 32 bits gives 1999 again.
    const uint32_t now = 0x00000100u;
    for (uint32_t age : { 0u, 1999u, 2000u, 2001u, 5000u })
        engine.retired.push_back ({ constantSample (1), now - age });
    engine.purgeRetired (now, 2000);
    // An entry goes only when it is older than the limit. Age 2000 stays, 2001 and 5000 are
    // removed, and the order of the rest is kept.
    ASSERT_EQ (engine.retired.size(), 3u);
    EXPECT_EQ (engine.retired[0].retiredAtMs, now);
    EXPECT_EQ (engine.retired[2].retiredAtMs, now - 2000u);
}

TEST (SamplerEngine, RetiredSampleOutlivesTheAudioBlockItLeftIn)
{
    // Rig is not used because its install calls takeStopFlags, which already counts as entering an
    // audio block.
    SamplerEngine engine { builtInKitRowSounds (0) };
    const uint32_t later = juce::Time::getMillisecondCounter() + 10000;

    // Replaced between blocks: only the age counts.
    engine.setRowSample (1, constantSample (100));
    engine.purgeRetired (later, 2000);
    EXPECT_TRUE (engine.retired.empty());

    // Replaced while the audio thread is inside a block: kept, however old, until it ends.
    engine.takeStopFlags();
    engine.setRowSample (1, constantSample (100));
    engine.purgeRetired (later, 2000);
    ASSERT_EQ (engine.retired.size(), 1u);
    // Starting a voice does not end the block; the retired sample is released only after render
    // has returned.
    engine.startVoice (1, 1.0f, 0, 0.0f, -1);
    engine.purgeRetired (later, 2000);
    EXPECT_EQ (engine.retired.size(), 1u);
    RowBuffers buffers;
    clearRowBuffers (buffers);
    engine.render (buffers, 64);
    engine.purgeRetired (later, 2000);
    EXPECT_TRUE (engine.retired.empty());
}

TEST (SamplerEngine, StartAndRenderDoNotAllocate)
{
    Rig rig;
    for (int r = 0; r < pn::numRows; ++r)
    {
        rig.install (r, constantSample (48000, 0.5f));
        auto& p = rig.engine.rowParams[(size_t) r];
        p.lowCutHz = 100.0f;
        p.lowCut24 = true;
        p.highCutHz = 8000.0f;
        p.highCut24 = true;
        p.toneGainDb = 3.0f;
        p.drive = 0.5f;
        p.glideMs = 20.0f;
        p.reverse = r % 2 == 0;
    }
    // Room for 12 rows with two channels of 512 samples each, so row r begins at r * 1024 and its
    // right half 512 later.
    std::vector<float> out (24 * 512);
    RowBuffers buffers;
    for (int r = 0; r < pn::numRows; ++r)
    {
        buffers.left[(size_t) r] = out.data() + r * 1024;
        buffers.right[(size_t) r] = out.data() + r * 1024 + 512;
    }
    // Done before counting starts, as publishing a sample may use the heap. It leaves a raised
    // flag, so takeStopFlags has real work to do while being counted.
    rig.engine.setRowSample (4, constantSample (48000, 0.5f));

    pn::test::AllocationCounter counter;
    rig.engine.takeStopFlags();
    for (int block = 0; block < 8; ++block)
    {
        // Six starts on each of 12 rows make 72 per block, more than the pool holds, so row fades
        // and takeovers are exercised along with plain starts.
        for (int r = 0; r < pn::numRows; ++r)
            for (int i = 0; i < 6; ++i)
                rig.engine.startVoice (r, 0.8f, i * 50, (float) i, r >= 8 ? 300 : -1);
        rig.engine.render (buffers, 512);
    }
    rig.engine.stopAllVoices();
    EXPECT_EQ (counter.count(), 0u);
    // A free would mean that the audio side had dropped the last owner of a sample or buffer.
    EXPECT_EQ (counter.frees(), 0u);
}
