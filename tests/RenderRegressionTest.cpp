// Pins the exact output of the sampler, the drum bus and the offline render: fixed grooves and
// sounds are rendered through PindrelProcessor::renderOffline, the live processBlock and the
// sampler alone, and a hash of the output bytes must stay what it is. Any change to the sound,
// down to the last bit of one sample, changes a hash.

#include "engine/FastMath.h"
#include "engine/PindrelProcessor.h"
#include "sounds/BuiltInKits.h"
#include "tests/AudioTestHelpers.h"
#include "tests/GrooveFixtures.h"
#include "tests/LegacyOfflineRender.h"

#include "tests/MathFingerprint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iomanip>
#include <sstream>

using namespace audio_test;

namespace
{
constexpr double rate = 48000.0;

// Each byte is XORed into the value and the result is multiplied, wrapping at 64 bits, so the hash
// depends on the bytes and on their order. It sees bit patterns rather than numbers: 0.0f and
// -0.0f compare equal but hash differently.
struct Hash
{
    uint64_t value = 1469598103934665603ull; // FNV-1a

    void add (const void* data, size_t bytes)
    {
        const auto* p = static_cast<const unsigned char*> (data);
        for (size_t i = 0; i < bytes; ++i)
            value = (value ^ p[i]) * 1099511628211ull;
    }

    void add (const juce::AudioBuffer<float>& b, int numSamples)
    {
        // The channel count and the length go in first, so that the same bytes in another shape,
        // such as 2 channels of 100 samples and 1 channel of 200, are not the same input.
        const int32_t shape[] = { b.getNumChannels(), numSamples };
        add (shape, sizeof (shape));
        for (int c = 0; c < b.getNumChannels(); ++c)
            add (b.getReadPointer (c), sizeof (float) * (size_t) numSamples);
    }
};

std::string hex (uint64_t v)
{
    std::ostringstream s;
    // Prints the value as a C++ literal that can stand in a table of expected hashes. The zero
    // fill keeps all 16 digits, and the prefix goes out first because setw applies only to the
    // next item printed.
    s << "0x" << std::hex << std::setw (16) << std::setfill ('0') << v << "ull";
    return s.str();
}

void setRowParameter (PindrelProcessor& p, int row, const char* suffix, float value)
{
    p.setParameterPlain (PindrelProcessor::getRowParameterId (row, suffix), value);
}

// Noise with a decaying tail, the same on every run.
SampleDataPtr noiseSample (double seconds, uint32_t seed, double sourceRate = 48000.0)
{
    auto s = makeSampleData();
    s->sourceRate = sourceRate;
    // The length uses the constant rate, not sourceRate: 0.1 s gives 4800 frames for any source,
    // which at 22050 Hz last about 0.22 s.
    const int frames = (int) (seconds * rate);
    s->audio.setSize (2, frames);
    uint32_t x = seed;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
        {
            // x wraps at 32 bits and is not reset between the channels, so left and right differ.
            // The shift leaves 24 bits, which a float holds exactly; the division brings them to 0
            // up to but not including 1, and subtracting 0.5 centres them on zero.
            x = x * 1664525u + 1013904223u;
            const float v = (float) (x >> 8) / 16777216.0f - 0.5f;
            s->audio.setSample (c, i, v * (1.0f - (float) i / (float) frames));
        }
    // This has to follow the fill, because reversed voices read a second buffer made from the
    // finished audio.
    s->prepareReversed();
    return s;
}

// A four-bar 2-Step groove from fixed seeds, the built-in kit, every sound parameter and the bus
// at their defaults.
void defaultGroove (PindrelProcessor& p)
{
    fixedSeedGroove (p);
}

// The default groove with every part of the voice chain in use: filters at both slopes with
// resonance, tone, drive, reverse, start, tune off the sample grid, envelopes, pan, velocity,
// a long open hat for the closed hat to choke, a gliding bass track with overlapping notes and a
// crowded drum track that keeps its row at the four-voice limit.
void shapedGroove (PindrelProcessor& p)
{
    defaultGroove (p);

    setRowParameter (p, 0, "lowcut", 60.0f);
    setRowParameter (p, 0, "lcslope", 1.0f);
    setRowParameter (p, 0, "lcres", 30.0f);
    setRowParameter (p, 0, "tune", -2.0f);
    setRowParameter (p, 0, "attack", 2.0f);
    setRowParameter (p, 0, "hold", 80.0f);
    setRowParameter (p, 0, "decay", 200.0f);

    setRowParameter (p, 1, "highcut", 4000.0f);
    setRowParameter (p, 1, "hcres", 50.0f);
    setRowParameter (p, 1, "tonefreq", 2500.0f);
    setRowParameter (p, 1, "tonegain", 6.0f);
    setRowParameter (p, 1, "toneq", 2.0f);
    setRowParameter (p, 1, "drive", 40.0f);
    setRowParameter (p, 1, "pan", -40.0f);

    setRowParameter (p, 2, "reverse", 1.0f);
    setRowParameter (p, 2, "start", 10.0f);
    setRowParameter (p, 2, "highcut", 8000.0f);
    setRowParameter (p, 2, "hcslope", 1.0f);
    setRowParameter (p, 2, "vel", 50.0f);

    setRowParameter (p, 3, "lowcut", 400.0f);
    setRowParameter (p, 3, "tonefreq", 800.0f);
    setRowParameter (p, 3, "tonegain", -8.0f);
    setRowParameter (p, 3, "pan", 70.0f);

    setRowParameter (p, 4, "drive", 100.0f);
    p.sampler.setRowSample (5, noiseSample (1.5, 5));
    setRowParameter (p, 5, "decay", 900.0f);

    setRowParameter (p, 6, "tune", 5.0f);
    setRowParameter (p, 6, "start", 30.0f);

    // Row 7 has both cuts at the steep slope with full resonance, so all four cut stages run,
    // followed by the drive. The fractional tune makes the read position fall between source
    // samples.
    setRowParameter (p, 7, "tune", 7.3f);
    setRowParameter (p, 7, "lowcut", 300.0f);
    setRowParameter (p, 7, "lcslope", 1.0f);
    setRowParameter (p, 7, "lcres", 100.0f);
    setRowParameter (p, 7, "highcut", 3000.0f);
    setRowParameter (p, 7, "hcslope", 1.0f);
    setRowParameter (p, 7, "hcres", 100.0f);
    setRowParameter (p, 7, "drive", 70.0f);

    // Track 9: a bass with glide, notes two sixteenths apart that last three to five.
    const int bass = 8;
    p.pattern.inUse[bass] = true;
    p.pattern.kind[bass] = 1;
    p.pattern.division[bass] = 1;
    p.sampler.setRowSample (bass, builtInBassSound());
    setRowParameter (p, bass, "glide", 60.0f);
    setRowParameter (p, bass, "attack", 5.0f);
    setRowParameter (p, bass, "decay", 120.0f);
    const int pitches[] = { 0, 7, -5, 3, 12, -12, 5, 0 };
    // Four bars hold 64 sixteenths and a note starts on every second one, so lengths of 3 to 5
    // overlap the next note by one to three steps. Velocity stays within 70 to 126 and humanise
    // within -1 to 1: j = 4 gives velocity 90, pitch -5, length 5 and humanise 1.
    for (int j = 0; j < 64; j += 2)
    {
        auto& s = p.pattern.steps[bass][(size_t) j];
        s.velocity = (uint8_t) (70 + (j * 5) % 57);
        s.pitch = (int8_t) pitches[(j / 2) % 8];
        s.length = (uint8_t) (3 + (j / 2) % 3);
        s.humanise = (float) ((j % 5) - 2) / 2.0f;
    }

    // Track 10: rolls on every 1/32 of a long sample, always at the four-voice limit.
    const int crowd = 9;
    p.pattern.inUse[crowd] = true;
    p.pattern.kind[crowd] = 0;
    p.pattern.division[crowd] = 3;
    p.sampler.setRowSample (crowd, noiseSample (0.8, 10));
    setRowParameter (p, crowd, "pan", 25.0f);
    // The 128 steps are four bars of 1/32. Velocity runs from 30 to 126, rolls from 1 to 3 and
    // humanise from -1 to 1: j = 5 gives 30 + 185 % 97 = 118, three rolls and about 0.67.
    for (int j = 0; j < 128; ++j)
    {
        auto& s = p.pattern.steps[crowd][(size_t) j];
        s.velocity = (uint8_t) (30 + (j * 37) % 97);
        s.rolls = (uint8_t) (1 + j % 3);
        s.humanise = (float) ((j % 7) - 3) / 3.0f;
    }
    // The tracks and steps above were written straight into the pattern, so playback is rebuilt
    // once they are all in place.
    p.rebuildPlayback();
}

// Every row at 1/32 with rolls on long samples: more hits than the pool holds, so new hits
// take over the quietest voices.
void crowdedGroove (PindrelProcessor& p)
{
    p.pattern = Pattern {};
    p.setParameterPlain ("bars", 0.0f);
    p.syncGeneratorMirrors(); // the hand-made pattern is the groove for these controls, as after a state load
    p.currentBpm.store (130.0);
    for (int r = 0; r < pn::numRows; ++r)
    {
        p.pattern.inUse[(size_t) r] = true;
        p.pattern.division[(size_t) r] = 3;
        // The samples last from 1.0 s on row 0 to 2.1 s on row 11, while a bar at 130 bpm takes
        // about 1.85 s, so voices sound on long after their hits.
        p.sampler.setRowSample (r, noiseSample (1.0 + 0.1 * r, (uint32_t) (100 + r)));
        for (int j = 0; j < 32; ++j)
        {
            auto& s = p.pattern.steps[(size_t) r][(size_t) j];
            // The row shifts the velocity sequence, so hits that fall together differ in level and
            // the search for the quietest voice has something to choose between: step 3 has
            // velocity 22 on row 2 and 33 on row 3.
            s.velocity = (uint8_t) (20 + (j * 29 + r * 11) % 107);
            s.rolls = (uint8_t) (1 + (j + r) % 3);
        }
    }
    p.rebuildPlayback();
}

void withBus (PindrelProcessor& p)
{
    // The tests call this after a groove's set-up, so these values are the last ones written.
    // Volume is raised too, so cases with the bus also cover a gain other than the default.
    p.setParameterPlain ("bus_lowcut", 80.0f);
    p.setParameterPlain ("bus_glue", 70.0f);
    p.setParameterPlain ("bus_drive", 50.0f);
    p.setParameterPlain ("volume", 4.0f);
}

uint64_t offlineHash (PindrelProcessor& p, int row)
{
    juce::AudioBuffer<float> out;
    // Row -1 renders the whole mix, and 0 or more the stem of that row. The length check catches
    // an empty render even where the hash is not compared afterwards.
    p.renderOffline (out, row, rate);
    EXPECT_GT (out.getNumSamples(), 0);
    Hash h;
    h.add (out, out.getNumSamples());
    return h.value;
}

// The groove through processBlock for a little over one loop of four bars at 130 bpm; every
// output channel of every block goes into the hash. Also reports the most voices seen at once.
uint64_t liveHash (PindrelProcessor& p, int blockSize, bool split, int* mostVoices = nullptr)
{
    FakeHost host (p, rate, blockSize);
    p.rebuildPlayback();
    p.splitOutputs.store (split);
    host.head.bpm = 130.0;
    host.head.playing = true;

    Hash h;
    int most = 0;
    std::vector<Note> notes;
    // 384000 samples are 8 s, and four bars at 130 bpm take 16 * 60 / 130 = 7.38 s, so the wrap to
    // the loop's start is part of the hash. The block sizes in use, 64, 100, 512 and 1024, all
    // divide 384000, so each case covers the same span.
    for (int64_t done = 0; done < 48000 * 8; done += blockSize)
    {
        host.renderBlock (notes);
        h.add (host.buffer, host.buffer.getNumSamples());
        int active = 0;
        // The pool is inspected after each block, so a voice that starts and ends within one block
        // is not counted.
        for (const auto& v : p.sampler.voices)
            active += v.active ? 1 : 0;
        most = std::max (most, active);
    }
    if (mostVoices != nullptr)
        *mostVoices = most;
    EXPECT_GT (notes.size(), 0u);
    return h.value;
}
} // namespace

TEST (RenderRegression, OfflineRender)
{
    struct Case
    {
        const char* name;
        void (*setUp) (PindrelProcessor&);
        bool bus;
        int row;
        uint64_t expected;
    };
    const Case cases[] = {
        { "default mix", defaultGroove, false, -1, 0x63c06e83e1e61676ull },
        { "default snare stem", defaultGroove, false, 1, 0x01a3cb6f5e0d291bull },
        { "shaped mix", shapedGroove, false, -1, 0x63ad075b6512d06eull },
        { "shaped open-hat stem", shapedGroove, false, 5, 0x507fec53709a12dcull },
        { "shaped bass stem", shapedGroove, false, 8, 0x527a0edfe6290d72ull },
        { "shaped mix with bus", shapedGroove, true, -1, 0xe0f14137398bc94bull },
        { "default mix with bus", defaultGroove, true, -1, 0xdd2260ab59fb9fb2ull },
        { "crowded mix", crowdedGroove, false, -1, 0x7c253800c4737f1cull },
    };

    for (const auto& c : cases)
    {
        // Each case has a processor of its own, so no parameter, sample or bus state carries over
        // from the case before.
        PindrelProcessor p;
        c.setUp (p);
        if (c.bus)
            withBus (p);
        const auto h = offlineHash (p, c.row);
        // The last bits of the output depend on the math library, so the hash is compared only
        // where this reports a match. Elsewhere the render still runs and offlineHash() still
        // checks that it has samples.
        if (testing_helpers::mathLibraryMatchesPins())
        {
            EXPECT_EQ (h, c.expected) << c.name << ": " << hex (h);
        }
    }
}

TEST (RenderRegression, LiveProcessBlock)
{
    struct Case
    {
        const char* name;
        void (*setUp) (PindrelProcessor&);
        bool bus;
        int blockSize;
        bool split;
        uint64_t expected;
    };
    // The hash takes in the shape of every block, so an expected value holds for its own block
    // size and channel layout only, even where the sound would be equal.
    const Case cases[] = {
        { "default", defaultGroove, false, 512, false, 0xd7c1f017a7ff35f3ull },
        { "shaped, bus, blocks of 100", shapedGroove, true, 100, false, 0x14879ae5db73f085ull },
        { "shaped, split outputs, blocks of 1024", shapedGroove, false, 1024, true, 0xfd1a00c8e5408e5aull },
        { "crowded, blocks of 64", crowdedGroove, false, 64, false, 0x21b3540e2163276aull },
    };

    for (const auto& c : cases)
    {
        PindrelProcessor p;
        c.setUp (p);
        if (c.bus)
            withBus (p);
        int most = 0;
        const auto h = liveHash (p, c.blockSize, c.split, &most);
        if (testing_helpers::mathLibraryMatchesPins())
        {
            EXPECT_EQ (h, c.expected) << c.name << ": " << hex (h);
        }
        // This is checked whatever the math library is: without a full pool the crowded case would
        // pin ordinary mixing and no longer cover the taking over of voices.
        if (c.setUp == crowdedGroove)
        {
            EXPECT_EQ (most, SamplerEngine::numVoices) << "the pool must fill for stealing to happen";
        }
    }
}

// The sampler alone, with the outputs the processor never uses: mono rows, rows without output
// and rows on their own buffers, in blocks that do not divide into the sampler's chunks, with
// gated glides, stop flags and stops within a block.
TEST (RenderRegression, SamplerOutputs)
{
    // Denormals are flushed to zero on this thread for the whole test. The mode changes the bits
    // of decaying filter tails, so the pinned hash belongs to this setting.
    juce::ScopedNoDenormals noDenormals;
    SamplerEngine engine { builtInKitRowSounds (0) };
    engine.setSampleRate (44100.0);
    for (int r = 0; r < pn::numRows; ++r)
    {
        // The samples last 0.3 to 0.85 s, and the 120 blocks add up to 45020 samples, about 1.02 s
        // at 44100 Hz, which leaves time for voices to run out as well as start.
        engine.setRowSample (r, noiseSample (0.3 + 0.05 * r, (uint32_t) (7 + r)));
        auto& p = engine.rowParams[(size_t) r];
        p.tune = (float) (r % 5) * 1.7f - 3.0f;
        p.pan = (float) (r - 6) / 6.0f;
        p.lowCutHz = r % 3 == 0 ? 150.0f : 20.0f;
        p.lowCut24 = r % 2 == 0;
        p.highCutHz = r % 4 == 1 ? 5000.0f : 20000.0f;
        p.toneGainDb = r % 5 == 2 ? 5.0f : 0.0f;
        p.drive = r % 6 == 3 ? 0.5f : 0.0f;
        p.reverse = r == 7;
        p.glideMs = r == 10 ? 40.0f : 0.0f;
        p.holdMs = r % 2 == 0 ? 1000.0f : 50.0f;
        p.attackMs = r == 11 ? 3.0f : 0.0f;
    }
    engine.takeStopFlags();

    // main and own hold the left channel in their first 1000 floats and the right in the next
    // 1000. The largest block below is also 1000, so a bigger size needs bigger buffers and
    // offsets.
    std::vector<float> main (2 * 1000), own (2 * 1000), mono (1000);
    RowBuffers buffers;
    for (int r = 0; r < pn::numRows; ++r)
    {
        buffers.left[(size_t) r] = main.data();
        buffers.right[(size_t) r] = main.data() + 1000;
    }
    // Row 2 names one buffer for both sides and row 3 has no right buffer: the two ways to ask for
    // mono. Row 6 has no left buffer and so gives no output, although its right pointer is still
    // set. Row 9 is kept apart from main.
    buffers.left[2] = buffers.right[2] = mono.data();
    buffers.left[3] = mono.data();
    buffers.right[3] = nullptr;
    buffers.left[6] = nullptr;
    buffers.left[9] = own.data();
    buffers.right[9] = own.data() + 1000;

    Hash h;
    const int sizes[] = { 1000, 37, 256, 257, 1, 700 };
    for (int block = 0; block < 120; ++block)
    {
        const int n = sizes[block % 6];
        // Every third row starts a voice in each block. The delay runs from -1 to n + 1, so starts
        // fall before, inside and past the block: block 1 has n = 37, and row 2 gets 27 % 40 - 1 =
        // 26. Rows 10 and 11 pass 1300 and 1340 as the last argument, the others -1.
        for (int r = 0; r < pn::numRows; ++r)
            if ((block + r) % 3 == 0)
                engine.startVoice (r, 0.3f + 0.05f * (float) r, (block * 17 + r * 5) % (n + 3) - 1,
                                   (float) ((block + r) % 7) - 3.0f, r >= 10 ? 900 + 40 * r : -1);
        if (block % 11 == 5)
            engine.startVoice (4, 1.0f, n / 2, 0.0f, -1); // may choke row 5
        if (block % 29 == 13)
        {
            // The flag is raised and taken in before the same block's render, at blocks 13, 42, 71
            // and 100.
            engine.stopRow[8].store (true);
            engine.takeStopFlags();
        }
        // Rendering adds to the buffers, so that rows can share one; without clearing, each block
        // would pile up on the last.
        std::fill (main.begin(), main.end(), 0.0f);
        std::fill (own.begin(), own.end(), 0.0f);
        std::fill (mono.begin(), mono.end(), 0.0f);
        engine.render (buffers, n);
        h.add (main.data(), sizeof (float) * (size_t) n);
        h.add (main.data() + 1000, sizeof (float) * (size_t) n);
        h.add (own.data(), sizeof (float) * (size_t) n);
        h.add (own.data() + 1000, sizeof (float) * (size_t) n);
        h.add (mono.data(), sizeof (float) * (size_t) n);
    }
    if (testing_helpers::mathLibraryMatchesPins())
    {
        EXPECT_EQ (h.value, 0x3bcad86c2d6483d0ull) << hex (h.value);
    }
}

namespace
{
// The sampler's per-sample formulas for one voice, as a plain loop: the reference the engine's
// batched and vectorised rendering must match bit for bit.
float referenceStage (float x, float g, float k, float m, float* state, int kind)
{
    // A state-variable filter with trapezoidal integrators: g sets the cutoff, k the damping, and
    // c1 to c3 solve its feedback loop without iteration. The grouping of the operations is part
    // of the reference, since an algebraically equal form can round differently in the last bit.
    const float c1 = 1.0f / (1.0f + g * (g + k));
    const float c2 = g * c1;
    const float c3 = g * c2;
    float& ic1 = state[0];
    float& ic2 = state[1];
    const float t = x - ic2;
    // band and low are both worked out from the old state before either integrator is updated;
    // writing ic1 earlier would change low.
    const float band = c1 * ic1 + c2 * t;
    const float low = ic2 + c2 * ic1 + c3 * t;
    ic1 = 2.0f * band - ic1;
    ic2 = 2.0f * low - ic2;
    // Kind 0 returns the high-pass, kind 1 the low-pass, and any other kind the input plus m times
    // the band, which lifts or dips the region around the cutoff.
    if (kind == 0)
        return x - k * band - low;
    if (kind == 1)
        return low;
    return x + m * band;
}

float referenceChain (SamplerVoice& v, int channel, float x)
{
    // A stage keeps four floats, two for each channel: channel 0 uses entries 0 and 1, channel 1
    // entries 2 and 3. Sharing them would mix the left channel's history into the right.
    auto state = [&] (int stage) { return &v.filterState[(size_t) stage][(size_t) (2 * channel)]; };
    // The steep slope adds a second stage with a damping of its own, and that stage runs before
    // the ordinary one. The order low cut, high cut, tone, drive is fixed: the drive is not
    // linear, and even the linear stages round differently when swapped.
    if (v.lowCutOn && v.lowCut24)
        x = referenceStage (x, v.lowCutG, v.lowCutK2, 0.0f, state (2), 0);
    if (v.lowCutOn)
        x = referenceStage (x, v.lowCutG, v.lowCutK, 0.0f, state (0), 0);
    if (v.highCutOn && v.highCut24)
        x = referenceStage (x, v.highCutG, v.highCutK2, 0.0f, state (3), 1);
    if (v.highCutOn)
        x = referenceStage (x, v.highCutG, v.highCutK, 0.0f, state (1), 1);
    if (v.toneOn)
        x = referenceStage (x, v.toneG, v.toneK, v.toneM, state (4), 2);
    if (v.drive > 0.01f)
    {
        // The shaper takes half its argument, hence the 0.5: with drive 0.5 a sample of 0.4 gives
        // d = 0.6 and passes 0.3. d is held within -9 to 9 first, and driveNorm scales the result.
        float d = (v.drive + 1.0f) * x;
        d = d < -9.0f ? -9.0f : d;
        d = d > 9.0f ? 9.0f : d;
        x = pn::tanhOfTwice (0.5f * d) * v.driveNorm;
    }
    return x;
}

void referenceBlock (SamplerVoice& v, float rowGain, float* outL, float* outR, int n)
{
    if (! v.active)
        return;
    const auto& src = v.useReversed ? v.sample->reversed : v.sample->audio;
    const float* in0 = src.getReadPointer (0);
    const float* in1 = src.getReadPointer (1);
    // Interpolation reads the frame after the current one, so a voice ends once its position
    // reaches the last frame. With 100 frames the limit is 99: position 98.9 still reads frames 98
    // and 99.
    const double lastStart = (double) (src.getNumSamples() - 1);
    const float amp0 = rowGain * v.gain * 0.6f;
    // The delay may span several blocks: 700 samples with a block of 500 skip the whole block and
    // leave 200 for the next. A negative delay would make skip negative, so voices must come here
    // with 0 or more.
    const int skip = std::min (n, v.delay);
    v.delay -= skip;
    for (int i = skip; i < n; ++i)
    {
        if (v.position >= lastStart)
        {
            v.active = false;
            break;
        }
        // stopAt counts from the start of the current block. From there the fade falls by one per
        // sample, scaling the voice from 256/256 down to 1/256, and the voice ends when it reads
        // 0, so 256 more samples sound.
        if (v.stopAt >= 0 && i >= v.stopAt)
        {
            v.fade = 256;
            v.stopAt = -1;
        }
        float amp = amp0;
        if (v.fade >= 0)
        {
            if (v.fade == 0)
            {
                v.active = false;
                break;
            }
            amp = amp0 * (float) v.fade / 256.0f;
            --v.fade;
        }
        // The envelope uses the count before the increment, so the first sample sees 0. The count
        // stops at the largest value instead of overflowing on a very long voice.
        const int32_t k = v.envPos;
        if (v.envPos < std::numeric_limits<int32_t>::max())
            ++v.envPos;
        // An attack of 0 never enters the first branch, which avoids a division by zero, and a
        // negative hold means that no decay follows. With attack 100, hold 200 and decay 400, k =
        // 50 gives 0.5, k = 500 gives 1 - 200 / 400 = 0.5, and k = 700 ends the voice. The level
        // is squared later, so 0.5 sounds as 0.25.
        float env = 1.0f;
        if (k < v.attack)
        {
            env = (float) k / (float) v.attack;
        }
        else if (v.hold >= 0 && k >= v.attack + v.hold)
        {
            env = 1.0f - (float) (k - v.attack - v.hold) / (float) v.decay;
            if (env <= 0.0f)
            {
                v.active = false;
                break;
            }
        }
        const int idx = (int) v.position;
        const float frac = (float) (v.position - (double) idx);
        float y0 = in0[idx] + frac * (in0[idx + 1] - in0[idx]);
        float y1 = in1[idx] + frac * (in1[idx + 1] - in1[idx]);
        // The filters run even when there is no output buffer, so a silent row's filter state
        // moves on just as an audible row's does.
        y0 = referenceChain (v, 0, y0);
        y1 = referenceChain (v, 1, y1);
        const float e = env * env;
        if (outL != nullptr)
        {
            outL[i] += y0 * e * v.panLeft * amp;
            outR[i] += y1 * e * v.panRight * amp;
        }
        // The position advances by the increment of the sample just played; the glide changes only
        // the next one. On reaching or passing the target the pitch is set to it exactly, so no
        // rounding error stays in the held note. An increment is baseIncrement times two to the
        // power of pitch / 12: a pitch of 12 doubles it.
        v.position += v.increment;
        if (v.glideStep != 0.0f)
        {
            v.pitch += v.glideStep;
            if ((v.glideStep > 0.0f && v.pitch >= v.targetPitch) || (v.glideStep < 0.0f && v.pitch <= v.targetPitch))
            {
                v.pitch = v.targetPitch;
                v.glideStep = 0.0f;
            }
            v.increment = std::exp2 ((double) v.pitch / 12.0) * v.baseIncrement;
        }
    }
    // A stop still ahead is carried into the next block's count: 300 with blocks of 128 becomes
    // 172, then 44, and the fade begins at sample 44 of the third block. The floor of 0 covers a
    // stop that passed while the voice was still waiting in its delay; it takes effect on the
    // first sample played.
    if (v.active && v.stopAt >= 0)
        v.stopAt = std::max (v.stopAt - n, 0);
}

bool sameBits (const void* a, const void* b, size_t bytes)
{
    // Comparing bytes is stricter than comparing floats: 0.0f and -0.0f count as different, and a
    // NaN equals another only with the same bits.
    return std::memcmp (a, b, bytes) == 0;
}
} // namespace

// One voice per row on buffers of its own, with random sounds, sample rates, pitches, starts,
// envelopes, stops and glides, in blocks of random sizes: every output sample and the voices'
// state after every block equal the plain per-sample loop's, bit for bit, with the filters' AVX2
// copy (where the processor has AVX2) and with the baseline copy.
TEST (RenderRegression, SamplerMatchesPlainLoop)
{
    juce::ScopedNoDenormals noDenormals;
    // The filter switch is shared by all engines, and a failed ASSERT returns from the test at
    // once. Restoring it in a destructor keeps later tests from running with the wide filters off.
    struct WideFiltersBack
    {
        ~WideFiltersBack() { SamplerEngine::allowWideFilters (true); }
    } wideFiltersBack;
    const double engineRates[] = { 48000.0, 44100.0, 96000.0 };
    for (int run = 0; run < 24; ++run)
    {
        const int trial = run % 12;
        SamplerEngine::allowWideFilters (run < 12);
        SCOPED_TRACE (run < 12 ? "filters in their AVX2 copy where the processor has AVX2" : "filters in the baseline copy");
        // Runs 0 to 11 and 12 to 23 use the same twelve seeds, so each trial is repeated with the
        // other filter setting. Everything in a trial draws from this one generator: an extra draw
        // anywhere changes all the choices after it.
        juce::Random random (1000 + trial);
        SamplerEngine engine { builtInKitRowSounds (0) };
        engine.setSampleRate (engineRates[trial % 3]);
        for (int r = 0; r < pn::numRows; ++r)
        {
            const double rates[] = { 48000.0, 44100.0, 96000.0, 22050.0 };
            engine.setRowSample (
                r, noiseSample (0.05 + 0.4 * random.nextDouble(), (uint32_t) (trial * 100 + r), rates[random.nextInt (4)]));
            engine.rowGain[(size_t) r].store (0.5f + random.nextFloat());
            auto& p = engine.rowParams[(size_t) r];
            const float tunes[] = { 0.0f, 12.0f, -12.0f, 7.0f, -0.3f, 24.0f };
            p.tune = random.nextBool() ? tunes[random.nextInt (6)] : random.nextFloat() * 48.0f - 24.0f;
            p.start = random.nextBool() ? 0.0f : random.nextFloat() * 0.9f;
            p.attackMs = random.nextBool() ? 0.0f : random.nextFloat() * 20.0f;
            p.holdMs = random.nextBool() ? 1000.0f : random.nextFloat() * 100.0f;
            p.decayMs = 5.0f + random.nextFloat() * 300.0f;
            // In trials 2, 5, 8 and 11 every row may use filters, tone or drive; in the others
            // about a third of the rows may.
            const bool filtered = trial % 3 == 2 || random.nextInt (3) == 0; // every third trial: more than one group
            p.lowCutHz = filtered && random.nextInt (3) != 0 ? 30.0f + random.nextFloat() * 800.0f : 20.0f;
            p.lowCut24 = random.nextBool();
            p.lowCutRes = random.nextFloat();
            p.highCutHz = filtered && random.nextBool() ? 500.0f + random.nextFloat() * 12000.0f : 20000.0f;
            p.highCut24 = random.nextBool();
            p.highCutRes = random.nextFloat();
            p.toneGainDb = filtered && random.nextBool() ? random.nextFloat() * 24.0f - 12.0f : 0.0f;
            p.toneFreqHz = 100.0f + random.nextFloat() * 5000.0f;
            p.drive = filtered && random.nextBool() ? random.nextFloat() : 0.0f;
            p.pan = random.nextFloat() * 2.0f - 1.0f;
            p.velSens = random.nextFloat();
            p.reverse = random.nextInt (4) == 0;
        }
        engine.takeStopFlags();

        // Each row owns 2048 floats, 1024 for the left channel and then 1024 for the right, enough
        // for the largest block of 1000. The failure message below depends on this layout: index
        // 5000 is row 2, sample 904.
        std::vector<float> out ((size_t) (pn::numRows * 2 * 1024)), expected (out.size());
        RowBuffers buffers;
        for (int r = 0; r < pn::numRows; ++r)
        {
            buffers.left[(size_t) r] = out.data() + r * 2048;
            buffers.right[(size_t) r] = out.data() + r * 2048 + 1024;
        }
        if (trial % 2 == 1)
            buffers.left[11] = nullptr; // advances without output

        // voiceOf maps a row to its voice in the engine's pool, or to -1 while the row is free.
        // reference holds a copy of that voice, which only the plain loop advances.
        std::array<SamplerVoice, pn::numRows> reference {};
        std::array<int, pn::numRows> voiceOf {};
        voiceOf.fill (-1);

        for (int block = 0; block < 300; ++block)
        {
            const int n = 1 + random.nextInt (random.nextBool() ? 1000 : 64);
            for (int r = 0; r < pn::numRows; ++r)
            {
                // A row gets a new voice only after its last one has ended. Two at once would add
                // up in the same buffer, while the reference models a single voice per row.
                if (voiceOf[(size_t) r] >= 0)
                    continue;
                if (random.nextInt (3) != 0)
                    continue;
                const int delay = random.nextInt (n + 10) - 5;
                engine.startVoice (r, random.nextFloat(), delay, (float) (random.nextInt (13) - 6),
                                   random.nextBool() ? -1 : 2000);
                // startVoice() picks the pool entry itself, so the voice is looked up by row. As
                // the row had no active voice before, there is at most one match; without a match
                // the row stays free.
                for (int i = 0; i < SamplerEngine::numVoices; ++i)
                    if (engine.voices[(size_t) i].active && engine.voices[(size_t) i].row == r)
                        voiceOf[(size_t) r] = i;
                if (voiceOf[(size_t) r] < 0)
                    continue;
                auto& v = engine.voices[(size_t) voiceOf[(size_t) r]];
                // The stop may lie up to 299 samples beyond this block, so that carrying it over
                // from block to block is tested as well.
                if (random.nextInt (4) == 0)
                    v.stopAt = random.nextInt (n + 300);
                if (random.nextInt (6) == 0)
                {
                    // The glide starts three semitones above or below the target and reaches it in
                    // 1 to 3000 samples. The increment has to be set along with the pitch, because
                    // rendering recomputes it only after a glide step: three semitones up are a
                    // factor of about 1.19.
                    v.pitch = v.targetPitch + (random.nextBool() ? 3.0f : -3.0f);
                    v.glideStep = (v.targetPitch - v.pitch) / (float) (1 + random.nextInt (3000));
                    v.increment = std::exp2 ((double) v.pitch / 12.0) * v.baseIncrement;
                }
                // The copy is taken after the stop and the glide are set and before the render, so
                // that both versions start from the same state.
                reference[(size_t) r] = v;
            }

            // A closed-hat start may have set the open hat's stop.
            if (voiceOf[5] >= 0)
                reference[5].stopAt = engine.voices[(size_t) voiceOf[5]].stopAt;

            std::fill (out.begin(), out.end(), 0.0f);
            std::fill (expected.begin(), expected.end(), 0.0f);
            engine.render (buffers, n);
            for (int r = 0; r < pn::numRows; ++r)
            {
                const bool silent = buffers.left[(size_t) r] == nullptr;
                // A row without a voice has an inactive reference, so its part of expected stays
                // zero and any stray output of the engine shows up as a difference.
                referenceBlock (reference[(size_t) r], engine.rowGain[(size_t) r].load(),
                                silent ? nullptr : expected.data() + r * 2048, expected.data() + r * 2048 + 1024, n);
            }
            // The search covers whole buffers, including the floats past n, so a write beyond the
            // block is found too. When nothing differs firstDiff equals the size; the message
            // indexes out with it, but a message is built only on failure.
            size_t firstDiff = 0;
            while (firstDiff < out.size() && sameBits (&out[firstDiff], &expected[firstDiff], sizeof (float)))
                ++firstDiff;
            ASSERT_EQ (firstDiff, out.size())
                << "trial " << trial << " block " << block << " row " << firstDiff / 2048 << " sample " << firstDiff % 1024
                << ": " << out[firstDiff] << " vs " << expected[firstDiff];
            for (int r = 0; r < pn::numRows; ++r)
            {
                if (voiceOf[(size_t) r] < 0)
                    continue;
                const auto& a = engine.voices[(size_t) voiceOf[(size_t) r]];
                const auto& b = reference[(size_t) r];
                ASSERT_EQ (a.active, b.active) << "trial " << trial << " block " << block << " row " << r;
                // Once both versions agree that the voice has ended, its remaining state no longer
                // matters and the row is free for another start.
                if (! a.active)
                {
                    voiceOf[(size_t) r] = -1;
                    continue;
                }
                // Equal output is not enough: a muted row has none, and a small error in the state
                // might be heard only blocks later. The increment is not compared itself, but a
                // wrong one would move the position in the next block.
                ASSERT_TRUE (sameBits (&a.position, &b.position, sizeof (double)) && a.envPos == b.envPos && a.fade == b.fade
                             && a.stopAt == b.stopAt && a.delay == b.delay && sameBits (&a.pitch, &b.pitch, sizeof (float))
                             && sameBits (&a.filterState, &b.filterState, sizeof (a.filterState)))
                    << "trial " << trial << " block " << block << " row " << r;
            }
        }
    }
}

// The drum bus over blocks of any size, stereo and mono, equals the bus run one sample at a
// time (a single pass of the per-sample formulas), bit for bit.
TEST (RenderRegression, DrumBusBlocksMatchSampleBySample)
{
    // Both buses run on this thread and so in the same denormal mode; otherwise long tails could
    // differ without any fault in the block handling.
    juce::ScopedNoDenormals noDenormals;
    struct Amounts
    {
        float lowCut, glue, drive;
    };
    const Amounts cases[] = { { 80.0f, 0.7f, 0.5f },  { 0.0f, 0.3f, 0.0f },  { 0.0f, 0.0f, 1.0f },
                              { 200.0f, 0.0f, 0.0f }, { 30.0f, 1.0f, 0.0f }, { 0.0f, 0.6f, 0.3f } };
    for (const auto& amounts : cases)
        for (int channels : { 2, 1 })
        {
            juce::Random random (7);
            const int frames = 20000;
            std::vector<float> left (frames), right (frames);
            for (int i = 0; i < frames; ++i)
            {
                // The noise comes in bursts that restart every 3001 samples, falling from a peak
                // of 1 to about 0.0025, so the bus's level detection has to follow both rises and
                // falls.
                const float burst = std::exp (-(float) (i % 3001) / 500.0f) * 2.0f;
                left[(size_t) i] = (random.nextFloat() - 0.5f) * burst;
                right[(size_t) i] = (random.nextFloat() - 0.5f) * burst;
            }
            // The bus works in place, so the input is copied before either version touches it.
            auto expectedLeft = left, expectedRight = right;

            DrumBus blocks, samples;
            for (auto* bus : { &blocks, &samples })
            {
                bus->prepare (44100.0);
                bus->lowCutHz = amounts.lowCut;
                bus->glue = amounts.glue;
                bus->drive = amounts.drive;
            }
            for (int i = 0; i < frames;)
            {
                // About half the blocks have 1 to 9 samples and the rest up to 2000, which mixes
                // sizes below and above any small group the bus may handle at once. The last block
                // is cut to the frames that remain.
                const int n = std::min (frames - i, 1 + random.nextInt (random.nextBool() ? 2000 : 9));
                blocks.process (left.data() + i, channels == 2 ? right.data() + i : nullptr, n);
                i += n;
            }
            // In mono the block version passes no right channel, while this one passes the left
            // buffer for both sides. The comparison therefore also requires these two ways of
            // giving mono to agree.
            for (int i = 0; i < frames; ++i)
                samples.process (expectedLeft.data() + i, channels == 2 ? expectedRight.data() + i : expectedLeft.data() + i, 1);

            EXPECT_TRUE (sameBits (left.data(), expectedLeft.data(), sizeof (float) * left.size()))
                << amounts.lowCut << " " << amounts.glue << " " << amounts.drive << " channels " << channels;
            if (channels == 2)
            {
                EXPECT_TRUE (sameBits (right.data(), expectedRight.data(), sizeof (float) * right.size()));
            }
            // The envelope carries over to the next block, so it has to match even when the
            // samples so far do.
            EXPECT_TRUE (sameBits (&blocks.envelope, &samples.envelope, sizeof (float)));
        }
}

// The mix and every stem rendered side by side on several threads equal their renders one at a
// time, bit for bit.
TEST (RenderRegression, ParallelRendersEqualOneAtATime)
{
    for (auto setUp : { shapedGroove, crowdedGroove })
    {
        PindrelProcessor p;
        setUp (p);
        withBus (p);
        // Row -1 is the mix and the others are the twelve stems. The results are matched to this
        // list by index, so the order of the output must not depend on which thread finishes
        // first.
        const std::vector<int> rows { -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
        std::vector<juce::AudioBuffer<float>> together;
        p.renderOfflineMany (together, rows, rate);
        ASSERT_EQ (together.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
        {
            // The single renders reuse the processor that made the parallel ones, so the test also
            // fails if a render leaves something behind that changes the next.
            juce::AudioBuffer<float> alone;
            p.renderOffline (alone, rows[i], rate);
            ASSERT_EQ (together[i].getNumSamples(), alone.getNumSamples()) << rows[i];
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_TRUE (sameBits (together[i].getReadPointer (ch), alone.getReadPointer (ch),
                                       sizeof (float) * (size_t) alone.getNumSamples()))
                    << "row " << rows[i] << " channel " << ch;
        }
    }
}

// The render with its short pre-roll and the bus's polynomial gain against the render as it was
// (the loop twice, the library's exp and log): within 1e-6 on every sample of every pinned case,
// the bus's settings of the regression cases and a bus with a low cut of 1 Hz among them.
TEST (RenderRegression, WithinAMillionthOfTheTwoPassRender)
{
    struct Case
    {
        const char* name;
        void (*setUp) (PindrelProcessor&);
        int bus; // 0 none, 1 the regression bus, 2 glue alone at full with the lowest low cut
        int row;
    };
    const Case cases[] = {
        { "default mix", defaultGroove, 0, -1 },
        { "default snare stem", defaultGroove, 0, 1 },
        { "shaped mix", shapedGroove, 0, -1 },
        { "shaped open-hat stem", shapedGroove, 0, 5 },
        { "shaped bass stem", shapedGroove, 0, 8 },
        { "shaped mix with bus", shapedGroove, 1, -1 },
        { "default mix with bus", defaultGroove, 1, -1 },
        { "crowded mix", crowdedGroove, 0, -1 },
        { "crowded mix with bus", crowdedGroove, 1, -1 },
        { "default mix, full glue", defaultGroove, 2, -1 },
    };
    for (const auto& c : cases)
    {
        PindrelProcessor p;
        c.setUp (p);
        if (c.bus == 1)
            withBus (p);
        if (c.bus == 2)
        {
            p.setParameterPlain ("bus_lowcut", 1.0f);
            p.setParameterPlain ("bus_glue", 100.0f);
            p.setParameterPlain ("bus_drive", 100.0f);
        }
        juce::AudioBuffer<float> now, before;
        // Both renders read the same processor with the same settings, so a difference can only
        // come from the way they render.
        p.renderOffline (now, c.row, rate);
        legacyRenderOffline (p, before, c.row, rate);
        ASSERT_EQ (now.getNumSamples(), before.getNumSamples()) << c.name;
        ASSERT_GT (now.getNumSamples(), 0) << c.name;
        // The largest difference is kept with its position, so a failure names one sample to look
        // at. The limit of 1e-6 is 120 dB below full scale.
        float most = 0.0f;
        int at = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < now.getNumSamples(); ++i)
            {
                const float d = std::abs (now.getSample (ch, i) - before.getSample (ch, i));
                if (! (d <= most))
                {
                    most = d;
                    at = i;
                }
            }
        EXPECT_LE (most, 1.0e-6f) << c.name << " at sample " << at;
    }
}

// The seam of an exported loop: on the densest groove with the bus on, the rendered loop equals
// within 1e-6 the loop rendered twice with the bus run from the first pass's start, or begun 8 s
// or 4 s before the loop: where the bus begins leaves no trace in the loop.
TEST (RenderRegression, LoopSeamDoesNotDependOnWhereTheBusBegins)
{
    // One starting point for the bus, with its own filter and envelope state and the largest
    // difference found so far. from is a frame counted from the start of the first pass.
    struct Variant
    {
        double secondsBefore; // before the loop's start; beyond the first pass: from its start
        DrumBus bus;
        int64_t from = 0;
        float most = 0.0f;
        int at = 0;
    };

    // Each variant's bus over the two passes as they come, its second pass against the render.
    struct Seam
    {
        // legacyRenderPasses() feeds this object. begin() has to come before take(), which relies
        // on numFrames and on each variant's from. render and variants are references, so both
        // must outlive it, and the results are read from variants afterwards.
        const juce::AudioBuffer<float>& render;
        std::vector<Variant>& variants;
        float gain;
        int numFrames = 0;
        // The two halves of 256 floats hold the left and right working copies, so take() must not
        // be given more than 256 samples.
        std::vector<float> work = std::vector<float> (512);

        void begin (int frames)
        {
            numFrames = frames;
            EXPECT_EQ (render.getNumSamples(), frames);
            // For a loop of 300000 frames, 4 s before its second pass is frame 108000, while 8 s
            // would be negative and becomes 0. The variant of 1e9 s gives 4.8e13 frames, which
            // needs the 64-bit type before the clamp.
            for (auto& v : variants)
                v.from = std::max<int64_t> (0, frames - (int64_t) std::llround (v.secondsBefore * rate));
        }

        void take (int start, const float* left, const float* right, int n)
        {
            for (auto& v : variants)
            {
                // The bus changes its buffers in place, so each variant works on a fresh copy of
                // the pass.
                float* l = work.data();
                float* r = l + 256;
                std::copy (left, left + n, l);
                std::copy (right, right + n, r);
                // Where the bus begins within this block: with from = 1000, start = 896 and n =
                // 256 it is 104, so the first 104 samples stay as they are. A block that ends
                // before from gives n and processes nothing; a later one gives 0 and is processed
                // whole.
                const int busFrom = (int) std::clamp<int64_t> (v.from - start, 0, n);
                v.bus.process (l + busFrom, r + busFrom, n - busFrom);
                // Only the second pass is compared. With 1000 frames, a block at 896 is skipped up
                // to i = 104, which is frame 0 of the render; blocks wholly in the first pass
                // start beyond n and compare nothing.
                for (int i = std::max (0, numFrames - start); i < n && start + i - numFrames < render.getNumSamples(); ++i)
                {
                    const int at = start + i - numFrames;
                    const float* channels[] = { l, r };
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        float y;
                        // The finished render has volume and clipping applied after the bus, so
                        // the same step is applied here, one sample at a time, before the
                        // difference is taken.
                        pn::volumeAndClip (channels[ch] + i, &y, 0, 1, gain);
                        const float d = std::abs (y - render.getSample (ch, at));
                        if (! (d <= v.most))
                        {
                            v.most = d;
                            v.at = at;
                        }
                    }
                }
            }
        }
    };

    for (const int bars : { 4, 8, 64 })
    {
        PindrelProcessor p;
        densestGroove (p, bars);
        juce::AudioBuffer<float> render;
        p.renderOffline (render, -1, rate);
        ASSERT_GT (render.getNumSamples(), 0);

        std::vector<Variant> variants;
        // 1e9 s is longer than any of these loops, so that variant's bus runs from the very start
        // of the first pass.
        for (const double seconds : { 1.0e9, 8.0, 4.0 })
        {
            variants.push_back ({ seconds, {} });
            // The settings go into the element already in the vector, since that is the bus that
            // Seam will run; filling a local copy afterwards would have no effect.
            ASSERT_TRUE (legacyBusSettings (p, -1, rate, variants.back().bus));
        }
        // The gain comes from the same volume parameter that the render used, so the comparison
        // leaves only the bus's starting point to differ.
        Seam seam { render, variants, pn::volumeGain (p.getParameterValue (pn::ids::volume)) };
        legacyRenderPasses (p, -1, rate, seam);
        for (const auto& v : variants)
        {
            EXPECT_LE (v.most, 1.0e-6f) << bars << " bars, the bus begun " << v.secondsBefore << " s before the loop: at sample "
                                        << v.at;
        }
    }
}
