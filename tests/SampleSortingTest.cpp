#include "AnalysisFixtures.h"

#include "engine/PindrelProcessor.h"
#include "sounds/SampleSorting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace analysis_fixtures;

namespace
{
juce::File freshFolder (const juce::String& name)
{
    auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("sorting").getChildFile (name);
    dir.deleteRecursively();
    dir.createDirectory();
    return dir;
}

// A short readable WAV at the given place, its folders made on the way.
juce::File sampleAt (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (writeWav (file, std::vector<float> (4800, 0.1f), 48000.0));
    return file;
}

// HOME pointed elsewhere for the life of the object.
struct ScopedHome
{
    explicit ScopedHome (const juce::File& home)
        : previous (std::getenv ("HOME"))
    {
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome() { setenv ("HOME", previous.toRawUTF8(), 1); }
    juce::String previous;
};
} // namespace

TEST (SampleSorting, KeywordTable)
{
    const std::pair<const char*, int> cases[] = {
        { "OpenHat_01", 5 },     // step 1: open hat 01, joined openhat01
        { "hat open", 5 },       // step 1 on the joined form
        { "OH 3", 5 },           // step 2
        { "open hh", 5 },        // step 1: joined openhh
        { "Open_Tight_Hat", 5 }, // step 3: the word open and a hat
        { "HH Closed", 4 },      // step 5 through the word hh; hhclosed has no hat
        { "chat", 4 },           // step 4: contains hat
        { "closed", 4 },         { "CH", 4 },          { "Tambourine Loop", 6 }, { "ShakerLoop", 6 },
        { "snap", 2 },           { "CP 2", 2 },        { "Rim Snare", 3 },                    // step 9 before step 10
        { "sidestick", 3 },      { "Snare Tight", 1 }, { "SD-01", 1 },           { "BD", 0 }, // word bd
        { "KickDrum", 0 },       { "Bass Drum", 0 },                                          // joined bassdrum
        { "bdrum", -1 },                                                                      // no word bd
        { "Cowbell", 7 },        { "Low Tom", 7 },     { "tomato", -1 },                      // "tom" must be a whole word
        { "Cymbal Crash", -1 },  { "", -1 },           { "rimShot", 3 },                      // camelCase split
        { "SNAREkick", 1 },                                                                   // no split after capitals
    };
    for (const auto& [name, row] : cases)
        EXPECT_EQ (rowForSampleName (name), row) << name;
}

TEST (SampleSorting, FolderNamesWhenTheFileNameSaysNothing)
{
    const auto root = freshFolder ("folders");
    const auto inKicks = root.getChildFile ("Drums/Kicks/loop.wav");
    const auto inSamples = root.getChildFile ("Drums/Samples/loop.wav");
    const auto deeper = root.getChildFile ("Snares/Kit A/Dry/hit 1.wav");
    for (const auto& f : { inKicks, inSamples, deeper })
        sampleAt (f);

    EXPECT_EQ (rowForSampleFile (inKicks), 0);
    EXPECT_EQ (rowForSampleFile (inSamples), -1); // the walk stops at a folder named samples
    EXPECT_EQ (rowForSampleFile (deeper), 1);
    EXPECT_EQ (rowForSampleFile (root.getChildFile ("Drums/Kicks/Snare 2.wav")), 1); // the file name first

    // A dropped folder is read, its parents are not.
    EXPECT_EQ (rowForSampleFile (deeper, root.getChildFile ("Snares/Kit A")), -1);
    EXPECT_EQ (rowForSampleFile (deeper, root.getChildFile ("Snares")), 1);
}

TEST (SampleSorting, HomeFolderAndAboveAreNeverRead)
{
    // A home folder whose name holds a keyword ("bell"), below a folder named like a row.
    const auto home = freshFolder ("Kicks").getChildFile ("bella");
    const auto direct = sampleAt (home.getChildFile ("loop.wav"));
    const auto below = sampleAt (home.getChildFile ("Music/Claps/loop.wav"));
    const auto neutral = sampleAt (home.getChildFile ("Music/Loops/loop.wav"));

    const ScopedHome scoped (home);
    EXPECT_EQ (rowForSampleFile (direct), -1);
    EXPECT_EQ (rowForSampleFile (below), 2);
    EXPECT_EQ (rowForSampleFile (neutral), -1);

    // Reached through a link to the home folder as well.
    const auto link = home.getParentDirectory().getChildFile ("home-link");
    link.deleteFile();
    ASSERT_EQ (symlink (home.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (rowForSampleFile (link.getChildFile ("Music/Loops/loop.wav")), -1);
}

TEST (SampleSorting, DroppedFolderOfMixedNames)
{
    const auto dropped = freshFolder ("Garage Kit");
    sampleAt (dropped.getChildFile ("Kick 2.wav"));
    sampleAt (dropped.getChildFile ("KICK 1.WAV")); // upper-case extension counts
    sampleAt (dropped.getChildFile ("Snare Tight.wav"));
    sampleAt (dropped.getChildFile ("hh closed.wav"));
    sampleAt (dropped.getChildFile ("pad.wav"));
    sampleAt (dropped.getChildFile ("Claps/verb tail.wav")); // row from the subfolder
    sampleAt (dropped.getChildFile ("Loops/break.wav"));     // no row: the walk stops at the dropped folder
    sampleAt (dropped.getChildFile (".trash/Rim.wav"));      // hidden folders are not searched
    ASSERT_TRUE (dropped.getChildFile ("Open Hat.txt").replaceWithText ("not audio"));
    ASSERT_TRUE (dropped.getChildFile ("Shaker.wav").replaceWithText ("not audio")); // unreadable: skipped
    // A link back up the tree is followed once, not forever.
    ASSERT_EQ (
        symlink (dropped.getFullPathName().toRawUTF8(), dropped.getChildFile ("Loops/again").getFullPathName().toRawUTF8()), 0);

    // A separate file dropped with the folder; a missing path is skipped.
    const auto single = sampleAt (freshFolder ("single").getChildFile ("Perc Shot.wav"));

    PindrelProcessor p;
    const auto before = p.sampler.getRowSample (5);
    const auto result = p.loadKitFromFiles ({ dropped.getFullPathName(), single.getFullPathName(),
                                              dropped.getChildFile ("missing.wav").getFullPathName(), "relative/kick.wav" });

    EXPECT_EQ (result.loaded, juce::StringArray ({ "Clap: verb tail", "Closed Hat: hh closed", "Kick: KICK 1",
                                                   "Snare: Snare Tight", "Perc: Perc Shot" }));
    EXPECT_EQ (result.unrecognised, juce::StringArray ({ "break.wav", "pad.wav" }));
    EXPECT_EQ (p.sampler.getRowSample (0)->source, dropped.getChildFile ("KICK 1.WAV").getFullPathName());
    EXPECT_EQ (p.sampler.getRowSample (5), before); // no file for Open Hat
    EXPECT_TRUE (p.sampler.getRowSample (6)->source.startsWith ("builtin:"));
}

TEST (SampleSorting, FolderDroppedWithItsOwnSubfolder)
{
    const auto kicks = freshFolder ("Kicks");
    const auto hard = kicks.getChildFile ("Hard");
    sampleAt (hard.getChildFile ("01.wav"));

    // The outer folder's name sorts the file whichever way round the two were dropped.
    for (const auto& order : { juce::StringArray { kicks.getFullPathName(), hard.getFullPathName() },
                               juce::StringArray { hard.getFullPathName(), kicks.getFullPathName() } })
    {
        PindrelProcessor p;
        const auto result = p.loadKitFromFiles (order);
        EXPECT_EQ (result.loaded, juce::StringArray ({ "Kick: 01" })) << order.joinIntoString (" | ");
        EXPECT_TRUE (result.unrecognised.isEmpty());
    }
}

TEST (SampleSorting, FilesDroppedDirectly)
{
    const auto dir = freshFolder ("direct");
    const auto kickB = sampleAt (dir.getChildFile ("b kick.wav"));
    const auto kickA = sampleAt (dir.getChildFile ("A Kick.wav"));
    const auto notes = dir.getChildFile ("snare notes.txt");
    ASSERT_TRUE (notes.replaceWithText ("text"));
    const auto drone = dir.getChildFile ("drone.txt");
    ASSERT_TRUE (drone.replaceWithText ("text"));

    PindrelProcessor p;
    const auto snareBefore = p.sampler.getRowSample (1);
    const auto result = p.loadKitFromFiles (
        { kickB.getFullPathName(), kickA.getFullPathName(), notes.getFullPathName(), drone.getFullPathName() });
    EXPECT_EQ (result.loaded, juce::StringArray ({ "Kick: A Kick" })); // the first in path order, case ignored
    EXPECT_EQ (result.unrecognised, juce::StringArray ({ "drone.txt" }));
    EXPECT_EQ (p.sampler.getRowSample (1), snareBefore); // an unreadable file changes nothing
}

TEST (SampleSorting, WalkIsBounded)
{
    const auto root = freshFolder ("bounded");

    // Deeper than the walk goes.
    auto deep = root.getChildFile ("deep");
    for (int i = 0; i < 14; ++i)
        deep = deep.getChildFile ("d" + juce::String (i));
    sampleAt (deep.getChildFile ("Kick.wav"));
    sampleAt (root.getChildFile ("deep/d0/Snare.wav"));

    PindrelProcessor p;
    auto result = p.loadKitFromFiles ({ root.getChildFile ("deep").getFullPathName() });
    EXPECT_EQ (result.loaded, juce::StringArray ({ "Snare: Snare" }));

    // Once more than 500 files are collected the folder's search stops and each further folder
    // adds at most one file.
    const auto many = root.getChildFile ("many");
    many.createDirectory();
    for (int i = 0; i < 520; ++i)
        ASSERT_TRUE (many.getChildFile ("loop " + juce::String (i).paddedLeft ('0', 3) + ".wav").create());
    const auto more = root.getChildFile ("more");
    for (const char* name : { "x1.wav", "x2.wav", "x3.wav" })
        ASSERT_TRUE (more.getChildFile (name).create());
    result = p.loadKitFromFiles ({ many.getFullPathName(), more.getFullPathName() });
    EXPECT_EQ (result.unrecognised.size(), 502);
    EXPECT_EQ (result.unrecognised[500], "loop 500.wav");
    EXPECT_EQ (result.unrecognised[501], "x1.wav");
}
