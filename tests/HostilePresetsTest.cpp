// Hostile preset names, folders and folder entries.

#include "engine/PindrelProcessor.h"
#include "sounds/Presets.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using juce::File;
using juce::String;

namespace
{
class HostilePresets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("hostile-presets", "", false);
        ASSERT_TRUE (root.createDirectory().wasOk());
        setPresetsFolderSettingFiles (
            { root.getChildFile ("user/presets-folder.txt"), root.getChildFile ("common/presets-folder.txt") });
        folder = root.getChildFile ("Presets");
        ASSERT_EQ (setPresetsFolder (folder), String());
    }

    void TearDown() override
    {
        setPresetsFolderSettingFiles (PresetsFolderSettingFiles::standard());
        root.deleteRecursively();
    }

    File root, folder;
};
} // namespace

// The file system bounds names in bytes: 60 four-byte characters are saved under a name whose
// temporary sibling still fits.
TEST_F (HostilePresets, NameRuleBoundsTheBytes)
{
    const auto drum = String::charToString (0x1f941);
    const auto name = presetNameFromText (String::repeatedString (drum, 60));
    EXPECT_EQ (name, String::repeatedString (drum, 50));

    // Cut at the bytes, which the user cannot foresee, the save dialog says so (the rule tells);
    // cut at 60 characters, as the rule says, it does not.
    EXPECT_TRUE (presetNameIsCutToBytes (String::repeatedString (drum, 60)));
    EXPECT_FALSE (presetNameIsCutToBytes (String::repeatedString (String::charToString (0xe9), 80)));
    EXPECT_FALSE (presetNameIsCutToBytes (String::repeatedString (drum, 50)));
    PindrelProcessor p;
    EXPECT_EQ (p.savePreset (String::repeatedString (drum, 60), folder), String());
    EXPECT_EQ (p.presetName, name);
    EXPECT_EQ (p.savePreset (String::repeatedString (String::charToString (0xe9), 80), folder), String());
    EXPECT_EQ (p.savePreset (String::repeatedString (drum, 50), folder), String());
    const auto file = folder.getChildFile (name + ".pindrel");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (p.loadPreset (file), String());
    EXPECT_EQ (presetNameFromText (String::repeatedString ("a", 80)), String::repeatedString ("a", 60));
}

// The setting is read back trimmed, so the setter uses the trimmed folder.
TEST_F (HostilePresets, FolderWithTrailingBlankIsTheOneReadBack)
{
    const auto chosen = root.getFullPathName() + "/Other ";
    ASSERT_EQ (setPresetsFolder (File (chosen)), String());
    EXPECT_EQ (presetsFolder(), root.getChildFile ("Other"));
    EXPECT_TRUE (root.getChildFile ("Other").isDirectory());
    EXPECT_FALSE (File (chosen).exists());
}

// Stepping gets past entries that do not load and says so.
TEST_F (HostilePresets, SteppingSkipsEntriesThatDoNotLoad)
{
    PindrelProcessor p;
    ASSERT_EQ (p.savePreset ("A", folder), String());
    ASSERT_EQ (p.savePreset ("E", folder), String());
    ASSERT_EQ (::mkfifo (folder.getChildFile ("B.pindrel").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", folder.getChildFile ("C.pindrel").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (folder.getChildFile ("D.pindrel").replaceWithText ("<Pindrel"));

    ASSERT_EQ (p.loadPreset (folder.getChildFile ("A.pindrel")), String());
    const auto message = p.stepPreset (1);
    EXPECT_EQ (p.presetName, "E");
    EXPECT_EQ (message, "Skipped 3 files that aren't Pindrel presets.");

    EXPECT_EQ (p.stepPreset (1), String());
    EXPECT_EQ (p.presetName, "A");
    EXPECT_EQ (p.stepPreset (-1), String());
    EXPECT_EQ (p.presetName, "E");
    EXPECT_EQ (p.stepPreset (-1), "Skipped 3 files that aren't Pindrel presets.");
    EXPECT_EQ (p.presetName, "A");

    // Nothing else loads: the walk stops back at the current preset.
    folder.getChildFile ("E.pindrel").replaceWithText ("junk");
    EXPECT_EQ (p.stepPreset (1), "No other preset in " + folder.getFullPathName() + " loads.");
    EXPECT_EQ (p.presetName, "A");
}
