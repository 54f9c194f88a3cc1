/*
 * Makes a uniquely named folder and undoes the work done in it on request. Files are recorded with
 * willWrite before they are written, so that discard also reaches one that was only partly
 * written.
 */
#include "sounds/NewFolder.h"

namespace pn
{
NewFolder NewFolder::make (const FolderHandle& parent, const juce::String& stem)
{
    constexpr int lastNumber = 9999;
    NewFolder made;
    for (int n = 1; n <= lastNumber; ++n)
    {
        const auto candidate = n == 1 ? stem : stem + juce::String (n);
        bool taken = false;
        auto folder = parent.newSubfolder (candidate, taken);
        if (folder.isOpen())
        {
            made.parent = &parent;
            made.folder = std::move (folder);
            made.name = candidate;
            break;
        }
        // Any failure but a taken name ends the search, as another number would not cure it.
        if (! taken)
            break;
    }
    return made;
}

const FolderHandle* NewFolder::makeSubfolder (const juce::String& subfolderName)
{
    bool taken = false;
    auto sub = folder.newSubfolder (subfolderName, taken);
    if (! sub.isOpen())
        return nullptr;
    subfolders.emplace_back (std::move (sub), subfolderName);
    return &subfolders.back().first;
}

void NewFolder::willWrite (const FolderHandle& into, const juce::String& fileName)
{
    if (&into == &folder)
    {
        files.emplace_back (-1, fileName);
        return;
    }
    // Matched by address, so the caller must pass the very handle that makeSubfolder returned, not
    // another one open on the same folder.
    for (size_t i = 0; i < subfolders.size(); ++i)
        if (&into == &subfolders[i].first)
            files.emplace_back ((int) i, fileName);
}

void NewFolder::discard()
{
    if (! isOpen())
        return;
    for (const auto& [index, fileName] : files)
        (index < 0 ? folder : subfolders[(size_t) index].first).removeFile (fileName);
    // Runs after the files are gone, since only empty folders can be removed, and before the
    // handles are cleared, since they prove each folder's identity.
    for (const auto& [sub, subName] : subfolders)
        folder.removeEmptyFolder (subName, sub);
    parent->removeEmptyFolder (name, folder);
    files.clear();
    subfolders.clear();
    folder = FolderHandle();
}
} // namespace pn
