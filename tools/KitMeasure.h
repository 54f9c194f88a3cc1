#pragma once

// Figures of a drum sound measured from its decoded audio: envelope times,
// crest, spectral shares and shape, pitch sweep, loudness and true peak; and of
// a 2-step groove made of a kit's sounds. Shared by the kit-file table test, the
// spectrogram sheet and the groove measure, which print them, and the kit
// generator, which levels its sounds with them.

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <complex>
#include <vector>

namespace kitmeasure
{
constexpr int numThirdOctaves = 30;           // 25 Hz .. 20 kHz
constexpr double bandFloorDb = -50.0;          // a third-octave band's lowest share
constexpr double kickBandLowHz = 40.0, kickBandHighHz = 120.0;
constexpr double hatBandLowHz = 6000.0, hatBandHighHz = 16000.0;

struct Figures
{
    double seconds = 0;   // file length
    double peakDb = -200;     // sample peak, dBFS
    double truePeakDb = -200; // 4x oversampled peak, dBTP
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
    double below5k = 0, above6k = 0, above7k = 0, above10k = 0; // energy shares
    double boxShare = 0;                                         // energy share in 0.4-1.5 kHz
    double centroidHz = 0;
    std::array<double, numThirdOctaves> thirdOctaveDb {}; // each band's share of the energy, dB, floored at bandFloorDb
    double loudnessLufs = -200;  // loudest 400 ms K-weighted window (a mono file counts on both channels)
    double shortTermLufs = -200; // loudest 3 s K-weighted window: one hit's whole energy
    // Energy share of the narrow spectral lines (bins 10 dB above their neighbourhood's median)
    // in the part from 60 ms after the onset on: the ringing of a room or of tuned partials.
    double tailLineShare = 0;
    double lowDown20Ms = 0; // down20Ms of the part below 2 kHz, re its own maximum

    // Pitch sweep of a tonal body (a kick), from the zero crossings of its low band.
    double bodyHz = 0;      // mean pitch 120-220 ms after the onset
    double extraCycles = 0; // cycles from the onset to 220 ms beyond those of the body pitch
    double pitchRatio20 = 0; // pitch 20 ms after the onset over the body pitch
    double sweepTauMs = 0;  // extra cycles still to come after 20 ms over the extra pitch at 20 ms
};

Figures measure (const juce::AudioBuffer<float>& audio, double sampleRate);

/** In-place forward FFT; the size must be a power of two. */
void fft (std::vector<std::complex<double>>& data);

/** Loudest 400 ms K-weighted window, LUFS; one channel counts on both sides. */
double momentaryLoudness (const std::vector<std::vector<double>>& channels, double sampleRate);

/** Loudest 3 s K-weighted window (EBU short-term), LUFS; one channel counts on both sides. */
double shortTermLoudness (const std::vector<std::vector<double>>& channels, double sampleRate);

/** EBU R128 integrated loudness (gated 400 ms blocks), LUFS. */
double integratedLoudness (const std::vector<std::vector<double>>& channels, double sampleRate);

/** Peak of the signal oversampled four times, dBTP. */
double truePeakDb (const std::vector<std::vector<double>>& channels);

/** The channels of a buffer in double precision. */
std::vector<std::vector<double>> toChannels (const juce::AudioBuffer<float>& audio);

/** Energy of the channels between two frequencies (summed over the channels). */
double bandEnergy (const std::vector<std::vector<double>>& channels, double sampleRate, double loHz, double hiHz);

/** K-weighted energy of a loop, measured on its second pass so the filters have settled. */
double loopKWeightedEnergy (const std::vector<std::vector<double>>& loop, double sampleRate);

/** RMS of the differences of two third-octave spectra over the bands where either is above
    the floor, dB. */
double spectrumDistanceDb (const Figures& a, const Figures& b);

/** Reads a whole file with the framework's readers; false when it cannot. */
bool readAudio (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate);

/** The fixed two-bar 2-step groove at 132 BPM: sixteenth steps of one bar for the eight
    rows (kick, snare, clap, rim, closed hat, open hat, shaker, perc), played twice. */
constexpr double grooveBpm = 132.0;
constexpr int grooveBars = 2;
const std::vector<int>& grooveSteps (int row);

/** The groove as a stereo loop made of the row sounds at unity gain; rows whose bit is
    clear in the mask stay out. Tails ring round into the loop's start. */
std::vector<std::vector<double>> grooveLoop (const std::vector<juce::AudioBuffer<float>>& drums, double sampleRate,
                                             unsigned rowMask = 0xff);

/** Figures of a groove loop: a mix and the stems of its kick and of its hats and shaker. */
struct GrooveFigures
{
    double integratedLufs = -200, truePeakDb = -200;
    double kickOverHatBandDb = 0; // energy of the mix at 40-120 Hz over that at 6-16 kHz, dB
    double hatsOverKickDb = 0;    // K-weighted energy of the hats and shaker over the kick's, dB
};

GrooveFigures measureGroove (const std::vector<std::vector<double>>& mix, const std::vector<std::vector<double>>& kick,
                             const std::vector<std::vector<double>>& hatsAndShaker, double sampleRate);

/** The figures of the groove made of the row sounds. */
GrooveFigures grooveFigures (const std::vector<juce::AudioBuffer<float>>& drums, double sampleRate);

/** Short-time power spectrum for drawing: frames every hopMs, bins of
    sampleRate / 2048 Hz, in dB re full scale. */
std::vector<std::vector<float>> spectrogram (const juce::AudioBuffer<float>& audio, double sampleRate, double hopMs,
                                             double maxSeconds);
} // namespace kitmeasure
