#include "AnalysisFixtures.h"

#include "engine/PindrelProcessor.h"
#include "sounds/RootNotes.h"

#include <gtest/gtest.h>

#include <limits>

using namespace analysis_fixtures;

namespace
{
juce::File rootFolder()
{
    auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("root-notes");
    dir.createDirectory();
    return dir;
}

juce::File toneFile (const juce::String& name, double hz)
{
    auto file = rootFolder().getChildFile (name);
    auto tone = makeTone (Wave::saw, hz, 48000.0, 1.5);
    // 480 zero frames are 10 ms at 48 kHz, so detection has to cope with silence before the tone.
    tone.insert (tone.begin(), 480, 0.0f);
    EXPECT_TRUE (writeWav (file, { tone, tone }, 48000.0));
    return file;
}

// A finished sample (both channels and the reversed copy) holding a sine.
SampleDataPtr toneSample (double hz, const juce::String& source)
{
    auto sample = makeSampleData();
    const auto tone = makeTone (Wave::sine, hz, 48000.0, 1.0);
    sample->audio.setSize (2, (int) tone.size());
    for (int ch = 0; ch < 2; ++ch)
        sample->audio.copyFrom (ch, 0, tone.data(), (int) tone.size());
    sample->sourceRate = 48000.0;
    sample->source = source;
    // Has to come after the channels are filled, because the reversed copy is made from them.
    sample->prepareReversed();
    return sample;
}

void setTune (PindrelProcessor& p, int row, float semitones)
{
    p.setParameterPlain (PindrelProcessor::getRowParameterId (row, "tune"), semitones);
}
} // namespace

TEST (RootNotes, NoteNames)
{
    const std::pair<int, const char*> cases[] = { { 0, "C" },
                                                  { 1, "C#" },
                                                  { 9, "A" },
                                                  { 11, "B" },
                                                  { 12, "C" },
                                                  { 25, "C#" },
                                                  { 57, "A" },
                                                  { -1, "B" },
                                                  { -12, "C" },
                                                  { -13, "B" },
                                                  { std::numeric_limits<int>::min(), "E" } };
    for (const auto& [note, name] : cases)
        EXPECT_EQ (noteName (note), name) << note;
}

TEST (RootNotes, DetectedRootAndPlayedRoot)
{
    PindrelProcessor p;
    ASSERT_TRUE (p.loadRowSample (8, toneFile ("Sub A1.wav", 55.0)));
    // 55 Hz lies three octaves below A at 440 Hz (note 69), so 69 - 36 = 33.
    EXPECT_NEAR (p.detectRootNote (8), 33.0f, 0.02f);
    EXPECT_FALSE (p.isRootNoteBestGuess (8));
    EXPECT_EQ (p.manualRootNote (8), -1);

    setTune (p, 8, 3.5f);
    EXPECT_NEAR (p.playedRootNote (8), 36.5f, 0.02f);

    // A sound without a clear pitch has no root, whatever the tune.
    std::vector<float> noise (48000);
    juce::Random random (5);
    // The frame index comes from the address of s inside the vector, so the loop must bind by
    // reference.
    for (auto& s : noise)
        s = (random.nextFloat() * 2.0f - 1.0f) * std::exp (-(float) (&s - noise.data()) / 4000.0f);
    const auto hit = rootFolder().getChildFile ("Noise Hit.wav");
    ASSERT_TRUE (writeWav (hit, noise, 48000.0));
    ASSERT_TRUE (p.loadRowSample (1, hit));
    setTune (p, 1, 5.0f);
    EXPECT_EQ (p.detectRootNote (1), -1.0f);
    EXPECT_EQ (p.playedRootNote (1), -1.0f);
    EXPECT_FALSE (p.isRootNoteBestGuess (1));

    for (const int row : { -1, 12 })
    {
        EXPECT_EQ (p.detectRootNote (row), -1.0f);
        EXPECT_EQ (p.playedRootNote (row), -1.0f);
        EXPECT_FALSE (p.isRootNoteBestGuess (row));
        EXPECT_EQ (p.manualRootNote (row), -1);
    }
}

TEST (RootNotes, CacheFollowsTheSampleObject)
{
    PindrelProcessor p;
    p.sampler.setRowSample (3, toneSample (110.0, "a"));
    EXPECT_NEAR (p.detectRootNote (3), 45.0f, 0.01f);

    // Release the first sample completely, so that the next one may well take its address.
    p.sampler.retired.clear();
    // Source, rate and length equal those of the first sample, so a cache keyed on them, or on the
    // bare address, could still answer 45.
    p.sampler.setRowSample (3, toneSample (220.0, "a"));
    p.sampler.retired.clear();
    EXPECT_NEAR (p.detectRootNote (3), 57.0f, 0.01f);
    p.sampler.setRowSample (3, toneSample (440.0, "a"));
    EXPECT_NEAR (p.detectRootNote (3), 69.0f, 0.01f);
}

TEST (RootNotes, ManualRootFollowsTheSampleSource)
{
    PindrelProcessor p;
    const auto file = toneFile ("Bass.wav", 110.0);
    ASSERT_TRUE (p.loadRowSample (0, file));

    p.setManualRootNote (0, 9);
    EXPECT_EQ (p.manualRootNote (0), 9);
    EXPECT_EQ (p.detectRootNote (0), 57.0f); // pitch class 9 in the octave from C3
    EXPECT_FALSE (p.isRootNoteBestGuess (0));
    setTune (p, 0, 2.0f);
    EXPECT_EQ (p.playedRootNote (0), 59.0f);

    // The same file loaded again keeps it; a kit sound hides it; the file brings it back.
    ASSERT_TRUE (p.loadRowSample (0, file));
    EXPECT_EQ (p.manualRootNote (0), 9);
    p.setBuiltInKit (1);
    EXPECT_EQ (p.manualRootNote (0), -1);
    EXPECT_NE (p.detectRootNote (0), 57.0f);
    // The stored value survives the kit sound; manualRootNote hides it because the row's source no
    // longer matches manualRootSource.
    EXPECT_EQ (p.manualRoot[0], 9);
    ASSERT_TRUE (p.loadRowSample (0, file));
    EXPECT_EQ (p.manualRootNote (0), 9);

    // Setting clamps to the pitch classes; a negative one clears it.
    const std::pair<int, int> cases[] = { { 15, 11 }, { 0, 0 }, { -4, -1 }, { 4, 4 }, { -1, -1 } };
    // The list must end on a cleared root, since the detected one is read after the loop.
    for (const auto& [set, expected] : cases)
    {
        p.setManualRootNote (0, set);
        EXPECT_EQ (p.manualRootNote (0), expected) << set;
        EXPECT_EQ (p.manualRoot[0], expected) << set;
        EXPECT_EQ (p.manualRootSource[0], expected >= 0 ? file.getFullPathName() : juce::String()) << set;
    }
    // The tune of 2 is still set, yet the result is 45 and not 47: only playedRootNote adds it.
    EXPECT_NEAR (p.detectRootNote (0), 45.0f, 0.01f); // back to the detected root

    p.setManualRootNote (12, 3);
    p.setManualRootNote (-1, 3);
    EXPECT_EQ (p.manualRootNote (12), -1);
}
