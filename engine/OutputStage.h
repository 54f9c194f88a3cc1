#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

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

// dst[i] = softClip (src[i] * gain) for i in from..end-1 (src may be dst); four at a time where
// none of the four needs clipping, which is nearly always. The same bits as the loop one at a time.
inline void volumeAndClip (const float* src, float* dst, int from, int end, float gain) noexcept
{
    typedef float Lanes __attribute__ ((vector_size (16)));
    typedef int32_t IntLanes __attribute__ ((vector_size (16)));
    const Lanes limit = { 0.8f, 0.8f, 0.8f, 0.8f };
    const IntLanes magnitudeBits = { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff };
    int i = from;
    for (; i + 4 <= end; i += 4)
    {
        Lanes x;
        std::memcpy (&x, src + i, sizeof (x));
        x = x * gain;
        const Lanes magnitude = (Lanes) ((IntLanes) x & magnitudeBits); // |x|, as std::abs
        const IntLanes inside = magnitude <= limit;
        if ((inside[0] & inside[1] & inside[2] & inside[3]) != 0)
        {
            std::memcpy (dst + i, &x, sizeof (x));
        }
        else
        {
            for (int k = 0; k < 4; ++k)
                dst[i + k] = softClip (x[k]);
        }
    }
    for (; i < end; ++i)
        dst[i] = softClip (src[i] * gain);
}
} // namespace pn
