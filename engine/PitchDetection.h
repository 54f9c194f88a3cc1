#pragma once

// Estimates the fundamental of a sound: a MIDI note (69 = 440 Hz), fractional, or -1 when the
// sound has no clear pitch. guessFlag, when given, is set true only when the answer is a best guess.
float detectPitch (const float* samples, int count, double sampleRate, bool* guessFlag = nullptr);
