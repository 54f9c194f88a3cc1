#pragma once

#include <juce_core/juce_core.h>

// The drawing kit's pseudo-random stream: a 48-bit linear congruential
// generator started from the seed itself. It is the framework's Random, whose
// nextFloat gives exactly this stream; wrapping it keeps every texture and
// wear mark identical to what that generator would draw.
class TextureNoise
{
public:
    explicit TextureNoise (juce::int64 seed) noexcept;

    // Advances the state to (state x 25214903917 + 11) mod 2^48 and returns
    // the upper 32 bits as a float in 0 .. 1 (never 1 itself).
    float nextUnit() noexcept;

private:
    juce::Random random;
};
