#include "engine/DrumBus.h"
#include "engine/FastMath.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
inline float tick (DrumBus::Biquad& f, float x) noexcept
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
void filterAndDetect (float* l, float* r, int n, DrumBus::Biquad& fl, DrumBus::Biquad& fr, float& envelope, float attack,
                      float release, float* levels) noexcept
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
typedef int32_t IntLanes __attribute__ ((vector_size (16)));

Lanes splat (float v) noexcept
{
    return Lanes { v, v, v, v };
}

// Each lane as floor (x), for |x| far below 2^31.
Lanes floorLanes (Lanes x) noexcept
{
    const Lanes truncated = __builtin_convertvector(__builtin_convertvector(x, IntLanes), Lanes);
    const IntLanes above = truncated > x;
    return truncated - (Lanes) (above & (IntLanes) splat (1.0f));
}

// The natural logarithm of positive, finite, normal lanes: frexp, then the series of Cephes' logf
// (within about one unit in the last place).
Lanes logLanes (Lanes v) noexcept
{
    const IntLanes bits = (IntLanes) v;
    const IntLanes mantissaBits = { 0x007fffff, 0x007fffff, 0x007fffff, 0x007fffff };
    const IntLanes half = { 0x3f000000, 0x3f000000, 0x3f000000, 0x3f000000 };
    const Lanes m = (Lanes) ((bits & mantissaBits) | half); // in [0.5, 1)
    const IntLanes small = m < splat (0.707106781186547524f);
    // Below 1/sqrt 2 the mantissa doubles and the exponent drops by one (small is -1 there).
    const IntLanes exponent = ((bits >> 23) & 0xff) - 126 + small;
    const Lanes x = (m + (Lanes) ((IntLanes) m & small)) - 1.0f;

    const Lanes z = x * x;
    Lanes y = splat (7.0376836292e-2f);
    y = y * x - 1.1514610310e-1f;
    y = y * x + 1.1676998740e-1f;
    y = y * x - 1.2420140846e-1f;
    y = y * x + 1.4249322787e-1f;
    y = y * x - 1.6668057665e-1f;
    y = y * x + 2.0000714765e-1f;
    y = y * x - 2.4999993993e-1f;
    y = y * x + 3.3333331174e-1f;
    y = y * x * z;
    const Lanes fe = __builtin_convertvector(exponent, Lanes);
    y = y + -2.12194440e-4f * fe;
    y = y + -0.5f * z;
    return (x + y) + 0.693359375f * fe;
}

// e^v for lanes within +-80: the reduction and series of Cephes' expf.
Lanes expLanes (Lanes v) noexcept
{
    const Lanes n = floorLanes (1.44269504088896341f * v + 0.5f);
    Lanes x = v - n * 0.693359375f;
    x = x - n * -2.12194440e-4f;
    const Lanes z = x * x;
    Lanes y = splat (1.9875691500e-4f);
    y = y * x + 1.3981999507e-3f;
    y = y * x + 8.3334519073e-3f;
    y = y * x + 4.1665795894e-2f;
    y = y * x + 1.6666665459e-1f;
    y = y * x + 5.0000001201e-1f;
    y = (y * z + x) + 1.0f;
    // Times 2^n, in the exponent bits.
    return (Lanes) ((IntLanes) y + (__builtin_convertvector(n, IntLanes) << 23));
}

// The glue gain of each detector level: make-up x (level / threshold)^-slope above the threshold,
// the make-up alone elsewhere (a NaN level included). Lane by lane the same operations, so a
// block gives the same bits wherever it starts.
Lanes glueGain (Lanes level, float inverseThreshold, float thresholdLevel, float slope, float makeUpGain) noexcept
{
    // Above the threshold the ratio is above 1; elsewhere it is replaced by 1 before the logarithm.
    const IntLanes above = level > thresholdLevel;
    const Lanes ratio = (Lanes) (((IntLanes) (level * inverseThreshold) & above) | ((IntLanes) splat (1.0f) & ~above));
    const Lanes gain = makeUpGain * expLanes (-slope * logLanes (ratio));
    return (Lanes) (((IntLanes) gain & above) | ((IntLanes) splat (makeUpGain) & ~above));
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
                    filterAndDetect<false, true, false> (l, r, n, fl, fr, env, attack, release, gains);
                    break;
                case 3:
                    filterAndDetect<false, true, true> (l, r, n, fl, fr, env, attack, release, gains);
                    break;
                case 4:
                    filterAndDetect<true, false, false> (l, r, n, fl, fr, env, attack, release, gains);
                    break;
                case 5:
                    filterAndDetect<true, false, true> (l, r, n, fl, fr, env, attack, release, gains);
                    break;
                case 6:
                    filterAndDetect<true, true, false> (l, r, n, fl, fr, env, attack, release, gains);
                    break;
                default:
                    filterAndDetect<true, true, true> (l, r, n, fl, fr, env, attack, release, gains);
                    break;
            }
            filters[0] = fl;
            filters[1] = fr;
        }

        if (glueOn)
        {
            // Four levels at a time, from polynomials rather than the library's exp and log; the
            // lanes past the block's end read levels of 0.
            for (int i = n; i < ((n + 3) & ~3); ++i)
                gains[i] = 0.0f;
            for (int i = 0; i < n; i += 4)
            {
                Lanes e;
                std::memcpy (&e, gains + i, sizeof (e));
                e = glueGain (e, inverseThreshold, thresholdLevel, slope, makeUpGain);
                std::memcpy (gains + i, &e, sizeof (e));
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
