#pragma once

#include "ui/widgets/FileDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What the export tiles and the row handles share: a component that writes files when a drag
// starts, hands them to the system's drag and says what it did. The drag-started flag holds off
// further writes until the drag ends, the mouse is released or pressed again.
class FileDragSource : public juce::Component,
                       public juce::SettableTooltipClient
{
public:
    std::function<bool()> bakeSwing; // unset: with feel
    std::function<void (const juce::String&)> onStatus;
    // Starts the system's drag; the framework's by default.
    pn::FileDragStarter startDrag = pn::startFileDrag;

    bool isDragStarted() const noexcept { return dragStarted; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

protected:
    bool withFeel() const { return bakeSwing ? bakeSwing() : true; }
    void setDragStarted (bool started);
    void say (const juce::String& text) const;
    // Clears the flag and names the folder the files could not be written in.
    void writeFailed (const juce::String& folder);
    // Says what is dragged and starts the system's drag of the files; its end clears the flag while
    // this component still exists. A drag that cannot start (one still running) clears it at once.
    void beginDrag (const juce::StringArray& paths);

private:
    bool dragStarted = false;
};
