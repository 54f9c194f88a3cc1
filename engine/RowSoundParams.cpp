/*
 * Computes the combined gain in dB of a row's low cut, high cut and tone: each active stage
 * multiplies its complex response into one product.
 */
#include "engine/RowSoundParams.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
using Complex = std::complex<double>;

// Resonance 0..1 maps to Q 0.7071..8.
double resonanceQ (float res)
{
    return std::pow (11.313817, (double) std::clamp (res, 0.0f, 1.0f)) * 0.7071;
}

Complex highPass (Complex s, double q)
{
    return s * s / (s * s + s / q + 1.0);
}
Complex lowPass (Complex s, double q)
{
    return 1.0 / (s * s + s / q + 1.0);
}
} // namespace

float RowSoundParams::getFilterResponseDb (float frequencyHz) const
{
    const double f = std::max ((double) frequencyHz, 0.0);
    Complex h (1.0, 0.0);

    if (lowCutHz > 21.0f)
    {
        const Complex s (0.0, f / (double) lowCutHz);
        const double q = resonanceQ (lowCutRes);
        // At resonance 0 the two stages have Q 1.3066 and 0.5412, a fourth-order Butterworth;
        // resonance raises only the first.
        h *= lowCut24 ? highPass (s, q * 1.3066 / 0.7071) * highPass (s, 0.5412) : highPass (s, q);
    }

    if (highCutHz < 19900.0f)
    {
        const Complex s (0.0, f / std::max ((double) highCutHz, 1.0));
        const double q = resonanceQ (highCutRes);
        h *= highCut24 ? lowPass (s, q * 1.3066 / 0.7071) * lowPass (s, 0.5412) : lowPass (s, q);
    }

    if (std::abs (toneGainDb) > 0.05f)
    {
        // At the tone frequency s * s + 1 is 0 and the quotient is a squared: +12 dB gives a =
        // 1.995 and a gain of 3.98.
        const double a = std::pow (10.0, (double) toneGainDb / 40.0);
        const double q = (double) std::clamp (toneQ, 0.1f, 12.0f);
        const Complex s (0.0, f / std::max ((double) toneFreqHz, 1.0));
        h *= (s * s + s * a / q + 1.0) / (s * s + s / (a * q) + 1.0);
    }

    // The floor of 1e-6 (-120 dB) keeps the logarithm finite where a low cut gives 0 at 0 Hz.
    return (float) (20.0 * std::log10 (std::max (std::abs (h), 1e-6)));
}
