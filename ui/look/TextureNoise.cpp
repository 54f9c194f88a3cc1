#include "ui/look/TextureNoise.h"

// The framework generator masks its state to 48 bits on every step, so a
// negative seed behaves as the seed taken modulo 2^48.
TextureNoise::TextureNoise (juce::int64 seed) noexcept
    : random (seed)
{
}

float TextureNoise::nextUnit() noexcept
{
    return random.nextFloat();
}
