#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace pn
{
// What opens a target; returns whether it could be started.
using OpenExternalHandler = std::function<bool (const juce::String& target)>;

// Opens a folder, file or URL with the desktop's handler: "xdg-open" is started with the
// target as its one argument, without a shell, and reaped once it exits without anyone
// waiting for it. Refuses an empty target and one starting with '-', which xdg-open would
// read as an option. Returns false when refused, when no xdg-open is on PATH or when it
// could not be started.
// Message thread.
bool openExternal (const juce::String& target);

// Replaces what openExternal starts (tests put a spy here); an empty function restores the
// desktop's handler. Returns the handler it replaces.
OpenExternalHandler setOpenExternalHandler (OpenExternalHandler handler);
} // namespace pn
