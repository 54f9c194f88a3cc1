#pragma once

#include "ui/widgets/RowDragHandle.h"

#include <functional>

// The header at the left of one grid row: name, instrument symbol or padlock,
// M, S, F, the division box and the row's drag handle. It shows the state the
// editor gives it (`setView`) and reports what the user wants through callbacks.
class LaneRow : public juce::Component,
                public juce::FileDragAndDropTarget
{
public:
    explicit LaneRow (int row);

    // Callbacks the editor answers.
    std::function<void()> onChange;
    std::function<void (int row)> onSelect;
    std::function<void()> onTracksChanged;
    std::function<void (int row)> onDuplicate;
    std::function<void()> onSampleLoaded;
    std::function<void()> onLockChanged;

    // Wishes the editor carries out on the model.
    std::function<void (int row, bool locked)> onLockWanted;
    std::function<void (int row, bool muted)> onMuteWanted;
    std::function<void (int row, bool solo)> onSoloWanted;
    std::function<void (int row, bool several)> onFocusWanted;
    std::function<void (int row, int division)> onDivisionWanted;
    std::function<bool (int row, const juce::File&)> onSampleDropped;

    // What the header shows.
    struct View
    {
        juce::String name;
        bool locked = false, muted = false, solo = false, focused = false, silent = false;
        int division = 1;
    };
    void setView (const View& view);
    const View& getView() const noexcept { return view; }

    // Marks the header as the selected row's; repaints only on a change.
    void setSelected (bool selected);
    bool isSelected() const noexcept { return selected; }
    int getRow() const noexcept { return row; }

    RowDragHandle dragHandle;

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int, int) override;

private:
    const int row;
    View view;
    bool selected = false;
    bool dropHighlight = false;

    juce::TextButton nameButton, muteButton { "M" }, soloButton { "S" }, focusButton { "F" };
    juce::ComboBox divisionBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LaneRow)
};
