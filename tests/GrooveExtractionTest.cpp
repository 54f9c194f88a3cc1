/*
 * Feeds rendered drum loops with known tempo, swing and hit positions to extractGroove and
 * compares the GrooveReference it returns with those settings. Most tests work on sample buffers
 * in memory, which makeLoop renders from a LoopSpec. The last two go through
 * PindrelProcessor::loadGrooveFromLoop with files in a temp folder, where an empty string means
 * that the groove was stored and other text is the reason for a refusal. A LoopSpec is often
 * edited and rendered again within one test, so earlier settings carry over into the later steps.
 */
#include "AnalysisFixtures.h"

#include "engine/GrooveExtraction.h"
#include "engine/PindrelProcessor.h"

#include <gtest/gtest.h>

#include <limits>

#include <sys/stat.h>

using namespace analysis_fixtures;

namespace
{
// The files stay in the temp folder between runs, so a test that needs a fresh one has to delete
// the old one itself. The folder's name also appears in an expected refusal message below.
juce::File loopFolder()
{
    auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("groove-loops");
    dir.createDirectory();
    return dir;
}

// Passes the spec's own rate along with the samples, so the extractor measures time on the same
// clock the loop was rendered with. The hint decides between bar counts that all give a possible
// tempo.
GrooveReference extract (const LoopSpec& spec, double hint)
{
    const auto x = makeLoop (spec);
    return extractGroove (x.data(), (int) x.size(), spec.rate, hint);
}

// A loop of spec.bars bars lasting `seconds`, whatever the tempo that implies.
LoopSpec loopLasting (double seconds, int bars)
{
    LoopSpec spec;
    spec.bars = bars;
    // A bar is four beats, so 1 bar in 2 s gives 1 * 4 * 60 / 2 = 120 BPM.
    spec.bpm = bars * 4 * 60.0 / seconds;
    return spec;
}
} // namespace

TEST (GrooveExtraction, WeightedMedian)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        // Value first, then weight. In the third case the weights total 3, so half is 1.5: sorted
        // by value, the running weight is 1 at value 1 and 2 at value 2, which makes 2 the median.
        std::vector<std::pair<double, double>> pairs;
        double expected;
    } cases[] = {
        { {}, 0.0 },
        { { { 7.0, 2.0 } }, 7.0 },
        { { { 3.0, 1.0 }, { 1.0, 1.0 }, { 2.0, 1.0 } }, 2.0 },  // sorted by value first
        { { { 1.0, 1.0 }, { 2.0, 1.0 } }, 1.0 },                // reaching exactly half counts
        { { { 5.0, 0.1 }, { 1.0, 0.1 }, { 3.0, 10.0 } }, 3.0 }, // the heavy value wins
        { { { 2.0, 0.0 }, { 4.0, 0.0 } }, 2.0 },                // no weight at all: the first
        { { { 1.0, nan }, { 2.0, nan } }, 2.0 },                // never reaches half: the last
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (weightedMedian (c.pairs), c.expected) << c.pairs.size() << " pairs";
}

// Length alone gives one tempo per bar count, 240 * bars / seconds. Among those within 50-220 BPM
// the nearest to the hint by log ratio wins. In the last case 9.6 s is 100 BPM as 4 bars and 200
// BPM as 8; their distances from 180 are 0.588 and 0.105, so 8 bars wins although the loop was
// rendered as 4.
TEST (GrooveExtraction, BarsAndTempoFitTheLoopNearTheHint)
{
    const struct
    {
        double seconds;
        int loopBars;
        double hint;
        int bars;
        double tempo;
    } cases[] = {
        { 2.0, 1, 130.0, 1, 120.0 }, // 2 bars would be 240 BPM
        { 4.0, 1, 70.0, 1, 60.0 },   // ln distances 0.154 (60) and 0.539 (120)
        { 4.0, 2, 130.0, 2, 120.0 },
        { 4.0, 2, 0.0, 1, 60.0 }, // the hint is at least 1: the slowest tempo wins
        { 240.0 / 130.0 * 8.0, 8, 130.0, 8, 130.0 },
        { 240.0 / 100.0 * 4.0, 4, 180.0, 8, 200.0 },
    };
    for (const auto& c : cases)
    {
        const auto ref = extract (loopLasting (c.seconds, c.loopBars), c.hint);
        ASSERT_TRUE (ref.valid) << c.seconds << " s, hint " << c.hint;
        EXPECT_EQ (ref.bars, c.bars) << c.seconds << " s, hint " << c.hint;
        EXPECT_NEAR (ref.tempo, c.tempo, 1e-3) << c.seconds << " s, hint " << c.hint;
    }

    // No bar count gives 50-220 BPM.
    EXPECT_FALSE (extract (loopLasting (0.9, 1), 130.0).valid);
    // The 0.9 s loop above is already 267 BPM as one bar, and 40 s is still 48 BPM as 8 bars, so
    // the two cases miss the range from opposite ends.
    EXPECT_FALSE (extract (loopLasting (40.0, 8), 130.0).valid);
}

TEST (GrooveExtraction, ShortSilentAndMissingInputIsInvalid)
{
    // At 48 kHz 24000 samples are exactly the 0.5 s minimum, so the 23999 case is a single sample
    // short.
    std::vector<float> x (24000, 0.0f);
    EXPECT_FALSE (extractGroove (nullptr, 24000, 48000.0, 130.0).valid);
    EXPECT_FALSE (extractGroove (x.data(), 23999, 48000.0, 130.0).valid);
    EXPECT_FALSE (extractGroove (x.data(), 24000, 0.0, 130.0).valid);
    // Ordered comparisons with NaN are false, so a plain test for rate <= 0 would let this one
    // through.
    EXPECT_FALSE (extractGroove (x.data(), 24000, std::numeric_limits<double>::quiet_NaN(), 130.0).valid);
    EXPECT_FALSE (extractGroove (x.data(), 24000, 48000.0, 130.0).valid); // silence: no onsets

    // 0.5 s at 48 kHz is long enough: 1 bar at 480 BPM has no tempo, but the length passes.
    auto spec = loopLasting (2.0, 1);
    const auto loop = makeLoop (spec);
    // Takes just the first 24000 samples of the 2 s loop. That stretch does contain hits, so a
    // count of 0 can't come from silence.
    const auto ref = extractGroove (loop.data(), 24000, 48000.0, 130.0);
    EXPECT_FALSE (ref.valid);
    EXPECT_EQ (ref.onsetCount, 0); // no tempo fits, so no onsets were looked for
}

// Two bars of sixteenths give 2 * 16 = 32 onsets, and dropping the off-16ths leaves 16. Running at
// three sample rates shows that the result follows time and not sample counts.
TEST (GrooveExtraction, SwingOfStraightSwungAndEighthLoops)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        LoopSpec spec;
        spec.rate = rate;

        spec.swing = 0.5;
        auto ref = extract (spec, 130.0);
        ASSERT_TRUE (ref.valid);
        EXPECT_EQ (ref.onsetCount, 32);
        EXPECT_TRUE (ref.hasSwing);
        EXPECT_NEAR (ref.swing, 0.5, 0.01) << rate;

        spec.swing = 0.62;
        ref = extract (spec, 130.0);
        ASSERT_TRUE (ref.valid);
        EXPECT_TRUE (ref.hasSwing);
        EXPECT_NEAR (ref.swing, 0.62, 0.01) << rate;
        // The swing is carried by the swing amount, not by the off-16th timing offsets.
        for (int c = 1; c < 16; c += 2)
            EXPECT_NEAR (ref.timing[(size_t) c], 0.0, 0.05) << c;
        // Louder on-8ths, quieter off-16ths.
        EXPECT_GT (ref.velocityFactor[0], ref.velocityFactor[1]);

        // spec.swing is still 0.62 here, but without off-16ths there is nothing to measure it
        // from. The result is then exactly the neutral 0.5, hence no tolerance.
        spec.offBeats = false;
        ref = extract (spec, 130.0);
        ASSERT_TRUE (ref.valid);
        EXPECT_EQ (ref.onsetCount, 16);
        EXPECT_FALSE (ref.hasSwing);
        EXPECT_EQ (ref.swing, 0.5);
    }
}

TEST (GrooveExtraction, HitOnTheFirstSampleCounts)
{
    // One bar of four kicks, the first on sample 0, silent between the kicks.
    LoopSpec spec;
    spec.bars = 1;
    spec.bpm = 120.0;
    spec.hats = false;
    spec.kicks = true;
    const auto ref = extract (spec, 120.0);
    ASSERT_TRUE (ref.valid);
    // A hit on sample 0 has no earlier audio to rise from, so a search that compares neighbouring
    // frames could miss it and count 3. The 16 timing cells span one bar, which puts the beats in
    // cells 0, 4, 8 and 12.
    EXPECT_EQ (ref.onsetCount, 4);
    for (int c = 0; c < 16; c += 4)
        EXPECT_NEAR (ref.timing[(size_t) c], 0.0, 0.05) << c;
}

TEST (GrooveExtraction, OnsetsCloserThan45msCountOnce)
{
    // One gap on each side of the limit. There are 16 eighths with a pair of hats on each, so
    // merged pairs give 16 onsets and separate ones 32.
    for (const double gapMs : { 30.0, 60.0 })
    {
        const LoopSpec spec;
        // Half a beat in seconds, about 231 ms at 130 BPM, so even the 60 ms partner stays well
        // clear of the next pair.
        const double eighth = 30.0 / spec.bpm;
        std::vector<float> x ((size_t) std::llround (spec.bars * 8 * eighth * spec.rate), 0.0f);
        juce::Random random (7);
        for (int j = 0; j < spec.bars * 8; ++j)
        {
            addHat (x, spec.rate, j * eighth, 0.3, random);
            addHat (x, spec.rate, j * eighth + gapMs / 1000.0, 0.3, random);
        }
        const auto ref = extractGroove (x.data(), (int) x.size(), spec.rate, spec.bpm);
        EXPECT_EQ (ref.onsetCount, gapMs < 45.0 ? 16 : 32) << gapMs << " ms";
    }
}

TEST (GrooveExtraction, LateLoopIsRealigned)
{
    LoopSpec spec;
    spec.offBeats = false;
    // At 130 BPM a 16th lasts 115 ms, so the whole loop is 23 ms late. The hits share that shift,
    // so it has to be taken out as alignment and not show up as timing in the even cells, where
    // the hits are.
    spec.lateSeconds = 0.2 * (15.0 / spec.bpm); // 0.2 of a 16th
    const auto ref = extract (spec, 130.0);
    ASSERT_TRUE (ref.valid);
    for (int c = 0; c < 16; c += 2)
        EXPECT_NEAR (ref.timing[(size_t) c], 0.0, 0.05) << c;
}

// A sub kick on every beat whose 45-55 Hz tail rings into the next: the tail swings each 2.5 ms
// frame's energy by about 13 dB within every half cycle, in both bands.
TEST (GrooveExtraction, SubKickTailIsNoOnsetAndLeavesTheSwing)
{
    // At 50 Hz a half cycle spans four 2.5 ms frames, so a detector that judges single frames
    // would see repeated rises inside one tail.
    for (const double subHz : { 45.0, 50.0, 55.0 })
        for (const double rate : { 44100.0, 48000.0 })
            for (const double bpm : { 124.0, 130.0, 140.0 })
            {
                LoopSpec spec;
                spec.rate = rate;
                spec.bpm = bpm;
                spec.swing = 0.62;
                spec.hats = false;
                spec.subHz = subHz;
                const auto bass = makeLoop (spec);
                // Reuses the spec with hats in place of the bass. Bars, tempo and rate don't
                // change, so both buffers have the same length and can be summed by index.
                spec.hats = true;
                spec.subHz = 0.0;
                const auto hats = makeLoop (spec);
                auto mix = hats;
                for (size_t i = 0; i < mix.size(); ++i)
                    mix[i] += bass[i];

                const auto bassOnly = extractGroove (bass.data(), (int) bass.size(), rate, bpm);
                const auto hatsOnly = extractGroove (hats.data(), (int) hats.size(), rate, bpm);
                const auto withBass = extractGroove (mix.data(), (int) mix.size(), rate, bpm);
                const auto where = juce::String (subHz) + " Hz, " + juce::String (rate) + ", " + juce::String (bpm) + " BPM";
                // Two bars of four beats give 8 kicks; a higher count would mean that a tail was
                // taken for new hits.
                EXPECT_EQ (bassOnly.onsetCount, 8) << where;
                ASSERT_TRUE (withBass.valid && hatsOnly.valid) << where;
                EXPECT_TRUE (withBass.hasSwing) << where;
                EXPECT_NEAR (withBass.swing, 0.62, 0.01) << where;
                // Comparing with the hats alone separates a shift caused by the bass from the
                // extractor's own small error.
                EXPECT_NEAR (withBass.swing, hatsOnly.swing, 0.01) << where;
            }
}

TEST (GrooveExtraction, LoadGrooveFromLoopStoresTheGroove)
{
    PindrelProcessor p;
    int changes = 0;
    p.onModelChanged = [&changes] { ++changes; };
    // Differs from the loop's 130 BPM, so the tempo expected below has to come from the file's
    // length.
    p.currentBpm.store (128.0);

    LoopSpec spec;
    spec.swing = 0.62;
    const auto loop = makeLoop (spec);
    // Stereo: the left channel carries the loop, the right half of it.
    std::vector<float> half (loop);
    for (auto& s : half)
        s *= 0.5f;
    const auto file = loopFolder().getChildFile ("Swung Loop.wav");
    ASSERT_TRUE (writeWav (file, { loop, half }, spec.rate));

    // Cleared right before the load, so finding the flag set afterwards shows that the load raised
    // it.
    p.playbackDirty.store (false);
    EXPECT_EQ (p.loadGrooveFromLoop (file), "");
    EXPECT_TRUE (p.grooveReference.valid);
    EXPECT_EQ (p.grooveReferenceName, "Swung Loop");
    EXPECT_EQ (p.grooveReference.bars, 2);
    EXPECT_NEAR (p.grooveReference.tempo, 130.0, 1e-3);
    EXPECT_NEAR (p.grooveReference.swing, 0.62, 0.01);
    const float swingParam = p.getParameterValue ("swing");
    // The parameter is in percent while the reference holds a fraction, so 0.62 becomes 62.
    EXPECT_NEAR (swingParam, 62.0f, 1.0f);
    EXPECT_EQ (std::fmod (swingParam, 0.5f), 0.0f); // snapped to the parameter's steps
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (p.playbackDirty.load());

    // One NaN in a float file is read as silence, not carried through the band filters.
    auto broken = loop;
    broken[broken.size() / 3] = std::numeric_limits<float>::quiet_NaN();
    const auto nanFile = loopFolder().getChildFile ("Broken Loop.wav");
    {
        // A JUCE file output stream opens an existing file at its end, so the new WAV would be
        // appended to one left by an earlier run.
        nanFile.deleteFile();
        juce::WavAudioFormat wav;
        // With 32 bits JUCE writes float samples, which can hold a NaN where integer ones can't.
        // The enclosing block destroys the writer before the load, which completes and closes the
        // file.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (nanFile.createOutputStream().release(), spec.rate, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        const float* channels[] = { broken.data() };
        ASSERT_TRUE (writer->writeFromFloatArrays (channels, 1, (int) broken.size()));
    }
    // A copy, because the next load overwrites p.grooveReference.
    const auto clean = p.grooveReference;
    EXPECT_EQ (p.loadGrooveFromLoop (nanFile), "");
    EXPECT_EQ (p.grooveReference.onsetCount, clean.onsetCount);
    EXPECT_NEAR (p.grooveReference.swing, clean.swing, 0.005);
    EXPECT_EQ (changes, 2);

    // A loop without off-16ths copies its groove but leaves the swing parameter alone.
    spec.offBeats = false;
    const auto eighths = loopFolder().getChildFile ("Eighths.wav");
    ASSERT_TRUE (writeWav (eighths, makeLoop (spec), spec.rate));
    // 55 differs from the 62 set by the earlier loads and from the neutral 50, so writing either
    // would show.
    p.setParameterPlain ("swing", 55.0f);
    EXPECT_EQ (p.loadGrooveFromLoop (eighths), "");
    EXPECT_FALSE (p.grooveReference.hasSwing);
    EXPECT_EQ (p.grooveReferenceName, "Eighths");
    EXPECT_EQ (p.getParameterValue ("swing"), 55.0f);
    EXPECT_EQ (changes, 3);
}

TEST (GrooveExtraction, LoadGrooveFromLoopRefusals)
{
    PindrelProcessor p;
    int changes = 0;
    p.onModelChanged = [&changes] { ++changes; };
    const auto dir = loopFolder();

    auto tone = [] (int64_t frames) { return std::vector<float> ((size_t) frames, 0.25f); };
    const auto exactly40 = dir.getChildFile ("forty.wav");
    const auto tooLong = dir.getChildFile ("forty and one.wav");
    const auto lowRate = dir.getChildFile ("low.wav");
    const auto silent = dir.getChildFile ("silence.wav");
    const auto text = dir.getChildFile ("notes.wav");
    // 320000 frames at 8000 Hz are exactly 40 s, and the next file is one frame longer. The
    // low-rate file lasts 2 s, so its length is fine and its 4000 Hz rate is what gets it refused.
    ASSERT_TRUE (writeWav (exactly40, tone (320000), 8000.0));
    ASSERT_TRUE (writeWav (tooLong, tone (320001), 8000.0));
    ASSERT_TRUE (writeWav (lowRate, tone (8000), 4000.0));
    ASSERT_TRUE (writeWav (silent, std::vector<float> (96000, 0.0f), 48000.0));
    ASSERT_TRUE (text.replaceWithText ("not audio"));
    // Opening a pipe for reading normally blocks until something writes to it, so a loader that
    // simply opened it would hang the test. The old pipe goes first because mkfifo fails on an
    // existing name.
    const auto fifo = dir.getChildFile ("pipe.wav");
    fifo.deleteFile();
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const auto before = p.grooveReference;
    const struct
    {
        juce::File file;
        juce::String message;
    } cases[] = {
        { dir.getChildFile ("missing.wav"), "Pindrel can't read missing.wav. Use a WAV, AIFF or FLAC loop." },
        { text, "Pindrel can't read notes.wav. Use a WAV, AIFF or FLAC loop." },
        { dir, "Pindrel can't read groove-loops. Use a WAV, AIFF or FLAC loop." },
        { fifo, "Pindrel can't read pipe.wav. Use a WAV, AIFF or FLAC loop." },
        { lowRate, "Pindrel can't read low.wav. Use a WAV, AIFF or FLAC loop." },
        { tooLong, "That's longer than a loop (40 seconds at most)." },
        // 40 s passes the length check; no bar count makes it a loop of 50-220 BPM.
        { exactly40, "Couldn't find a groove in forty.wav. Use a drum loop cut to whole bars." },
        { silent, "Couldn't find a groove in silence.wav. Use a drum loop cut to whole bars." },
    };
    for (const auto& c : cases)
        EXPECT_EQ (p.loadGrooveFromLoop (c.file), c.message);
    for (const auto& f : writeUnwalkableFiles (dir))
        EXPECT_EQ (p.loadGrooveFromLoop (f), "Pindrel can't read " + f.getFileName() + ". Use a WAV, AIFF or FLAC loop.");

    // The cases include files that can't be read and files that are read but hold no groove.
    // Neither kind may fire the callback or touch the stored reference.
    EXPECT_EQ (changes, 0);
    EXPECT_FALSE (p.grooveReference.valid);
    EXPECT_EQ (p.grooveReference.onsetCount, before.onsetCount);
    EXPECT_TRUE (p.grooveReferenceName.isEmpty());
    fifo.deleteFile();
}
