#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>
#include <utility>

// Drum row 0-7 whose sound a name suggests ("OpenHat_01" is row 5), or -1.
int rowForSampleName (const juce::String& text);

// Row of a sample file: from its name, else from the names of the folders that hold it, walking
// up until a folder named "samples", the stop folder (a dropped folder; both are still read), the
// root, or the user's home folder (neither it nor anything above it is read).
int rowForSampleFile (const juce::File& file, const juce::File& stopFolder = {});

// A folder's identity: its device and inode.
using FolderId = std::pair<dev_t, ino_t>;

// The identity of a folder (links followed); false when the path is not a folder.
bool folderId (const juce::File& folder, FolderId& id);
