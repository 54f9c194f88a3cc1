/*
 * Checks how the standalone program decides whether its settings file may be read, on real files
 * in a temporary folder. The fixture supplies the folder and two paths: the settings file and the
 * name a broken one is moved to. Files are either written by hand to be unreadable or saved
 * through the framework with the program's own options, then passed to the check that describes a
 * problem and to the function that moves the file away. An empty message from either means there
 * is nothing to report. The last test needs no files and checks which saved audio setups name a
 * device.
 */
#include "standalone/StandaloneSettings.h"

#include "engine/PindrelProcessor.h"
#include "sounds/PluginState.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <sys/stat.h>

namespace
{
class StandaloneSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name, so the folder has to be created before
        // anything can be written into it. The settings file itself is not created: each test
        // starts without one.
        folder = juce::File::createTempFile ("settings");
        ASSERT_TRUE (folder.createDirectory());
        file = folder.getChildFile ("Pindrel.settings");
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File broken() const { return folder.getChildFile ("Pindrel.settings.broken"); }

    juce::File folder, file;
};

// A settings file as the framework writes it, with the options the program uses.
void writeWithFramework (const juce::File& file, const std::function<void (juce::PropertiesFile&)>& fill)
{
    // Both the options and the save come from the same code the program relies on, so a change of
    // storage format there reaches these tests too.
    auto options = pn::standaloneSettingsOptions();
    juce::PropertiesFile properties (file, options);
    fill (properties);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE (properties.save());
}
} // namespace

TEST_F (StandaloneSettings, LiveInPindrelsOwnFolderOfTheUserConfiguration)
{
    // The path is spelled out from the home folder, so a changed name, folder or suffix in the
    // options shows up here.
    const auto expected = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/Pindrel/Pindrel.settings");
    EXPECT_EQ (pn::standaloneSettingsOptions().getDefaultFile(), expected);
}

// Each of these hangs, crashes or blocks the framework's reader, or is no settings file at all.
TEST_F (StandaloneSettings, FilesTheFrameworkCannotReadAreMovedAside)
{
    // The returned lambda holds its own copy of the content, because it runs later, when the
    // argument is gone.
    const auto text = [] (const juce::String& content) {
        return [content] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText (content)); };
    };
    const struct
    {
        const char* what;
        std::function<void (const juce::File&)> make;
    } cases[] = {
        { "processing instruction followed by text", text ("<PROPERTIES><?x?>y</PROPERTIES>") },
        { "deep nesting", text ("<PROPERTIES>" + juce::String::repeatedString ("<a>", 5000) + "</PROPERTIES>") },
        { "external DTD", text ("<!DOCTYPE PROPERTIES SYSTEM \"/dev/zero\"><PROPERTIES/>") },
        { "unterminated root", text ("<PROPERTIES") },
        { "another document", text ("<PindrelSettings windowScale=\"1\"/>") },
        { "empty", text ({}) },
        { "malformed UTF-8",
          [] (const juce::File& f) {
              // 0xC3 opens a two-byte UTF-8 sequence, but a quote follows it. The bytes are
              // written raw, without the literal's closing zero, so that nothing but this sequence
              // is wrong.
              const char bytes[] = "<PROPERTIES><VALUE name=\"a\" val=\"\xc3\"/></PROPERTIES>";
              ASSERT_TRUE (f.replaceWithData (bytes, sizeof (bytes) - 1));
          } },
        { "over the size limit",
          [] (const juce::File& f) {
              // The padding alone is as long as the limit; the two tags add 25 bytes and take the
              // file over it.
              const auto padding = juce::String::repeatedString (" ", (int) pn::maxStandaloneSettingsBytes);
              ASSERT_TRUE (f.replaceWithText ("<PROPERTIES>" + padding + "</PROPERTIES>"));
          } },
        { "FIFO", [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); } },
        { "folder", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.make (file);
        EXPECT_FALSE (pn::standaloneSettingsProblem (file).isEmpty());

        // Starts as the opposite of the expected result, so the test fails if the function leaves
        // it unset.
        bool unusable = true;
        const auto message = pn::setAsideBrokenSettings (file, unusable);
        EXPECT_TRUE (message.contains ("moved to " + broken().getFullPathName())) << message;
        EXPECT_FALSE (unusable);
        // exists() rather than existsAsFile(), since the cases include a folder and a FIFO.
        EXPECT_FALSE (file.exists());
        EXPECT_TRUE (broken().exists());
        // Frees the name for the next case; deleting recursively also covers the case that is a
        // folder.
        broken().deleteRecursively();
    }
}

TEST_F (StandaloneSettings, WhatTheFrameworkWritesIsKept)
{
    writeWithFramework (file, [] (juce::PropertiesFile& p) {
        juce::MemoryBlock state;
        PindrelProcessor processor;
        processor.getStateInformation (state);
        p.setValue ("filterState", state.toBase64Encoding());
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "ALSA");
        // Angle brackets, ampersand and quotes must survive two rounds of XML escaping at most and
        // still not look like a broken file.
        setup.setAttribute ("audioOutputDeviceName", "Card <1> & \"2\"");
        p.setValue ("audioSetup", &setup);
        p.setValue ("lastStateFile", "/home/me/grooves/it's <mine> & \"yours\"\ttab");
        p.setValue ("windowX", 12);
        p.setValue ("windowY", -100);
        p.setValue ("shouldMuteInput", true);
    });

    // Comparing with an empty string, not calling isEmpty(), prints the reported problem on
    // failure.
    EXPECT_EQ (pn::standaloneSettingsProblem (file), juce::String());
    bool unusable = true;
    EXPECT_EQ (pn::setAsideBrokenSettings (file, unusable), juce::String());
    EXPECT_FALSE (unusable);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_FALSE (broken().exists());
}

TEST_F (StandaloneSettings, NoFileIsNoProblem)
{
    bool unusable = true;
    EXPECT_EQ (pn::setAsideBrokenSettings (file, unusable), juce::String());
    EXPECT_FALSE (unusable);
    EXPECT_FALSE (broken().exists());
}

// A broken file that cannot be moved must not be read either.
TEST_F (StandaloneSettings, AFileThatCannotBeMovedIsUnusable)
{
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><?x?>y</PROPERTIES>"));
    // create() also makes the missing parent, so the target name becomes a non-empty folder, which
    // a rename cannot replace.
    ASSERT_TRUE (broken().getChildFile ("keep").create()); // a folder with something in it
    bool unusable = false;
    const auto message = pn::setAsideBrokenSettings (file, unusable);
    EXPECT_TRUE (unusable);
    EXPECT_TRUE (message.contains ("could not be moved aside")) << message;
    EXPECT_TRUE (file.existsAsFile());
}

// The settings file holds the whole state, all slots included: the largest the processor writes
// must be read back at the next start, or the groove would be set aside with the broken files.
TEST_F (StandaloneSettings, TheLargestStateFitsTheSizeLimit)
{
    PindrelProcessor processor;
    Pattern full;
    full.bars = 4;
    for (int r = 0; r < pn::numRows; ++r)
    {
        full.inUse[(size_t) r] = true;
        full.division[(size_t) r] = 3;
        for (auto& step : full.steps[(size_t) r])
            step = Step { 127, 3, -0.123456789f, -36, 128, 100, -20 };
    }
    processor.pattern = full;
    for (auto& slot : processor.slots)
    {
        slot.used = true;
        slot.pattern = full;
        // The largest 32-bit seed, ten digits when written in decimal.
        slot.rowSeeds.fill (4294967295u);
        slot.fillSeed = slot.varySeed = 4294967295u;
    }
    for (auto& name : processor.rowNames)
        name = juce::String::repeatedString ("W", pn::maxTrackNameCharacters);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    writeWithFramework (file, [&] (juce::PropertiesFile& p) { p.setValue ("filterState", state.toBase64Encoding()); });

    EXPECT_EQ (pn::standaloneSettingsProblem (file), juce::String());
    // Room is left for a sample path of the longest a path can be on every row (four characters
    // of the text for every three bytes), and for the device setup.
    const juce::int64 samplePaths = (juce::int64) pn::numRows * PATH_MAX * 4 / 3;
    // With a PATH_MAX of 4096, one path takes 4096 * 4 / 3 = 5461 characters per row; the 4096
    // added here is the room for the device setup.
    EXPECT_LT (file.getSize() + samplePaths + 4096, pn::maxStandaloneSettingsBytes) << file.getSize();
}

// Only device names count: a type alone, as in the first two cases, names no device, and a missing
// name is the same as an empty one. One name is enough, whether output, input or the single
// audioDeviceName.
TEST (StandaloneAudioSetup, ASetupNamingNoDeviceIsNotRestored)
{
    const struct
    {
        const char* xml;
        bool namesNoDevice;
    } cases[] = {
        { "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"\" audioInputDeviceName=\"\"/>", true },
        { "<DEVICESETUP deviceType=\"\"/>", true },
        { "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"default\" audioInputDeviceName=\"\"/>", false },
        { "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"\" audioInputDeviceName=\"hw:1\"/>", false },
        { "<DEVICESETUP deviceType=\"JACK\" audioDeviceName=\"system\"/>", false },
    };
    for (const auto& c : cases)
    {
        const auto xml = juce::parseXML (c.xml);
        // ASSERT, because the next check dereferences the pointer.
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (pn::audioSetupNamesNoDevice (*xml), c.namesNoDevice) << c.xml;
    }
}
