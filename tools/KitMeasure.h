#pragma once

// Figures of a drum sound measured from its decoded audio: envelope times,
// crest, spectral shares and shape, and loudness. Shared by the kit-file table
// test and the spectrogram sheet, which prints them.

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <vector>

namespace kitmeasure
{
constexpr int numThirdOctaves = 28; // 31.6 Hz .. 15.8 kHz

struct Figures
{
    double seconds = 0;   // file length
    double peakDb = -200; // sample peak, dBFS
    double onsetMs = 0;   // first sample within 30 dB of the peak
    // Envelope: RMS over 10 ms windows every 1 ms (a half period of a 50 Hz
    // kick, so its ripple stays small), in dB below its own maximum. The
    // times count from the onset to the last window still at or above the level.
    double within3Ms = 0; // first to last window within 3 dB of the maximum
    double down10Ms = 0, down20Ms = 0;
    double down20BeforeEndMs = 0;                  // from the -20 dB point to the end of the file
    double tailDb = 0;                             // mean power of the windows 40-80 ms after the onset, re the maximum
    double endDb = 0;                              // the window 50 ms before the end, re the maximum
    double noiseDown20Ms = 0;                      // down20Ms of the part above 2 kHz
    double crest100Db = 0;                         // peak over RMS of the first 100 ms
    double above6k = 0, above7k = 0, above10k = 0; // energy shares
    double centroidHz = 0;
    std::array<double, numThirdOctaves> thirdOctaveDb {}; // re the loudest band, floored at -60
    double loudnessLufs = -200; // loudest 400 ms K-weighted window (a mono file counts on both channels)
};

Figures measure (const juce::AudioBuffer<float>& audio, double sampleRate);

/** Loudest 400 ms K-weighted window, LUFS; one channel counts on both sides. */
double momentaryLoudness (const std::vector<std::vector<double>>& channels, double sampleRate);

/** RMS of the level differences of two third-octave spectra, dB. */
double spectrumDistanceDb (const Figures& a, const Figures& b);

/** Reads a whole file with the framework's readers; false when it cannot. */
bool readAudio (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate);

/** Integrated loudness of a looped two-bar 2-step groove at 132 BPM made of
    the eight row sounds (kick, snare, clap, rim, closed hat, open hat,
    shaker, perc), all at unity gain. */
double grooveLoudness (const std::vector<juce::AudioBuffer<float>>& drums, double sampleRate);

/** Short-time power spectrum for drawing: frames every hopMs, bins of
    sampleRate / 2048 Hz, in dB re full scale. */
std::vector<std::vector<float>> spectrogram (const juce::AudioBuffer<float>& audio, double sampleRate, double hopMs,
                                             double maxSeconds);
} // namespace kitmeasure
