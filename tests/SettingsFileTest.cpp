// The window's settings file as the real window reads and writes it: the window size, TOOLTIPS,
// and the HELP menu's links and sizes.

#include "ui/editor/OpenExternal.h"
#include "ui/editor/SettingsFile.h"

#include "tests/EditorRig.h"
#include "tests/MenuTestHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using juce::File;
using juce::String;
using testing_helpers::EditorRig;
using Wrapper = juce::AudioProcessor::WrapperType;

using testing_helpers::findItem;
// Flattens the top level of a menu to one string per item, so a whole menu can be compared as one
// joined line. A section header is put in brackets and a ticked item gets a trailing " *": the
// item "100%" reads "100% *" while it is ticked.
juce::StringArray texts (const juce::PopupMenu& menu)
{
    juce::StringArray out;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        out.add (it.getItem().isSectionHeader ? "[" + it.getItem().text + "]"
                                              : it.getItem().text + (it.getItem().isTicked ? " *" : ""));
    return out;
}

// Parses the file afresh on each call, so a check sees what has reached the disk and not what a
// window holds in memory. The result is null when the file is missing or is not well-formed XML.
std::unique_ptr<juce::XmlElement> storedSettings()
{
    return juce::parseXML (pn::getSettingsFile());
}
} // namespace

TEST (SettingsFile, LivesInTheUsersConfigFolder)
{
    EXPECT_EQ (pn::getSettingsFile().getFullPathName(), File::getSpecialLocation (File::userHomeDirectory).getFullPathName()
                                                            + "/.config/Nemorra Audio/Pindrel/Settings.xml");
}

// What the window makes of each settings file: the size it opens at, and no hang on a file
// that is not one.
TEST (SettingsFile, WindowScaleAsTheWindowReadsIt)
{
    struct Case
    {
        const char* name;
        // Puts the file, or its absence, in place before the window is built.
        std::function<void (const File&)> make;
        float scale;
    };
    // Returns a maker that writes the given text. It captures only the pointer, which is enough
    // for string literals because they live as long as the program.
    const auto text = [] (const char* content) { return [content] (const File& f) { f.replaceWithText (content); }; };
    // A value close to an offered size opens at that size (1.2499 gives 1.25), while one too far
    // from any, such as 1.3, falls back to 1.0. The root's name does not matter for reading, but a
    // file that does not parse gives 1.0 even when a scale can be seen in its text.
    const Case cases[] = {
        { "missing", [] (const File& f) { f.deleteFile(); }, 1.0f },
        { "foreign root", text ("<Other windowScale=\"1.25\"/>"), 1.25f },
        { "malformed", text ("<PindrelSettings windowScale=\"1.25\""), 1.0f },
        { "1.2499", text ("<PindrelSettings windowScale=\"1.2499\"/>"), 1.25f },
        { "0.9", text ("<PindrelSettings windowScale=\"0.9\"/>"), 0.9f },
        { "1.3", text ("<PindrelSettings windowScale=\"1.3\"/>"), 1.0f },
        { "abc", text ("<PindrelSettings windowScale=\"abc\"/>"), 1.0f },
        { "doctype", text ("<!DOCTYPE x SYSTEM \"/dev/zero\"><PindrelSettings windowScale=\"1.5\"/>"), 1.0f },
        { "FIFO",
          [] (const File& f) {
              // mkfifo fails if the path exists, so any file there has to go first. Opening a FIFO
              // to read normally blocks until a writer comes, so a window that simply opened this
              // path would hang the test.
              f.deleteFile();
              ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0);
          },
          1.0f },
        { "10 MB",
          [] (const File& f) {
              // 10u << 20 is 10,485,760 bytes, all zero until the head is copied over the start.
              // The head names a scale of 1.5, so an opening scale of 1.0 shows that nothing was
              // taken from it.
              juce::MemoryBlock big (10u << 20, true);
              const String head ("<PindrelSettings windowScale=\"1.5\" x=\"");
              big.copyFrom (head.toRawUTF8(), 0, head.getNumBytesAsUTF8());
              f.replaceWithData (big.getData(), big.getSize());
          },
          1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = pn::getSettingsFile();
        // mkfifo does not create missing parent folders, so the folder is made before any case
        // runs.
        file.getParentDirectory().createDirectory();
        c.make (file);
        EditorRig rig (Wrapper::wrapperType_VST3);
        EXPECT_FLOAT_EQ (rig.editor->getWindowScale(), c.scale);
        // mat00 is the horizontal factor of the transform, so this checks that the scale is
        // applied to the window and not just reported.
        EXPECT_FLOAT_EQ (rig.editor->getTransform().mat00, c.scale);
        rig.closeEditor();
        file.deleteFile();
    }
}

// A write keeps the other settings of our own file, and replaces a foreign one whole.
TEST (SettingsFile, WritesKeepOursAndReplaceAForeignRoot)
{
    const auto file = pn::getSettingsFile();
    // Two attributes under a foreign root, neither of which may survive the next write.
    file.replaceWithText ("<Other windowScale=\"1.25\" colour=\"red\"/>");
    pn::writeSetting ("tooltips", 0);
    auto stored = storedSettings();
    ASSERT_NE (stored, nullptr);
    EXPECT_TRUE (stored->hasTagName ("PindrelSettings"));
    // A count of one shows that windowScale and colour went with the old root.
    EXPECT_EQ (stored->getNumAttributes(), 1);
    EXPECT_EQ (stored->getStringAttribute ("tooltips"), "0");

    // The root is ours by now, so this write adds to tooltips instead of replacing it, which makes
    // two attributes.
    pn::writeSetting ("windowScale", 0.75);
    stored = storedSettings();
    EXPECT_EQ (stored->getNumAttributes(), 2);
    EXPECT_EQ (stored->getStringAttribute ("windowScale"), "0.75");
    const auto written = file.loadFileAsString();
    EXPECT_TRUE (written.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << written;

    // Only the settings file is left in the folder: the write went through a temporary file.
    EXPECT_EQ (file.getParentDirectory().findChildFiles (File::findFiles, false, "*").size(), 1);
}

// Two windows open one after the other, each in its own scope, so the first is gone before the
// second is built and reads the state it left behind.
TEST (SettingsFile, TooltipsToggleWritesItsStateAndSwitchesTheTooltipWindow)
{
    {
        EditorRig rig (Wrapper::wrapperType_VST3);
        auto& toggle = rig.get<juce::ToggleButton> ("tooltipsToggle");
        ASSERT_TRUE (toggle.getToggleState());
        testing_helpers::click (toggle);
        EXPECT_FALSE (toggle.getToggleState());
        EXPECT_EQ (rig.find ("tooltipWindow"), nullptr);
        // The file is read right after the click, so the new state has to be stored by then and
        // not when the window closes.
        EXPECT_EQ (storedSettings()->getStringAttribute ("tooltips"), "0");
    }
    {
        // The next window starts with it off, and turning it on writes 1.
        EditorRig rig (Wrapper::wrapperType_VST3);
        auto& toggle = rig.get<juce::ToggleButton> ("tooltipsToggle");
        EXPECT_FALSE (toggle.getToggleState());
        EXPECT_EQ (rig.find ("tooltipWindow"), nullptr);
        testing_helpers::click (toggle);
        // The cast gives null both for a missing component and for one of another type, so one
        // check covers both.
        EXPECT_NE (dynamic_cast<juce::TooltipWindow*> (rig.find ("tooltipWindow")), nullptr);
        EXPECT_EQ (storedSettings()->getStringAttribute ("tooltips"), "1");
        EXPECT_EQ (storedSettings()->getStringAttribute ("firstRunTipsDone"), "1"); // kept
    }
}

//==============================================================================
TEST (HelpMenu, ItemsLinksAndWindowSizes)
{
    EditorRig rig (Wrapper::wrapperType_VST3);
    const auto menu = rig.editor->buildHelpMenu();
    EXPECT_EQ (texts (menu).joinIntoString ("|"), "[Pindrel 1.0.0]|User Guide...|Email Support...|Show Tips Again|"
                                                  "[Window Size]|75%|90%|100% *|110%|125%|150%|[Updates]|"
                                                  "Check For Updates Now");

    // Stands in for the handler that opens links, and records each target instead. The destructor
    // puts the previous handler back, which has to happen before the spy is gone because the
    // lambda holds its address.
    struct OpenSpy
    {
        OpenSpy()
            : previous (pn::setOpenExternalHandler ([this] (const String& t) {
                  targets.add (t);
                  // Tells the caller that the target was opened.
                  return true;
              }))
        {
        }
        ~OpenSpy() { pn::setOpenExternalHandler (previous); }
        // Declared before previous, so the list already exists when the initialiser of previous
        // installs the handler that adds to it.
        juce::StringArray targets;
        pn::OpenExternalHandler previous;
    } spy;
    findItem (menu, "User Guide...")->action();
    findItem (menu, "Email Support...")->action();
    // Joining the targets checks their number and order as well as their text, including the space
    // in the subject escaped as %20.
    EXPECT_EQ (spy.targets.joinIntoString (" "),
               "https://nemorra.example/pindrel/guide mailto:support@nemorra.example?subject=Pindrel%201.0.0");

    // 110 %: the window grows, the setting is written and the status says so.
    findItem (menu, "110%")->action();
    EXPECT_FLOAT_EQ (rig.editor->getWindowScale(), 1.1f);
    EXPECT_FLOAT_EQ (rig.editor->getTransform().mat00, 1.1f);
    // 1.1f widened to a double is about 1.10000002, so this also checks that the setting is stored
    // as a short decimal.
    EXPECT_EQ (storedSettings()->getStringAttribute ("windowScale"), "1.1");
    EXPECT_EQ (rig.status(), "Window size 110%. Pindrel remembers it for next time.");
    // The menu is built again because the one from above keeps the ticks it was built with. The
    // temporary menu lives to the end of the expression, so the item found in it can still be
    // read.
    EXPECT_TRUE (findItem (rig.editor->buildHelpMenu(), "110%")->isTicked);
    EXPECT_FALSE (findItem (rig.editor->buildHelpMenu(), "100%")->isTicked);

    // HELP opens the menu at its button, inside the window.
    testing_helpers::click (rig.get<juce::Button> ("helpButton"));
    EXPECT_TRUE (testing_helpers::isMenuShowing (*rig.editor));
    juce::PopupMenu::dismissAllActiveMenus();
    // A dismissed menu finishes through the message queue, so the queue is emptied before the rig
    // takes the editor down.
    testing_helpers::drainMessages();
}
