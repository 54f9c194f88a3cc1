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

typedef float Lanes __attribute__ ((vector_size (16)));

// x + drive (tanh (k x) / sqrt k - x) in place, four samples at a time with the same
// single-precision operations as pn::fastTanh.
void driveChannel (float* x, int n, float drive, float k, float rootK) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Lanes v;
        std::memcpy (&v, x + i, sizeof (v));
        Lanes t = k * v;
        t = t > 9.0f ? Lanes { 9.0f, 9.0f, 9.0f, 9.0f } : t;
        t = t < -9.0f ? Lanes { -9.0f, -9.0f, -9.0f, -9.0f } : t;
        v = v + drive * (pn::tanhOfTwice (0.5f * t) / rootK - v);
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

        if (lowCutOn)
        {
            if (stereo)
            {
                auto& fl = filters[0];
                auto& fr = filters[1];
                for (int i = 0; i < n; ++i)
                {
                    l[i] = tick (fl, l[i]);
                    r[i] = tick (fr, r[i]);
                }
            }
            else
            {
                for (int i = 0; i < n; ++i)
                    l[i] = tick (filters[0], l[i]);
            }
        }

        if (glueOn)
        {
            float gains[blockSize];
            for (int i = 0; i < n; ++i)
            {
                const float d = stereo ? std::max (std::abs (l[i]), std::abs (r[i])) : std::abs (l[i]);
                env = env < d ? d * (1.0f - attack) + env * attack : d * (1.0f - release) + env * release;
                gains[i] = env;
            }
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
