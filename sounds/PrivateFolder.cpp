#include "sounds/PrivateFolder.h"

#include "engine/FileChecks.h"
#include "sounds/PluginState.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pn
{
namespace
{
// Whether the folder may hold the private folder: one whose sticky bit keeps other users from
// renaming or replacing what this user puts in it, or one that is this user's own and that no
// one else may write in. Anywhere else another user could move the private folder aside right
// after it is made and put their own in its place; this user's ownership alone does not stop
// that when the mode lets the group or everyone write.
bool isSafeParent (const juce::File& parent)
{
    const auto path = parent.getFullPathName();
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;
    struct stat info
    {
    };
    if (::stat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return false;
    return (info.st_mode & S_ISVTX) != 0 || (info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0);
}

FolderHandle privateFolderIn (const juce::File& parent)
{
    if (! isSafeParent (parent))
        return {};

    const auto folder = parent.getChildFile ("Pindrel-" + juce::String ((juce::uint64)::geteuid()));
    const auto folderPath = folder.getFullPathName();
    const char* path = folderPath.toRawUTF8();
    if (::mkdir (path, 0700) != 0 && errno != EEXIST)
        return {};

    // Checked and tightened through a descriptor opened without following a link, so the name
    // cannot be swapped between the test and the change; the parent's check keeps other users
    // from renaming or replacing the folder afterwards.
    const int fd = ::open (path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};

    struct stat info
    {
    };
    bool usable = ::fstat (fd, &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::geteuid()
                  && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    if (usable && (info.st_mode & 077) != 0)
        usable = ::fchmod (fd, 0700) == 0;
    if (! usable)
    {
        ::close (fd);
        return {};
    }
    // Kept open: what goes into it is written through this descriptor, not by its path.
    return FolderHandle::adopt (fd, folder);
}
} // namespace

juce::File privateTempFolder()
{
    return privateTempHandle().getPath();
}

FolderHandle privateTempHandle()
{
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto tempPath = temp.getFullPathName();
    if (tempPath.isEmpty() || ! juce::File::isAbsolutePath (tempPath) || ! temp.isDirectory())
        return {};
    if (isSafeParent (temp))
        return privateFolderIn (temp);

    // A temporary folder others may rename in: the runtime folder, else the user's cache folder.
    const auto fromEnvironment = [] (const char* name) {
        const char* value = std::getenv (name);
        return value != nullptr && juce::File::isAbsolutePath (value) ? juce::File (value) : juce::File();
    };
    const auto home = fromEnvironment ("HOME");
    juce::File cache = fromEnvironment ("XDG_CACHE_HOME");
    if (cache == juce::File() && home != juce::File())
        cache = home.getChildFile (".cache");
    for (const auto& parent : { fromEnvironment ("XDG_RUNTIME_DIR"), cache })
    {
        if (parent == juce::File())
            continue;
        if (parent == cache && ! parent.exists())
            ::mkdir (parent.getFullPathName().toRawUTF8(), 0700);
        if (auto folder = privateFolderIn (parent); folder.isOpen())
            return folder;
    }
    return {};
}

FolderHandle privateTempSubfolder (const juce::String& name)
{
    return privateTempHandle().subfolder (name, false);
}

juce::String safeFileNamePart (const juce::String& text, int maxBytes)
{
    // One pass that stops at the byte bound: the text may be a name of any length from a state.
    // Drops what File::createLegalFileName drops, the characters a name never keeps (controls,
    // separators, direction marks), and leading dots and blanks.
    std::string kept;
    kept.reserve ((size_t) std::max (0, maxBytes));
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (isHiddenNameCharacter (c) || juce::CharPointer_ASCII ("\"#@,;:<>*^|?\\/").indexOf (c) >= 0)
            continue;
        if (kept.empty() && (c == '.' || juce::CharacterFunctions::isWhitespace (c)))
            continue;
        char bytes[4];
        juce::CharPointer_UTF8 out (bytes);
        out.write (c);
        const auto width = (size_t) (out.getAddress() - bytes);
        if (kept.size() + width > (size_t) std::max (0, maxBytes))
            break;
        kept.append (bytes, width);
    }
    return juce::String::fromUTF8 (kept.data(), (int) kept.size()).trimEnd();
}
} // namespace pn
