/*
 * Keeps the drag-started flag in step with the system's drag and reports through the status
 * callback. A drag is announced before it is started, so that a failure message comes after the
 * announcement and not before it.
 */
#include "ui/widgets/FileDragSource.h"

void FileDragSource::mouseDown (const juce::MouseEvent&)
{
    // Clears a flag left over from a drag whose end was never reported.
    if (dragStarted)
        setDragStarted (false);
}

void FileDragSource::mouseUp (const juce::MouseEvent&)
{
    setDragStarted (false);
}

void FileDragSource::setDragStarted (bool started)
{
    dragStarted = started;
    repaint();
}

void FileDragSource::say (const juce::String& text) const
{
    if (onStatus)
        onStatus (text);
}

void FileDragSource::writeFailed (const juce::String& folder)
{
    setDragStarted (false);
    say ("Couldn't write the drag files in " + folder + ".");
}

void FileDragSource::beginDrag (const juce::StringArray& paths)
{
    say (paths.size() == 1 ? "Dragging " + juce::File (paths[0]).getFileName()
                           : "Dragging " + juce::String (paths.size())
                                 + " files. To get one track per file, check your DAW's drop options.");
    // The drag can outlive this component, so its end goes through a safe pointer. An unset
    // starter counts as a failed start.
    const bool started = startDrag && startDrag (paths, *this, [safe = SafePointer<FileDragSource> (this)] {
                             if (safe != nullptr)
                                 safe->setDragStarted (false);
                         });
    if (! started)
    {
        setDragStarted (false);
        say ("Couldn't start the drag.");
    }
}
