#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class StepGrid;

// The strip the editor opens under the selected grid row: one bar per visible
// step (velocity, nudge or pitch) lined up with the grid's cells, and a control
// panel at the left. It reads the grid's geometry and reports edits through
// its callbacks.
class VelocityLane : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    explicit VelocityLane (StepGrid& grid);
    ~VelocityLane() override;

    int panelWidth = 222; // width of the control panel; set by the layout
    std::function<void (int row)> onChange;
    std::function<void (int row)> onTuneChanged;

    enum Mode
    {
        velocityMode = 0,
        nudgeMode = 1,
        pitchMode = 2
    };

    // The row shown, and whether it is a pitched row (no PITCH page).
    void setRow (int row, bool pitched);
    int getRow() const noexcept { return row; }
    int getMode() const noexcept { return mode; }
    void setMode (int newMode);
    void updateTooltip();
    // Closes the inline value box, writing its value when apply is set.
    void finishValueEntry (bool apply);

    void paint (juce::Graphics&) override;

private:
    StepGrid& grid;
    int row = 0;
    bool rowPitched = false;
    int mode = velocityMode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelocityLane)
};
