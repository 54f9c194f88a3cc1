#pragma once

#include <array>

// Estimates the fundamental of a sound: a MIDI note (69 = 440 Hz), fractional, or -1 when the
// sound has no clear pitch. guessFlag, when given, is set true only when the answer is a best guess.
float detectPitch (const float* samples, int count, double sampleRate, bool* guessFlag = nullptr);

// The readings of the eight analysis windows, in window order.
struct PitchReadings
{
    static constexpr int maxReadings = 8;

    // Clear readings (dip at most 0.25): note and window number.
    int numClear = 0;
    std::array<float, maxReadings> clearNote {};
    std::array<int, maxReadings> clearWindow {};
    int bestClear = -1; // index of the clear reading with the deepest dip

    // Weak readings (dip above 0.25, at most 0.4).
    int numWeak = 0;
    std::array<float, maxReadings> weakNote {};

    void addClear (float note, int window, bool deepest) noexcept;
    void addWeak (float note) noexcept;
};

// The lag of the difference function's dip, refined by a parabola through its value at lag and
// at the lags either side: only at a true local minimum, by at most half a lag; never below 1.
double refinePitchLag (double before, double at, double after, int lag) noexcept;

// Decides between the readings of the windows: a MIDI note or -1. Sets *guessFlag (when given)
// only on the two best-guess paths; never clears it.
float decidePitch (const PitchReadings& readings, bool* guessFlag) noexcept;
