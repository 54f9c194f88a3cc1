// Pins the exact output of the sampler, the drum bus and the offline render: fixed grooves and
// sounds are rendered through PindrelProcessor::renderOffline, the live processBlock and the
// sampler alone, and a hash of the output bytes must stay what it is. Any change to the sound,
// down to the last bit of one sample, changes a hash.

#include "engine/PindrelProcessor.h"
#include "sounds/BuiltInKits.h"
#include "tests/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iomanip>
#include <sstream>

using namespace audio_test;

namespace
{
constexpr double rate = 48000.0;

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
        const int32_t shape[] = { b.getNumChannels(), numSamples };
        add (shape, sizeof (shape));
        for (int c = 0; c < b.getNumChannels(); ++c)
            add (b.getReadPointer (c), sizeof (float) * (size_t) numSamples);
    }
};

std::string hex (uint64_t v)
{
    std::ostringstream s;
    s << "0x" << std::hex << std::setw (16) << std::setfill ('0') << v << "ull";
    return s.str();
}

void setRowParameter (PindrelProcessor& p, int row, const char* suffix, float value)
{
    p.setParameterPlain (PindrelProcessor::getRowParameterId (row, suffix), value);
}

// Noise with a decaying tail, the same on every run.
SampleDataPtr noiseSample (double seconds, uint32_t seed)
{
    auto s = makeSampleData();
    const int frames = (int) (seconds * rate);
    s->audio.setSize (2, frames);
    uint32_t x = seed;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
        {
            x = x * 1664525u + 1013904223u;
            const float v = (float) (x >> 8) / 16777216.0f - 0.5f;
            s->audio.setSample (c, i, v * (1.0f - (float) i / (float) frames));
        }
    s->prepareReversed();
    return s;
}

// A four-bar 2-Step groove from fixed seeds, the built-in kit, every sound parameter and the bus
// at their defaults.
void defaultGroove (PindrelProcessor& p)
{
    p.pattern = Pattern {};
    p.setParameterPlain ("bars", 2.0f);
    p.setParameterPlain ("density", 80.0f);
    p.currentBpm.store (130.0);
    for (int r = 0; r < pn::numRows; ++r)
        p.rowSeeds[(size_t) r] = 0x9e3779b9u * (uint32_t) (r + 1) + 12345u;
    p.fillSeed = p.varySeed = 0;
    p.regenerate();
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
    for (int j = 0; j < 128; ++j)
    {
        auto& s = p.pattern.steps[crowd][(size_t) j];
        s.velocity = (uint8_t) (30 + (j * 37) % 97);
        s.rolls = (uint8_t) (1 + j % 3);
        s.humanise = (float) ((j % 7) - 3) / 3.0f;
    }
    p.rebuildPlayback();
}

// Every row at 1/32 with rolls on long samples: more hits than the pool holds, so new hits
// take over the quietest voices.
void crowdedGroove (PindrelProcessor& p)
{
    p.pattern = Pattern {};
    p.setParameterPlain ("bars", 0.0f);
    p.currentBpm.store (130.0);
    for (int r = 0; r < pn::numRows; ++r)
    {
        p.pattern.inUse[(size_t) r] = true;
        p.pattern.division[(size_t) r] = 3;
        p.sampler.setRowSample (r, noiseSample (1.0 + 0.1 * r, (uint32_t) (100 + r)));
        for (int j = 0; j < 32; ++j)
        {
            auto& s = p.pattern.steps[(size_t) r][(size_t) j];
            s.velocity = (uint8_t) (20 + (j * 29 + r * 11) % 107);
            s.rolls = (uint8_t) (1 + (j + r) % 3);
        }
    }
    p.rebuildPlayback();
}

void withBus (PindrelProcessor& p)
{
    p.setParameterPlain ("bus_lowcut", 80.0f);
    p.setParameterPlain ("bus_glue", 70.0f);
    p.setParameterPlain ("bus_drive", 50.0f);
    p.setParameterPlain ("volume", 4.0f);
}

uint64_t offlineHash (PindrelProcessor& p, int row)
{
    juce::AudioBuffer<float> out;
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
    for (int64_t done = 0; done < 48000 * 8; done += blockSize)
    {
        host.renderBlock (notes);
        h.add (host.buffer, host.buffer.getNumSamples());
        int active = 0;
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
        { "default mix", defaultGroove, false, -1, 0x011e546d82bb9ae9ull },
        { "default snare stem", defaultGroove, false, 1, 0x47b2d98a70bc22e6ull },
        { "shaped mix", shapedGroove, false, -1, 0x04e3106e780a788dull },
        { "shaped open-hat stem", shapedGroove, false, 5, 0x507fec53709a12dcull },
        { "shaped bass stem", shapedGroove, false, 8, 0x527a0edfe6290d72ull },
        { "shaped mix with bus", shapedGroove, true, -1, 0x56b35f7ec3dc8b12ull },
        { "default mix with bus", defaultGroove, true, -1, 0xd1116a92542ff5ceull },
        { "crowded mix", crowdedGroove, false, -1, 0x8a5df3c7faa91555ull },
    };

    for (const auto& c : cases)
    {
        PindrelProcessor p;
        c.setUp (p);
        if (c.bus)
            withBus (p);
        const auto h = offlineHash (p, c.row);
        EXPECT_EQ (h, c.expected) << c.name << ": " << hex (h);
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
    const Case cases[] = {
        { "default", defaultGroove, false, 512, false, 0x3f7e09a2baa714bcull },
        { "shaped, bus, blocks of 100", shapedGroove, true, 100, false, 0x6762c589eb6450c8ull },
        { "shaped, split outputs, blocks of 1024", shapedGroove, false, 1024, true, 0x00d91f4e50c3b8aaull },
        { "crowded, blocks of 64", crowdedGroove, false, 64, false, 0x88b09ffca26c3d1full },
    };

    for (const auto& c : cases)
    {
        PindrelProcessor p;
        c.setUp (p);
        if (c.bus)
            withBus (p);
        int most = 0;
        const auto h = liveHash (p, c.blockSize, c.split, &most);
        EXPECT_EQ (h, c.expected) << c.name << ": " << hex (h);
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
    juce::ScopedNoDenormals noDenormals;
    SamplerEngine engine;
    engine.setSampleRate (44100.0);
    for (int r = 0; r < pn::numRows; ++r)
    {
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

    std::vector<float> main (2 * 1000), own (2 * 1000), mono (1000);
    RowBuffers buffers;
    for (int r = 0; r < pn::numRows; ++r)
    {
        buffers.left[(size_t) r] = main.data();
        buffers.right[(size_t) r] = main.data() + 1000;
    }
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
        for (int r = 0; r < pn::numRows; ++r)
            if ((block + r) % 3 == 0)
                engine.startVoice (r, 0.3f + 0.05f * (float) r, (block * 17 + r * 5) % (n + 3) - 1,
                                   (float) ((block + r) % 7) - 3.0f, r >= 10 ? 900 + 40 * r : -1);
        if (block % 11 == 5)
            engine.startVoice (4, 1.0f, n / 2, 0.0f, -1); // may choke row 5
        if (block % 29 == 13)
        {
            engine.stopRow[8].store (true);
            engine.takeStopFlags();
        }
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
    EXPECT_EQ (h.value, 0xce0669d7868b3255ull) << hex (h.value);
}
