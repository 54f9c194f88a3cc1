#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The small dark screen of the sound panel: the selected row's sample with its
// envelope (page 0) or its spectrum and filters (page 1). It shows what the
// editor gives it and reports parameter changes through `onChange`.
class SoundView : public juce::Component,
                  public juce::SettableTooltipClient
{
public:
    SoundView();

    std::function<void()> onChange; // after any change of a row parameter made here

    // The row shown; clears the drag state and the caches.
    void setRow (int row);
    int getRow() const noexcept { return row; }
    // 0 envelope page, 1 filter page; no handle stays active.
    void setViewMode (int mode);
    int getViewMode() const noexcept { return viewMode; }
    // The row's sample name; empty without a sample.
    void setSampleName (const juce::String& name);

    void paint (juce::Graphics&) override;

private:
    int row = 0;
    int viewMode = 0;
    int hoveredHandle = -1;
    int draggedHandle = -1;
    juce::String sampleName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundView)
};
