// The PRESETS, FEELS and KIT menus, the preset arrows, and the save-preset, new-folder and
// move-presets dialogs.

#include "ui/editor/PindrelEditor.h"

#include "ui/editor/OpenExternal.h"

namespace
{
using SafeEditor = juce::Component::SafePointer<PindrelEditor>;
using juce::File;
using juce::String;

// Levels of sub-folders below the presets folder that the menu and the save dialog show.
constexpr int folderLevels = 4;

// Numbers every item that can be chosen from 1 up through the whole tree: the framework gives
// every item made with an action the same id.
void numberItems (const juce::PopupMenu& menu)
{
    // The count is raised before it is used, so the first id is 1. Zero stays free because JUCE
    // returns 0 for a menu that was closed without a choice.
    int next = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        auto& item = it.getItem();
        if (! item.isSeparator && ! item.isSectionHeader && item.subMenu == nullptr)
            item.itemID = ++next;
    }
}

// Adds a line that only informs: it is greyed out and carries a null action, so it can never run
// anything.
void addDisabledItem (juce::PopupMenu& menu, const String& text)
{
    menu.addItem (text, false, false, nullptr);
}

// Only appends an s, so it suits regular words: a count of 1 gives "1 preset", while 0 and 3 give
// "0 presets" and "3 presets".
String plural (int n, const char* word)
{
    return String (n) + " " + word + (n == 1 ? "" : "s");
}

// Turns a stored path into a File, and any text that is not an absolute path, the empty one
// included, into File(). The File constructor expects an absolute path, and callers here compare
// with File() to mean "none".
File fileAt (const String& path)
{
    return File::isAbsolutePath (path) ? File (path) : File();
}

// Sub-folders depth-first, each followed by its own, down to the last shown level.
void collectFolders (const EditorModel& model, const File& folder, int level, juce::StringArray& out)
{
    // Level 0 stands for the direct sub-folders of the starting folder, so levels 0 to 3 add
    // entries and a call at level 4 returns at once. This bounds the recursion however deep the
    // tree on disk goes.
    if (level >= folderLevels)
        return;
    for (const auto& sub : model.listPresetFolders (folder))
    {
        // The parent goes in before its children. With folders A and C, and B inside A, the list
        // reads A, A/B, C, and the save dialog shows it in that order.
        out.add (sub.getFullPathName());
        collectFolders (model, sub, level + 1, out);
    }
}
} // namespace

//==============================================================================
void PindrelEditor::reportLoaded (const String& message)
{
    // Preset files, the arrows and the feels all report through here. The message is what the load
    // returned: empty text means it worked, anything else is the reason it did not.
    refresh();
    if (message.isNotEmpty())
    {
        setStatus (message);
        return;
    }
    // Read back from the model after the load, so the status names what is loaded now. Only the
    // name decides between the two wordings.
    const auto name = model.presetName();
    setStatus ((EditorModel::isBuiltInFeelName (name) ? "Loaded Feel: " : "Loaded Preset: ") + name + ". Undo takes you back.");
}

// Steps from the current preset's file as long as that file still exists. Otherwise there is no
// place to step from, and the step enters the list of the presets folder at one of its ends.
void PindrelEditor::stepOwnPreset (int delta)
{
    if (fileAt (model.currentPresetFile()).existsAsFile())
    {
        reportLoaded (model.stepPreset (delta));
        return;
    }

    const auto presets = model.listPresets (model.presetsFolder());
    if (presets.isEmpty())
    {
        setStatus ("No presets of yours yet. Click MY PRESETS, then Save Preset.");
        return;
    }
    // Only the sign of delta counts here: with A, B and C in the folder, -1 loads C and +1 loads
    // A. The empty list was turned away above, since getFirst() and getLast() would give File()
    // for it.
    reportLoaded (model.loadPreset (delta < 0 ? presets.getLast() : presets.getFirst()));
}

//==============================================================================
juce::PopupMenu PindrelEditor::buildPresetsMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    menu.addSectionHeader ("My Presets|Groove, Kit And Sound");

    const auto folder = model.presetsFolder();
    // A sub-folder counts as content even when it is empty, so a folder just made with New Folder
    // shows up instead of the "None Yet" line.
    if (model.countPresets (folder) == 0 && model.listPresetFolders (folder).isEmpty())
        addDisabledItem (menu, "None Yet. Use Save Preset...");
    else
        addPresetFolderMenu (menu, folder, 0);

    menu.addSeparator();
    // The menu is shown without blocking, so an action could run after the editor is gone. A
    // SafePointer turns null when its component is deleted, which is why each action tests it
    // before use.
    const SafeEditor safe (this);
    menu.addItem ("Save Preset...", [safe] {
        if (safe != nullptr)
            safe->showSavePresetDialog();
    });
    menu.addItem ("New Folder...", [safe] {
        // The callback also runs after a cancel or a failure, then with File(). A failure has
        // already put its reason in the status line, so this must not write over it.
        if (safe != nullptr)
            safe->showNewFolderDialog ([safe] (const File& created) {
                if (safe != nullptr && created != File())
                    safe->setStatus ("New folder in My Presets: " + created.getFileName()
                                     + ". Save a preset into it with Save Preset.");
            });
    });
    menu.addItem ("Show Presets Folder", [safe] {
        if (safe != nullptr)
            safe->showPresetsFolder();
    });
    menu.addItem ("Change Presets Folder...", [safe] {
        if (safe != nullptr)
            safe->choosePresetsFolder();
    });
    // Must come last, once the whole tree is in place: a line added afterwards would keep the id
    // that JUCE gives to items made with an action.
    numberItems (menu);
    return menu;
}

// Fills the menu with the folder's sub-folders first and its own presets after them, calling
// itself to fill the sub-menus. A depth of 0 means the presets folder itself.
void PindrelEditor::addPresetFolderMenu (juce::PopupMenu& menu, const File& folder, int depth)
{
    // With no current preset file this is File(), which matches no listed file and is ruled out
    // for the folder ticks below, so nothing gets ticked.
    const auto current = fileAt (model.currentPresetFile());

    auto subs = model.listPresetFolders (folder);
    if (depth == 0)
        for (int i = 0; i < subs.size(); ++i)
            if (subs[i].getFileName() == "Hearted")
            {
                // At the top level only, the folder of this name goes to the front and the rest
                // keep their order: B, Hearted, Z becomes Hearted, B, Z. The move alters the array
                // being walked, so the loop ends right after it.
                subs.move (i, 0);
                break;
            }

    for (const auto& sub : subs)
    {
        juce::PopupMenu subMenu;
        const int presets = model.listPresets (sub).size();
        subMenu.addSectionHeader (sub.getFileName() + "|" + plural (presets, "Preset"));
        if (depth <= 2)
            addPresetFolderMenu (subMenu, sub, depth + 1);
        // A folder that holds nothing but other folders is not called empty, so both kinds of
        // content are checked.
        if (presets == 0 && model.listPresetFolders (sub).isEmpty())
            addDisabledItem (subMenu, "Empty. Save A Preset Here With Save Preset...");

        juce::PopupMenu::Item item (sub.getFileName());
        // An id of 0 makes the folder line open its sub-menu without being a choice itself. JUCE
        // accepts that id only on items such as this one, so the sub-menu has to be set before the
        // item is added.
        item.itemID = 0;
        item.subMenu = std::make_unique<juce::PopupMenu> (std::move (subMenu));
        // isAChildOf() accepts any depth, so every folder on the way to the current preset is
        // ticked: for a preset in A/B, both A and B.
        item.isTicked = current != File() && current.isAChildOf (sub);
        menu.addItem (std::move (item));
    }

    // Each action keeps its own copy of the File, because the list it came from is long gone when
    // the user picks a line.
    for (const auto& file : model.listPresets (folder))
        menu.addItem (file.getFileNameWithoutExtension(), true, file == current, [safe = SafeEditor (this), file] {
            if (safe != nullptr)
                safe->reportLoaded (safe->model.loadPreset (file));
        });
}

// The menu is built again for each showing, so its folders, presets and ticks match the disk and
// the model at that moment.
void PindrelEditor::showPresetsMenu()
{
    buildPresetsMenu().showMenuAsync (menuOptionsAt (presetsButton));
}

// Opened, not revealed: the framework's reveal hands the path to a shell.
void PindrelEditor::showPresetsFolder()
{
    const auto folder = model.presetsFolder();
    folder.createDirectory(); // a folder that cannot be made simply does not open
    pn::openExternal (folder.getFullPathName());
}

void PindrelEditor::choosePresetsFolder()
{
    // launchAsync() returns at once, so the chooser is held by a member to stay alive until the
    // user has answered.
    fileChooser =
        std::make_unique<juce::FileChooser> ("Choose where Pindrel keeps your presets", model.presetsFolder(), String());
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                              [safe = SafeEditor (this)] (const juce::FileChooser& chooser) {
                                  // A cancelled chooser returns File(), and the presets folder is
                                  // then left as it is.
                                  if (safe != nullptr && chooser.getResult() != File())
                                      safe->changePresetsFolder (chooser.getResult());
                              });
}

//==============================================================================
// Dialogs open inside the window, as its menus do, and each is owned by its member until its
// result arrives.
std::unique_ptr<juce::AlertWindow> PindrelEditor::makeDialog (const String& title, const String& message,
                                                              const String& componentId)
{
    auto dialog = createStyledAlertWindow (lookAndFeel, title, message, this);
    dialog->setComponentID (componentId);
    addChildComponent (*dialog); // before its fields, so that it lays itself out in the window
    return dialog;
}

// The dialogs share this path. onResult is the member function that receives the number of the
// pressed button, and each of those functions resets its own dialog, so the window lives exactly
// until its answer is handled.
void PindrelEditor::openDialog (std::unique_ptr<juce::AlertWindow>& owner, std::unique_ptr<juce::AlertWindow> dialog,
                                void (PindrelEditor::*onResult) (int))
{
    // The window centres itself by screen coordinates, which a scaled editor does not share.
    dialog->setBounds (dialog->getBounds().withCentre (getLocalBounds().getCentre()).constrainedWithin (getLocalBounds()));
    owner = std::move (dialog); // deletes a dialog it replaces
    // The parameter is empty after the move, so the window is reached through owner from here on.
    auto* shown = owner.get();
    shown->toFront (false);
    // This makes the window visible, which addChildComponent() did not, and returns without
    // waiting. The last argument is false because owner deletes the window; JUCE must not delete
    // it too.
    shown->enterModalState (
        isShowing(), // the keys go to it while the window is on the screen
        juce::ModalCallbackFunction::create (
            [safe = SafeEditor (this), window = juce::Component::SafePointer<juce::AlertWindow> (shown), onResult] (int result) {
                // A dialog replaced before it answered is gone, and answers nothing.
                if (safe != nullptr && window != nullptr)
                    (safe.getComponent()->*onResult) (result);
            }),
        false);
}

void PindrelEditor::showSavePresetDialog()
{
    auto dialog = makeDialog ("Save preset",
                              "Saves the groove, kit samples and sound settings. A preset with the same name in that folder "
                              "is replaced.",
                              "saveDialog");
    const auto name = model.presetName();
    dialog->addTextEditor ("name", name.isNotEmpty() ? name : String ("My groove"), "Name");

    const auto root = model.presetsFolder();
    // This list runs parallel to the folder box: entry i belongs to box index i. Entry 0, the
    // empty path, stands for the presets folder itself.
    saveFolderPaths.clearQuick();
    saveFolderPaths.add ({});
    collectFolders (model, root, 0, saveFolderPaths);
    dialog->addComboBox ("folder", {}, "Folder");

    // The folder saved into last, else the current preset's own.
    auto target = fileAt (model.lastSaveFolder());
    if (target == File())
    {
        const auto current = fileAt (model.currentPresetFile());
        if (current != File() && ! current.isDirectory())
            target = current.getParentDirectory();
    }
    // Index 0 is also the fallback. It stays when the target is the presets folder, when there is
    // no target, and when the target is not among the collected folders, for example because it
    // was deleted.
    saveFolderIndex = 0;
    for (int i = 1; i < saveFolderPaths.size() && target != root; ++i)
        if (File (saveFolderPaths[i]) == target)
            saveFolderIndex = i;

    if (auto* box = dialog->getComboBoxComponent ("folder"))
    {
        fillSaveFolderBox (*box);
        // A plain this is enough here: the box belongs to a dialog that the editor owns, so it
        // cannot call back after the editor is gone.
        box->onChange = [this] { onSaveFolderChosen(); };
    }

    // The numbers are what savePresetFromDialog receives. It saves on 1 and takes any other result
    // as a cancel.
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    styleAlertWindow (*dialog, "Save");
    openDialog (saveDialog, std::move (dialog), &PindrelEditor::savePresetFromDialog);
}

// The entries of saveFolderPaths shown relative to the presets folder, then "New folder...".
void PindrelEditor::fillSaveFolderBox (juce::ComboBox& box)
{
    const auto root = model.presetsFolder();
    juce::StringArray texts;
    // Exactly one text per path, in the same order, because the index picked in the box is used
    // directly in saveFolderPaths. Folder B inside A reads "A / B".
    for (const auto& path : saveFolderPaths)
    {
        const File folder (fileAt (path));
        if (path.isEmpty())
            texts.add ("My Presets (no folder)");
        else if (folder.isAChildOf (root))
            texts.add (folder.getRelativePathFrom (root).replace (File::getSeparatorString(), " / "));
        else
            texts.add (path);
    }
    texts.add ("New folder...");

    // Refilling must not notify, or it would run onSaveFolderChosen as if the user had picked
    // something. The ids start at 1 since JUCE keeps 0 for "nothing selected", while the code here
    // works with indices from 0.
    box.clear (juce::dontSendNotification);
    box.addItemList (texts, 1);
    box.setSelectedItemIndex (saveFolderIndex, juce::dontSendNotification);
}

void PindrelEditor::onSaveFolderChosen()
{
    auto* box = saveDialog != nullptr ? saveDialog->getComboBoxComponent ("folder") : nullptr;
    if (box == nullptr)
        return;

    // With three paths, indices 0 to 2 are folders and index 3 is the "New folder..." line.
    const int index = box->getSelectedItemIndex();
    if (index >= 0 && index < saveFolderPaths.size())
    {
        saveFolderIndex = index;
        return;
    }

    // The earlier choice is put back before the second dialog opens, so that cancelling it leaves
    // the box and saveFolderIndex in agreement.
    box->setSelectedItemIndex (saveFolderIndex, juce::dontSendNotification);
    showNewFolderDialog ([safe = SafeEditor (this)] (const File& created) {
        if (safe == nullptr || created == File() || safe->saveDialog == nullptr)
            return;
        // A folder of that name that was there already is chosen, not listed twice.
        int entry = -1;
        // Starts at 1 because entry 0 is the empty path, not a folder to compare with.
        for (int i = 1; i < safe->saveFolderPaths.size() && entry < 0; ++i)
            if (File (safe->saveFolderPaths[i]) == created)
                entry = i;
        if (entry < 0)
        {
            // Added at the end: with three paths the new folder becomes entry 3 and the "New
            // folder..." line moves on to index 4, so the box has to be filled again.
            safe->saveFolderPaths.add (created.getFullPathName());
            entry = safe->saveFolderPaths.size() - 1;
        }
        safe->saveFolderIndex = entry;
        if (auto* folderBox = safe->saveDialog->getComboBoxComponent ("folder"))
            safe->fillSaveFolderBox (*folderBox);
    });
}

void PindrelEditor::savePresetFromDialog (int result)
{
    // The name has to be read before the reset, which deletes the window together with its text
    // field. The reset comes ahead of the result test so that a cancel closes the dialog too.
    const auto name = saveDialog != nullptr ? saveDialog->getTextEditorContents ("name") : String();
    saveDialog.reset();
    if (result != 1)
        return;

    const auto folder =
        juce::isPositiveAndBelow (saveFolderIndex, saveFolderPaths.size()) ? saveFolderPaths[saveFolderIndex] : String();
    // A folder that is no longer inside the presets folder (the presets moved meanwhile) is
    // not written into.
    if (folder.isNotEmpty() && ! fileAt (folder).isAChildOf (model.presetsFolder()))
    {
        setStatus ("Couldn't write the preset file in " + folder);
        return;
    }

    const auto message = model.savePreset (name, fileAt (folder));
    if (message.isNotEmpty())
    {
        setStatus (message);
        return;
    }
    // Remembered only after the save succeeded, so a failed one does not change where the next
    // dialog starts. After a save without a folder this is empty, and the dialog then falls back
    // to the current preset's own folder.
    model.setLastSaveFolder (folder);
    // A cut at the byte bound (four-byte characters, say) is one the user cannot foresee, so the
    // status says the name kept is shorter.
    setStatus ("Saved preset: " + model.presetName() + (folder.isNotEmpty() ? " in " + File (folder).getFileName() : String())
               + (model.presetNameIsCutToBytes (name) ? " (a preset name is kept to 200 bytes)" : String()));
}

void PindrelEditor::showNewFolderDialog (std::function<void (const File&)> callback)
{
    auto dialog =
        makeDialog ("New folder", "A folder in My Presets. It shows as its own menu under My Presets.", "newFolderDialog");
    dialog->addTextEditor ("name", {}, "Name");
    dialog->addButton ("Create", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    styleAlertWindow (*dialog, "Create");
    openDialog (newFolderDialog, std::move (dialog), &PindrelEditor::createFolderFromDialog);
    // Overwrites the callback of a dialog that was replaced before it answered; that earlier
    // callback then never runs.
    onNewFolderCreated = std::move (callback);
}

void PindrelEditor::createFolderFromDialog (int result)
{
    const auto name = newFolderDialog != nullptr ? newFolderDialog->getTextEditorContents ("name") : String();
    newFolderDialog.reset();
    // Taken out of the member before it is called, so a callback that opened this dialog again
    // would not have its own successor wiped.
    auto callback = std::move (onNewFolderCreated);
    onNewFolderCreated = nullptr;

    File created;
    if (result == 1)
    {
        const auto message = model.createPresetFolder (name, created);
        if (message.isNotEmpty())
            setStatus (message);
    }
    if (callback)
        callback (created);
}

//==============================================================================
void PindrelEditor::changePresetsFolder (const File& chosen)
{
    const auto current = model.presetsFolder();
    if (chosen == current)
    {
        setStatus ("Your presets are already kept in " + chosen.getFullPathName() + ".");
        return;
    }

    const int count = model.countPresets (current);
    const bool inside = chosen.isAChildOf (current);
    if (count == 0 || inside)
    {
        // A folder inside the current one takes no question (a tree cannot move into itself),
        // but presets outside it stay where they are, and the status says where.
        const auto message = model.setPresetsFolder (chosen);
        // The count was taken in the old folder before the change. With 5 counted there and 3 in
        // the chosen folder, some presets are now outside, so the status names the old folder as
        // well.
        if (message.isNotEmpty())
            setStatus (message);
        else if (inside && count > model.countPresets (chosen))
            setStatus ("Presets are now kept in " + chosen.getFullPathName() + ". The old ones are still in "
                       + current.getFullPathName() + ".");
        else
            setStatus ("Presets are now kept in " + chosen.getFullPathName() + ".");
        return;
    }

    auto dialog = makeDialog ("Move your presets?",
                              "You have " + plural (count, "preset") + " in " + current.getFullPathName()
                                  + ". Move them and their folders to " + chosen.getFullPathName() + "?",
                              "movePresetsDialog");
    // The numbers are the agreement with movePresetsAndReport: 1 moves the presets, 2 only changes
    // the folder, and 0, which Escape gives too, changes nothing.
    dialog->addButton ("Move", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Leave them", 2);
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    styleAlertWindow (*dialog, "Move");
    openDialog (movePresetsDialog, std::move (dialog), &PindrelEditor::movePresetsAndReport);
    // The answer arrives later and carries only a number, so the chosen folder waits in this
    // member.
    pendingPresetsFolder = chosen;
}

void PindrelEditor::movePresetsAndReport (int answer)
{
    movePresetsDialog.reset();
    const auto target = pendingPresetsFolder;
    pendingPresetsFolder = File();
    if (answer == 0 || target == File())
        return;

    // Must be read before setPresetsFolder, as the move and the messages need both the old and the
    // new place.
    const auto old = model.presetsFolder();
    const auto message = model.setPresetsFolder (target);
    if (message.isNotEmpty())
    {
        setStatus (message);
        return;
    }
    // The remembered folder belonged to the old presets folder, so the next save dialog should not
    // go looking for it.
    model.setLastSaveFolder ({});

    if (answer == 1)
    {
        const int moved = model.movePresets (old, target);
        // Counted on disk after the move, not worked out from the first count: if 5 were there and
        // 3 moved, the 2 still found are reported.
        const int left = model.countPresets (old);
        auto text = "Moved " + plural (moved, "preset") + " to " + target.getFullPathName() + ".";
        if (left >= 1)
            text << " " << left << " stayed behind because a preset with that name was already there.";
        setStatus (text);
    }
    else
    {
        setStatus ("Presets are now kept in " + target.getFullPathName() + ". The old ones are still in " + old.getFullPathName()
                   + ".");
    }
}

//==============================================================================
juce::PopupMenu PindrelEditor::buildFeelsMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    const auto current = model.presetName();
    // Walking the styles on the outside groups the feels under the headers in the style selector's
    // order. A feel appears only if its style number is one of the selector's item indices.
    for (int style = 0; style < styleSelector.getNumItems(); ++style)
    {
        menu.addSectionHeader (styleSelector.getItemText (style));
        for (int j = 0; j < EditorModel::numBuiltInFeels(); ++j)
        {
            if (EditorModel::builtInFeelStyle (j) != style)
                continue;
            const auto name = EditorModel::builtInFeelName (j);
            // The header already names the style, so a feel called "Style - Name" is listed as
            // "Name". Without " - " the result is empty and the full name is used.
            const auto shortName = name.fromFirstOccurrenceOf (" - ", false, false);
            menu.addItem (shortName.isNotEmpty() ? shortName : name, true, name == current, [safe = SafeEditor (this), j] {
                if (safe == nullptr)
                    return;
                safe->model.applyFeel (j);
                // applyFeel returns no message, so the empty text reports it as loaded.
                safe->reportLoaded ({});
            });
        }
    }
    numberItems (menu);
    return menu;
}

void PindrelEditor::showFeelsMenu()
{
    // The popup is placed by screen coordinates, so the button's area is converted from those of
    // the display it is drawn in.
    const auto area = patternDisplay.localAreaToGlobal (patternDisplay.getFeelsButtonBounds());
    buildFeelsMenu().showMenuAsync (menuOptionsAt (patternDisplay)
                                        .withTargetScreenArea (area)
                                        .withMinimumWidth (220)
                                        .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards),
                                    [display = juce::Component::SafePointer<PatternDisplay> (&patternDisplay)] (int) {
                                        // Runs whenever the menu closes, with or without a choice,
                                        // so the button never stays drawn as pressed. Picking a
                                        // feel is handled by the item's own action.
                                        if (display == nullptr)
                                            return;
                                        display->feelsPressed = false;
                                        display->repaint();
                                    });
}

//==============================================================================
juce::PopupMenu PindrelEditor::buildKitMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    const SafeEditor safe (this);
    const int kit = model.builtInKit();

    menu.addSectionHeader ("Built-In Kits");
    for (int i = 0; i < EditorModel::numBuiltInKits(); ++i)
        menu.addItem (EditorModel::builtInKitName (i), true, i == kit, [safe, i] {
            if (safe != nullptr)
                safe->chooseBuiltInKit (i);
        });

    menu.addSectionHeader ("Your Samples");
    menu.addItem ("Load Kit From Folder...", [safe] {
        if (safe != nullptr)
            safe->chooseKitFolder();
    });
    menu.addItem ("Reset All Rows To " + EditorModel::builtInKitName (kit), [safe] {
        if (safe != nullptr)
            safe->resetRowsToKit();
    });
    menu.addSeparator();
    addDisabledItem (menu, "Tip: Drop Samples Onto Any Row.");
    numberItems (menu);
    return menu;
}

void PindrelEditor::showKitMenu()
{
    buildKitMenu().showMenuAsync (menuOptionsAt (kitButton));
}

void PindrelEditor::chooseBuiltInKit (int kit)
{
    model.setBuiltInKit (kit);
    // Comes after the switch, so the sound asked for on row 0 belongs to the new kit.
    model.audition (0, 0, 0.85f);
    refresh();
    rebuildActiveRows();
    setStatus ("Kit: " + EditorModel::builtInKitName (kit));
}

void PindrelEditor::resetRowsToKit()
{
    // The reset is simply the current kit chosen a second time, without the sound that
    // chooseBuiltInKit plays.
    const int kit = model.builtInKit();
    model.setBuiltInKit (kit);
    refresh();
    rebuildActiveRows();
    setStatus ("Back to the " + EditorModel::builtInKitName (kit) + " kit.");
}

// The chosen folder goes the way of a folder dropped outside the grid: sorted onto rows by name.
void PindrelEditor::chooseKitFolder()
{
    // Shares its member with choosePresetsFolder, so opening one chooser discards the other.
    fileChooser = std::make_unique<juce::FileChooser> ("Choose a folder of drum samples", File(), String());
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                              [safe = SafeEditor (this)] (const juce::FileChooser& chooser) {
                                  if (safe != nullptr && chooser.getResult() != File())
                                      safe->handleDroppedFiles ({ chooser.getResult().getFullPathName() }, -1, -1);
                              });
}
