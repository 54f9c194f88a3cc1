#pragma once

#include <juce_core/juce_core.h>

// The per-user settings of the window: one small XML file whose root "PindrelSettings" holds
// each setting as an attribute ("windowScale", "tooltips", "firstRunTipsDone"). It is read
// afresh for every read and rewritten whole at every write, so several windows share it and
// the last write wins. Message thread.
namespace pn
{
// ~/.config/Nemorra Audio/Pindrel/Settings.xml
juce::File getSettingsFile();

// The attribute of the file's root, read as a number (text that is not one reads as 0), or
// the default when the file is missing, not a regular file of at most 64 KiB, not well-formed
// or without the attribute. Any root tag is read.
double readSetting (const juce::String& name, double defaultValue);

// Sets the attribute, keeping the others; a root other than "PindrelSettings" (or none) is
// replaced by a new one. The file is written through a temporary file beside it; a failed
// write changes nothing and is not reported.
void writeSetting (const juce::String& name, double value);

// The window sizes of the HELP menu, and the stored "windowScale" snapped to one of them
// (within 0.001), else 1.
inline constexpr double windowScales[] = { 0.75, 0.9, 1.0, 1.1, 1.25, 1.5 };
float readWindowScale();
} // namespace pn
