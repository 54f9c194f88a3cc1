/*
 * Times SamplerEngine::render in blocks of 512 frames at 48 kHz under three loads: 48 voices at
 * once, a drum groove and a chosen number of filtered voices. The benchmarks share a setup order:
 * sample rate, then sample and parameters row by row, then takeStopFlags(), then the first voices.
 * The timed loop clears the shared output, renders into it, and starts voices again as they run
 * out or as the pattern asks. Those starts are inside the timed region, so they count towards the
 * result.
 */
#include "engine/SamplerEngine.h"
#include "sounds/BuiltInKits.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// The fixed seed gives each run the same noise, from -0.5 up to but not including 0.5. A length of
// 0.4 s makes 19200 frames per channel.
std::shared_ptr<pn::SampleData> noiseSample (double seconds)
{
    auto s = makeSampleData();
    const int frames = (int) (seconds * rate);
    s->audio.setSize (2, frames);
    juce::Random random (1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            s->audio.setSample (c, i, random.nextFloat() - 0.5f);
    s->prepareReversed();
    return s;
}

// The rows point at one stereo pair, so their output lands in the same 512 frames. The pointers
// refer to this object's own vectors: a copy would still write into the original, and growing a
// vector could leave them dangling.
struct MainOutput
{
    std::vector<float> left = std::vector<float> (blockSize), right = std::vector<float> (blockSize);
    RowBuffers buffers;

    MainOutput()
    {
        for (size_t r = 0; r < (size_t) pn::numRows; ++r)
        {
            buffers.left[r] = left.data();
            buffers.right[r] = right.data();
        }
    }

    void clear()
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
    }
};

int activeVoices (const SamplerEngine& engine, int row)
{
    int n = 0;
    for (const auto& v : engine.voices)
        n += v.active && v.row == row ? 1 : 0;
    return n;
}

// One item is one frame. The counter is the block's 10.67 ms times the iterations over CPU time: a
// block rendered in 0.533 ms reads as 20.
void reportRealTime (benchmark::State& state)
{
    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
    // Seconds of audio rendered per second of CPU time: 20 means 5 % of one core.
    state.counters["x_realtime"] = benchmark::Counter ((double) blockSize / rate, benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace

// Worst case: all 48 voices sounding with both 24 dB filters, tone and drive.
static void BM_SamplerRender48VoicesAllOn (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    SamplerEngine engine { builtInKitRowSounds (0) };
    engine.setSampleRate (rate);
    const auto sample = noiseSample (20.0);
    for (int r = 0; r < pn::numRows; ++r)
    {
        engine.setRowSample (r, sample);
        auto& p = engine.rowParams[(size_t) r];
        p.lowCutHz = 120.0f;
        p.lowCut24 = true;
        p.lowCutRes = 0.4f;
        p.highCutHz = 6000.0f;
        p.highCut24 = true;
        p.highCutRes = 0.6f;
        p.toneFreqHz = 900.0f;
        p.toneGainDb = 4.0f;
        p.toneQ = 1.5f;
        p.drive = 0.6f;
        p.pan = (float) (r - 6) / 6.0f;
        p.start = (float) r / 40.0f;
        p.tune = (float) (r % 5) - 2.0f;
    }
    engine.takeStopFlags();
    MainOutput out;

    // Tops each row up to four voices. With two still sounding, n runs over 2 and 3, so the fourth
    // argument is 6 and 9; twelve silent rows give 48 starts.
    auto fill = [&engine] {
        for (int r = 0; r < pn::numRows; ++r)
            for (int n = activeVoices (engine, r); n < 4; ++n)
                engine.startVoice (r, 0.9f, 0, (float) n * 3.0f, -1);
    };
    fill();

    for (auto _ : state)
    {
        out.clear();
        engine.render (out.buffers, blockSize);
        benchmark::DoNotOptimize (out.left.data());
        if (engine.clock % (blockSize * 64) == 0)
            fill();
    }
    reportRealTime (state);
}
BENCHMARK (BM_SamplerRender48VoicesAllOn);

// A typical groove: twelve rows of short one-shots on sixteenth notes at 130 bpm,
// default sounds on most rows, a low cut and a little drive on a few.
static void BM_SamplerRenderGroove12Rows (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    SamplerEngine engine { builtInKitRowSounds (0) };
    engine.setSampleRate (rate);
    const auto sample = noiseSample (0.4);
    for (int r = 0; r < pn::numRows; ++r)
    {
        engine.setRowSample (r, sample);
        auto& p = engine.rowParams[(size_t) r];
        p.decayMs = 250.0f;
        p.holdMs = 60.0f;
        if (r % 4 == 1)
        {
            p.lowCutHz = 200.0f;
            p.drive = 0.2f;
        }
    }
    engine.takeStopFlags();
    MainOutput out;

    const int64_t sixteenth = (int64_t) (rate * 60.0 / 130.0 / 4.0);
    int64_t nextHit = 0, step = 0;
    for (auto _ : state)
    {
        // A sixteenth is 5538 frames, so a block holds at most one hit. The hit at 5538 falls in
        // the block starting at 5120 and gets offset 418.
        while (nextHit < engine.clock + blockSize)
        {
            // Step 0 starts rows 0, 4, 6, 8 and 10, step 1 rows 3, 5, 7, 9 and 11: five voices a
            // step.
            for (int r = 0; r < pn::numRows; ++r)
                if ((step + r) % (r < 4 ? 4 : 2) == 0)
                    engine.startVoice (r, 0.8f, (int) (nextHit - engine.clock), 0.0f, -1);
            ++step;
            nextHit += sixteenth;
        }
        out.clear();
        engine.render (out.buffers, blockSize);
        benchmark::DoNotOptimize (out.left.data());
    }
    reportRealTime (state);
}
BENCHMARK (BM_SamplerRenderGroove12Rows);

// Voices with a filter stage and drive, the sampler's costliest path per voice: argument =
// number of such voices sounding (one per row), each with a 12 dB low cut and drive.
static void BM_SamplerRenderFilteredVoices (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    SamplerEngine engine { builtInKitRowSounds (0) };
    engine.setSampleRate (rate);
    const auto sample = noiseSample (20.0);
    const int count = (int) state.range (0);
    for (int r = 0; r < pn::numRows; ++r)
    {
        engine.setRowSample (r, sample);
        auto& p = engine.rowParams[(size_t) r];
        // The second argument is a bit mask: bit 0 raises the low cut from 20 to 200 Hz, bit 1
        // sets the drive to 0.2. So 3 has both and 0 neither.
        p.lowCutHz = state.range (1) & 1 ? 200.0f : 20.0f;
        p.drive = state.range (1) & 2 ? 0.2f : 0.0f;
    }
    engine.takeStopFlags();
    MainOutput out;
    auto fill = [&] {
        for (int r = 0; r < count; ++r)
            if (activeVoices (engine, r) == 0)
                engine.startVoice (r, 0.8f, 0, 0.0f, -1);
    };
    fill();
    for (auto _ : state)
    {
        out.clear();
        engine.render (out.buffers, blockSize);
        benchmark::DoNotOptimize (out.left.data());
        fill();
    }
    // Counts frames times voices, so the rates for 1, 4 and 8 voices compare per voice.
    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize * count);
}
BENCHMARK (BM_SamplerRenderFilteredVoices)
    ->Args ({ 4, 1 })
    ->Args ({ 4, 2 })
    ->Args ({ 4, 3 })
    ->Args ({ 4, 0 })
    ->Args ({ 1, 3 })
    ->Args ({ 8, 3 });
