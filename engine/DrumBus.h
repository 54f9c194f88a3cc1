#pragma once

// Low cut, glue compressor and drive on the summed stereo mix, in place.
class DrumBus
{
public:
    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f, z1 = 0.0f, z2 = 0.0f;
    };

    void prepare (double rate) noexcept;
    // Mono on `left` when right is null or equal to left.
    void process (float* left, float* right, int numSamples) noexcept;

    float lowCutHz = 0.0f;
    float glue = 0.0f;
    float drive = 0.0f;
    Biquad filters[2];
    double sampleRate = 48000.0;
    float envelope = 0.0f;
    float cachedCutoff = -1.0f;
};
