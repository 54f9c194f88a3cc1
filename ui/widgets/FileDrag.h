#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace pn
{
// "file://" + the path's UTF-8 bytes, every byte outside A-Z a-z 0-9 - . _ ~ / written as %XX.
juce::String fileDragUri (const juce::String& path);

// Starts the system's drag of the files from the component, or says false (a drag still running,
// no window to drag from). `onEnd` runs on the message thread when the drag ends.
using FileDragStarter = std::function<bool (const juce::StringArray& paths, juce::Component& source, std::function<void()> onEnd)>;

// The framework's external file drag, handed percent-encoded URIs: its X11 source puts "file://"
// before a plain path unescaped (so "mix %41.wav" would drop as "mix A.wav") but passes a name
// that already reads "scheme://..." through unchanged.
bool startFileDrag (const juce::StringArray& paths, juce::Component& source, std::function<void()> onEnd);
} // namespace pn
