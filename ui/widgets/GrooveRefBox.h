#pragma once

#include "engine/LoopAnalysis.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Strokes a rounded rectangle's outline as a dashed line 1.5 px thick (5 px on, 4 off).
void drawDashedRoundedRect (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour colour);

// The drop zone for a reference drum loop at the right end of the pattern bar.
// It shows the groove the editor gives it, takes one dropped or chosen loop,
// and shows a loading display while the editor has it analysed (at least
// 900 ms, however fast the analysis); drops and clicks wait until it ends.
class GrooveRefBox : public juce::Component,
                     public juce::FileDragAndDropTarget,
                     public juce::SettableTooltipClient,
                     private juce::Timer
{
public:
    GrooveRefBox();
    ~GrooveRefBox() override;

    std::function<void (const juce::String&)> onStatus;
    // Analyse this loop; the editor answers later with analysisFinished.
    std::function<void (const juce::File&)> onLoopChosen;
    std::function<void()> onClear;
    // The millisecond clock of the loading display; the framework's counter when empty.
    std::function<juce::uint32()> clock;

    // What the box shows: no groove, or the loop's name and its swing (0 for none).
    void setGroove (bool valid, const juce::String& name, float swingPercent);
    bool hasGroove() const noexcept { return grooveValid; }

    // Shows the loading display and asks for the analysis.
    void loadLoop (const juce::File& file);
    // The analysis' answer: its status message is sent; the display ends once 900 ms have passed.
    void analysisFinished (const LoopAnalysis& result);
    bool isLoading() const noexcept { return loading; }
    bool isAnalysisDone() const noexcept { return analysisDone; }
    const juce::String& getLoopName() const noexcept { return loopName; }
    static juce::String statusFor (const LoopAnalysis& result);
    // The chooser's patterns, in both cases (Linux choosers match case).
    static juce::String chooserPatterns();

    // The loading display's tick (every 33 ms while loading); public so that tests can drive it.
    void timerCallback() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int, int) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // The loading display over r; phase 0..1 fills the meter over the first 900 ms.
    void drawLoading (juce::Graphics& g, juce::Rectangle<float> r, float phase) const;

private:
    bool grooveValid = false;
    juce::String grooveName;
    float grooveSwing = 0.0f;

    std::unique_ptr<juce::FileChooser> chooser;
    bool dropHighlight = false;
    bool loading = false;
    bool analysisDone = false;
    juce::String loopName;
    juce::uint32 startTime = 0;

    juce::uint32 now() const;
    juce::Rectangle<int> clearButton() const;
    void grooveFileChosen (const juce::FileChooser&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrooveRefBox)
};
