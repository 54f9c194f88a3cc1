// The forty built-in kit sounds as committed under resources/kits: names,
// format, length, level, clean start and end, the open hats' ring, and that
// the generator still makes exactly these files.

#include "tools/KitSynth.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "tests/MathFingerprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// The position in this list is the kit number, and the text is the first half of each file name,
// so order and spelling both have to match the files.
const char* const kitNames[] = { "Pirate Radio", "Dubplate", "Warehouse", "Rave Tape", "Basement" };

struct DrumLimits
{
    const char* name;
    double minSeconds, maxSeconds;
};

// Indexed by drum number, with the name forming the second half of the file name. The order
// matters beyond the names: the ring check further down picks the open hat as drum 5.
const DrumLimits drumLimits[] = {
    { "Kick",       0.30, 0.80 },
    { "Snare",      0.15, 1.20 },
    { "Clap",       0.15, 1.40 },
    { "Rim",        0.03, 0.80 },
    { "Closed Hat", 0.05, 0.80 },
    { "Open Hat",   0.40, 1.50 },
    { "Shaker",     0.08, 1.00 },
    { "Perc",       0.10, 1.20 },
};

// Points into the source tree, so the tests read the committed files and not an installed copy.
juce::File kitFolder() { return juce::File (PINDREL_SOURCE_DIR).getChildFile ("resources/kits"); }

juce::String kitFileName (int kit, int drum)
{
    // Kit 0 with drum 5 gives "Pirate Radio - Open Hat.flac".
    return juce::String (kitNames[kit]) + " - " + drumLimits[drum].name + ".flac";
}

// Seconds from the loudest 5 ms window to the last window within 30 dB of it.
double ringSeconds (const juce::AudioBuffer<float>& audio)
{
    // 240 samples are 5 ms at 48 kHz, so the result is only correct at that rate. A remainder
    // shorter than one window is ignored.
    const int window = 240;
    std::vector<double> rms;
    for (int start = 0; start + window <= audio.getNumSamples(); start += window)
    {
        double sum = 0.0;
        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = start; i < start + window; ++i)
                sum += (double) audio.getSample (c, i) * (double) audio.getSample (c, i);
        rms.push_back (std::sqrt (sum / (window * audio.getNumChannels())));
    }
    // Audio shorter than one window has no levels to compare, and the lookups below would read
    // from an empty list.
    if (rms.empty())
        return 0.0;

    size_t loudest = 0, last = 0;
    for (size_t k = 0; k < rms.size(); ++k)
        if (rms[k] > rms[loudest])
            loudest = k;
    // The scan runs to the end instead of stopping at the first quiet window, so a dip in the
    // middle does not cut the ring short. The limit of -30 dB is a factor of about 0.032. The
    // loudest window meets it itself, so last never ends up before loudest.
    for (size_t k = loudest; k < rms.size(); ++k)
        if (rms[k] >= rms[loudest] * std::pow (10.0, -30.0 / 20.0))
            last = k;
    // Windows 10 and 70 are 60 apart, which gives 60 * 240 / 48000 = 0.3 seconds.
    return (double) (last - loudest) * window / 48000.0;
}
} // namespace

TEST (KitFiles, EveryKitSoundIsAShortCleanFlacAtTheRightLevel)
{
    juce::AudioFormatManager formats;
    // The manager knows no formats until this call, and without it no reader could be created for
    // the files.
    formats.registerBasicFormats();

    for (int kit = 0; kit < 5; ++kit)
    {
        for (int drum = 0; drum < 8; ++drum)
        {
            const auto name = kitFileName (kit, drum);
            SCOPED_TRACE (name.toStdString());
            const auto file = kitFolder().getChildFile (name);
            ASSERT_TRUE (file.existsAsFile());

            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
            ASSERT_NE (reader, nullptr);
            EXPECT_EQ (reader->getFormatName(), juce::FlacAudioFormat().getFormatName());
            EXPECT_EQ (reader->sampleRate, 48000.0);
            EXPECT_EQ (reader->bitsPerSample, 24u);
            ASSERT_GE (reader->numChannels, 1u);
            ASSERT_LE (reader->numChannels, 2u);

            const auto seconds = (double) reader->lengthInSamples / 48000.0;
            EXPECT_GE (seconds, drumLimits[drum].minSeconds);
            EXPECT_LE (seconds, drumLimits[drum].maxSeconds);

            const int n = (int) reader->lengthInSamples;
            const int channels = (int) reader->numChannels;
            juce::AudioBuffer<float> audio (channels, n);
            ASSERT_TRUE (reader->read (&audio, 0, n, 0, true, true));

            float peak = 0.0f;
            for (int c = 0; c < channels; ++c)
                peak = std::max (peak, audio.getMagnitude (c, 0, n));
            // The accepted range of -3 to -1 dB is a peak between roughly 0.71 and 0.89. The floor
            // of -200 gives a silent file a finite level that still fails the lower limit.
            const auto peakDb = juce::Decibels::gainToDecibels (peak, -200.0f);
            EXPECT_GE (peakDb, -3.0f);
            EXPECT_LE (peakDb, -1.0f);

            for (int c = 0; c < channels; ++c)
            {
                // A first sample above 0.001, about -60 dB, would be heard as a click.
                EXPECT_LE (std::abs (audio.getSample (c, 0)), 1.0e-3f) << "channel " << c << " starts with a step";
                // The last 16 frames must be exactly zero, so the sound cannot end on a step.
                for (int i = n - 16; i < n; ++i)
                {
                    ASSERT_EQ (audio.getSample (c, i), 0.0f) << "channel " << c << " frame " << i << " of " << n;
                }
            }

            if (drum == 5)
            {
                EXPECT_GE (ringSeconds (audio), 0.3) << "an open hat must ring long enough for the choke to be heard";
            }
        }
    }
}

TEST (KitFiles, FolderHoldsOnlyTheFortyKitSounds)
{
    juce::StringArray expected;
    for (int kit = 0; kit < 5; ++kit)
        for (int drum = 0; drum < 8; ++drum)
            expected.add (kitFileName (kit, drum));

    juce::StringArray found;
    // The wildcard takes in files of every type, so a leftover or misnamed file fails the test as
    // surely as a missing one.
    for (const auto& f : kitFolder().findChildFiles (juce::File::findFiles, false, "*"))
        found.add (f.getFileName());

    // Directory listings come in no guaranteed order, so both lists are sorted the same way before
    // comparing.
    expected.sort (false);
    found.sort (false);
    EXPECT_EQ (found, expected);
}

// Regenerate with:
//   ninja -C build pindrel_kitgen && build/tools/pindrel_kitgen_artefacts/Release/pindrel_kitgen resources/kits
TEST (KitFiles, GeneratorReproducesTheCommittedFilesByteForByte)
{
    // Maths functions may differ in the last bit between libraries. That is inaudible, but it can
    // change the encoded bytes, so an exact comparison only makes sense where the library matches.
    if (! testing_helpers::mathLibraryMatchesPins())
        GTEST_SKIP() << "this machine's maths library differs from the one the kits were written with";
    for (int kit = 0; kit < kitgen::numKits; ++kit)
    {
        for (int drum = 0; drum < kitgen::numDrums; ++drum)
        {
            const auto name = kitFileName (kit, drum);
            SCOPED_TRACE (name.toStdString());
            // Ties the generator's file naming to the names used by the tests above; if they
            // drifted apart, the wrong file would be loaded below.
            ASSERT_EQ (juce::String (kitgen::fileName (kit, drum)), name);

            juce::MemoryBlock generated, committed;
            ASSERT_TRUE (kitgen::encodeFlac (kitgen::renderSound (kit, drum), generated));
            ASSERT_TRUE (kitFolder().getChildFile (name).loadFileAsData (committed));
            EXPECT_TRUE (generated == committed) << "generated " << generated.getSize()
                                                 << " bytes, committed " << committed.getSize();
        }
    }
}
