#pragma once

#include <cmath>

namespace pn
{
// Output gain of the "volume" parameter: -30 dB and below is silence.
inline float volumeGain (float volumeDb) noexcept
{
    return volumeDb > -30.0f ? std::pow (10.0f, volumeDb * 0.05f) : 0.0f;
}

// Soft clip above 0.8: samples within -0.8..0.8 pass unchanged.
inline float softClip (float x) noexcept
{
    const float a = std::abs (x);
    if (a <= 0.8f)
        return x;
    const float y = 0.8f + 0.2f * std::tanh ((a - 0.8f) / 0.2f);
    return x < 0.0f ? -y : y;
}
} // namespace pn
