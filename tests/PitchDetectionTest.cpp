/*
 * Checks the pitch detector at three levels: whole sample buffers through detectPitch, the
 * sub-sample lag step through refinePitchLag, and the final choice among readings through
 * decidePitch. Buffers are synthesised tones, so the right note follows from the frequency by
 * formula. A result of -1 means no pitch, and the optional guess flag tells an uncertain note from
 * a sure one. The tests are tables of cases walked by a loop, with the case printed on failure.
 */
#include "AnalysisFixtures.h"

#include "engine/PitchDetection.h"

#include <gtest/gtest.h>

using namespace analysis_fixtures;

namespace
{
double noteOf (double hz)
{
    // Fractional MIDI note number: 440 Hz gives 69, and 110 Hz, two octaves down, gives 69 - 24 =
    // 45.
    return 69.0 + 12.0 * std::log2 (hz / 440.0);
}

// A tone after 10 ms of silence, so the attack lies inside the sample.
std::vector<float> delayedTone (Wave wave, double hz, double rate, double seconds)
{
    auto tone = makeTone (wave, hz, rate, seconds);
    // At 48 kHz this puts 480 zeros in front, so the buffer is longer than the requested duration.
    tone.insert (tone.begin(), (size_t) (0.01 * rate), 0.0f);
    return tone;
}
} // namespace

TEST (PitchDetection, TonesReadTheirNote)
{
    const struct
    {
        Wave wave;
        double hz, rate, tolerance;
    } cases[] = {
        { Wave::sine, 110.0, 48000.0, 0.005 }, // A2 = 45.00
        { Wave::saw, 110.0, 48000.0, 0.01 },
        { Wave::sine, 440.0, 44100.0, 0.01 },
        { Wave::saw, 65.406, 44100.0, 0.01 }, // C2
        { Wave::sine, 41.2, 48000.0, 0.02 },  // E1, a sub
        { Wave::sine, 110.0, 96000.0, 0.01 }, // decimated to 48 kHz
        { Wave::saw, 220.0, 192000.0, 0.01 },
        { Wave::sine, 110.0, 88200.0, 0.01 },
        // Near the top of the range the dip can lie below the lowest lag; the refinement then
        // must not run off (read unchecked, 1524 Hz came out 15 semitones high).
        { Wave::square, 1480.0, 48000.0, 0.1 },
        { Wave::square, 1450.0, 44100.0, 0.1 },
        { Wave::saw, 1521.0, 96000.0, 0.1 },
        { Wave::square, 1524.0, 96000.0, 0.3 },
    };
    for (const auto& c : cases)
    {
        const auto x = delayedTone (c.wave, c.hz, c.rate, 1.0);
        // Starts at the opposite of the expected value, so the check below passes only if the
        // detector really writes the flag.
        bool guess = true;
        const float note = detectPitch (x.data(), (int) x.size(), c.rate, &guess);
        EXPECT_NEAR (note, noteOf (c.hz), c.tolerance) << c.hz << " Hz at " << c.rate;
        EXPECT_FALSE (guess) << c.hz << " Hz at " << c.rate;
    }
}

TEST (PitchDetection, SoundsWithoutPitchGiveMinusOne)
{
    const double rate = 48000.0;
    std::vector<float> noise ((size_t) rate);
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    juce::Random random (99);
    for (auto& s : noise)
        s = random.nextFloat() * 2.0f - 1.0f;
    const std::vector<float> silence ((size_t) rate, 0.0f);
    // A constant level rather than a tone; it differs from the silence case in not being exactly
    // zero.
    const std::vector<float> whisper ((size_t) rate, 0.00009f);
    const auto tone = makeTone (Wave::sine, 110.0, rate, 1.0);

    const struct
    {
        const char* what;
        const float* data;
        int count;
        double rate;
    } cases[] = {
        { "noise", noise.data(), (int) noise.size(), rate },
        { "silence", silence.data(), (int) silence.size(), rate },
        { "below the floor", whisper.data(), (int) whisper.size(), rate },
        { "no samples", nullptr, 48000, rate },
        { "no rate", tone.data(), 48000, 0.0 },
        { "shorter than 20 ms", tone.data(), 959, rate },
        // 46 ms: the first window would leave no more than 2 x minLag lags.
        { "no window fits", tone.data(), 240 + 1920 + 64, rate },
    };
    for (const auto& c : cases)
    {
        // Preset to true again: the flag has to be cleared even when the input is refused at once,
        // as with null data or a rate of 0.
        bool guess = true;
        EXPECT_EQ (detectPitch (c.data, c.count, c.rate, &guess), -1.0f) << c.what;
        EXPECT_FALSE (guess) << c.what;
        EXPECT_EQ (detectPitch (c.data, c.count, c.rate), -1.0f) << c.what;
    }

    // A burst just long enough for the first window still reads.
    const auto high = makeTone (Wave::sine, 1000.0, rate, 0.1);
    // 80 samples remain after 240 + 1920, against 64 in the refused case above. One period of 1000
    // Hz at 48 kHz is 48 samples, so it fits among those lags.
    EXPECT_NEAR (detectPitch (high.data(), 240 + 1920 + 80, rate), noteOf (1000.0), 0.05);
}

TEST (PitchDetection, ReadingsStayFiniteAcrossTheTopOfTheRange)
{
    for (const double rate : { 48000.0, 96000.0 })
        for (double hz = 1400.0; hz <= 1700.0; hz += 19.0)
            for (const auto wave : { Wave::square, Wave::saw })
            {
                const auto x = makeTone (wave, hz, rate, 0.3);
                const float note = detectPitch (x.data(), (int) x.size(), rate);
                // NaN fails this as well, because its comparisons are all false. Note 92 is about
                // 1661 Hz, so the highest tones of the sweep must give -1 or a lower note.
                EXPECT_TRUE (note == -1.0f || (note > 20.0f && note < 92.0f)) << hz << " Hz at " << rate << ": " << note;
            }
}

TEST (PitchDetection, LagRefinement)
{
    // The fractional results are the vertex of a parabola through the three values, at lag + 0.5 *
    // (before - after) / (before - 2 * at + after). For 0.3, 0.1, 0.5 that is 40 + 0.5 * -0.2 /
    // 0.6 = 39.8333.
    const struct
    {
        double before, at, after;
        int lag;
        double expected;
    } cases[] = {
        { 0.5, 0.1, 0.5, 40, 40.0 },          // symmetric dip
        { 0.3, 0.1, 0.5, 40, 39.833333333 },  // vertex towards the lower side
        { 0.1, 0.1, 0.9, 40, 39.5 },          // flat on one side: half a lag, no more
        { 0.05, 0.1, 0.3, 32, 32.0 },         // falling towards the lower lags: not a minimum
        { 0.2000001, 0.2, 0.1999, 32, 32.0 }, // nearly straight, not a minimum: the vertex would lie far off
        { 0.2, 0.2, 0.2, 32, 32.0 },          // flat
        { 0.5, 0.1, 0.5, 0, 1.0 },            // never a lag of 0
    };
    for (const auto& c : cases)
    {
        const double lag = refinePitchLag (c.before, c.at, c.after, c.lag);
        EXPECT_NEAR (lag, c.expected, 1e-6) << c.before << " " << c.at << " " << c.after;
        // Frequency is rate divided by lag, so a lag of zero would have no finite frequency.
        EXPECT_GT (lag, 0.0);
    }
}

TEST (PitchDetection, DecisionRules)
{
    struct Reading
    {
        float note;
        int window;
        bool deepest;
    };
    // Two of three weak readings agreeing are enough for a guess, two of five are not. Clear
    // readings about an octave apart go to the low group if it has two members (33.1 and 33.0); a
    // single low one (30.0 beside 42.0) loses.
    const struct
    {
        const char* what;
        std::vector<Reading> clear;
        std::vector<float> weak;
        bool withFlag;
        float expected;
        bool guess;
    } cases[] = {
        { "nothing", {}, {}, true, -1.0f, false },
        { "weak agree", {}, { 50.0f, 60.0f, 50.2f }, true, 50.2f, true },
        { "weak without flag", {}, { 50.0f, 60.0f, 50.2f }, false, -1.0f, false },
        { "weak scattered", {}, { 50.0f, 55.0f, 60.0f, 65.0f }, true, -1.0f, false },
        { "two of five weak", {}, { 50.0f, 50.1f, 55.0f, 60.0f, 65.0f }, true, -1.0f, false },
        { "one weak", {}, { 50.0f }, true, -1.0f, false },
        { "one clear", { { 45.0f, 3, true } }, { 60.0f, 61.0f }, true, 45.0f, false },
        { "consistent neighbours", { { 45.0f, 0, true }, { 45.4f, 1, false } }, {}, true, 45.4f, false },
        { "consistent far apart", { { 45.0f, 0, true }, { 45.3f, 4, false } }, {}, true, 45.3f, false },
        { "far apart, one stray", { { 60.0f, 0, true }, { 52.0f, 3, false }, { 52.1f, 5, false } }, {}, true, 60.0f, true },
        { "stray without flag", { { 60.0f, 0, true }, { 52.0f, 3, false }, { 52.1f, 5, false } }, {}, false, -1.0f, false },
        { "low octave jumps",
          { { 45.0f, 0, true }, { 33.1f, 1, false }, { 45.2f, 2, false }, { 33.0f, 3, false } },
          {},
          true,
          33.1f,
          false },
        { "two low, apart", { { 30.0f, 0, true }, { 42.0f, 1, false } }, {}, false, 42.0f, false },
        { "best of several", { { 60.0f, 0, false }, { 72.0f, 1, true } }, {}, true, 72.0f, true },
    };
    for (const auto& c : cases)
    {
        PitchReadings r;
        for (const auto& reading : c.clear)
            r.addClear (reading.note, reading.window, reading.deepest);
        for (const float note : c.weak)
            r.addWeak (note);
        // Cases that pass no flag leave this untouched, so their expected guess is false; an
        // uncertain note then comes back as -1.
        bool guess = false;
        // Exact comparison works because the result is one of the readings put in, not an average:
        // 45.0 and 45.4 give 45.4.
        EXPECT_EQ (decidePitch (r, c.withFlag ? &guess : nullptr), c.expected) << c.what;
        EXPECT_EQ (guess, c.guess) << c.what;
    }
}
