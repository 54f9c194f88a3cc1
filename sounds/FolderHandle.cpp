/*
 * Does file work relative to open folder descriptors and buffers what is written to a file. A
 * FolderHandle owns one descriptor, with -1 for not open; subfolder and newSubfolder derive
 * further handles from it, and createFile gives a new descriptor to a stream that closes it. Names
 * passed in must satisfy isPlainFileName before they reach a system call, so none can lead out of
 * the folder. Written bytes gather in the stream's buffer until it overflows or is flushed,
 * repositioned or destroyed, and a failure stays set from then on.
 */
#include "sounds/FolderHandle.h"

#include "engine/FileChecks.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace pn
{
namespace
{
// O_NOFOLLOW makes the open fail when the name itself is a link, and O_DIRECTORY when it is
// anything but a folder.
constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Deeper than anything this program makes; a deeper tree is left in place rather than walked.
constexpr int maxRemovalDepth = 32;

// The caller keeps ownership of fd. An entry that cannot be removed does not stop the rest from
// being tried.
bool removeContentsOf (int fd, int depth)
{
    if (depth > maxRemovalDepth)
        return false;
    // closedir also closes the descriptor its stream was made from, so a duplicate is walked and
    // fd stays usable for the calls below.
    const int walker = ::dup (fd);
    if (walker < 0)
        return false;
    DIR* dir = ::fdopendir (walker);
    if (dir == nullptr)
    {
        ::close (walker);
        return false;
    }

    // The names are gathered first, so that nothing is deleted while readdir is still walking the
    // folder, and the walker is closed before any recursion.
    std::vector<std::string> names;
    while (auto* entry = ::readdir (dir))
        if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
            names.emplace_back (entry->d_name);
    ::closedir (dir);

    bool ok = true;
    for (const auto& name : names)
    {
        struct stat info
        {
        };
        if (::fstatat (fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR (info.st_mode))
        {
            const int child = ::openat (fd, name.c_str(), directoryFlags);
            if (child < 0)
            {
                ok = false;
                continue;
            }
            // The call stands before "&& ok" so that it runs even after an earlier failure; the
            // other way round, one failure would skip the remaining removals.
            ok = removeContentsOf (child, depth + 1) && ok;
            ::close (child);
            ok = ::unlinkat (fd, name.c_str(), AT_REMOVEDIR) == 0 && ok;
        }
        else
        {
            ok = ::unlinkat (fd, name.c_str(), 0) == 0 && ok;
        }
    }
    return ok;
}

} // namespace

// Takes ownership of the descriptor, which the destructor closes.
DescriptorOutputStream::DescriptorOutputStream (int descriptor)
    : fd (descriptor)
{
    buffer.reserve (bufferSize);
}

// A failure in this last write can no longer be reported. Callers that need the outcome call flush
// and then hasFailed first, as writeMidiSequence does.
DescriptorOutputStream::~DescriptorOutputStream()
{
    writeBuffer();
    ::close (fd);
}

void DescriptorOutputStream::flush()
{
    writeBuffer();
}

bool DescriptorOutputStream::setPosition (juce::int64 newPosition)
{
    // The buffered bytes belong at the old position, so they must go out before the seek.
    if (! writeBuffer() || ::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
        return fail();
    position = newPosition;
    return true;
}

bool DescriptorOutputStream::write (const void* data, size_t numBytes)
{
    if (failed)
        return false;
    const auto* bytes = static_cast<const char*> (data);
    // With 262000 bytes held and 1000 more arriving, the sum passes 262144: the buffer is written
    // out and the 1000 start a new one. A block larger than the whole buffer follows it straight
    // to the descriptor, which keeps the bytes in order.
    if (buffer.size() + numBytes > bufferSize)
    {
        if (! writeBuffer())
            return false;
        if (numBytes >= bufferSize)
        {
            if (! writeAll (bytes, numBytes))
                return fail();
            position += (juce::int64) numBytes;
            return true;
        }
    }
    buffer.insert (buffer.end(), bytes, bytes + numBytes);
    // Counts bytes still in the buffer, so getPosition is the logical position, not how far the
    // descriptor has got.
    position += (juce::int64) numBytes;
    return true;
}

bool DescriptorOutputStream::fail()
{
    failed = true;
    return false;
}

bool DescriptorOutputStream::writeAll (const char* bytes, size_t numBytes)
{
    while (numBytes > 0)
    {
        const auto done = ::write (fd, bytes, numBytes);
        // A signal before any byte was written is no failure, so the call is repeated. A short
        // write advances and loops for the rest, while a result of 0 counts as failure and so
        // cannot loop forever.
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        numBytes -= (size_t) done;
    }
    return true;
}

bool DescriptorOutputStream::writeBuffer()
{
    if (failed)
        return false;
    const bool ok = writeAll (buffer.data(), buffer.size());
    // Cleared after a failure as well; failed then refuses further writes, so no later data lands
    // behind a gap.
    buffer.clear();
    return ok || fail();
}

// The source is left at -1, so its destructor closes nothing and the descriptor keeps a single
// owner.
FolderHandle::FolderHandle (FolderHandle&& other) noexcept
    : fd (std::exchange (other.fd, -1)),
      path (std::move (other.path))
{
}

FolderHandle& FolderHandle::operator= (FolderHandle&& other) noexcept
{
    if (this != &other)
    {
        if (fd >= 0)
            ::close (fd);
        fd = std::exchange (other.fd, -1);
        path = std::move (other.path);
    }
    return *this;
}

FolderHandle::~FolderHandle()
{
    if (fd >= 0)
        ::close (fd);
}

FolderHandle FolderHandle::open (const juce::File& folder)
{
    const auto folderPath = folder.getFullPathName();
    if (folderPath.isEmpty() || ! juce::File::isAbsolutePath (folderPath))
        return {};
    const int descriptor = ::open (folderPath.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return descriptor >= 0 ? FolderHandle (descriptor, folder) : FolderHandle();
}

FolderHandle FolderHandle::adopt (int descriptor, const juce::File& folderPath)
{
    return descriptor >= 0 ? FolderHandle (descriptor, folderPath) : FolderHandle();
}

juce::File FolderHandle::fileFor (const juce::String& name) const
{
    return pn::childOf (path, name);
}

FolderHandle FolderHandle::subfolder (const juce::String& name, bool emptied, bool privateFolder) const
{
    if (fd < 0 || ! isPlainFileName (name))
        return {};
    const char* raw = name.toRawUTF8();

    struct stat info
    {
    };
    // The result can be ignored: if the file or link is still there, mkdirat reports EEXIST and
    // the openat below refuses it.
    if (emptied && ::fstatat (fd, raw, &info, AT_SYMLINK_NOFOLLOW) == 0 && ! S_ISDIR (info.st_mode))
        ::unlinkat (fd, raw, 0);
    if (::mkdirat (fd, raw, privateFolder ? 0700 : 0755) != 0 && errno != EEXIST)
        return {};

    const int child = ::openat (fd, raw, directoryFlags);
    if (child < 0)
        return {};
    // The owner is read from the open descriptor, not the name, so the folder checked is the one
    // used. This test comes before the emptying, so another user's folder is never emptied.
    if (::fstat (child, &info) != 0 || info.st_uid != ::geteuid() || (emptied && ! removeContentsOf (child, 0)))
    {
        ::close (child);
        return {};
    }
    return FolderHandle (child, fileFor (name));
}

FolderHandle FolderHandle::newSubfolder (const juce::String& name, bool& taken) const
{
    taken = false;
    if (fd < 0 || ! isPlainFileName (name))
        return {};
    const char* raw = name.toRawUTF8();
    // Exclusive: EEXIST is another folder's name (a link or a folder made meanwhile), not this one.
    if (::mkdirat (fd, raw, 0755) != 0)
    {
        // Tells a name in use from other failures; NewFolder::make tries its next number only for
        // the former.
        taken = errno == EEXIST;
        return {};
    }
    const int child = ::openat (fd, raw, directoryFlags);
    struct stat info
    {
    };
    if (child >= 0 && (::fstat (child, &info) != 0 || info.st_uid != ::geteuid()))
    {
        ::close (child);
        return {};
    }
    return child >= 0 ? FolderHandle (child, fileFor (name)) : FolderHandle();
}

bool FolderHandle::removeEmptyFolder (const juce::String& name, const FolderHandle& folder) const
{
    if (fd < 0 || folder.fd < 0 || ! isPlainFileName (name))
        return false;
    struct stat named
    {
    };
    struct stat held
    {
    };
    // Device and inode together identify a folder, so one put under the same name since then does
    // not match and is left alone.
    if (::fstatat (fd, name.toRawUTF8(), &named, AT_SYMLINK_NOFOLLOW) != 0 || ::fstat (folder.fd, &held) != 0
        || named.st_dev != held.st_dev || named.st_ino != held.st_ino)
        return false;
    return ::unlinkat (fd, name.toRawUTF8(), AT_REMOVEDIR) == 0;
}

std::unique_ptr<DescriptorOutputStream> FolderHandle::createFile (const juce::String& name) const
{
    if (fd < 0 || ! isPlainFileName (name))
        return {};
    const char* raw = name.toRawUTF8();
    struct stat info
    {
    };
    // O_EXCL below accepts no existing entry, so an old file or link has to go first. A folder is
    // left in place and makes the openat fail.
    if (::fstatat (fd, raw, &info, AT_SYMLINK_NOFOLLOW) == 0 && ! S_ISDIR (info.st_mode))
        ::unlinkat (fd, raw, 0);
    const int file = ::openat (fd, raw, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0)
        return {};
    return std::make_unique<DescriptorOutputStream> (file);
}

juce::int64 FolderHandle::fileSize (const juce::String& name) const
{
    struct stat info
    {
    };
    // A link or a folder under the name also gives -1, as only a regular file counts.
    if (fd < 0 || ! isPlainFileName (name) || ::fstatat (fd, name.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) != 0
        || ! S_ISREG (info.st_mode))
        return -1;
    return (juce::int64) info.st_size;
}

bool FolderHandle::removeFile (const juce::String& name) const
{
    return fd >= 0 && isPlainFileName (name) && ::unlinkat (fd, name.toRawUTF8(), 0) == 0;
}

bool FolderHandle::removeFolder (const juce::String& name) const
{
    if (fd < 0 || ! isPlainFileName (name))
        return false;
    const int child = ::openat (fd, name.toRawUTF8(), directoryFlags);
    if (child < 0)
        return false;
    const bool emptied = removeContentsOf (child, 0);
    ::close (child);
    // AT_REMOVEDIR removes only an empty folder, so anything added since the emptying makes this
    // fail.
    return emptied && ::unlinkat (fd, name.toRawUTF8(), AT_REMOVEDIR) == 0;
}

bool FolderHandle::removeContents() const
{
    return fd >= 0 && removeContentsOf (fd, 0);
}

bool isPlainFileName (const juce::String& name)
{
    return name.isNotEmpty() && ! name.containsChar ('/') && name != "." && name != "..";
}
} // namespace pn
