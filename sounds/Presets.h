#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

// Where the presets-folder setting is read from. Only `perUser` is ever written;
// `allUsers` is empty when the all-users folder is unknown.
struct PresetsFolderSettingFiles
{
    juce::File perUser;
    juce::File allUsers;

    // "Nemorra Audio/Pindrel/presets-folder.txt" in the per-user and the all-users
    // application-data folders.
    static PresetsFolderSettingFiles standard();
};

// The setting files in use (the standard ones unless a test replaced them).
const PresetsFolderSettingFiles& presetsFolderSettingFiles();
void setPresetsFolderSettingFiles (const PresetsFolderSettingFiles& files);

// The per-user "presets-folder.txt".
juce::File presetsFolderSettingFile();

// The absolute folder path a setting file holds, or empty.
juce::String readPresetsFolderSetting (const juce::File& settingFile);

// The presets folder in use: the newer of the two settings, else
// Documents/Nemorra Audio/Pindrel/Presets. Not created here.
juce::File presetsFolder();

// Creates the folder and stores it as the per-user setting. Message, empty on success.
juce::String setPresetsFolder (const juce::File& folder);

// ".pindrel" files in the folder and its sub-folders (hidden ones included).
int countPresets (const juce::File& folder);

// Moves every preset of the source tree into the same place under the target, leaving
// those whose name is taken; empties and removes emptied sub-folders. Returns the number moved.
int movePresets (const juce::File& source, const juce::File& target);

// The ".pindrel" files directly in the folder (the presets folder when empty), in natural order.
juce::Array<juce::File> listPresets (const juce::File& folder = {});

// The visible sub-folders (the presets folder's when empty), in natural order.
juce::Array<juce::File> listPresetFolders (const juce::File& folder = {});

// Creates parent / name (the presets folder when parent is empty). Message, empty on success.
juce::String createPresetFolder (const juce::String& name, const juce::File& parent = {});

// Natural order without regard to case: files by name without extension, folders by name.
int comparePresetFiles (const juce::File& a, const juce::File& b);
int comparePresetFolders (const juce::File& a, const juce::File& b);

// The name rule of presets and preset folders: without the characters a name never keeps
// (pn::isHiddenNameCharacter), trimmed, a legal file name, at most 60 characters and 200 bytes,
// trimmed again; a name of dots only gives an empty name.
juce::String presetNameFromText (const juce::String& text);
// Whether the rule's byte bound cut the name, which the 60 characters alone would have kept longer.
bool presetNameIsCutToBytes (const juce::String& text);

// ".pindrel", the extension of preset files.
extern const juce::String presetExtension;

// The largest preset file that is read or written.
constexpr size_t maxPresetFileBytes = (size_t) 4 << 20;

// The presets folder's file named name + ".pindrel", directly in it or in a sub-folder.
juce::String findPresetFile (const juce::File& folder, const juce::String& name);

// The tree of a preset file, or an invalid tree. The file is untrusted: it is size-capped and
// parsed from its text, so no external entity is ever read; a DTD is refused before the parser
// expands its entities, and the nesting the parser recurses through is bounded.
juce::ValueTree readPresetTree (const juce::File& file);
