#include "engine/DrumBus.h"
#include "engine/FastMath.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
inline float tick (DrumBus::Biquad& f, float x) noexcept
{
    const float y = f.b0 * x + f.z1;
    f.z1 = f.b1 * x - f.a1 * y + f.z2;
    f.z2 = f.b2 * x - f.a2 * y;
    return y;
}

using Lanes = pn::FloatLanes;

// The low cut and the glue's detector over n samples in one pass, so that the two recurrences
// overlap; the detector level of each sample goes to levels.
template <bool lowCut, bool glue, bool stereo>
void filterAndDetect (float* l, float* r, int n, DrumBus::Biquad& fl, DrumBus::Biquad& fr, float& envelope,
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
void driveChannel (float* x, int n, float drive, float k, float rootK) noexcept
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
} // namespace

void DrumBus::prepare (double rate) noexcept
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    for (auto& f : filters)
        f = Biquad {};
    envelope = 0.0f;
    cachedCutoff = -1.0f;
}

void DrumBus::process (float* left, float* right, int numSamples) noexcept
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
                f.b0 = f.b2 = (float) ((1.0 + c) / 2.0 / a0);
                f.b1 = (float) (-(1.0 + c) / a0);
                f.a1 = (float) (-2.0 * c / a0);
                f.a2 = (float) ((1.0 - alpha) / a0);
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
                case 2: filterAndDetect<false, true, false> (l, r, n, fl, fr, env, attack, release, gains); break;
                case 3: filterAndDetect<false, true, true> (l, r, n, fl, fr, env, attack, release, gains); break;
                case 4: filterAndDetect<true, false, false> (l, r, n, fl, fr, env, attack, release, gains); break;
                case 5: filterAndDetect<true, false, true> (l, r, n, fl, fr, env, attack, release, gains); break;
                case 6: filterAndDetect<true, true, false> (l, r, n, fl, fr, env, attack, release, gains); break;
                default: filterAndDetect<true, true, true> (l, r, n, fl, fr, env, attack, release, gains); break;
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
            driveChannel (l, n, drive, k, rootK);
            if (stereo)
                driveChannel (r, n, drive, k, rootK);
        }
    }
    envelope = env;
}
