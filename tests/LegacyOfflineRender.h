#pragma once

// The offline render as it was before its pre-roll and the drum bus's polynomial gain: the loop
// rendered twice and the second pass kept, the bus's glue gain from the library's exp and log (its
// low cut is the bus's own, in double precision). Kept for the regression tests that hold the
// current render to within 1e-6 of it.

#include "engine/FastMath.h"
#include "engine/OutputStage.h"
#include "engine/PindrelProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

class LegacyDrumBus
{
public:
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0, z1 = 0.0, z2 = 0.0;
    };

    void prepare (double rate) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

    float lowCutHz = 0.0f;
    float glue = 0.0f;
    float drive = 0.0f;
    Biquad filters[2];
    double sampleRate = 48000.0;
    float envelope = 0.0f;
    float cachedCutoff = -1.0f;
};

namespace legacy_detail
{
inline float tick (LegacyDrumBus::Biquad& f, float x) noexcept
{
    const double y = f.b0 * (double) x + f.z1;
    f.z1 = f.b1 * (double) x - f.a1 * y + f.z2;
    f.z2 = f.b2 * (double) x - f.a2 * y;
    return (float) y;
}

using Lanes = pn::FloatLanes;

// The low cut and the glue's detector over n samples in one pass, so that the two recurrences
// overlap; the detector level of each sample goes to levels.
template <bool lowCut, bool glue, bool stereo>
inline void filterAndDetect (float* l, float* r, int n, LegacyDrumBus::Biquad& fl, LegacyDrumBus::Biquad& fr, float& envelope,
                             float attack, float release, float* levels) noexcept
{
    float env = envelope;
    for (int i = 0; i < n; ++i)
    {
        float lv = l[i];
        float rv = stereo ? r[i] : 0.0f;
        if constexpr (lowCut)
        {
            lv = tick (fl, lv);
            l[i] = lv;
            if constexpr (stereo)
            {
                rv = tick (fr, rv);
                r[i] = rv;
            }
        }
        if constexpr (glue)
        {
            const float d = stereo ? std::max (std::abs (lv), std::abs (rv)) : std::abs (lv);
            // Both sides first, so that the choice compiles to a select rather than a branch.
            const float rising = d * (1.0f - attack) + env * attack;
            const float falling = d * (1.0f - release) + env * release;
            env = env < d ? rising : falling;
            levels[i] = env;
        }
    }
    envelope = env;
}

// x + drive (tanh (k x) / sqrt k - x) in place, four samples at a time with the same
// single-precision operations as pn::fastTanh.
inline void driveChannel (float* x, int n, float drive, float k, float rootK) noexcept
{
    auto lanes = [=] (Lanes v) { return v + drive * (pn::fastTanh (k * v) / rootK - v); };

    // Two independent vectors per step keep the divider busy.
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        Lanes a, b;
        std::memcpy (&a, x + i, sizeof (a));
        std::memcpy (&b, x + i + 4, sizeof (b));
        a = lanes (a);
        b = lanes (b);
        std::memcpy (x + i, &a, sizeof (a));
        std::memcpy (x + i + 4, &b, sizeof (b));
    }
    for (; i + 4 <= n; i += 4)
    {
        Lanes v;
        std::memcpy (&v, x + i, sizeof (v));
        v = lanes (v);
        std::memcpy (x + i, &v, sizeof (v));
    }
    for (; i < n; ++i)
        x[i] = x[i] + drive * (pn::fastTanh (k * x[i]) / rootK - x[i]);
}
} // namespace legacy_detail

inline void LegacyDrumBus::prepare (double rate) noexcept
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    for (auto& f : filters)
        f = Biquad {};
    envelope = 0.0f;
    cachedCutoff = -1.0f;
}

inline void LegacyDrumBus::process (float* left, float* right, int numSamples) noexcept
{
    if (left == nullptr || numSamples <= 0)
        return;
    if (! (lowCutHz > 0.0f) && ! (glue > 0.0f) && ! (drive > 0.0f))
        return;

    const bool stereo = right != nullptr && right != left;

    if (lowCutHz != cachedCutoff)
    {
        cachedCutoff = lowCutHz;
        if (lowCutHz > 0.0f)
        {
            // Butterworth high-pass (Q = 1/sqrt 2); the states carry over.
            const double w = juce::MathConstants<double>::twoPi * std::min (0.45 * sampleRate, (double) lowCutHz) / sampleRate;
            const double c = std::cos (w);
            const double alpha = std::sin (w) / juce::MathConstants<double>::sqrt2;
            const double a0 = 1.0 + alpha;
            for (auto& f : filters)
            {
                f.b0 = f.b2 = (1.0 + c) / 2.0 / a0;
                f.b1 = -(1.0 + c) / a0;
                f.a1 = -2.0 * c / a0;
                f.a2 = (1.0 - alpha) / a0;
            }
        }
    }

    const bool lowCutOn = lowCutHz > 0.0f;
    const bool glueOn = glue > 0.0f;
    const bool driveOn = drive > 0.0f;

    const float attack = (float) std::exp (-1.0 / (sampleRate * 0.005));
    const float release = (float) std::exp (-1.0 / (sampleRate * 0.18));
    const float k = 5.0f * drive + 1.0f;
    const float rootK = std::sqrt (k);
    const float slope = 1.0f - 1.0f / (2.5f * glue + 1.5f);
    const float threshold = -4.0f - 20.0f * glue;
    const float makeUp = 0.3f * slope * -threshold;
    // The glue gain in the linear domain: the make-up alone below the threshold, and
    // make-up x (env / threshold)^-slope above it, the same curve as in decibels.
    const float makeUpGain = std::pow (10.0f, makeUp / 20.0f);
    const float thresholdLevel = std::pow (10.0f, threshold / 20.0f);
    const float inverseThreshold = 1.0f / thresholdLevel;

    // The stages run one after the other over blocks of samples: each sample goes through the
    // same operations as in a single pass, and only the filter states and the detector carry
    // from one sample to the next. The drive then runs four samples at a time.
    constexpr int blockSize = 256;
    float env = envelope;
    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int n = std::min (blockSize, numSamples - start);
        float* l = left + start;
        float* r = stereo ? right + start : nullptr;

        float gains[blockSize];
        if (lowCutOn || glueOn)
        {
            // Local copies: the stores to the samples must not force the states out to memory.
            Biquad fl = filters[0], fr = filters[1];
            const int mode = (lowCutOn ? 4 : 0) | (glueOn ? 2 : 0) | (stereo ? 1 : 0);
            switch (mode)
            {
                case 2:
                    legacy_detail::filterAndDetect<false, true, false> (l, r, n, fl, fr, env, attack, release, gains);
                    break;
                case 3:
                    legacy_detail::filterAndDetect<false, true, true> (l, r, n, fl, fr, env, attack, release, gains);
                    break;
                case 4:
                    legacy_detail::filterAndDetect<true, false, false> (l, r, n, fl, fr, env, attack, release, gains);
                    break;
                case 5:
                    legacy_detail::filterAndDetect<true, false, true> (l, r, n, fl, fr, env, attack, release, gains);
                    break;
                case 6:
                    legacy_detail::filterAndDetect<true, true, false> (l, r, n, fl, fr, env, attack, release, gains);
                    break;
                default:
                    legacy_detail::filterAndDetect<true, true, true> (l, r, n, fl, fr, env, attack, release, gains);
                    break;
            }
            filters[0] = fl;
            filters[1] = fr;
        }

        if (glueOn)
        {
            for (int i = 0; i < n; ++i)
            {
                const float e = gains[i];
                gains[i] = e > thresholdLevel ? makeUpGain * std::exp (-slope * std::log (e * inverseThreshold)) : makeUpGain;
            }
            for (int i = 0; i < n; ++i)
                l[i] *= gains[i];
            if (stereo)
                for (int i = 0; i < n; ++i)
                    r[i] *= gains[i];
        }

        if (driveOn)
        {
            legacy_detail::driveChannel (l, n, drive, k, rootK);
            if (stereo)
                legacy_detail::driveChannel (r, n, drive, k, rootK);
        }
    }
    envelope = env;
}

namespace legacy_detail
{
constexpr int renderBlock = 256;
constexpr int openHatRow = SamplerEngine::openHatRow;
constexpr int closedHatRow = SamplerEngine::closedHatRow;
constexpr double chokeSeconds = SamplerEngine::chokeSeconds;
constexpr double maxRenderSeconds = 15.0 * 60.0;
inline double renderRateOf (double rate) noexcept
{
    return rate > 0.0 && std::isfinite (rate) ? rate : 48000.0;
}
inline double renderTempoOf (double bpm) noexcept
{
    return bpm > 0.0 && std::isfinite (bpm) ? bpm : 130.0;
}
} // namespace legacy_detail

// The bus as the offline render sets it up, when the render plays through it.
template <typename Bus>
inline bool legacyBusSettings (PindrelProcessor& p, int row, double rate, Bus& bus)
{
    if (! (row < 0 && (! p.splitOutputs.load() || p.wrapperType == juce::AudioProcessor::wrapperType_Standalone)))
        return false;
    bus.prepare (legacy_detail::renderRateOf (rate));
    const float lowCut = p.getParameterValue (pn::ids::busLowCut);
    bus.lowCutHz = lowCut < 1.0f ? 0.0f : lowCut;
    bus.glue = p.getParameterValue (pn::ids::busGlue) / 100.0f;
    bus.drive = p.getParameterValue (pn::ids::busDrive) / 100.0f;
    return true;
}

// The sampler's two passes over the loop of the row (-1: the mix), both from the first pass's
// start: sink.begin (loop length) once, then sink.take (start, left, right, n) for each block in
// order, start counted from the first pass's start. Nothing when there is no loop to render.
template <typename Sink>
inline void legacyRenderPasses (PindrelProcessor& p, int row, double rate, Sink& sink)
{
    using namespace legacy_detail;
    juce::ScopedNoDenormals noDenormals;

    const double renderRate = renderRateOf (rate);
    const double bpm = renderTempoOf (p.currentBpm.load());
    const double samplesPerBeat = renderRate * 60.0 / bpm;
    const bool fullMix = row < 0;

    auto feel = p.makeFeelSettings();
    feel.tempo = bpm;

    RowMask excluded {};
    if (fullMix)
        excluded = p.getSilentRows();
    else
        for (int r = 0; r < pn::numRows; ++r)
            excluded[(size_t) r] = r != row;

    PlaybackEvents events;
    events.reserve (PindrelProcessor::eventReserve);
    const double loopBeats = p.buildExportEvents (feel, excluded, events);

    // The open-hat stem plays without the closed hat, whose hits still choke it.
    PlaybackEvents chokes;
    if (row == openHatRow && ! p.isRowSilent (closedHatRow))
    {
        RowMask onlyClosedHat;
        onlyClosedHat.fill (true);
        onlyClosedHat[(size_t) closedHatRow] = false;
        p.buildExportEvents (feel, onlyClosedHat, chokes);
    }

    const double loopSamples = samplesPerBeat * loopBeats;
    if (! (loopSamples >= 0.5 && loopSamples <= maxRenderSeconds * renderRate))
        return;
    const int numFrames = (int) std::llround (loopSamples);
    const int total = 2 * numFrames;
    sink.begin (numFrames);

    auto engine = std::make_unique<SamplerEngine>();
    engine->setSampleRate (renderRate);
    for (int r = 0; r < pn::numRows; ++r)
    {
        const auto i = (size_t) r;
        if (auto sample = p.sampler.getRowSample (r))
        {
            engine->setRowSample (r, std::move (sample));
        }
        else
        {
            engine->rowSamples[i] = nullptr;
            engine->rowSampleRaw[i].store (nullptr);
        }
        engine->rowGain[i].store (p.sampler.rowGain[i].load());
        engine->rowParams[i] = p.getRowSoundParams (r);
    }

    std::vector<float> block ((size_t) (2 * renderBlock));
    float* left = block.data();
    float* right = left + renderBlock;
    RowBuffers buffers;
    for (int r = 0; r < pn::numRows; ++r)
    {
        buffers.left[(size_t) r] = left;
        buffers.right[(size_t) r] = right;
    }

    auto position = [&] (int cycle, double time) {
        return (int64_t) std::llround (((double) cycle * loopBeats + time) * samplesPerBeat);
    };
    const auto chokeAfter = (int64_t) std::trunc (chokeSeconds * renderRate);

    // Events are in time order, so each pass walks its list once with its own index.
    jassert (std::is_sorted (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.time < b.time; }));
    size_t nextEvent[2] = { 0, 0 };
    size_t nextChoke[2] = { 0, 0 };

    for (int s = 0; s < total; s += renderBlock)
    {
        const int n = std::min (renderBlock, total - s);
        engine->takeStopFlags();

        for (int m = 0; m < 2; ++m)
        {
            for (; nextEvent[m] < events.size(); ++nextEvent[m])
            {
                const auto& e = events[nextEvent[m]];
                const auto a = position (m, e.time);
                if (a >= s + n)
                    break;
                if (a < s)
                    continue;
                const int gate = e.lengthBeats > 0.0 ? std::max (1, (int) std::lround (e.lengthBeats * samplesPerBeat)) : -1;
                engine->startVoice (e.row, e.velocity, (int) (a - s), (float) (e.note + e.pitchOffset), gate);
            }
        }

        for (int m = 0; m < 2; ++m)
        {
            for (; nextChoke[m] < chokes.size(); ++nextChoke[m])
            {
                const auto a = position (m, chokes[nextChoke[m]].time);
                if (a >= s + n)
                    break;
                if (a < s)
                    continue;
                const int at = (int) (a - s);
                for (auto& v : engine->voices)
                    if (v.active && v.row == openHatRow && v.fade < 0 && engine->clock + at - v.startTime >= chokeAfter)
                        if (v.stopAt < 0 || v.stopAt > at)
                            v.stopAt = at;
            }
        }

        std::fill (block.begin(), block.end(), 0.0f);
        engine->render (buffers, n);
        sink.take (s, left, right, n);
    }
}

// The second pass of the loop as the render finished it: through the bus from the first pass's
// start (the bus the render sets up, else none), then the volume, and the clip on the mix.
template <typename Bus>
struct LegacyLoopFinisher
{
    LegacyLoopFinisher (PindrelProcessor& p, int row, double rate, juce::AudioBuffer<float>& result)
        : out (result),
          withBus (legacyBusSettings (p, row, rate, bus)),
          fullMix (row < 0),
          gain (pn::volumeGain (p.getParameterValue (pn::ids::volume)))
    {
        out.setSize (2, 0);
    }

    void begin (int frames)
    {
        numFrames = frames;
        out.setSize (2, numFrames);
    }

    void take (int start, float* left, float* right, int n)
    {
        if (withBus)
            bus.process (left, right, n);
        const int from = std::max (start, numFrames);
        const float* work[2] = { left, right };
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* src = work[ch] - start;
            float* dst = out.getWritePointer (ch) - numFrames;
            if (fullMix)
                pn::volumeAndClip (src, dst, from, start + n, gain);
            else
                for (int i = from; i < start + n; ++i)
                    dst[i] = src[i] * gain;
        }
    }

    juce::AudioBuffer<float>& out;
    Bus bus;
    bool withBus;
    bool fullMix;
    float gain;
    int numFrames = 0;
};

inline void legacyRenderOffline (PindrelProcessor& p, juce::AudioBuffer<float>& out, int row, double rate)
{
    LegacyLoopFinisher<LegacyDrumBus> finisher (p, row, rate, out);
    legacyRenderPasses (p, row, rate, finisher);
}
