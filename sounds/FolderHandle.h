#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace pn
{
// The framework's FileOutputStream syncs every file to disk when it is flushed, which costs more
// than writing it; this stream writes through its own buffer to a descriptor and leaves syncing to
// the system. A failed write (a full disk, a file size limit) shows in hasFailed.
class DescriptorOutputStream : public juce::OutputStream
{
public:
    explicit DescriptorOutputStream (int descriptor);
    ~DescriptorOutputStream() override;

    void flush() override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override { return position; }
    bool write (const void* data, size_t numBytes) override;
    bool hasFailed() const noexcept { return failed; }

private:
    static constexpr size_t bufferSize = 1 << 18;

    bool fail();
    bool writeAll (const char* bytes, size_t numBytes);
    bool writeBuffer();

    const int fd;
    std::vector<char> buffer;
    juce::int64 position = 0;
    bool failed = false;
};

// A folder held open by its descriptor. Files and folders inside it are made, opened and removed
// through the descriptor (openat and its kin, never following a link), so a folder renamed or a
// link planted along its path after it was opened cannot move what is written. The path is kept
// only to name the files handed out (drag-out paths, the export folder).
class FolderHandle
{
public:
    FolderHandle() = default;
    FolderHandle (FolderHandle&& other) noexcept;
    FolderHandle& operator= (FolderHandle&& other) noexcept;
    ~FolderHandle();
    JUCE_DECLARE_NON_COPYABLE (FolderHandle)

    // The folder at that path (a link to a folder is followed here, as a path the user chose may be
    // one). Not open when it is not a folder.
    static FolderHandle open (const juce::File& folder);
    // A folder taken over from a descriptor that was opened and checked elsewhere.
    static FolderHandle adopt (int descriptor, const juce::File& path);

    bool isOpen() const noexcept { return fd >= 0; }
    const juce::File& getPath() const noexcept { return path; }
    juce::File fileFor (const juce::String& name) const;

    // The folder of that name inside this one, made when missing (mode 0700 when `private`, else
    // 0755 less the umask); with `emptied`, everything in it is removed first (links are removed,
    // never followed). Not open when the name is not one plain component, or it is taken by anything
    // but a folder of this user's (a link in its place is removed when `emptied`).
    FolderHandle subfolder (const juce::String& name, bool emptied, bool privateFolder = false) const;

    // A folder of that name made here and now (mode 0755 less the umask), never one that was there
    // before: not open when anything already has the name (then `taken` is set), it cannot be
    // made, or what opens under the name is not this user's.
    FolderHandle newSubfolder (const juce::String& name, bool& taken) const;
    // Removes the folder of that name when it is empty and still the one `folder` holds open.
    bool removeEmptyFolder (const juce::String& name, const FolderHandle& folder) const;

    // A new, empty file of that name for writing, replacing a file (or link) of that name; null when
    // it cannot be made (a folder in the way).
    std::unique_ptr<DescriptorOutputStream> createFile (const juce::String& name) const;
    // The size of the file of that name, -1 when there is none.
    juce::int64 fileSize (const juce::String& name) const;
    bool removeFile (const juce::String& name) const;
    // Removes everything inside the folder, then the folder of that name inside this one.
    bool removeFolder (const juce::String& name) const;
    // Removes everything inside this folder; links are removed, never followed.
    bool removeContents() const;

private:
    FolderHandle (int descriptor, juce::File folderPath) noexcept
        : fd (descriptor),
          path (std::move (folderPath))
    {
    }

    int fd = -1;
    juce::File path;
};

// Whether the name is one plain path component: not empty, no "/", not "." or "..".
bool isPlainFileName (const juce::String& name);
} // namespace pn
