#pragma once

#include "sounds/FolderHandle.h"

#include <deque>
#include <utility>
#include <vector>

namespace pn
{
// A folder made afresh inside a parent for one piece of work, with the record of what the work
// makes in it, so that work that fails takes back exactly that: its files, then its folders once
// they are empty. Whatever else lands in them meanwhile (another program's files) stays, and so
// do the folders that hold it.
class NewFolder
{
public:
    // Made exclusively in parent (which must outlive it) as stem, else stem2, stem3 ... stem9999:
    // a name that something else takes, even between two tries, is passed over, never shared.
    // Not open when none can be made.
    static NewFolder make (const FolderHandle& parent, const juce::String& stem);

    bool isOpen() const noexcept { return folder.isOpen(); }
    const FolderHandle& handle() const noexcept { return folder; }

    // A new folder of that name inside this one, recorded; null when it cannot be made.
    const FolderHandle* makeSubfolder (const juce::String& name);
    // Records a file about to be written into this folder or one of its recorded subfolders
    // (any other folder is ignored).
    void willWrite (const FolderHandle& into, const juce::String& name);
    // Removes what was recorded, through the folders' descriptors, and then this folder when empty.
    void discard();

private:
    const FolderHandle* parent = nullptr; // outlives this
    FolderHandle folder;
    juce::String name;
    std::deque<std::pair<FolderHandle, juce::String>> subfolders; // stable addresses
    std::vector<std::pair<int, juce::String>> files;              // subfolder index (-1: this folder), name
};
} // namespace pn
