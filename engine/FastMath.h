#pragma once

namespace pn
{
// tanh (2y) from a (7, 6) Pade approximant of tanh y, widened by tanh (2y) = 2 tanh y / (1 + tanh^2 y).
// Within 1.5e-7 of the exact value for |2y| up to 9 (callers clamp), plain arithmetic on any
// float-like type, so the result is the same on every build.
template <typename T>
__attribute__ ((always_inline)) inline T tanhOfTwice (T y) noexcept
{
    const T y2 = y * y;
    const T t =
        y * (135135.0f + y2 * (17325.0f + y2 * (378.0f + y2))) / (135135.0f + y2 * (62370.0f + y2 * (3150.0f + y2 * 28.0f)));
    return 2.0f * t / (1.0f + t * t);
}

// Four floats side by side: one SSE register on x86-64.
typedef float FloatLanes __attribute__ ((vector_size (16)));

// Each lane as x < -9 ? -9 : (x > 9 ? 9 : x), a NaN passing through.
inline FloatLanes clampToNine (FloatLanes x) noexcept
{
    const FloatLanes low = { -9.0f, -9.0f, -9.0f, -9.0f }, high = { 9.0f, 9.0f, 9.0f, 9.0f };
#if defined(__SSE__)
    // minps and maxps return their second operand when the comparison fails, NaN included.
    return __builtin_ia32_maxps (low, __builtin_ia32_minps (high, x));
#else
    x = x > high ? high : x;
    return x < low ? low : x;
#endif
}

// fastTanh of four floats, lane by lane the same operations.
inline FloatLanes fastTanh (FloatLanes x) noexcept
{
    return tanhOfTwice (0.5f * clampToNine (x));
}

// tanh of a float; beyond +-9 it is +-1 to float precision.
inline float fastTanh (float x) noexcept
{
    const float clamped = x < -9.0f ? -9.0f : (x > 9.0f ? 9.0f : x);
    return tanhOfTwice (0.5f * clamped);
}
} // namespace pn
