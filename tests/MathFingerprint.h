#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace testing_helpers
{
// A fingerprint of the maths library's results on the functions the sound code calls. glibc
// picks its implementations by processor (with or without FMA), and they may differ in a last
// bit; tests that pin rendered audio bit for bit skip their pins on a machine that computes
// differently, and keep every comparison that runs both sides on the same machine.
inline uint64_t mathLibraryFingerprint()
{
    uint64_t h = 1469598103934665603ull;
    auto add = [&h] (const void* bits, size_t size) {
        const auto* b = static_cast<const unsigned char*> (bits);
        for (size_t i = 0; i < size; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    };
    volatile double step = 0.0173; // read at run time, so the compiler cannot fold the calls
    for (int i = 1; i <= 400; ++i)
    {
        const double x = i * step - 3.1;
        const float f = (float) x;
        const double d[] = { std::sin (x),  std::cos (x),        std::tan (x * 0.3), std::exp (x),
                             std::exp2 (x), std::log (i * 0.37), std::pow (1.7, x),  std::tanh (x) };
        const float g[] = { std::exp (f), std::log ((float) i * 0.37f), std::pow (10.0f, f * 0.05f), std::tanh (f), std::sin (f),
                            std::exp2 (f) };
        add (d, sizeof (d));
        add (g, sizeof (g));
    }
    return h;
}

// The fingerprint of the machine the pinned renders were recorded on.
constexpr uint64_t pinnedMathFingerprint = 0xccd00ebf00faf32cull;

inline bool mathLibraryMatchesPins()
{
    return mathLibraryFingerprint() == pinnedMathFingerprint;
}
} // namespace testing_helpers
