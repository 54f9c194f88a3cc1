#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <vector>

// Generated audio for the analysis tests and benchmarks: drum loops and tones, and WAV files
// written with the framework's writer.
namespace analysis_fixtures
{
struct LoopSpec
{
    double rate = 48000.0;
    double bpm = 130.0;
    int bars = 2;
    double swing = 0.5;   // where the second 16th of each 8th lies, as a fraction of the 8th
    bool offBeats = true; // hats on the off-16ths too (else 8ths only)
    double hatGain = 1.0;
    bool kicks = false;       // a short kick on every beat
    double subHz = 0.0;       // a sub kick on every beat with this tail frequency (0: none)
    double subDecay = 0.6;    // seconds to fall by 1/e
    double lateSeconds = 0.0; // every hit moved this much later
    bool hats = true;
};

// High-passed noise burst with a 12 ms decay.
inline void addHat (std::vector<float>& x, double rate, double at, double gain, juce::Random& random)
{
    const auto n = (int64_t) x.size();
    const auto start = (int64_t) std::llround (at * rate);
    double previous = 0.0;
    for (int i = 0, len = (int) (0.08 * rate); i < len; ++i)
    {
        const double w = random.nextDouble() * 2.0 - 1.0;
        const double y = gain * (w - previous) * std::exp (-i / rate / 0.012);
        previous = w;
        auto& s = x[(size_t) (((start + i) % n + n) % n)];
        s = (float) (s + y);
    }
}

// Sine kick sweeping from 150 Hz down to tailHz, with a 1 ms attack; the loop wraps its tail.
inline void addKick (std::vector<float>& x, double rate, double at, double gain, double tailHz, double decay)
{
    const auto n = (int64_t) x.size();
    const auto start = (int64_t) std::llround (at * rate);
    double phase = 0.0;
    for (int i = 0, len = (int) std::min ((double) n, 6.0 * decay * rate); i < len; ++i)
    {
        const double t = i / rate;
        phase += 2.0 * juce::MathConstants<double>::pi * (tailHz + (150.0 - tailHz) * std::exp (-t / 0.03)) / rate;
        const double y = gain * std::sin (phase) * std::exp (-t / decay) * std::min (1.0, t / 0.001);
        auto& s = x[(size_t) (((start + i) % n + n) % n)];
        s = (float) (s + y);
    }
}

inline std::vector<float> makeLoop (const LoopSpec& spec)
{
    const double beat = 60.0 / spec.bpm;
    const double eighth = beat / 2.0;
    std::vector<float> x ((size_t) std::llround (spec.bars * 4 * beat * spec.rate), 0.0f);
    juce::Random random (1234);
    if (spec.hats)
        for (int j = 0; j < spec.bars * 8; ++j)
        {
            addHat (x, spec.rate, j * eighth + spec.lateSeconds, 0.3 * spec.hatGain, random);
            if (spec.offBeats)
                addHat (x, spec.rate, (j + spec.swing) * eighth + spec.lateSeconds, 0.2 * spec.hatGain, random);
        }
    for (int b = 0; b < spec.bars * 4; ++b)
    {
        if (spec.kicks)
            addKick (x, spec.rate, b * beat + spec.lateSeconds, 0.7, 60.0, 0.08);
        if (spec.subHz > 0.0)
            addKick (x, spec.rate, b * beat + spec.lateSeconds, 0.8, spec.subHz, spec.subDecay);
    }
    return x;
}

enum class Wave
{
    sine,
    saw,
    square
};

inline std::vector<float> makeTone (Wave wave, double hz, double rate, double seconds, double gain = 0.5)
{
    std::vector<float> x ((size_t) (seconds * rate));
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double cycles = (double) i * hz / rate;
        const double frac = cycles - std::floor (cycles);
        double y = 0.0;
        switch (wave)
        {
            case Wave::sine:
                y = std::sin (2.0 * juce::MathConstants<double>::pi * cycles);
                break;
            case Wave::saw:
                y = 2.0 * frac - 1.0;
                break;
            case Wave::square:
                y = frac < 0.5 ? 1.0 : -1.0;
                break;
        }
        x[i] = (float) (gain * y);
    }
    return x;
}

// Writes channels of equal length as a 24-bit WAV file; false when the writer refuses.
inline bool writeWav (const juce::File& file, const std::vector<std::vector<float>>& channels, double rate)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr || channels.empty())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, (unsigned int) channels.size(), 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    std::vector<const float*> pointers;
    for (const auto& c : channels)
        pointers.push_back (c.data());
    return writer->writeFromFloatArrays (pointers.data(), (int) pointers.size(), (int) channels[0].size());
}

inline bool writeWav (const juce::File& file, const std::vector<float>& mono, double rate)
{
    return writeWav (file, std::vector<std::vector<float>> { mono }, rate);
}

// A PCM WAV of zero bytes with the header fields as given, written without the framework's
// writer, which would refuse them.
inline juce::File writeRawPcmWav (const juce::File& file, int channelsField, int bits, int dataBytes)
{
    juce::MemoryOutputStream out;
    const int blockAlign = (channelsField & 0xffff) * bits / 8;
    out.write ("RIFF", 4);
    out.writeInt (36 + dataBytes);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) channelsField);
    out.writeInt (48000);
    out.writeInt ((int) (uint32_t) (48000 * (int64_t) blockAlign)); // the 32-bit field wraps as a header would
    out.writeShort ((short) blockAlign);
    out.writeShort ((short) bits);
    out.write ("data", 4);
    out.writeInt (dataBytes);
    for (int i = 0; i < dataBytes; ++i)
        out.writeByte (0);
    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}

// Files whose headers the framework's readers accept but cannot walk: a 0-bit AIFF (a zero frame
// size, divided by) and WAVs with frames wider than the readers' work buffer (read 0 frames at a
// time, for ever). Each name says what it is.
inline juce::Array<juce::File> writeUnwalkableFiles (const juce::File& dir)
{
    juce::MemoryBlock aiff;
    aiff.loadFromHexString ("464f524d0000001e41494646434f4d4d000000120002000003e80000400ebb800000000000000000");
    const auto zeroBit = dir.getChildFile ("zero-bit.aif");
    zeroBit.replaceWithData (aiff.getData(), aiff.getSize());

    return { zeroBit, writeRawPcmWav (dir.getChildFile ("2900 channels.wav"), 2900, 16, 2900 * 2 * 4),
             writeRawPcmWav (dir.getChildFile ("channel field 0x8202.wav"), 0x8202, 16, 4096) };
}

// A silent 12-bit WAV: accepted by the framework's reader, which decodes no sample of it.
inline juce::File writeSilent12BitWav (const juce::File& file)
{
    return writeRawPcmWav (file, 2, 12, 4800 * 3);
}
} // namespace analysis_fixtures
