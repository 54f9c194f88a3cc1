/*
 * Guesses a drum row from a sample's name, and from its folders when the name says nothing.
 * rowForSampleName splits the text into lower-case words and runs them through ordered keyword
 * tests, where the first match decides. rowForSampleFile applies that to the file name, then to
 * one folder after another on the way up, with -1 meaning no match so far. The home folder and
 * those above it are recognised by device and inode, so a link or another spelling of the path
 * does not hide them.
 */
#include "sounds/SampleSorting.h"

#include <climits>
#include <cstdlib>
#include <set>

#include <sys/stat.h>

namespace
{
struct KeywordTest
{
    // True asks for a word of its own, which keeps "tom" from matching "custom"; false also finds
    // the keyword inside longer text.
    bool wholeWord;
    std::initializer_list<const char*> keywords;
    int row;
};

// Checked in this order; the first match names the row. Step 3 (the word "open" with a hat) is
// handled in place between the second and the fourth entry.
const KeywordTest openHatJoined { false, { "openhat", "openhh", "ophat", "hatopen", "hihatopen", "openhihat" }, 5 };
const KeywordTest openHatWords { true, { "oh", "ohh", "ophh" }, 5 };
// Order matters: "Snare Rim" gives row 3, since the rim entry comes before the snare one.
const KeywordTest laterTests[] = {
    { false, { "hihat", "hat", "hats" }, 4 },
    { true, { "hh", "ch", "chh", "closed" }, 4 },
    { false, { "shaker", "shaka", "maraca", "tamb", "tambourine" }, 6 },
    { false, { "clap", "snap" }, 2 },
    { true, { "clp", "cp" }, 2 },
    { false, { "rimshot", "rim", "stick", "sidestick" }, 3 },
    { false, { "snare" }, 1 },
    { true, { "snr", "sd", "sn" }, 1 },
    { false, { "kick", "bassdrum" }, 0 },
    { true, { "kik", "bd", "kck" }, 0 },
    { false, { "perc", "conga", "bongo", "cowbell", "clave", "woodblock", "block", "bell", "tabla", "timbale" }, 7 },
    { true, { "tom", "toms" }, 7 },
};

bool matches (const KeywordTest& test, const juce::StringArray& words, const juce::String& joined)
{
    for (const char* keyword : test.keywords)
        if (test.wholeWord ? words.contains (keyword) : joined.contains (keyword))
            return true;
    return false;
}

bool sameFolder (const juce::File& a, const juce::File& b)
{
    struct stat sa
    {
    }, sb {};
    if (stat (a.getFullPathName().toRawUTF8(), &sa) == 0 && stat (b.getFullPathName().toRawUTF8(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // Without both identities only the path text is left to compare.
    return a.getFullPathName() == b.getFullPathName();
}

// The home folder and every folder above it, by identity, along its path as given and as resolved.
std::set<FolderId> homeAndAbove()
{
    std::set<FolderId> ids;
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    if (home == juce::File())
        return ids;
    juce::Array<juce::File> paths { home };
    char resolved[PATH_MAX];
    // If home is reached through a link, the resolved path has other parents, and these must end
    // the walk too.
    if (realpath (home.getFullPathName().toRawUTF8(), resolved) != nullptr)
        paths.add (juce::File (juce::CharPointer_UTF8 (resolved)));
    for (auto folder : paths)
        for (;;)
        {
            FolderId id;
            if (folderId (folder, id))
                ids.insert (id);
            const auto parent = folder.getParentDirectory();
            if (parent == folder)
                break;
            folder = parent;
        }
    return ids;
}
} // namespace

bool folderId (const juce::File& folder, FolderId& id)
{
    struct stat info
    {
    };
    if (stat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return false;
    id = { info.st_dev, info.st_ino };
    return true;
}

int rowForSampleName (const juce::String& text)
{
    juce::String normalised;
    juce::juce_wchar previous = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const juce::juce_wchar c = *p;
        // A capital after a small letter starts a new word: "OpenHat_01" becomes "open", "hat",
        // "01".
        if (juce::CharacterFunctions::isUpperCase (c) && juce::CharacterFunctions::isLowerCase (previous))
            normalised << ' ';
        if (juce::CharacterFunctions::isLetterOrDigit (c))
            normalised << juce::String::charToString (juce::CharacterFunctions::toLowerCase (c));
        else
            normalised << ' ';
        previous = c;
    }

    juce::StringArray words;
    words.addTokens (normalised, " ", "");
    words.removeEmptyStrings();
    // Joining lets a keyword span two words: "Bass Drum" is found as "bassdrum".
    const juce::String joined = words.joinIntoString ("");

    if (matches (openHatJoined, words, joined) || matches (openHatWords, words, joined))
        return 5;
    // Allows for words in between: "Open Tight Hat" would otherwise match "hat" and give row 4.
    if (words.contains ("open") && (joined.contains ("hat") || joined.contains ("hh")))
        return 5;
    for (const auto& test : laterTests)
        if (matches (test, words, joined))
            return test.row;
    return -1;
}

int rowForSampleFile (const juce::File& file, const juce::File& stopFolder)
{
    int row = rowForSampleName (file.getFileNameWithoutExtension());
    if (row >= 0)
        return row;

    const auto homeIds = homeAndAbove();
    for (auto folder = file.getParentDirectory();;)
    {
        const auto parent = folder.getParentDirectory();
        // The root is its own parent, so the walk ends there without reading a name.
        if (parent.getFullPathName().equalsIgnoreCase (folder.getFullPathName()))
            break;
        FolderId id;
        // Tested before the name is read, so a home folder called "kick" decides nothing.
        if (folderId (folder, id) && homeIds.count (id) > 0)
            break;
        row = rowForSampleName (folder.getFileName());
        // Tested after the name is read; "Kicks/samples/01.wav" stays at -1 because the walk ends
        // before "Kicks".
        if (row >= 0 || folder.getFileName().equalsIgnoreCase ("samples")
            || (stopFolder != juce::File() && sameFolder (folder, stopFolder)))
            break;
        folder = parent;
    }
    return row;
}
