#pragma once

#include "engine/Pattern.h"
#include "ui/widgets/RowDragHandle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The header at the left of one grid row: name, instrument symbol or padlock,
// M, S, F, the division box, the lock strip, the row menu (right-click on the
// name) and the row's drag handle. A sample file dropped on it becomes the
// row's sound; tracks 9-12 can be renamed in place and removed.
//
// It never touches the model. The editor hands it what to show (`setView`)
// and carries out its wishes, each reported through a callback below; the
// notices (`onChange`, `onLockChanged`, ...) follow the wish they belong to.
// Every callback is tested before it is called.
class LaneRow : public juce::Component,
                public juce::FileDragAndDropTarget
{
public:
    explicit LaneRow (int row);
    ~LaneRow() override;

    //==============================================================================
    // Notices.
    std::function<void()> onChange;            // after mute, solo, focus, division, move or repeat
    std::function<void (int row)> onSelect;    // the name was clicked (not with the right button); the
                                               // editor auditions the row while stopped and selects it
    std::function<void()> onTracksChanged;     // after a rename or a Remove Track
    std::function<void (int row)> onDuplicate; // "Duplicate To A New Track": the editor duplicates the row
    std::function<void()> onSampleLoaded;      // a dropped file became the row's sound
    std::function<void()> onLockChanged;       // after the lock strip or the menu toggled the lock

    // Wishes the editor carries out on the model (and then rebuilds playback
    // where the pattern or the silence of a row changed).
    std::function<void (int row, bool locked)> onLockWanted; // set the lock; clear the held flag
    std::function<void (int row, bool muted)> onMuteWanted;
    std::function<void (int row, bool solo)> onSoloWanted;
    // toggle: take the row into or out of the focus set (Ctrl/Cmd-click, or a
    // mute of a focused row); otherwise focus this row alone (ending focus when
    // it is the only focused row).
    std::function<void (int row, bool toggle)> onFocusWanted;
    // The new division code and the row's steps converted to it (note lengths
    // of a pitched row already refitted); the editor writes both.
    std::function<void (int row, int division, const RowSteps& steps)> onDivisionWanted;
    // Load the file as the row's sound; true when it was read.
    std::function<bool (int row, const juce::File& file)> onSampleDropped;
    // Sound the row now: the editor stores the pitch, then the level.
    std::function<void (int row, float level, int pitch)> onAudition;
    std::function<void (int row, int steps)> onRotateWanted;                // move the row by -1 or +1 step
    std::function<void (int row, const RowSteps& steps)> onStepsEdited;     // the row's steps after a repeat item
    std::function<void (int row, const juce::String& name)> onRenameWanted; // tracks 9-12: the new name
    std::function<void (int row)> onRemoveTrackWanted;                      // tracks 9-12: take the track out of use
    std::function<void (const juce::String& text)> onStatus;                // a message for the status line

    // The row menu opens inside this component (the editor) when it is set.
    juce::Component::SafePointer<juce::Component> menuParent;

    //==============================================================================
    // What the header shows; the editor fills it from the model.
    struct View
    {
        juce::String name; // display name
        bool locked = false, muted = false, solo = false, focused = false, silent = false;
        int division = 1;        // division code 0-3
        bool pitched = false;    // a "Bass" track
        int bars = 2;            // the pattern's bars
        RowSteps steps {};       // the row's live steps
        bool canAddTrack = true; // one of tracks 9-12 is out of use
    };

    // Stores the view and brings the controls up to date (`refresh`).
    void setView (const View& view);
    const View& getView() const noexcept { return view; }

    // Name button caption and tooltip, M and S states, enablement and the
    // division box, all from the stored view and without notification.
    void refresh();
    // S and F are enabled exactly while the row is not muted.
    void updateEnablement();

    // Marks the header as the selected row's; repaints only on a change.
    void setSelected (bool selected);
    bool isSelected() const noexcept { return selected; }
    int getRow() const noexcept { return row; }

    //==============================================================================
    // The row menu, built as items with actions, shown asynchronously.
    juce::PopupMenu buildRowMenu();
    void showRowMenu();

    // Inline renaming of tracks 9-12 (nothing for other rows or while a rename
    // editor exists). Return and focus loss apply, Escape cancels.
    void startRename();
    void finishRename (bool apply);
    bool isRenaming() const noexcept { return renameEditor != nullptr; }

    //==============================================================================
    // The row as the repeat items read it.
    struct RepeatRow
    {
        int bars = 2;
        int division = 1;
        RowSteps steps {};
    };
    // Reads the row as it is when an item answers; false when the row's widget
    // is gone or shows another row (the item then does nothing).
    using RepeatReader = std::function<bool (RepeatRow& now)>;
    using StepsWriter = std::function<void (int row, const RowSteps& steps)>;

    // Appends the repeat items of a row to a menu (also used by the velocity
    // lane's REPEAT menu). Texts come from `now`; each action re-reads the row,
    // re-checks the row (0-11) and its bound, writes the repeated steps and then
    // runs `after`.
    static void addRepeatItems (juce::PopupMenu& menu, int row, const RepeatRow& now, RepeatReader read, StepsWriter write,
                                std::function<void()> after);
    // The repeat length c: 0, or the smallest beat count doubled past the last
    // hit when that stays inside the row.
    static int repeatLength (int row, const RepeatRow& now) noexcept;
    // The text of the repeat item of length c on a row of s steps a bar; empty when c <= 0.
    static juce::String repeatItemText (int c, int s);

    // The row's steps converted between division codes; on a pitched row every
    // note's length is then cut to the next note or the end of four bars.
    static RowSteps convertedSteps (const RowSteps& steps, int fromDivision, int toDivision, bool pitched);

    //==============================================================================
    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int, int) override;

    RowDragHandle dragHandle;

    // Where the F (focus) button sits in the row.
    juce::Rectangle<int> getFocusButtonBounds() const { return focusButton.getBounds(); }

private:
    void toggleLock();
    void muteClicked();
    void divisionChosen();
    void removeTrack();

    const int row;
    View view;
    bool selected = false;
    bool dropHighlight = false;
    bool namePressedWithRight = false;

    juce::TextButton nameButton, muteButton { "M" }, soloButton { "S" }, focusButton { "F" };
    juce::ComboBox divisionBox;
    std::unique_ptr<juce::TextEditor> renameEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LaneRow)
};

// A one-line text box for typing in place (a track name, a lane value): the
// given font, background `Palette::panel`, outline and focused outline in the
// accent colour, text `Palette::text`.
std::unique_ptr<juce::TextEditor> makeInlineTextEditor (juce::Colour accent, float fontHeight);

// Hands a text box that was taken out of its parent to the message queue for
// deletion, so it is never deleted inside one of its own callbacks.
void deleteTextEditorLater (std::unique_ptr<juce::TextEditor> editor);
