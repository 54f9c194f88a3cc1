#include "sounds/Presets.h"
#include "sounds/PluginState.h"

#include "engine/FileChecks.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using juce::File;
using juce::String;

const String presetExtension (".pindrel");

namespace
{
constexpr size_t maxSettingFileBytes = (size_t) 64 << 10;
// A preset holds about 300 elements; the parser recurses once per nesting level, so the
// number of tags (an upper bound of the depth) is capped well below what a stack can take.
// Bounds of every walk through a presets tree.
constexpr int maxTreeDepth = 16;
constexpr int maxTreeEntries = 20000;

bool isPresetFileName (const String& name)
{
    return name.endsWithIgnoreCase (presetExtension);
}

// The framework's streams block on a FIFO and read a device without end, so the file is
// opened without blocking and read only when it is a regular file of at most maxBytes.
bool readRegularFile (const File& file, size_t maxBytes, juce::MemoryBlock& out)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;

    struct stat info
    {
    };
    bool ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && (uint64_t) info.st_size <= maxBytes;
    if (ok)
    {
        juce::MemoryOutputStream data (out, false);
        char chunk[16384];
        for (;;)
        {
            const auto n = ::read (fd, chunk, sizeof (chunk));
            if (n == 0)
                break;
            if (n < 0 || data.getDataSize() + (size_t) n > maxBytes)
            {
                ok = false;
                break;
            }
            data.write (chunk, (size_t) n);
        }
        data.flush();
        out.setSize (data.getDataSize());
    }
    ::close (fd);
    return ok;
}

// The file's text; empty when it is not well-formed UTF-8, which the framework's strings assume.
String textOf (const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    const bool utf16 = data.getSize() >= 2 && ((bytes[0] == 0xfe && bytes[1] == 0xff) || (bytes[0] == 0xff && bytes[1] == 0xfe));
    if (! utf16 && ! pn::isValidUtf8 (data.getData(), data.getSize()))
        return {};
    return String::createStringFromData (data.getData(), (int) data.getSize());
}

// The path with every link resolved; parts that do not exist yet are appended as written.
// (The framework resolves one link level only.)
File realPath (const File& file)
{
    File existing = file;
    juce::StringArray missing;
    while (! existing.exists() && existing.getParentDirectory() != existing)
    {
        missing.insert (0, existing.getFileName());
        existing = existing.getParentDirectory();
    }
    File resolved = existing;
    if (char* real = ::realpath (existing.getFullPathName().toRawUTF8(), nullptr))
    {
        resolved = File (String::fromUTF8 (real));
        std::free (real);
    }
    for (const auto& part : missing)
        resolved = pn::childOf (resolved, part);
    return resolved;
}

bool isSameOrInside (const File& file, const File& folder)
{
    return file == folder || file.isAChildOf (folder);
}

void sortNaturally (juce::Array<File>& files, int (*compare) (const File&, const File&))
{
    std::sort (files.begin(), files.end(), [compare] (const File& a, const File& b) {
        const int c = compare (a, b);
        return c != 0 ? c < 0 : a.getFullPathName() < b.getFullPathName();
    });
}

// Everything directly in the folder, hidden entries included, in natural order.
juce::Array<File> childrenOf (const File& folder)
{
    auto children = folder.findChildFiles (File::findFilesAndDirectories, false, "*", File::FollowSymlinks::no);
    sortNaturally (children, comparePresetFolders);
    return children;
}

// Calls onFile for each file of the folder, then walks its sub-folders depth first. Linked
// sub-folders are not entered (they lead out of the tree or back into it), and the walk stops
// after maxTreeDepth levels or maxTreeEntries entries. Returns false once onFile asked to stop.
template <typename OnFile>
bool walkTree (const File& folder, int depth, int& entriesLeft, OnFile&& onFile)
{
    const auto children = childrenOf (folder);
    entriesLeft -= children.size();
    if (entriesLeft < 0)
        return false;

    juce::Array<File> subFolders;
    for (const auto& child : children)
    {
        if (child.isDirectory())
        {
            if (! child.isSymbolicLink())
                subFolders.add (child);
        }
        else if (! onFile (child))
        {
            return false;
        }
    }
    if (depth >= maxTreeDepth)
        return true;
    for (const auto& sub : subFolders)
        if (! walkTree (sub, depth + 1, entriesLeft, onFile))
            return false;
    return true;
}

// Moves the presets of source's tree into the same places under target. A target sub-folder is
// made only when a preset goes into it, and a source sub-folder is removed only when this move
// emptied it: an old presets folder may be any folder (the home folder), whose own empty folders
// are not the move's to copy or delete. The walk is bounded like the search.
int movePresetTree (const File& source, const File& target, int depth, int& entriesLeft)
{
    const auto children = childrenOf (source);
    entriesLeft -= children.size();
    if (entriesLeft < 0)
        return 0;

    int moved = 0;
    for (const auto& file : children)
    {
        if (file.isDirectory() || ! isPresetFileName (file.getFileName()))
            continue;
        const auto destination = pn::childOf (target, file.getFileName());
        if (destination.exists() || destination.isSymbolicLink())
            continue;
        if (target.createDirectory().wasOk() && target.isDirectory() && ! target.isSymbolicLink()
            && file.moveFileTo (destination))
            ++moved;
    }

    if (depth >= maxTreeDepth)
        return moved;
    for (const auto& sub : children)
    {
        if (! sub.isDirectory() || sub.isSymbolicLink())
            continue;
        // Presets go only where the target tree itself is, never through a link out of it.
        const auto targetSub = pn::childOf (target, sub.getFileName());
        if (targetSub.isSymbolicLink())
            continue;
        const int movedHere = movePresetTree (sub, targetSub, depth + 1, entriesLeft);
        moved += movedHere;
        if (movedHere > 0 && sub.getNumberOfChildFiles (File::findFilesAndDirectories) == 0)
            sub.deleteFile();
        if (entriesLeft < 0)
            break;
    }
    return moved;
}

// A file the search may return: inside the presets folder, also when it is a link.
bool staysInside (const File& file, const File& realFolder)
{
    return ! file.isSymbolicLink() || isSameOrInside (realPath (file), realFolder);
}

PresetsFolderSettingFiles& settingFilesInUse()
{
    static PresetsFolderSettingFiles files = PresetsFolderSettingFiles::standard();
    return files;
}
} // namespace

String findPresetFile (const File& folder, const String& name)
{
    const auto fileName = name + presetExtension;
    // Any name a file in the folder can have: loaded presets take their name from the file.
    if (name.containsChar ('/') || name.containsOnly ("."))
        return {};
    if (! folder.isDirectory())
        return {};

    const auto realFolder = realPath (folder);
    const auto candidate = pn::childOf (folder, fileName);
    if (candidate.existsAsFile() && staysInside (candidate, realFolder))
        return candidate.getFullPathName();

    String found;
    int entriesLeft = maxTreeEntries;
    walkTree (folder, 0, entriesLeft, [&] (const File& file) {
        if (file.getFileName() != fileName || ! file.existsAsFile() || ! staysInside (file, realFolder))
            return true;
        found = file.getFullPathName();
        return false;
    });
    return found;
}

juce::ValueTree readPresetTree (const File& file)
{
    juce::MemoryBlock data;
    if (! readRegularFile (file, maxPresetFileBytes, data))
        return {};
    const auto xml = pn::parseStateXml (textOf (data));
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

//==============================================================================
PresetsFolderSettingFiles PresetsFolderSettingFiles::standard()
{
    auto settingIn = [] (File::SpecialLocationType type) {
        const auto base = File::getSpecialLocation (type);
        return base == File() ? File()
                              : base.getChildFile ("Nemorra Audio").getChildFile ("Pindrel").getChildFile ("presets-folder.txt");
    };
    return { settingIn (File::userApplicationDataDirectory), settingIn (File::commonApplicationDataDirectory) };
}

const PresetsFolderSettingFiles& presetsFolderSettingFiles()
{
    return settingFilesInUse();
}

void setPresetsFolderSettingFiles (const PresetsFolderSettingFiles& files)
{
    settingFilesInUse() = files;
}

File presetsFolderSettingFile()
{
    return presetsFolderSettingFiles().perUser;
}

String readPresetsFolderSetting (const File& settingFile)
{
    if (settingFile == File() || settingFile.isDirectory() || ! settingFile.existsAsFile())
        return {};
    juce::MemoryBlock data;
    if (! readRegularFile (settingFile, maxSettingFileBytes, data))
        return {};
    const auto path = textOf (data).trim();
    return File::isAbsolutePath (path) ? path : String();
}

File presetsFolder()
{
    const auto& files = presetsFolderSettingFiles();
    const auto user = readPresetsFolderSetting (files.perUser);
    const auto allUsers = readPresetsFolderSetting (files.allUsers);

    if (user.isNotEmpty() && allUsers.isNotEmpty())
        return File (files.allUsers.getLastModificationTime() > files.perUser.getLastModificationTime() ? allUsers : user);
    if (user.isNotEmpty())
        return File (user);
    if (allUsers.isNotEmpty())
        return File (allUsers);
    return File::getSpecialLocation (File::userDocumentsDirectory)
        .getChildFile ("Nemorra Audio")
        .getChildFile ("Pindrel")
        .getChildFile ("Presets");
}

String setPresetsFolder (const File& chosen)
{
    // The setting is read back trimmed, so the folder is the trimmed path as well.
    const auto trimmed = chosen.getFullPathName().trim();
    const File folder = File::isAbsolutePath (trimmed) ? File (trimmed) : chosen;
    if (folder == File() || ! folder.createDirectory().wasOk() || ! folder.isDirectory() || ! folder.hasWriteAccess())
        return "Can't save presets in " + folder.getFullPathName();

    const auto setting = presetsFolderSettingFile();
    bool written = setting != File() && setting.getParentDirectory().createDirectory().wasOk();
    if (written)
    {
        juce::TemporaryFile temporary (setting, juce::TemporaryFile::useHiddenFile);
        {
            juce::FileOutputStream out (temporary.getFile());
            written = out.openedOk() && out.writeText (folder.getFullPathName(), false, false, nullptr);
            out.flush();
            written = written && out.getStatus().wasOk();
        }
        written = written && temporary.overwriteTargetFileWithTemporary();
    }
    if (! written)
        return "Couldn't save the setting in " + setting.getFullPathName();
    return {};
}

int countPresets (const File& folder)
{
    if (! folder.isDirectory())
        return 0;
    int count = 0;
    int entriesLeft = maxTreeEntries;
    walkTree (folder, 0, entriesLeft, [&count] (const File& file) {
        if (isPresetFileName (file.getFileName()))
            ++count;
        return true;
    });
    return count;
}

int movePresets (const File& source, const File& target)
{
    if (! source.isDirectory() || target == File())
        return 0;
    // Real paths: a target that reaches into the source through a link would never end.
    if (isSameOrInside (realPath (target), realPath (source)))
        return 0;
    if (! target.createDirectory().wasOk() || ! target.isDirectory())
        return 0;
    int entriesLeft = maxTreeEntries;
    return movePresetTree (source, target, 0, entriesLeft);
}

juce::Array<File> listPresets (const File& folder)
{
    const auto dir = folder == File() ? presetsFolder() : folder;
    if (! dir.isDirectory())
        return {};
    juce::Array<File> presets;
    for (const auto& file : dir.findChildFiles (File::findFiles, false, "*", File::FollowSymlinks::no))
        if (isPresetFileName (file.getFileName()))
            presets.add (file);
    sortNaturally (presets, comparePresetFiles);
    return presets;
}

juce::Array<File> listPresetFolders (const File& folder)
{
    const auto dir = folder == File() ? presetsFolder() : folder;
    if (! dir.isDirectory())
        return {};
    juce::Array<File> folders;
    for (const auto& sub : dir.findChildFiles (File::findDirectories, false, "*", File::FollowSymlinks::no))
        if (! sub.isHidden() && ! sub.getFileName().startsWithChar ('.'))
            folders.add (sub);
    sortNaturally (folders, comparePresetFolders);
    return folders;
}

String createPresetFolder (const String& name, const File& parent)
{
    const auto cleanName = presetNameFromText (name);
    if (cleanName.isEmpty())
        return "Type a name for the folder";

    const auto folder = pn::childOf (parent == File() ? presetsFolder() : parent, cleanName);
    if (folder.isDirectory())
        return {};
    if (! folder.createDirectory().wasOk() || ! folder.isDirectory())
        return "Couldn't create " + folder.getFullPathName();
    return {};
}

int comparePresetFiles (const File& a, const File& b)
{
    return a.getFileNameWithoutExtension().compareNatural (b.getFileNameWithoutExtension(), false);
}

int comparePresetFolders (const File& a, const File& b)
{
    return a.getFileName().compareNatural (b.getFileName(), false);
}

namespace
{
String presetNameWithin (const String& text, int maxBytes)
{
    const auto name = pn::boundedText (File::createLegalFileName (pn::withoutHiddenCharacters (text).trim()),
                                       pn::maxPresetNameCharacters, maxBytes)
                          .trim();
    // "." and ".." name the folder itself and its parent.
    return name.containsOnly (".") ? String() : name;
}
} // namespace

String presetNameFromText (const String& text)
{
    // Bounded in characters and in UTF-8 bytes: the file system counts bytes, and the framework's
    // temporary name beside the preset must fit as well.
    return presetNameWithin (text, pn::maxPresetNameBytes);
}

bool presetNameIsCutToBytes (const String& text)
{
    return presetNameWithin (text, pn::maxPresetNameBytes) != presetNameWithin (text, std::numeric_limits<int>::max());
}
