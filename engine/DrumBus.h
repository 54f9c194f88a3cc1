#pragma once

// Low cut, glue compressor and drive on the summed stereo mix, in place.
class DrumBus
{
public:
    // The low cut runs in double precision: in float its rounding, which a high pass with its poles
    // this near 1 amplifies at low frequencies, kept two runs that began apart about 1e-4 apart for
    // many seconds; in double their difference fades as the filter's own response does.
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0, z1 = 0.0, z2 = 0.0;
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
