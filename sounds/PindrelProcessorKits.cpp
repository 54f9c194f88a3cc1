#include "engine/PindrelProcessor.h"
#include "engine/FileChecks.h"
#include "sounds/SampleSorting.h"

#include <algorithm>
#include <set>
#include <vector>

namespace
{
constexpr int maxCollectedFiles = 500;
// A dropped folder is walked at most this deep and over at most this many entries in all, so that
// dropping a home folder or a whole disk cannot stall the window.
constexpr int maxFolderDepth = 12;
constexpr int maxWalkEntries = 20000;

struct Candidate
{
    juce::File file;
    juce::File stopFolder;
};

struct FolderWalk
{
    juce::StringArray extensions; // ".wav", ... lower case
    std::set<FolderId> visited;
    int entriesLeft = maxWalkEntries;
    std::vector<Candidate>* out = nullptr;
    juce::File root;

    bool isAudioFile (const juce::File& f) const { return extensions.contains (f.getFileExtension().toLowerCase()); }

    // Depth first, entries in name order; links are followed, each folder is entered once.
    // Returns false once the walk must stop.
    bool walk (const juce::File& folder, int depth)
    {
        FolderId id;
        if (! folderId (folder, id) || ! visited.insert (id).second)
            return true;

        juce::Array<juce::File> children;
        for (const auto& entry : juce::RangedDirectoryIterator (
                 folder, false, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        {
            if (--entriesLeft < 0)
                break;
            children.add (entry.getFile());
        }
        std::sort (children.begin(), children.end(), [] (const juce::File& a, const juce::File& b) {
            return a.getFileName().compareNatural (b.getFileName()) < 0;
        });

        for (const auto& child : children)
        {
            if (child.isDirectory())
            {
                if (depth < maxFolderDepth && ! walk (child, depth + 1))
                    return false;
            }
            else if (isAudioFile (child) && pn::isRegularFile (child))
            {
                out->push_back ({ child, root });
                if ((int) out->size() > maxCollectedFiles)
                    return false;
            }
        }
        return entriesLeft >= 0;
    }
};
} // namespace

KitLoadResult PindrelProcessor::loadKitFromFiles (const juce::StringArray& paths)
{
    const ModelChangeBatch batch (*this); // one notice for the whole kit
    static const char* const rowTitles[] = { "Kick", "Snare", "Clap", "Rim", "Closed Hat", "Open Hat", "Shaker", "Perc" };

    FolderWalk walk;
    for (const auto& wildcard : juce::StringArray::fromTokens (formatManager.getWildcardForAllFormats(), ";", ""))
        if (wildcard.startsWith ("*."))
            walk.extensions.addIfNotAlreadyThere (wildcard.substring (1).toLowerCase());

    juce::Array<juce::File> droppedFolders;
    for (const auto& path : paths)
        if (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
            droppedFolders.add (juce::File (path));
    // A dropped folder inside another dropped folder is walked with it, so the order of the drop
    // does not decide which folder's name sorts its files.
    const auto insideAnotherDrop = [&] (const juce::File& folder) {
        return std::any_of (droppedFolders.begin(), droppedFolders.end(),
                            [&] (const juce::File& other) { return folder.isAChildOf (other); });
    };

    std::vector<Candidate> files;
    walk.out = &files;
    for (const auto& path : paths)
    {
        if (! juce::File::isAbsolutePath (path))
            continue;
        const juce::File f (path);
        if (f.isDirectory())
        {
            if (insideAnotherDrop (f))
                continue;
            walk.root = f;
            walk.walk (f, 0);
        }
        else if (f.exists())
        {
            files.push_back ({ f, {} });
        }
    }

    std::stable_sort (files.begin(), files.end(), [] (const Candidate& a, const Candidate& b) {
        const int c = a.file.getFullPathName().compareIgnoreCase (b.file.getFullPathName());
        return c != 0 ? c < 0 : a.file.getFullPathName() < b.file.getFullPathName();
    });

    KitLoadResult result;
    std::array<bool, pn::numDrumRows> filled {};
    for (const auto& candidate : files)
    {
        const int row = rowForSampleFile (candidate.file, candidate.stopFolder);
        if (row < 0)
        {
            result.unrecognised.add (candidate.file.getFileName());
            continue;
        }
        if (filled[(size_t) row] || ! loadRowSample (row, candidate.file))
            continue;
        filled[(size_t) row] = true;
        result.loaded.add (juce::String (rowTitles[row]) + ": " + candidate.file.getFileNameWithoutExtension());
    }
    return result;
}
