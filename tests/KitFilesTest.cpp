// The forty built-in kit sounds as committed under resources/kits: names,
// format, length, clean start and end, the open hats' ring, the measured shape
// of every row (envelope times, crest, spectral shares, pitch sweep, level
// below the kick, true peak) and of a groove made of them, how far the kits lie
// apart, and that the generator still makes exactly these files.

#include "tools/KitMeasure.h"
#include "tools/KitSynth.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "tests/MathFingerprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// The position here is the kit number used below: the bit in a target's kit mask, the first index
// into the decoded kits and the argument to the generator. Reordering the names would point the
// masks at other kits; 0x0c, for one, has bits 2 and 3 set and so means Warehouse and Rave Tape.
const char* const kitNames[] = { "Pirate Radio", "Dubplate", "Warehouse", "Rave Tape", "Basement" };

// One row of a kit: the name that goes into the file name and the shortest and longest length
// allowed, both ends included. The tests count on the table's order, with row 0 as the kick that
// levels are compared with and row 5 as the open hat.
struct DrumLimits
{
    const char* name;
    double minSeconds, maxSeconds;
};

const DrumLimits drumLimits[] = {
    { "Kick", 0.30, 0.80 },       { "Snare", 0.15, 1.20 },    { "Clap", 0.15, 1.40 },   { "Rim", 0.03, 0.80 },
    { "Closed Hat", 0.05, 0.80 }, { "Open Hat", 0.40, 1.50 }, { "Shaker", 0.08, 1.00 }, { "Perc", 0.10, 1.20 },
};

juce::File kitFolder()
{
    return juce::File (PINDREL_SOURCE_DIR).getChildFile ("resources/kits");
}

// Joins the two tables into a file name: kit 1 and drum 4 give "Dubplate - Closed Hat.flac".
// Neither index is checked, so callers stay within 0-4 and 0-7.
juce::String kitFileName (int kit, int drum)
{
    return juce::String (kitNames[kit]) + " - " + drumLimits[drum].name + ".flac";
}

// Seconds from the loudest 5 ms window to the last window within 30 dB of it.
double ringSeconds (const juce::AudioBuffer<float>& audio)
{
    // 240 frames are 5 ms at 48 kHz, the rate the test expects of the files. Windows do not
    // overlap, and a remainder shorter than 240 frames is left out.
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
    // Audio shorter than one window yields no entries, and the indexing below needs at least one.
    if (rms.empty())
        return 0.0;

    size_t loudest = 0, last = 0;
    for (size_t k = 0; k < rms.size(); ++k)
        if (rms[k] > rms[loudest])
            loudest = k;
    // Starting at the loudest window keeps last from falling before it, so the unsigned
    // subtraction below cannot wrap. The scan does not stop at the first quiet window: a sound
    // that dips and comes back above the limit counts to its last return. The limit is an
    // amplitude factor of 10^-1.5, about 0.032.
    for (size_t k = loudest; k < rms.size(); ++k)
        if (rms[k] >= rms[loudest] * std::pow (10.0, -30.0 / 20.0))
            last = k;
    // The distance is counted in window steps: 60 windows apart is 60 * 240 / 48000 = 0.3 s, just
    // what the open hat check asks for.
    return (double) (last - loudest) * window / 48000.0;
}
} // namespace

TEST (KitFiles, EveryKitSoundIsAShortCleanFlacAtTheRightLevel)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (int kit = 0; kit < 5; ++kit)
    {
        for (int drum = 0; drum < 8; ++drum)
        {
            const auto name = kitFileName (kit, drum);
            SCOPED_TRACE (name.toStdString());
            const auto file = kitFolder().getChildFile (name);
            // A failed ASSERT leaves the whole test, so sounds after a missing or unreadable file
            // go unchecked in that run; the EXPECT checks let the loops go on.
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

            for (int c = 0; c < channels; ++c)
            {
                EXPECT_LE (std::abs (audio.getSample (c, 0)), 1.0e-3f) << "channel " << c << " starts with a step";
                // The end has to be digital silence, not just quiet. Exact comparison works since
                // a zero sample decodes to exactly 0.0f; 16 frames are a third of a millisecond.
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

namespace
{
using kitmeasure::Figures;
using kitmeasure::GrooveFigures;

// Bit masks over the kit numbers, tested with 1 << kit. The conga mask 0x13 has bits 0, 1 and 4
// set, the cowbell mask 0x0c bits 2 and 3; together they make 0x1f without overlap, so each kit's
// percussion row gets exactly one -20 dB range.
enum : unsigned
{
    allKits = 0x1f,
    congaKits = 0x13,
    cowbellKits = 0x0c,
    pirateRadioOnly = 0x01,
    dubplateOnly = 0x02,
    warehouseOnly = 0x04,
    raveTapeOnly = 0x08,
    basementOnly = 0x10
};

// Must differ from the row numbers and from -1. The row loop takes any negative drum as every row,
// so the groove case has to be sorted out before that loop.
constexpr int groove = -2; // a figure of the kit's 2-step groove, not of one row

// A figure of one row's sound (drum -1: of every row), or of the kit's groove; taken as the
// difference to the same figure of the kit's kick when reKick is set.
struct Target
{
    const char* what;
    // Pointers to members let one table choose which figure to read. An entry sets one of the two
    // and leaves the other null, according to whether drum is groove.
    double Figures::*figure;
    double GrooveFigures::*grooveFigure;
    int drum;
    unsigned kits; // bit k: kit k
    double lo, hi;
    bool reKick = false;
};

// An open end for a range. It is finite, so an infinite reading still fails, as does one that is
// not a number, which compares false with both ends.
constexpr double any = 1.0e9;

// What a producer hears first: a short punchy kick with a pitch sweep that has some length (one
// deliberately long kick), snares and claps that get out of the way, hats with their top and
// nothing folded below it, short percussion; rows set below the kick as in real kits, none
// peaking over -1 dBTP; a groove whose hats sit under the kick.
const Target targets[] = {
    { "true peak, dBTP", &Figures::truePeakDb, nullptr, -1, allKits, -any, -1.0 },

    { "kick within 3 dB, ms", &Figures::within3Ms, nullptr, 0, allKits, 0, 30 },
    { "kick -10 dB, ms", &Figures::down10Ms, nullptr, 0, allKits, 60, 120 },
    { "kick -20 dB, ms", &Figures::down20Ms, nullptr, 0, allKits & ~dubplateOnly, 150, 250 },
    { "long kick -20 dB, ms", &Figures::down20Ms, nullptr, 0, dubplateOnly, 150, 400 },
    { "kick -20 dB before the end fade, ms", &Figures::down20BeforeEndMs, nullptr, 0, allKits, 50, any },
    { "kick crest, dB", &Figures::crest100Db, nullptr, 0, allKits, 6, any },
    { "kick sweep, cycles over the body pitch", &Figures::extraCycles, nullptr, 0, allKits, 1.2, 2.0 },
    { "kick pitch 20 ms in, re the body", &Figures::pitchRatio20, nullptr, 0, allKits, 1.25, 1.8 },

    { "snare re kick, LU", &Figures::shortTermLufs, nullptr, 1, allKits, -3, -1, true },
    { "snare -20 dB, ms", &Figures::down20Ms, nullptr, 1, allKits, 80, 150 },
    { "snare noise -20 dB, ms", &Figures::noiseDown20Ms, nullptr, 1, allKits, 0, 150 },
    { "snare crest, dB", &Figures::crest100Db, nullptr, 1, allKits, 9, any },
    { "crack snare above 6 kHz", &Figures::above6k, nullptr, 1, pirateRadioOnly, 0.10, 0.30 },
    { "crack snare above 10 kHz", &Figures::above10k, nullptr, 1, pirateRadioOnly, 0, 0.10 },
    { "crack snare centroid, Hz", &Figures::centroidHz, nullptr, 1, pirateRadioOnly, 2000, 4000 },
    { "room snare tail in lines", &Figures::tailLineShare, nullptr, 1, warehouseOnly, 0, 0.05 },

    { "clap re kick, LU", &Figures::shortTermLufs, nullptr, 2, allKits, -9, -6, true },
    { "clap tail 40-80 ms, dB", &Figures::tailDb, nullptr, 2, allKits, -any, -15 },
    { "clap -20 dB, ms", &Figures::down20Ms, nullptr, 2, allKits, 80, 180 },
    { "clap share above 6 kHz", &Figures::above6k, nullptr, 2, allKits, 0.04, 0.12 },
    { "crushed clap in 0.4-1.5 kHz", &Figures::boxShare, nullptr, 2, basementOnly, 0, 0.60 },

    { "rim re kick, LU", &Figures::shortTermLufs, nullptr, 3, allKits, -10, -8, true },
    { "room rim tail in lines", &Figures::tailLineShare, nullptr, 3, warehouseOnly, 0, 0.05 },

    { "closed hat re kick, LU", &Figures::shortTermLufs, nullptr, 4, allKits, -9, -7, true },
    { "closed hat above 7 kHz", &Figures::above7k, nullptr, 4, allKits, 0.65, 1 },
    { "closed hat above 10 kHz", &Figures::above10k, nullptr, 4, allKits, 0.20, 1 },
    { "closed hat -20 dB, ms", &Figures::down20Ms, nullptr, 4, allKits, 30, 80 },
    { "tape closed hat below 5 kHz", &Figures::below5k, nullptr, 4, raveTapeOnly, 0, 0.025 },
    { "tape closed hat above 7 kHz", &Figures::above7k, nullptr, 4, raveTapeOnly, 0.80, 1 },

    { "open hat re kick, LU", &Figures::shortTermLufs, nullptr, 5, allKits, -5, -3, true },
    { "open hat -20 dB, ms", &Figures::down20Ms, nullptr, 5, allKits, 250, 450 },
    { "tape open hat below 5 kHz", &Figures::below5k, nullptr, 5, raveTapeOnly, 0, 0.025 },
    { "tape open hat above 7 kHz", &Figures::above7k, nullptr, 5, raveTapeOnly, 0.80, 1 },
    { "tin open hat's low tones -20 dB, ms", &Figures::lowDown20Ms, nullptr, 5, basementOnly, 0, 60 },

    { "shaker re kick, LU", &Figures::shortTermLufs, nullptr, 6, allKits, -12, -9, true },
    { "shaker above 7 kHz", &Figures::above7k, nullptr, 6, allKits, 0.25, 1 },

    { "perc re kick, LU", &Figures::shortTermLufs, nullptr, 7, allKits, -7, -5, true },
    { "conga -20 dB, ms", &Figures::down20Ms, nullptr, 7, congaKits, 50, 100 },
    { "cowbell -20 dB, ms", &Figures::down20Ms, nullptr, 7, cowbellKits, 100, 150 },

    { "groove: hats and shaker re kick, dB", nullptr, &GrooveFigures::hatsOverKickDb, groove, allKits, -4, -2 },
    { "groove: kick band re hat band, dB", nullptr, &GrooveFigures::kickOverHatBandDb, groove, allKits, 6, 10 },
};

struct DecodedKits
{
    juce::AudioBuffer<float> audio[5][8];
    Figures figures[5][8];
    GrooveFigures grooves[5];
};

// Decodes and measures the forty files on the first call and hands the same result to later
// callers, so the tests that use it share one pass.
const DecodedKits& decodedKits()
{
    static const auto kits = [] {
        auto k = std::make_unique<DecodedKits>();
        for (int kit = 0; kit < 5; ++kit)
        {
            for (int drum = 0; drum < 8; ++drum)
            {
                double rate = 0.0;
                // An unreadable file raises no failure here; its figures stay as constructed, and
                // the range checks then work on those. The test that opens the files one by one
                // reports the cause.
                if (kitmeasure::readAudio (kitFolder().getChildFile (kitFileName (kit, drum)), k->audio[kit][drum], rate))
                    k->figures[kit][drum] = kitmeasure::measure (k->audio[kit][drum], rate);
            }
            // The rate is given as 48 kHz, not as read, which fits the files as long as the format
            // test passes.
            k->grooves[kit] = kitmeasure::grooveFigures ({ std::begin (k->audio[kit]), std::end (k->audio[kit]) }, 48000.0);
        }
        return k;
    }();
    return *kits;
}
} // namespace

TEST (KitFiles, EveryRowMeetsItsMeasuredTargets)
{
    const auto& kits = decodedKits();
    for (const auto& t : targets)
        for (int kit = 0; kit < 5; ++kit)
        {
            if ((t.kits & (1u << kit)) == 0)
                continue;
            if (t.drum == groove)
            {
                const double v = kits.grooves[kit].*t.grooveFigure;
                EXPECT_TRUE (v >= t.lo && v <= t.hi)
                    << kitNames[kit] << ": " << t.what << " " << v << " outside " << t.lo << " .. " << t.hi;
                continue;
            }
            for (int drum = 0; drum < 8; ++drum)
            {
                // A drum of -1 gets past this for each row, so the true peak limit is checked on
                // all eight.
                if (t.drum >= 0 && t.drum != drum)
                    continue;
                // Relative targets subtract the same figure of this kit's own kick. With a kick at
                // -10 LUFS, the snare range of -3 to -1 allows -13 to -11.
                const double v =
                    kits.figures[kit][drum].*t.figure - (t.reKick ? kits.figures[kit][0].*t.figure : 0.0);
                EXPECT_TRUE (v >= t.lo && v <= t.hi)
                    << kitFileName (kit, drum) << ": " << t.what << " " << v << " outside " << t.lo << " .. " << t.hi;
            }
        }
}

TEST (KitFiles, KitsSoundApartAndEquallyLoud)
{
    const auto& kits = decodedKits();
    for (int drum = 0; drum < 8; ++drum)
        for (int a = 0; a < 5; ++a)
            for (int b = a + 1; b < 5; ++b)
            {
                const double apart = kitmeasure::spectrumDistanceDb (kits.figures[a][drum], kits.figures[b][drum]);
                EXPECT_GE (apart, 5.0) << kitFileName (a, drum) << " and " << kitFileName (b, drum)
                                       << " lie too close in their third-octave spectra";
            }

    // The kicks sweep in their own time: sorted, each time constant at least 30 % above the last.
    std::vector<double> taus;
    for (int kit = 0; kit < 5; ++kit)
        taus.push_back (kits.figures[kit][0].sweepTauMs);
    // Once sorted, checking neighbours covers every pair. From a shortest time of 10 ms, the
    // others would have to reach at least 13, 16.9, 22 and 28.6 ms or so.
    std::sort (taus.begin(), taus.end());
    for (size_t k = 1; k < taus.size(); ++k)
        EXPECT_GE (taus[k], 1.3 * taus[k - 1]) << "kick sweep time constants " << taus[k - 1] << " and " << taus[k] << " ms";

    // The start values sit at the far ends, so the first groove replaces both, provided its
    // loudness lies between -200 and 0 LUFS.
    double quietest = 0.0, loudest = -200.0;
    for (int kit = 0; kit < 5; ++kit)
    {
        // The first kit is the yardstick, so two other kicks may lie up to 1 LU apart.
        EXPECT_NEAR (kits.figures[kit][0].shortTermLufs, kits.figures[0][0].shortTermLufs, 0.5) << kitFileName (kit, 0);
        quietest = std::min (quietest, kits.grooves[kit].integratedLufs);
        loudest = std::max (loudest, kits.grooves[kit].integratedLufs);
    }
    EXPECT_LE (loudest - quietest, 2.0) << "a groove measures " << quietest << " to " << loudest << " LUFS across the kits";
}

TEST (KitFiles, FolderHoldsOnlyTheFortyKitSounds)
{
    juce::StringArray expected;
    for (int kit = 0; kit < 5; ++kit)
        for (int drum = 0; drum < 8; ++drum)
            expected.add (kitFileName (kit, drum));

    juce::StringArray found;
    // Files directly in the folder are listed whatever their extension, so a stray file fails the
    // test; subfolders are not looked into.
    for (const auto& f : kitFolder().findChildFiles (juce::File::findFiles, false, "*"))
        found.add (f.getFileName());

    // The arrays are compared item by item, and a directory listing has no promised order.
    expected.sort (false);
    found.sort (false);
    EXPECT_EQ (found, expected);
}

// Regenerate with:
//   ninja -C build pindrel_kitgen && build/tools/pindrel_kitgen_artefacts/Release/pindrel_kitgen resources/kits
TEST (KitFiles, GeneratorReproducesTheCommittedFilesByteForByte)
{
    // Byte equality hangs on the last bits of the computed samples, so under a different maths
    // library the test is skipped and says nothing about the files.
    if (! testing_helpers::mathLibraryMatchesPins())
        GTEST_SKIP() << "this machine's maths library differs from the one the kits were written with";
    // The generator's counts drive the loops while kitFileName indexes the tables above, so the
    // counts must not outgrow five kits and eight drums.
    for (int kit = 0; kit < kitgen::numKits; ++kit)
    {
        for (int drum = 0; drum < kitgen::numDrums; ++drum)
        {
            const auto name = kitFileName (kit, drum);
            SCOPED_TRACE (name.toStdString());
            // Both sides must number the sounds alike; otherwise the bytes of two different sounds
            // would be compared.
            ASSERT_EQ (juce::String (kitgen::fileName (kit, drum)), name);

            juce::MemoryBlock generated, committed;
            ASSERT_TRUE (kitgen::encodeFlac (kitgen::renderSound (kit, drum), generated));
            ASSERT_TRUE (kitFolder().getChildFile (name).loadFileAsData (committed));
            EXPECT_TRUE (generated == committed)
                << "generated " << generated.getSize() << " bytes, committed " << committed.getSize();
        }
    }
}
