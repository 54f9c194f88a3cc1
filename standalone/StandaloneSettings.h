#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace pn
{
// The standalone program's properties file: ~/.config/Pindrel/Pindrel.settings, per user, XML,
// saved 3000 ms after a change.
juce::PropertiesFile::Options standaloneSettingsOptions();

// The largest settings file that is read.
constexpr juce::int64 maxStandaloneSettingsBytes = (juce::int64) 1 << 20;

// Why the settings file cannot be handed to the framework, which reads it unguarded (a processing
// instruction followed by text makes its parser loop for ever, deep nesting overflows the stack, a
// FIFO blocks the read): not a regular file, larger than maxStandaloneSettingsBytes, not UTF-8, or
// XML the state guard refuses or that is not a properties document. Empty when the file is fine or
// there is none.
juce::String standaloneSettingsProblem (const juce::File& file);

// Checks the settings file and, when it fails, renames it aside with a ".broken" suffix (replacing
// an older one), so the program starts on defaults. Returns the line to tell the user, empty when
// the file was fine. When it cannot be moved, `unusable` is set and the file must not be read.
juce::String setAsideBrokenSettings (const juce::File& file, bool& unusable);

// The device setup in use in the framework's "DEVICESETUP" form. The framework keeps one only once
// a device was chosen in its settings; before that (and always on a machine without a device) it
// would save none.
std::unique_ptr<juce::XmlElement> audioSetupInUse (juce::AudioDeviceManager& devices);

// Whether a saved "audioSetup" names neither an input nor an output device. Such a setup would
// keep the program silent at every start, also once a device is there; it is not restored, so
// the default device is opened.
bool audioSetupNamesNoDevice (const juce::XmlElement& setup);
} // namespace pn
