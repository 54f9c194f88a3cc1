// The PRESETS, FEELS and KIT menus and the preset dialogs of the real window, on a presets tree
// of the test's own: menus are walked and their actions run, dialogs answered through their
// own buttons.

#include "sounds/BuiltInFeels.h"
#include "sounds/Presets.h"
#include "ui/editor/OpenExternal.h"
#include "ui/look/Palette.h"

#include "tests/EditorRig.h"
#include "tests/MenuTestHelpers.h"
#include "tests/LookTestHelpers.h"
#include "tests/X11Display.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using juce::File;
using juce::String;
using testing_helpers::EditorRig;
using Wrapper = juce::AudioProcessor::WrapperType;

using testing_helpers::findItem;
// The texts of one menu level in order; headers, separators and sub-menus marked.
juce::StringArray texts (const juce::PopupMenu& menu)
{
    juce::StringArray out;
    // Without the iterator's recursive flag this stays on one level, so a sub-menu shows up as a
    // single entry ending in " >" and its contents need another call on subMenu(). Disabled items
    // read like enabled ones, which is why the tests check isEnabled separately.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            out.add ("---");
        else if (item.isSectionHeader)
            out.add ("[" + item.text + "]");
        else if (item.subMenu != nullptr)
            out.add (item.text + " >");
        else
            out.add (item.text);
    }
    return out;
}

// The reference points into the parent menu's own item, so the parent has to stay alive while it
// is used. A missing sub-menu throws, since a reference can't be null; gtest reports the exception
// as a failure and names the text.
const juce::PopupMenu& subMenu (const juce::PopupMenu& menu, const String& text)
{
    const auto* item = findItem (menu, text);
    if (item == nullptr || item->subMenu == nullptr)
        throw std::runtime_error (("no sub-menu " + text).toStdString());
    return *item->subMenu;
}

// Every item that can be chosen carries an id no other item of the tree has.
::testing::AssertionResult idsAreDistinct (const juce::PopupMenu& menu)
{
    std::set<int> seen;
    // The true makes the iterator go down into the sub-menus, so an id repeated between two
    // folders is caught as well.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator || item.isSectionHeader || item.subMenu != nullptr)
            continue;
        // PopupMenu reports 0 when it is dismissed without a choice, so an item with id 0 could
        // not be told from no choice. insert().second is false when the id was already in the set.
        // Disabled items are not skipped above and need an id too.
        if (item.itemID == 0 || ! seen.insert (item.itemID).second)
            return ::testing::AssertionFailure() << "\"" << item.text << "\" has id " << item.itemID;
    }
    return ::testing::AssertionSuccess();
}

juce::TextButton* dialogButton (juce::AlertWindow& dialog, const String& text)
{
    return looktest::buttonReading (dialog, text);
}

using testing_helpers::OpenSpy; // keeps what "Show Presets Folder" would open

// A window on a presets folder of its own: root/Presets, with the setting files under root.
class PresetMenus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_helpers::ignoreXErrors(); // dialogs start on the desktop, which a bare X server refuses
        // This only finds an unused name; the directory itself is made by the next line.
        root = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("preset-menus", "", false);
        ASSERT_TRUE (root.createDirectory().wasOk());
        // The setting files are redirected before setPresetsFolder runs, so the choice made there
        // is not recorded in the standard ones. If an ASSERT here fails, gtest skips the test body
        // but still runs TearDown, which copes with a rig that was never made.
        setPresetsFolderSettingFiles ({ root.getChildFile ("user/presets-folder.txt"), {} });
        presets = root.getChildFile ("Presets");
        ASSERT_EQ (setPresetsFolder (presets), String());
        rig = std::make_unique<EditorRig> (Wrapper::wrapperType_VST3);
    }

    void TearDown() override
    {
        // The window goes first, while the folder and setting files it works with still exist. The
        // modal count after it then shows whether closing the window took its dialogs along.
        rig.reset();
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        // This setting lives outside the fixture, so without the reset it would keep pointing into
        // the deleted root after the test.
        setPresetsFolderSettingFiles (PresetsFolderSettingFiles::standard());
        root.deleteRecursively();
    }

    PindrelEditor& editor() { return *rig->editor; }
    PindrelProcessor& processor() { return *rig->processor; }

    // A real preset file of the current state, saved by the processor, which then takes its name.
    File save (const String& name, const String& folder = {})
    {
        // An empty folder name means the presets folder itself; "Drums/Dark" is resolved as a
        // nested path.
        const auto dir = folder.isEmpty() ? presets : presets.getChildFile (folder);
        // The folder is not created beforehand, so the helper counts on savePreset to make it. An
        // empty string means success. EXPECT is used because gtest's ASSERT macros return without
        // a value and can't stand in a function that returns a File.
        EXPECT_EQ (processor().savePreset (name, dir), String());
        return dir.getChildFile (name + presetExtension);
    }

    // Hearted, Alpha (empty), Drums with Dark inside, X (empty), a chain five levels deep, one preset at the top.
    void buildTree()
    {
        save ("Love 01", "Hearted");
        presets.getChildFile ("Alpha").createDirectory();
        save ("Top", "Drums");
        save ("Deep", "Drums/Dark");
        // X is made before L1, although the menu is expected to list L1 first, so creation order
        // alone can't satisfy the test.
        presets.getChildFile ("X").createDirectory();
        save ("One", "L1");
        save ("Two", "L1/L2");
        save ("Three", "L1/L2/L3");
        save ("Four", "L1/L2/L3/L4");
        save ("Five", "L1/L2/L3/L4/L5");
        save ("Root");
        // Each save makes its preset the current one, so without these two lines "Root" would
        // still count as loaded.
        processor().presetName.clear(); // nothing loaded yet
        processor().presetFile.clear();
    }

    // Null stands both for a missing component and for one that is no AlertWindow; the wait in
    // answer() relies on the first.
    juce::AlertWindow* dialog (const String& id) { return dynamic_cast<juce::AlertWindow*> (rig->find (id)); }

    // Clicks the dialog's button and waits until the dialog has gone.
    void answer (const String& id, const String& buttonText)
    {
        // The ASSERTs in these helpers return from the helper alone: the calling test goes on
        // after a failure.
        auto* window = dialog (id);
        ASSERT_NE (window, nullptr) << id;
        auto* button = dialogButton (*window, buttonText);
        ASSERT_NE (button, nullptr) << buttonText;
        // triggerClick only posts the click, so nothing happens until the pump below runs the
        // message loop. The wait looks the dialog up by id each time, because the window pointer
        // may be dangling once the dialog has closed.
        button->triggerClick();
        ASSERT_TRUE (testing_helpers::pumpUntil ([&] { return dialog (id) == nullptr; })) << id;
    }

    void type (const String& id, const String& text)
    {
        auto* window = dialog (id);
        ASSERT_NE (window, nullptr) << id;
        // The save and new folder dialogs both call their text field "name", so one helper serves
        // both. setText replaces the suggested name instead of adding to it.
        ASSERT_NE (window->getTextEditor ("name"), nullptr);
        window->getTextEditor ("name")->setText (text);
    }

    // The box belongs to the open dialog, so the reference must not be kept past its closing.
    // Tests call this again each time they need the box.
    juce::ComboBox& folderBox()
    {
        auto* window = dialog ("saveDialog");
        if (window == nullptr || window->getComboBoxComponent ("folder") == nullptr)
            throw std::runtime_error ("no save dialog");
        return *window->getComboBoxComponent ("folder");
    }

    void chooseFolder (const String& text)
    {
        auto& box = folderBox();
        // The synchronous notification runs the box's change handler before setSelectedItemIndex
        // returns. That is why the new folder dialog can be looked up directly after choosing "New
        // folder...".
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == text)
                box.setSelectedItemIndex (i, juce::sendNotificationSync);
        // A text that isn't in the list leaves the selection alone, and this comparison then
        // fails. For "New folder..." the box goes back to its earlier choice, so it is compared
        // with itself here and the caller checks what it shows.
        ASSERT_EQ (box.getText(), text == "New folder..." ? box.getText() : text);
    }

    juce::StringArray entriesOf (const File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (File::findFilesAndDirectories, false, "*", File::FollowSymlinks::no))
            names.add (f.getFileName());
        // The order in which a directory lists its files is not fixed; sorting makes two snapshots
        // comparable.
        names.sort (false);
        return names;
    }

    File root, presets;
    std::unique_ptr<EditorRig> rig;
};
} // namespace

//==============================================================================
TEST_F (PresetMenus, PresetsMenuShowsTheTreeHeartedFirstAndFourLevelsDeep)
{
    buildTree();
    const auto menu = editor().buildPresetsMenu();
    EXPECT_EQ (texts (menu), juce::StringArray ({ "[My Presets|Groove, Kit And Sound]", "Hearted >", "Alpha >", "Drums >", "L1 >",
                                                  "X >", "Root", "---", "Save Preset...", "New Folder...", "Show Presets Folder",
                                                  "Change Presets Folder..." }));

    // The header counts the presets directly in the folder: Drums reads 1 for Top, and Deep is
    // counted in Dark.
    EXPECT_EQ (texts (subMenu (menu, "Drums")), juce::StringArray ({ "[Drums|1 Preset]", "Dark >", "Top" }));
    EXPECT_EQ (texts (subMenu (menu, "X")),
               juce::StringArray ({ "[X|0 Presets]", "Empty. Save A Preset Here With Save Preset..." }));
    EXPECT_EQ (texts (subMenu (menu, "Alpha")).size(), 2);
    EXPECT_FALSE (findItem (subMenu (menu, "X"), "Empty. Save A Preset Here With Save Preset...")->isEnabled);

    // L4 is the fourth level below the presets folder: shown, but neither its preset nor L5.
    const auto& l3 = subMenu (subMenu (subMenu (menu, "L1"), "L2"), "L3");
    EXPECT_EQ (texts (l3), juce::StringArray ({ "[L3|1 Preset]", "L4 >", "Three" }));
    // The header still counts Four although the preset isn't listed, so a folder at the depth
    // limit doesn't look empty.
    EXPECT_EQ (texts (subMenu (l3, "L4")), juce::StringArray ({ "[L4|1 Preset]" }));
    // findItem searches the sub-menus too, as the lookup of "Deep" below shows, so null means the
    // text is missing at each depth.
    EXPECT_EQ (findItem (menu, "Four"), nullptr);
    EXPECT_EQ (findItem (menu, "L5"), nullptr);
    EXPECT_TRUE (idsAreDistinct (menu));

    // A preset loaded from Drums / Dark ticks it and the folders around it; choosing one loads it.
    findItem (menu, "Deep")->action();
    EXPECT_EQ (processor().presetName, "Deep");
    EXPECT_EQ (rig->status(), "Loaded Preset: Deep. Undo takes you back.");
    // Ticks are stored in the items when the menu is built, so the state after loading needs a
    // newly built menu.
    const auto ticked = editor().buildPresetsMenu();
    for (const auto* name : { "Drums", "Dark", "Deep" })
        EXPECT_TRUE (findItem (ticked, name)->isTicked) << name;
    // Top lies in the ticked folder Drums but is not the loaded preset, so being on the path is
    // not enough for a tick.
    for (const auto* name : { "Hearted", "Top", "Root", "L1" })
        EXPECT_FALSE (findItem (ticked, name)->isTicked) << name;
}

TEST_F (PresetMenus, NoPresetsYetSaysSoInTheMenuAndOnTheArrows)
{
    const auto menu = editor().buildPresetsMenu();
    EXPECT_EQ (texts (menu).joinIntoString ("|"),
               "[My Presets|Groove, Kit And Sound]|None Yet. Use Save Preset...|---|Save Preset...|New Folder...|Show Presets "
               "Folder|Change Presets Folder...");
    EXPECT_FALSE (findItem (menu, "None Yet. Use Save Preset...")->isEnabled);
    EXPECT_TRUE (idsAreDistinct (menu));

    for (auto* arrow : { "presetForwardButton", "presetBackButton" })
    {
        testing_helpers::click (rig->get<juce::TextButton> (arrow));
        EXPECT_EQ (rig->status(), "No presets of yours yet. Click MY PRESETS, then Save Preset.") << arrow;
    }

    // "Show Presets Folder" makes the folder and opens it.
    presets.deleteRecursively();
    // The spy has to exist before the action runs, so the request reaches it and not the desktop.
    // The menu was built before the folder was deleted, so the action must make the folder when it
    // is chosen.
    OpenSpy spy;
    findItem (menu, "Show Presets Folder")->action();
    EXPECT_TRUE (presets.isDirectory());
    EXPECT_EQ (spy.targets, juce::StringArray (presets.getFullPathName()));
}

TEST_F (PresetMenus, ArrowsStartAtTheTopFolderThenStepInTheCurrentOnesFolder)
{
    save ("A");
    save ("B");
    save ("C", "Sub");
    // The last save left C current, and the arrows would then step inside Sub. Applying a feel
    // removes that starting point.
    processor().applyFeel (0); // a feel is current: no preset file

    auto& forward = rig->get<juce::TextButton> ("presetForwardButton");
    auto& back = rig->get<juce::TextButton> ("presetBackButton");
    // With no current preset, back takes the last one of the top folder, B; C is in Sub and
    // doesn't count. Forward from B wraps round to A, and forward again gives B.
    testing_helpers::click (back);
    EXPECT_EQ (processor().presetName, "B");
    testing_helpers::click (forward);
    EXPECT_EQ (processor().presetName, "A");
    EXPECT_EQ (rig->status(), "Loaded Preset: A. Undo takes you back.");
    testing_helpers::click (forward);
    EXPECT_EQ (processor().presetName, "B");
}

TEST_F (PresetMenus, FeelsMenuTicksTheCurrentFeelAndLoadsTheChosenOne)
{
    const auto& feels = builtInFeels();
    auto menu = editor().buildFeelsMenu();
    const auto shown = texts (menu);
    EXPECT_EQ (shown[0], "[2-Step]");
    EXPECT_EQ (shown[1], "Classic Shuffle");
    // One entry for each feel plus five that are not feels. A new feel under an existing header
    // needs no change here, but a new header does.
    EXPECT_EQ (shown.size(), 5 + (int) feels.size());
    EXPECT_TRUE (shown.contains ("[Broken / Breakbeat]"));
    EXPECT_TRUE (idsAreDistinct (menu));

    // The menu shows the short name under its group header, while the processor's name and the
    // status carry the group as well.
    findItem (menu, "Big Room")->action();
    EXPECT_EQ (processor().presetName, "Speed Garage - Big Room");
    EXPECT_EQ (rig->status(), "Loaded Feel: Speed Garage - Big Room. Undo takes you back.");

    menu = editor().buildFeelsMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Comparing the two flags for each entry, headers included, proves that Big Room is ticked
        // and that nothing else is.
        EXPECT_EQ (item.isTicked, item.text == "Big Room") << item.text;
    }
}

TEST_F (PresetMenus, FeelsMenuOpensBelowTheFeelsButtonAtLeast220Wide)
{
    auto& display = rig->get<PatternDisplay> ("patternDisplay");
    // The menu opens as a child of the editor, some time after onFeels() returns, so a growing
    // child count is the sign that it is there.
    const int before = editor().getNumChildComponents();
    // Calling onFeels() directly skips the mouse press, so the pressed state is set by hand; the
    // end of the test checks that closing the menu clears it.
    display.feelsPressed = true;
    display.onFeels();
    ASSERT_TRUE (testing_helpers::pumpUntil ([&] { return editor().getNumChildComponents() > before; }));

    // A newly added child goes to the end of the list, so the last one is the menu.
    auto* menuWindow = editor().getChildComponent (editor().getNumChildComponents() - 1);
    // The button's bounds are in the display's coordinates and the menu's in the editor's; they
    // can be compared only after this conversion.
    const auto feels = editor().getLocalArea (&display, display.getFeelsButtonBounds());
    EXPECT_GE (menuWindow->getWidth(), 220);
    EXPECT_GE (menuWindow->getY(), feels.getBottom());

    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE (testing_helpers::pumpUntil ([&] { return ! display.feelsPressed; }));
}

TEST_F (PresetMenus, KitMenuChoosesAuditionsAndResets)
{
    const auto menu = editor().buildKitMenu();
    EXPECT_EQ (texts (menu), juce::StringArray ({ "[Built-In Kits]", "Pirate Radio", "Dubplate", "Warehouse", "Rave Tape",
                                                  "Basement", "[Your Samples]", "Load Kit From Folder...",
                                                  "Reset All Rows To Pirate Radio", "---", "Tip: Drop Samples Onto Any Row." }));
    EXPECT_TRUE (findItem (menu, "Pirate Radio")->isTicked);
    EXPECT_FALSE (findItem (menu, "Tip: Drop Samples Onto Any Row.")->isEnabled);
    EXPECT_TRUE (idsAreDistinct (menu));

    // Both values differ from the ones expected after the kit change, so the checks below fail if
    // choosing a kit leaves them alone.
    processor().auditionVelocity[0].store (0.0f);
    processor().auditionPitch[0].store (7);
    findItem (menu, "Dubplate")->action();
    // The index counts from 0 in the order the menu lists the kits, so Dubplate, the second, is 1.
    EXPECT_EQ (processor().builtInKit, 1);
    EXPECT_EQ (rig->status(), "Kit: Dubplate");
    EXPECT_FLOAT_EQ (processor().auditionVelocity[0].load(), 0.85f);
    EXPECT_EQ (processor().auditionPitch[0].load(), 0);

    // The reset item names the current kit, so its new text can be found only in a menu built
    // after the change.
    const auto again = editor().buildKitMenu();
    EXPECT_TRUE (findItem (again, "Dubplate")->isTicked);
    findItem (again, "Reset All Rows To Dubplate")->action();
    EXPECT_EQ (processor().builtInKit, 1);
    EXPECT_EQ (rig->status(), "Back to the Dubplate kit.");
}

//==============================================================================
TEST_F (PresetMenus, SaveDialogPreselectsTheLoadedPresetsFolderAndTakesANewOne)
{
    buildTree();
    // The temporary menu lives until the end of the statement, long enough to run the action, but
    // the item pointer must not be kept.
    findItem (editor().buildPresetsMenu(), "Deep")->action();

    findItem (editor().buildPresetsMenu(), "Save Preset...")->action();
    auto* window = dialog ("saveDialog");
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isCurrentlyModal());
    EXPECT_EQ (window->getName(), "SAVE PRESET");
    EXPECT_EQ (window->getTextEditorContents ("name"), "Deep");
    EXPECT_EQ (folderBox().getText(), "Drums / Dark");
    juce::StringArray folders;
    for (int i = 0; i < folderBox().getNumItems(); ++i)
        folders.add (folderBox().getItemText (i));
    // Here Hearted takes its alphabetical place instead of coming first, and the empty folders
    // Alpha and X are offered too. L5 is left out because it would be the fifth level.
    EXPECT_EQ (folders, juce::StringArray ({ "My Presets (no folder)", "Alpha", "Drums", "Drums / Dark", "Hearted", "L1",
                                             "L1 / L2", "L1 / L2 / L3", "L1 / L2 / L3 / L4", "X", "New folder..." }));
    ASSERT_NE (dialogButton (*window, "SAVE"), nullptr);
    EXPECT_EQ (dialogButton (*window, "SAVE")->findColour (juce::TextButton::buttonColourId), Palette::lime);

    // "New folder..." keeps the choice until a folder is made, then lists and selects it.
    chooseFolder ("New folder...");
    EXPECT_EQ (folderBox().getText(), "Drums / Dark");
    ASSERT_NE (dialog ("newFolderDialog"), nullptr);
    EXPECT_EQ (dialog ("newFolderDialog")->getName(), "NEW FOLDER");
    type ("newFolderDialog", "Fills");
    answer ("newFolderDialog", "CREATE");
    EXPECT_TRUE (presets.getChildFile ("Fills").isDirectory());
    EXPECT_EQ (folderBox().getText(), "Fills");
    EXPECT_EQ (folderBox().getItemText (folderBox().getNumItems() - 1), "New folder...");

    answer ("saveDialog", "SAVE");
    // The name suggested by the dialog was left as it was, so this is a second Deep beside the one
    // in Drums / Dark.
    EXPECT_TRUE (presets.getChildFile ("Fills/Deep.pindrel").existsAsFile());
    EXPECT_EQ (rig->status(), "Saved preset: Deep in Fills");
    EXPECT_EQ (processor().lastSaveFolder, presets.getChildFile ("Fills").getFullPathName());

    // The next save dialog starts in the folder saved into last.
    editor().showSavePresetDialog();
    EXPECT_EQ (folderBox().getText(), "Fills");
    answer ("saveDialog", "CANCEL");
}

TEST_F (PresetMenus, SaveIntoThePresetsFolderItselfSaysNoFolder)
{
    save ("Existing", "Drums");
    editor().showSavePresetDialog();
    EXPECT_EQ (folderBox().getText(), "Drums");
    chooseFolder ("My Presets (no folder)");
    type ("saveDialog", "  Root Beat ");
    answer ("saveDialog", "SAVE");
    EXPECT_TRUE (presets.getChildFile ("Root Beat.pindrel").existsAsFile());
    EXPECT_EQ (rig->status(), "Saved preset: Root Beat");
    // An empty string stands for the presets folder itself, matching the "(no folder)" choice.
    EXPECT_EQ (processor().lastSaveFolder, String());

    // Cancel saves nothing and says nothing.
    rig->editor->showSavePresetDialog();
    type ("saveDialog", "Never");
    answer ("saveDialog", "CANCEL");
    EXPECT_FALSE (presets.getChildFile ("Never.pindrel").exists());
    EXPECT_EQ (rig->status(), "Saved preset: Root Beat");
    // A name cut at the byte bound is saved, and the status says the kept name is shorter.
    const auto drum = String::charToString (0x1f941);
    rig->editor->showSavePresetDialog();
    chooseFolder ("My Presets (no folder)");
    // The drum character takes 4 bytes in UTF-8: 60 of them make 240 bytes, and the 200-byte bound
    // keeps 50.
    type ("saveDialog", String::repeatedString (drum, 60));
    answer ("saveDialog", "SAVE");
    EXPECT_EQ (rig->status(), "Saved preset: " + String::repeatedString (drum, 50) + " (a preset name is kept to 200 bytes)");
    EXPECT_TRUE (presets.getChildFile (String::repeatedString (drum, 50) + ".pindrel").existsAsFile());
}

TEST_F (PresetMenus, DotNamesAreRefusedAndNothingLandsOutsideThePresetsFolder)
{
    // Taken before the loop, this snapshot of the parent folder shows up anything that ".." might
    // create beside the presets folder.
    const auto outside = entriesOf (root);

    for (const auto* name : { "..", ".", "..." })
    {
        editor().showNewFolderDialog ([] (const File& created) { EXPECT_EQ (created, File()); });
        type ("newFolderDialog", name);
        answer ("newFolderDialog", "CREATE");
        EXPECT_EQ (rig->status(), "Type a name for the folder") << name;

        editor().showSavePresetDialog();
        type ("saveDialog", name);
        answer ("saveDialog", "SAVE");
        // The two refusals word the status differently and take turns, so a message left over from
        // the step before can't pass either check.
        EXPECT_EQ (rig->status(), "Type a name for the preset") << name;
    }
    EXPECT_EQ (entriesOf (root), outside);
    EXPECT_EQ (entriesOf (presets), juce::StringArray());
}

TEST_F (PresetMenus, SaveIntoAFolderThatLeftThePresetsFolderIsRefused)
{
    save ("Beat", "Drums");
    editor().showSavePresetDialog();
    EXPECT_EQ (folderBox().getText(), "Drums");

    // Meanwhile another window moves the presets elsewhere.
    const auto elsewhere = root.getChildFile ("Elsewhere");
    // The folder is changed directly and not through the editor, so the open dialog still holds
    // the old path of Drums.
    ASSERT_EQ (setPresetsFolder (elsewhere), String());
    type ("saveDialog", "Late");
    answer ("saveDialog", "SAVE");
    EXPECT_EQ (rig->status(), "Couldn't write the preset file in " + presets.getChildFile ("Drums").getFullPathName());
    EXPECT_FALSE (presets.getChildFile ("Drums/Late.pindrel").exists());
    // The preset must not be redirected into the new folder either: a refused save writes to
    // neither place.
    EXPECT_FALSE (elsewhere.getChildFile ("Late.pindrel").exists());
}

TEST_F (PresetMenus, AnOpenDialogIsReplacedAndGoesWithTheWindow)
{
    editor().showSavePresetDialog();
    editor().showSavePresetDialog();
    auto* second = dialog ("saveDialog");
    ASSERT_NE (second, nullptr);
    testing_helpers::pumpMessages (20); // the replaced dialog's answer arrives and changes nothing
    EXPECT_EQ (dialog ("saveDialog"), second);
    EXPECT_TRUE (second->isCurrentlyModal());
    // Looking up by id gives one dialog even if two were there, so the children are counted as
    // well.
    int count = 0;
    for (auto* child : editor().getChildren())
        count += child->getComponentID() == "saveDialog" ? 1 : 0;
    EXPECT_EQ (count, 1);

    editor().showNewFolderDialog ([] (const File&) {});
    rig.reset(); // closed with both open
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    // Messages posted before the window closed may still be waiting; running them now shows that
    // they cope with an editor that is gone.
    testing_helpers::pumpMessages (20);
}

//==============================================================================
TEST_F (PresetMenus, ChangingThePresetsFolderAsksOnlyWhenPresetsWouldBeLeft)
{
    const auto target = root.getChildFile ("Target");
    save ("A");
    save ("B", "Drums");
    save ("C", "Drums/Dark");

    editor().changePresetsFolder (presets);
    EXPECT_EQ (rig->status(), "Your presets are already kept in " + presets.getFullPathName() + ".");

    // Cancel: nothing changes.
    editor().changePresetsFolder (target);
    auto* question = dialog ("movePresetsDialog");
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getName(), "MOVE YOUR PRESETS?");
    EXPECT_NE (dialogButton (*question, "LEAVE THEM"), nullptr);
    answer ("movePresetsDialog", "CANCEL");
    EXPECT_EQ (presetsFolder(), presets);

    // While the question is open the window's shortcuts rest.
    editor().changePresetsFolder (target);
    // auto makes a copy, so the later comparison is with the seeds as they were before the keys.
    const auto seeds = processor().rowSeeds;
    EXPECT_FALSE (editor().keyPressed (juce::KeyPress ('g')));
    EXPECT_FALSE (editor().keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    // A shortcut might act through a posted message, so the queue is run before the seeds are
    // compared.
    testing_helpers::pumpMessages (20);
    EXPECT_EQ (processor().rowSeeds, seeds);

    // Leave them: the folder changes, the presets stay, and the status says where.
    answer ("movePresetsDialog", "LEAVE THEM");
    EXPECT_EQ (presetsFolder(), target);
    // The count includes sub-folders: A at the top, B in Drums and C in Drums/Dark make 3.
    EXPECT_EQ (countPresets (presets), 3);
    EXPECT_EQ (rig->status(), "Presets are now kept in " + target.getFullPathName() + ". The old ones are still in "
                                  + presets.getFullPathName() + ".");
}

TEST_F (PresetMenus, MoveTakesThePresetsAndCountsThoseLeftBehind)
{
    const auto target = root.getChildFile ("Target");
    save ("A");
    save ("B", "Drums");
    save ("C", "Drums/Dark");
    ASSERT_TRUE (target.createDirectory().wasOk());
    ASSERT_TRUE (target.getChildFile ("A.pindrel").replaceWithText ("taken")); // same name already there
    // This path lies in the old presets folder. After the move it would name a place outside the
    // new one, so the test expects it to be cleared.
    processor().lastSaveFolder = presets.getChildFile ("Drums").getFullPathName();

    editor().changePresetsFolder (target);
    answer ("movePresetsDialog", "MOVE");
    EXPECT_EQ (presetsFolder(), target);
    EXPECT_TRUE (target.getChildFile ("Drums/Dark/C.pindrel").existsAsFile());
    // B and C move, which makes 2; A meets the file already in the target and is the 1 that stays.
    EXPECT_EQ (rig->status(), "Moved 2 presets to " + target.getFullPathName()
                                  + ". 1 stayed behind because a preset with that name was already there.");
    EXPECT_EQ (processor().lastSaveFolder, String());
}

TEST_F (PresetMenus, ASubFolderIsTakenWithoutTheQuestion)
{
    struct Case
    {
        const char* otherPreset; // a preset outside Drums, or none
        bool reportsTheOldOnes;
    };
    for (const auto& c : { Case { "Outside", true }, Case { nullptr, false } })
    {
        // The first round ends with Drums as the presets folder, so the second has to set it back
        // and empty it before saving again.
        ASSERT_EQ (setPresetsFolder (presets), String());
        presets.deleteRecursively();
        save ("Inside", "Drums");
        if (c.otherPreset != nullptr)
            save (c.otherPreset);

        // The new folder lies inside the old one, so Inside is already where it belongs. Only
        // Outside, saved one level up, is left behind and makes the status mention the old folder.
        const auto drums = presets.getChildFile ("Drums");
        editor().changePresetsFolder (drums);
        EXPECT_EQ (dialog ("movePresetsDialog"), nullptr);
        EXPECT_EQ (presetsFolder(), drums);
        const auto now = "Presets are now kept in " + drums.getFullPathName() + ".";
        EXPECT_EQ (rig->status(),
                   c.reportsTheOldOnes ? now + " The old ones are still in " + presets.getFullPathName() + "." : now);
    }

    // With no presets at all the folder simply changes.
    const auto empty = root.getChildFile ("Empty");
    // The loop left Drums as the presets folder with Inside in it. Deleting the tree and setting
    // the folder back gives a start without presets, so neither the question nor a note about old
    // ones is due.
    presets.deleteRecursively();
    ASSERT_EQ (setPresetsFolder (presets), String());
    editor().changePresetsFolder (empty);
    EXPECT_EQ (dialog ("movePresetsDialog"), nullptr);
    EXPECT_EQ (rig->status(), "Presets are now kept in " + empty.getFullPathName() + ".");
}
