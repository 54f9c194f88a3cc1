/*
 * Runs the preset code against real files in a temporary tree and checks both what the calls
 * return and what ends up on disk. The fixture points the process-wide setting files into that
 * tree, so the presets folder that every processor and free function looks up lies there too.
 * Saving, loading and folder calls answer with an empty string on success and otherwise with the
 * message for the user, which the tests compare word for word. Other tests cover the order of
 * listings, stepping, the search for the current preset's file, moving between folders and hearted
 * presets.
 */
#include "engine/PindrelProcessor.h"
#include "sounds/BuiltInFeels.h"
#include "sounds/Presets.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using juce::File;
using juce::String;

namespace
{
// A private tree per test: setting files under root/user and root/common, presets in root/Presets.
class PresetFiles : public ::testing::Test
{
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs, so the setting files are
    // put back in either case.
    void SetUp() override
    {
        root = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("presets-test", "", false);
        ASSERT_TRUE (root.createDirectory().wasOk());
        settings = { root.getChildFile ("user/presets-folder.txt"), root.getChildFile ("common/presets-folder.txt") };
        // Has to come before setPresetsFolder(), which writes the per-user setting file: in the
        // other order a test run would overwrite the real user's setting.
        setPresetsFolderSettingFiles (settings);
        folder = root.getChildFile ("Presets");
        ASSERT_EQ (setPresetsFolder (folder), String());
    }

    void TearDown() override
    {
        // The setting files are shared by the whole process. Without this, later tests would look
        // for settings in a tree that has been deleted.
        setPresetsFolderSettingFiles (PresetsFolderSettingFiles::standard());
        root.deleteRecursively();
    }

    // Makes missing parent folders, so touching "Stuck.pindrel/inside" leaves a folder named like
    // a preset. The default text is enough wherever only names and places matter, but it does not
    // load as a preset. Returning the file lets a call be chained into getChildFile(), which gives
    // paths that run through a regular file.
    static File touch (const File& file, const String& text = "x")
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    // Takes its arguments in the order of symlink(): what is pointed to, then the link. A failed
    // ASSERT leaves just this helper, and the calling test goes on with the failure recorded.
    static void link (const File& target, const File& linkFile)
    {
        linkFile.getParentDirectory().createDirectory();
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), linkFile.getFullPathName().toRawUTF8()), 0);
    }

    // Keeps the order of the files, so comparing the result checks the sorting as well as the
    // contents.
    static juce::StringArray names (const juce::Array<File>& files)
    {
        juce::StringArray result;
        for (const auto& f : files)
            result.add (f.getFileName());
        return result;
    }

    File root, folder;
    PresetsFolderSettingFiles settings;
};

const String notAPreset = " isn't a Pindrel preset";

// Reads the value from the saved file and not from a processor, which shows what was really
// written. -1 stands for a file that can't be parsed or has no such parameter; no test here saves
// a swing below 63.
float swingIn (const File& preset)
{
    const auto xml = juce::parseXML (preset.loadFileAsString());
    if (xml != nullptr)
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == "swing")
                return (float) param->getDoubleAttribute ("value");
    return -1.0f;
}
} // namespace

//==============================================================================
TEST_F (PresetFiles, NewerSettingFileWins)
{
    const File userFolder = root.getChildFile ("Mine"), sharedFolder = root.getChildFile ("Shared");
    touch (settings.perUser, userFolder.getFullPathName());
    touch (settings.allUsers, "  " + sharedFolder.getFullPathName() + "\n");
    // One fixed time with explicit offsets: files written moments apart could carry the same time
    // stamp, and the order would then be chance.
    const auto now = juce::Time::getCurrentTime();

    settings.perUser.setLastModificationTime (now - juce::RelativeTime::minutes (2));
    settings.allUsers.setLastModificationTime (now - juce::RelativeTime::minutes (1));
    EXPECT_EQ (presetsFolder(), sharedFolder);

    settings.perUser.setLastModificationTime (now);
    EXPECT_EQ (presetsFolder(), userFolder);

    settings.allUsers.setLastModificationTime (now); // equal times take the per-user one
    EXPECT_EQ (presetsFolder(), userFolder);

    // A relative path or blanks are ignored; with neither, the documents folder's default.
    touch (settings.perUser, "relative/Presets");
    // The rewritten per-user file is at least as new as the shared one and would win by time. Its
    // content is unusable, so it has to drop out before the times are compared.
    EXPECT_EQ (readPresetsFolderSetting (settings.perUser), String());
    EXPECT_EQ (presetsFolder(), sharedFolder);
    touch (settings.allUsers, "   ");
    EXPECT_EQ (presetsFolder(),
               File::getSpecialLocation (File::userDocumentsDirectory).getChildFile ("Nemorra Audio/Pindrel/Presets"));
    // A folder and a device are no setting files. /dev/zero has no end, so reading it to the end
    // would never return.
    EXPECT_EQ (readPresetsFolderSetting (root), String());
    EXPECT_EQ (readPresetsFolderSetting (File ("/dev/zero")), String());
}

TEST_F (PresetFiles, SetPresetsFolderWritesOrRefuses)
{
    const auto chosen = root.getChildFile ("New/Deep/Presets");
    EXPECT_EQ (setPresetsFolder (chosen), String());
    EXPECT_TRUE (chosen.isDirectory());
    EXPECT_EQ (settings.perUser.loadFileAsString(), chosen.getFullPathName()); // no line end
    // Counting the files shows that writing the setting leaves no temporary file beside it.
    EXPECT_EQ (settings.perUser.getParentDirectory().getNumberOfChildFiles (File::findFiles), 1);
    EXPECT_EQ (presetsFolder(), chosen);

    // A regular file where the folder must go.
    const auto blocked = touch (root.getChildFile ("blocker")).getChildFile ("Presets");
    // The folder is tried before the setting is written, so after a refusal the setting still
    // names the last folder that worked.
    EXPECT_EQ (setPresetsFolder (blocked), "Can't save presets in " + blocked.getFullPathName());
    EXPECT_EQ (settings.perUser.loadFileAsString(), chosen.getFullPathName());

    // A regular file where the setting's folder must go.
    setPresetsFolderSettingFiles ({ touch (root.getChildFile ("nodir")).getChildFile ("presets-folder.txt"), {} });
    // The chosen folder exists since the first step, which leaves the setting file as the one
    // thing that can fail here.
    EXPECT_EQ (setPresetsFolder (chosen), "Couldn't save the setting in " + presetsFolderSettingFile().getFullPathName());
}

TEST_F (PresetFiles, NameRules)
{
    const String sixty = String::repeatedString ("abcdefghij", 6);
    struct Case
    {
        String typed, fileName;
    };
    // Forbidden characters are dropped, not replaced, and 60 characters are kept: the second name
    // has 60 + 10 + 10 = 80 and loses its last 20. In the last case the 'y' lies beyond the cut,
    // leaving "x" and a run of blanks, so blanks must be trimmed after cutting too.
    const Case saved[] = {
        { "  My/Beat?  ", "MyBeat.pindrel" },
        { sixty + "klmnopqrst" + "uvwxyz1234", sixty + ".pindrel" },
        { "a\"#@,;:<>*^|\\b", "ab.pindrel" },
        { "  x" + String::repeatedString (" ", 70) + "y", "x.pindrel" }, // cut inside the blanks
    };
    PindrelProcessor p;
    for (const auto& c : saved)
    {
        EXPECT_EQ (p.savePreset (c.typed, {}), String()) << c.typed;
        EXPECT_TRUE (folder.getChildFile (c.fileName).existsAsFile()) << c.fileName;
        EXPECT_EQ (p.presetName + ".pindrel", c.fileName);
    }

    // Nothing usable is left of these. "/../" loses its slashes and becomes "..", which must be
    // refused as well, since it would name the parent folder.
    for (const String typed : { "?", "", "   ", "..", ".", "/../" })
    {
        EXPECT_EQ (p.savePreset (typed, {}), "Type a name for the preset") << typed;
        EXPECT_EQ (createPresetFolder (typed), "Type a name for the folder") << typed;
    }
    // The refused saves have left the name of the last successful one in place.
    EXPECT_EQ (p.presetName, "x");

    // A name starting with '~' is a name like any other, not a path from the home folder.
    EXPECT_EQ (p.savePreset ("~chill", {}), String());
    // JUCE takes a path starting with '~' as absolute, so getChildFile ("~chill.pindrel") would
    // leave the folder. The "./" in front keeps it a child.
    EXPECT_TRUE (folder.getChildFile ("./~chill.pindrel").existsAsFile());
    EXPECT_EQ (p.presetFile, folder.getFullPathName() + "/~chill.pindrel");
    EXPECT_EQ (createPresetFolder ("~x"), String());
    EXPECT_TRUE (folder.getChildFile ("./~x").isDirectory());

    // The slash is dropped like any forbidden character: the result is one folder, not "Side"
    // inside "Dark".
    EXPECT_EQ (createPresetFolder (" Dark/Side "), String());
    EXPECT_TRUE (folder.getChildFile ("DarkSide").isDirectory());
    EXPECT_EQ (createPresetFolder ("DarkSide"), String()); // existing folder
    // An existing folder of that name counts as success, an existing regular file does not.
    touch (folder.getChildFile ("Taken"));
    EXPECT_EQ (createPresetFolder ("Taken"), "Couldn't create " + folder.getChildFile ("Taken").getFullPathName());
    const auto parent = root.getChildFile ("Elsewhere");
    // The parent doesn't exist yet and is made along the way.
    EXPECT_EQ (createPresetFolder ("Sub", parent), String());
    EXPECT_TRUE (parent.getChildFile ("Sub").isDirectory());
}

TEST_F (PresetFiles, SaveWritesAndReplaces)
{
    PindrelProcessor p;
    p.setParameterPlain ("swing", 63.0f);
    ASSERT_EQ (p.savePreset ("Night Bus", {}), String());
    const auto file = folder.getChildFile ("Night Bus.pindrel");
    EXPECT_EQ (p.presetName, "Night Bus");
    EXPECT_EQ (p.presetFile, file.getFullPathName());

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains ("\r\n"));
    // With each CR LF pair taken out, a line feed that remains would be one without its carriage
    // return.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Pindrel");
    EXPECT_EQ (xml->getStringAttribute ("pindrelPreset"), "1");
    ASSERT_NE (xml->getChildByName ("PindrelData"), nullptr);
    EXPECT_EQ (xml->getChildByName ("PindrelData")->getStringAttribute ("preset"), "Night Bus");
    EXPECT_EQ (xml->getChildByName ("PindrelData")->getChildByName ("Slots"), nullptr); // short form

    p.setParameterPlain ("swing", 70.0f);
    ASSERT_EQ (p.savePreset ("Night Bus", {}), String());
    EXPECT_EQ (listPresets().size(), 1); // replaced, no temporary left
    EXPECT_FLOAT_EQ (swingIn (file), 70.0f);

    // A failed write puts the name and file back.
    const auto sub = folder.getChildFile ("Sub");
    // A folder that isn't empty sits where the preset file must go, so the file can't be put in
    // place although its parent folder is usable.
    touch (sub.getChildFile ("Stuck.pindrel/inside"));
    EXPECT_EQ (p.savePreset ("Stuck", sub), "Couldn't write the preset file in " + sub.getFullPathName());
    EXPECT_EQ (p.presetName, "Night Bus");
    EXPECT_EQ (p.presetFile, file.getFullPathName());

    // Here the failure comes one step earlier, when making the folder, and has its own message.
    const auto blocked = touch (root.getChildFile ("blocker")).getChildFile ("Sub");
    EXPECT_EQ (p.savePreset ("Fine", blocked), "Couldn't create " + blocked.getFullPathName());
    EXPECT_EQ (p.presetName, "Night Bus");
}

TEST_F (PresetFiles, LoadRestoresAndMendsSamplePaths)
{
    PindrelProcessor p;
    p.setParameterPlain ("swing", 66.0f);
    p.rowMuted[2] = true;
    ASSERT_EQ (p.savePreset ("Keep", {}), String());
    const auto file = folder.getChildFile ("Keep.pindrel");

    // A network sample path, and values out of range: the reader's clamps apply.
    auto xml = juce::parseXML (file.loadFileAsString());
    auto* data = xml->getChildByName ("PindrelData");
    // Each edit aims at one limit on reading: 9 bars become 4, a gain of 7.5 becomes 1.5 and a
    // density of 1.0e9 becomes 100. The child elements of the data stand in row order, so child 4
    // sets the gain of row 4.
    data->setAttribute ("bars", 9);
    data->getChildElement (0)->setAttribute ("sample", "//server/share/kick.wav");
    data->getChildElement (1)->setAttribute ("sample", "\\\\server\\share\\snare.wav");
    data->getChildElement (4)->setAttribute ("gain", 7.5);
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == "density")
            param->setAttribute ("value", 1.0e9);
    const auto edited = folder.getChildFile ("Edited.pindrel");
    ASSERT_TRUE (xml->writeTo (edited));

    // A second processor, so that the values found after loading can't be left over from the one
    // that saved.
    PindrelProcessor q;
    q.presetName = "Other";
    EXPECT_EQ (q.loadPreset (file), String());
    EXPECT_FLOAT_EQ (q.getParameterValue ("swing"), 66.0f);
    EXPECT_TRUE (q.rowMuted[2]);
    EXPECT_EQ (q.presetName, "Keep");
    EXPECT_EQ (q.presetFile, file.getFullPathName());

    EXPECT_EQ (q.loadPreset (edited), String());
    EXPECT_EQ (q.pattern.bars, 4);
    EXPECT_FLOAT_EQ (q.sampler.rowGain[4].load(), 1.5f);
    EXPECT_FLOAT_EQ (q.getParameterValue ("density"), 100.0f);
    // Both spellings of a network path, with slashes and with backslashes, are replaced by a
    // built-in sample, so the rows still have something to play.
    for (int r : { 0, 1 })
    {
        ASSERT_NE (q.sampler.getRowSample (r), nullptr);
        EXPECT_TRUE (q.sampler.getRowSample (r)->source.startsWith ("builtin:")) << q.sampler.getRowSample (r)->source;
    }
    // The marker belongs to preset files; loading one must not carry it into the state the
    // processor writes itself.
    EXPECT_FALSE (q.writeState (false).hasProperty ("pindrelPreset"));
}

TEST_F (PresetFiles, LoadRefusesWhatIsNoPreset)
{
    struct Case
    {
        const char* fileName;
        String text;
    };
    // 100000 open elements, none of them closed: a parser that recurses for each level without a
    // limit could run out of stack.
    const auto deep = String::repeatedString ("<Pindrel>", 100000);
    // Each text breaks one condition: no XML, a wrong root element, no data element, a document
    // type that points to an endless device, an entity that contains itself, extreme nesting, and
    // sheer size. The last is well formed and has the right elements, but its name is 4 << 20 =
    // 4194304 letters long.
    const Case cases[] = {
        { "plain.pindrel", "just some words" },
        { "other.pindrel", "<?xml version=\"1.0\"?><Other><PindrelData/></Other>" },
        { "nodata.pindrel", "<Pindrel><PARAM id=\"swing\" value=\"70\"/></Pindrel>" },
        { "zero.pindrel", "<?xml version=\"1.0\"?>\n<!DOCTYPE Pindrel SYSTEM \"/dev/zero\">\n<Pindrel><PindrelData/></Pindrel>" },
        { "entity.pindrel", "<!DOCTYPE Pindrel [<!ENTITY x \"<a>&x;</a>\">]><Pindrel><PindrelData/>&x;</Pindrel>" },
        { "deep.pindrel", deep + "<PindrelData/>" },
        { "huge.pindrel", "<Pindrel><PindrelData preset=\"" + String::repeatedString ("a", 4 << 20) + "\"/></Pindrel>" },
    };

    PindrelProcessor p;
    p.presetName = "Before";
    // Comparing the whole state as text also catches a load that changes a few values before it
    // gives up.
    const auto before = p.stateAsXmlText();
    auto refuses = [&] (const File& file) {
        EXPECT_EQ (p.loadPreset (file), file.getFileName() + notAPreset);
        EXPECT_EQ (p.stateAsXmlText(), before);
        EXPECT_EQ (p.presetName, "Before");
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        refuses (touch (folder.getChildFile (c.fileName), c.text));
    }

    // Text that is not well-formed UTF-8: a four-byte lead without its continuation bytes.
    {
        SCOPED_TRACE ("malformed.pindrel");
        const auto file = folder.getChildFile ("malformed.pindrel");
        // Written as raw bytes because a String is meant to hold valid text. A hex escape takes in
        // all hex digits that follow, so \xf0 must not be followed directly by a digit or a letter
        // from a to f.
        const char bytes[] = "<Pindrel><PindrelData preset=\"\xf0\"/></Pindrel>";
        // The size of the array counts the closing zero, which must not get into the file.
        file.replaceWithData (bytes, sizeof (bytes) - 1);
        refuses (file);
    }

    // Not regular files: a folder, a missing file, a device, a FIFO (opening one must not block).
    refuses (folder);
    refuses (folder.getChildFile ("missing.pindrel"));
    refuses (File ("/dev/zero"));
    const auto fifo = folder.getChildFile ("fifo.pindrel");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    refuses (fifo);
}

TEST_F (PresetFiles, StepsThroughPresetsAndFeels)
{
    PindrelProcessor p;
    for (const char* name : { "Beat 10", "Beat 9", "Alpha" })
        ASSERT_EQ (p.savePreset (name, {}), String());
    // Numbers inside names compare by value: plain text order would put "Beat 10" before "Beat 9".
    EXPECT_EQ (names (listPresets()), juce::StringArray ({ "Alpha.pindrel", "Beat 9.pindrel", "Beat 10.pindrel" }));

    // Alpha, saved last, is current: back wraps to the end of the folder.
    p.stepPreset (-1);
    EXPECT_EQ (p.presetName, "Beat 10");
    p.stepPreset (1);
    EXPECT_EQ (p.presetName, "Alpha");
    p.stepPreset (1);
    EXPECT_EQ (p.presetName, "Beat 9");

    // A feel's name: on through the table, wrapping at both ends.
    p.applyFeel (3);
    p.stepPreset (1);
    EXPECT_EQ (p.presetName, builtInFeels()[4].name);
    p.applyFeel (0);
    p.stepPreset (-1);
    EXPECT_EQ (p.presetName, builtInFeels()[12].name);

    // Neither a file nor a feel.
    for (auto [delta, feel] : { std::pair { -1, 12 }, std::pair { 1, 0 } })
    {
        p.presetName = "Lost";
        p.presetFile.clear();
        p.stepPreset (delta);
        EXPECT_EQ (p.presetName, builtInFeels()[(size_t) feel].name);
    }
}

TEST_F (PresetFiles, CurrentPresetFileSearchesOnceAndStaysInside)
{
    PindrelProcessor p;
    const auto deep = folder.getChildFile ("A/B/Found.pindrel");
    touch (deep);
    p.presetName = "Found";
    EXPECT_EQ (p.currentPresetFile(), deep.getFullPathName());

    // A miss is remembered until the name or the folder changes.
    p.presetName = "Later";
    EXPECT_EQ (p.currentPresetFile(), String());
    const auto later = touch (folder.getChildFile ("Later.pindrel"));
    // Moves the stored time back instead of waiting. The file exists by now, yet the answer stays
    // empty, because age alone doesn't end a remembered miss.
    p.presetFileCacheTime -= 10000; // well past the two seconds a found file is trusted
    EXPECT_EQ (p.currentPresetFile(), String());
    // Asking for another name replaces what was remembered, so the next question for "Later"
    // searches the disk again.
    p.presetName = "Found";
    EXPECT_EQ (p.currentPresetFile(), deep.getFullPathName());
    p.presetName = "Later";
    EXPECT_EQ (p.currentPresetFile(), later.getFullPathName());

    const auto moved = root.getChildFile ("Moved");
    ASSERT_EQ (setPresetsFolder (moved), String());
    // The new folder is empty. An answer kept from before the change would either be a path in the
    // old folder or, after changing back, one in this folder.
    EXPECT_EQ (p.currentPresetFile(), String());
    touch (moved.getChildFile ("Later.pindrel"));
    ASSERT_EQ (setPresetsFolder (folder), String());
    EXPECT_EQ (p.currentPresetFile(), later.getFullPathName());

    // Links out of the folder are not followed; a link back into it does not loop.
    const auto outside = touch (root.getChildFile ("Outside/Far.pindrel"));
    link (outside.getParentDirectory(), folder.getChildFile ("ToOutside"));
    link (outside, folder.getChildFile ("A/Far.pindrel"));
    link (folder, folder.getChildFile ("A/B/Loop"));
    p.presetName = "Far";
    // "Far" can be reached just through links, one to its folder and one to the file itself, and
    // neither counts as a find.
    EXPECT_EQ (p.currentPresetFile(), String());
    // The count is more generous than the search: it includes the link to a file, but doesn't
    // enter linked folders.
    EXPECT_EQ (countPresets (folder), 3); // Found, Later and the link file itself

    // A file made outside the program may hold characters a saved name loses.
    const auto outsider = touch (folder.getChildFile ("A/Dub, Rolling #2.pindrel"));
    // The search has to use the name as it stands. Cleaned by the rules for saving, it would lose
    // the comma and the '#' and miss this file.
    p.presetName = "Dub, Rolling #2";
    EXPECT_EQ (p.currentPresetFile(), outsider.getFullPathName());

    // Names that are no file name of the folder find nothing.
    for (const String name : { "../Outside/Far", "A/B/Found" })
    {
        p.presetName = name;
        EXPECT_EQ (p.currentPresetFile(), String()) << name;
    }
}

TEST_F (PresetFiles, MovesPresetsAndTheirFolders)
{
    const auto target = root.getChildFile ("Target");
    touch (folder.getChildFile ("One.pindrel"));
    touch (folder.getChildFile ("Clash.pindrel"), "mine");
    touch (folder.getChildFile ("Drums/Two.pindrel"));
    touch (folder.getChildFile ("Drums/Dark/.Three.pindrel"));
    touch (folder.getChildFile ("Keep/notes.txt"));
    folder.getChildFile ("Project/Stems").createDirectory();
    touch (target.getChildFile ("Clash.pindrel"), "theirs");
    touch (folder.getChildFile ("Drums/./~Tilde.pindrel"));
    // One, Clash, Two, .Three and ~Tilde; notes.txt is no preset. Hidden names count.
    ASSERT_EQ (countPresets (folder), 5);

    // Returns how many were moved. Clash stays behind because the target has a file of that name,
    // and neither file's content changes.
    EXPECT_EQ (movePresets (folder, target), 4);
    EXPECT_EQ (countPresets (folder), 1);
    EXPECT_TRUE (target.getChildFile ("Drums/./~Tilde.pindrel").existsAsFile());
    EXPECT_EQ (folder.getChildFile ("Clash.pindrel").loadFileAsString(), "mine");
    EXPECT_EQ (target.getChildFile ("Clash.pindrel").loadFileAsString(), "theirs");
    // The path below the source folder is kept in the target, so presets stay sorted into their
    // sub-folders.
    EXPECT_TRUE (target.getChildFile ("Drums/Dark/.Three.pindrel").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Drums").exists()); // emptied sub-folders go
    EXPECT_TRUE (folder.getChildFile ("Keep/notes.txt").existsAsFile());
    // Folders that held no preset are neither copied nor removed: the old folder may be any folder.
    EXPECT_TRUE (folder.getChildFile ("Project/Stems").isDirectory());
    EXPECT_FALSE (target.getChildFile ("Project").exists());
    EXPECT_FALSE (target.getChildFile ("Keep").exists());

    // No move into the source itself, also not through a link.
    touch (folder.getChildFile ("Sub/Four.pindrel"));
    // "Via/Inner" looks unrelated to the source when paths are compared as text; it is seen to lie
    // inside once the link is resolved. Neither "Inner" folder exists yet, so this must also work
    // for a target still to be made.
    link (folder.getChildFile ("Sub"), root.getChildFile ("Via"));
    for (const auto& t : { folder, folder.getChildFile ("Sub/Inner"), root.getChildFile ("Via/Inner") })
        EXPECT_EQ (movePresets (folder, t), 0) << t.getFullPathName();
    // Clash from the first move and the new Four.
    EXPECT_EQ (countPresets (folder), 2);
    EXPECT_EQ (movePresets (root.getChildFile ("Missing"), target), 0);
}

TEST_F (PresetFiles, ListsInNaturalOrder)
{
    for (const char* name : { "Beat 10", "beat 2", "Beat 9", ".hidden", "Hearted" })
        folder.getChildFile (name).createDirectory();
    for (const char* name : { "Beat 10.pindrel", "Beat 9.pindrel", "notes.txt", "loud.PINDREL" })
        touch (folder.getChildFile (name));

    // Case is ignored in sorting, so "beat 2" comes before "Beat 9", and folders starting with a
    // dot are left out.
    EXPECT_EQ (names (listPresetFolders()), juce::StringArray ({ "beat 2", "Beat 9", "Beat 10", "Hearted" }));
    // The extension is matched without regard to case, which keeps "loud.PINDREL" in and
    // "notes.txt" out.
    EXPECT_EQ (names (listPresets (folder)), juce::StringArray ({ "Beat 9.pindrel", "Beat 10.pindrel", "loud.PINDREL" }));
    // Neither file exists: the comparison works from the paths alone.
    EXPECT_LT (comparePresetFiles (File ("/a/Beat 9.pindrel"), File ("/b/beat 10.pindrel")), 0);
    EXPECT_TRUE (listPresets (root.getChildFile ("Missing")).isEmpty());
}

TEST_F (PresetFiles, HeartsIntoTheHeartedFolder)
{
    PindrelProcessor p;
    p.setParameterPlain ("style", 4.0f);
    const auto hearted = folder.getChildFile ("Hearted");

    EXPECT_EQ (p.keepAsPreset(), "Hearted Broken Breakbeat 01");
    EXPECT_EQ (p.keepAsPreset(), "Hearted Broken Breakbeat 01"); // the same groove is kept once
    // A new groove is needed to get number 02, since the one just kept would give back its
    // existing name.
    p.generate();
    EXPECT_EQ (p.keepAsPreset(), "Hearted Broken Breakbeat 02");
    EXPECT_EQ (p.getHistoryName(), "Hearted Broken Breakbeat 02");
    EXPECT_EQ (p.presetFile, hearted.getChildFile ("Hearted Broken Breakbeat 02.pindrel").getFullPathName());
    EXPECT_EQ (names (listPresets (hearted)),
               juce::StringArray ({ "Hearted Broken Breakbeat 01.pindrel", "Hearted Broken Breakbeat 02.pindrel" }));
    EXPECT_TRUE (listPresetFolders (hearted).isEmpty());

    // Every number taken: nothing is replaced.
    p.setParameterPlain ("style", 0.0f);
    for (int n = 1; n <= 999; ++n)
        touch (hearted.getChildFile ("Hearted 2-Step " + String (n).paddedLeft ('0', 2) + ".pindrel"), "old");
    p.generate();
    String message;
    EXPECT_EQ (p.keepAsPreset (&message), String());
    EXPECT_EQ (message, "Every hearted name for 2-Step is taken in " + hearted.getFullPathName());
    EXPECT_EQ (hearted.getChildFile ("Hearted 2-Step 999.pindrel").loadFileAsString(), "old");
    // A refused save must not leave the groove's history entry marked with a name.
    EXPECT_EQ (p.getHistoryName(), String());

    // An unusable presets folder: the save's message.
    const auto blocked = touch (root.getChildFile ("blocker"));
    // Written straight into the setting file because setPresetsFolder() would refuse this path and
    // keep the old one.
    touch (settings.perUser, blocked.getChildFile ("Presets").getFullPathName());
    EXPECT_EQ (p.keepAsPreset (&message), String());
    EXPECT_EQ (message, "Couldn't create " + blocked.getChildFile ("Presets/Hearted").getFullPathName());
}
