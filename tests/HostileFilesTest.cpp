// Hostile samples, loops, names and folders: refused or bounded, never blocking, nothing half-written.

#include "engine/FileChecks.h"
#include "engine/PindrelProcessor.h"
#include "sounds/AudioExport.h"
#include "sounds/NewFolder.h"
#include "sounds/PrivateFolder.h"

#include "tests/AssertionGuard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <thread>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using juce::File;
using juce::String;

namespace
{
File freshFolder (const String& name)
{
    auto dir = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile (name, "", false);
    dir.createDirectory();
    return dir;
}

// A 16-bit stereo PCM WAV at the given rate whose data chunk claims dataField bytes and holds
// dataBytes of them.
File writeLyingWav (const File& file, int rate, juce::uint32 dataField, int dataBytes)
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) (36 + dataField));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (2);
    out.writeInt (rate);
    out.writeInt (rate * 4);
    out.writeShort (4);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt ((int) dataField);
    for (int i = 0; i < dataBytes; ++i)
        out.writeByte ((char) (i % 7 == 0 ? 0x40 : 0));
    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}
} // namespace

// Lengths come from the header, bounded by what the file can hold; a header-only file has none.
TEST (HostileFiles, SampleLengthIsBoundedByTheFile)
{
    const auto dir = freshFolder ("hostile-wav");
    PindrelProcessor p;
    const auto before = p.sampler.getRowSample (0);

    const auto lying = writeLyingWav (dir.getChildFile ("lying.wav"), 384000, 0xffffffffu, 2000);
    ASSERT_TRUE (p.loadRowSample (0, lying));
    EXPECT_EQ (p.sampler.getRowSample (0)->audio.getNumSamples(), 2000 / 4);

    p.sampler.setRowSample (0, before);
    const auto headerOnly = writeLyingWav (dir.getChildFile ("header only.wav"), 48000, 48000, 0);
    EXPECT_FALSE (p.loadRowSample (0, headerOnly));
    EXPECT_EQ (p.sampler.getRowSample (0), before);
    EXPECT_NE (p.loadGrooveFromLoop (headerOnly), String());
    EXPECT_NE (p.loadGrooveFromLoop (lying), "That's longer than a loop (40 seconds at most).");
    dir.deleteRecursively();
}

// A FIFO or a device named like an audio file is refused through the opened descriptor, at once.
TEST (HostileFiles, FifoAndDeviceAreRefusedWithoutBlocking)
{
    const auto dir = freshFolder ("hostile-fifo");
    const auto fifo = dir.getChildFile ("fifo.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto device = dir.getChildFile ("zero.wav");
    ASSERT_TRUE (File ("/dev/zero").createSymbolicLink (device, true));

    PindrelProcessor p;
    const auto before = p.sampler.getRowSample (3);
    for (const auto& file : { fifo, device })
    {
        EXPECT_EQ (pn::RegularFileInputStream::open (file), nullptr) << file.getFileName();
        EXPECT_FALSE (p.loadRowSample (3, file)) << file.getFileName();
        EXPECT_EQ (p.loadGrooveFromLoop (file), "Pindrel can't read " + file.getFileName() + ". Use a WAV, AIFF or FLAC loop.");
    }
    EXPECT_EQ (p.sampler.getRowSample (3), before);

    // A regular file reads through the descriptor, positioned reads included.
    const auto text = dir.getChildFile ("plain.txt");
    text.replaceWithText ("0123456789");
    auto stream = pn::RegularFileInputStream::open (text);
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (stream->getTotalLength(), 10);
    ASSERT_TRUE (stream->setPosition (6));
    EXPECT_EQ (stream->readEntireStreamAsString(), "6789");
    EXPECT_TRUE (stream->isExhausted());
    dir.deleteRecursively();
}

// One linear pass that stops at the byte bound, whatever the name's length.
TEST (HostileFiles, SafeFileNamePart)
{
    const auto four = String::charToString (0x1f941);
    const struct
    {
        String in;
        int maxBytes;
        String out;
    } cases[] = {
        { "Sub/Bass", 96, "SubBass" },
        { " .. .hidden?", 96, "hidden" },
        { String ("a") + String::charToString (0x07) + "b" + String::charToString (0x85) + "c", 96, "abc" },
        { "abc   def", 5, "abc" },
        { "ab" + four, 5, "ab" }, // a character is never split
        { "ab" + four, 6, "ab" + four },
        { "...", 96, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pn::safeFileNamePart (c.in, c.maxBytes), c.out) << c.in;

    const auto huge = String::repeatedString ("x?", 1 << 20);
    EXPECT_EQ (pn::safeFileNamePart (huge), String::repeatedString ("x", 96));
}

// A failed EXPORT ALL leaves nothing behind. Writes fail partway through a file size limit in a
// child process (CI runs as root, so permissions cannot make them fail).
TEST (HostileFiles, FailedExportRemovesWhatItWrote)
{
    const auto parent = freshFolder ("hostile-export");
    PindrelProcessor p;
    p.currentBpm.store (130.0);
    p.pattern.steps[0][0].velocity = 127;

    // The user's earlier export, with a file of theirs in it, under the name this export wants.
    const auto earlier = parent.getChildFile ("Pindrel 2-Step 130bpm A");
    earlier.createDirectory();
    earlier.getChildFile ("mine.txt").replaceWithText ("mine");

    for (const rlim_t limit : { (rlim_t) 20000, (rlim_t) 400000 })
    {
        const pid_t child = ::fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            // The writer asserts when the disk is full, as it is meant to here.
            const testing_helpers::AllowAssertion headerWrite ("juce_WavAudioFormat.cpp", 1668),
                seek ("juce_WavAudioFormat.cpp", 1689);
            ::alarm (120);
            std::signal (SIGXFSZ, SIG_IGN);
            const rlimit fileSize { limit, limit };
            ::setrlimit (RLIMIT_FSIZE, &fileSize);
            const auto folder = p.exportAll (parent, false);
            std::_Exit (folder == File() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFEXITED (status)) << limit;
        EXPECT_EQ (WEXITSTATUS (status), 0) << limit;
        EXPECT_EQ (parent.getNumberOfChildFiles (File::findFilesAndDirectories), 1) << limit;
        EXPECT_EQ (earlier.getChildFile ("mine.txt").loadFileAsString(), "mine") << limit;
    }

    // Without the limit the same export succeeds, beside the earlier one.
    EXPECT_EQ (p.exportAll (parent, false), parent.getChildFile ("Pindrel 2-Step 130bpm A2"));
    parent.deleteRecursively();
}

// In a world-writable temporary folder without the sticky bit another user could move the private
// folder aside: it goes under the runtime folder instead (or the cache folder).
TEST (HostileFiles, PrivateFolderNeedsASafeParent)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another user";

    const String tmp = std::getenv ("TMPDIR");
    const char* runtimeBefore = std::getenv ("XDG_RUNTIME_DIR");
    const String runtimeKept = runtimeBefore != nullptr ? String (runtimeBefore) : String();

    const auto unsafe = freshFolder ("open-tmp");
    ASSERT_EQ (::chown (unsafe.getFullPathName().toRawUTF8(), 65534, 65534), 0);
    ASSERT_EQ (::chmod (unsafe.getFullPathName().toRawUTF8(), 0777), 0);
    const auto runtime = freshFolder ("runtime");
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);

    setenv ("TMPDIR", unsafe.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);
    const auto folder = pn::privateTempFolder();
    EXPECT_EQ (folder.getParentDirectory(), runtime);
    EXPECT_EQ (unsafe.getNumberOfChildFiles (File::findFilesAndDirectories), 0);

    // Sticky, it is safe again.
    ::chmod (unsafe.getFullPathName().toRawUTF8(), 01777);
    EXPECT_EQ (pn::privateTempFolder().getParentDirectory(), unsafe);

    setenv ("TMPDIR", tmp.toRawUTF8(), 1);
    if (runtimeBefore != nullptr)
        setenv ("XDG_RUNTIME_DIR", runtimeKept.toRawUTF8(), 1);
    else
        unsetenv ("XDG_RUNTIME_DIR");
    unsafe.deleteRecursively();
    runtime.deleteRecursively();
}

// Files go through the folder's descriptor: a folder renamed after it was opened and a link
// planted in its place or under a file's name move nothing outside it.
TEST (HostileFiles, WritesFollowTheOpenedFolderNotItsPath)
{
    const auto parent = freshFolder ("hostile-descriptor");
    const auto elsewhere = freshFolder ("hostile-elsewhere");
    const auto folder = parent.getChildFile ("drag");
    folder.createDirectory();
    const auto handle = pn::FolderHandle::open (folder);
    ASSERT_TRUE (handle.isOpen());

    const auto moved = parent.getChildFile ("moved");
    ASSERT_TRUE (folder.moveFileTo (moved));
    ASSERT_TRUE (elsewhere.createSymbolicLink (folder, true));
    ASSERT_TRUE (elsewhere.getChildFile ("target.wav").createSymbolicLink (moved.getChildFile ("loop.wav"), true));

    juce::AudioBuffer<float> audio (2, 480);
    audio.clear();
    EXPECT_TRUE (writeWavWithAcid (audio, 48000.0, 120.0, handle, "loop.wav"));
    EXPECT_TRUE (moved.getChildFile ("loop.wav").existsAsFile());
    EXPECT_FALSE (moved.getChildFile ("loop.wav").isSymbolicLink());
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (File::findFilesAndDirectories), 0);

    // A link in a subfolder's place is not entered; emptied, it is replaced by a real folder.
    ASSERT_TRUE (elsewhere.createSymbolicLink (moved.getChildFile ("stems"), true));
    EXPECT_FALSE (handle.subfolder ("stems", false).isOpen());
    const auto stems = handle.subfolder ("stems", true);
    ASSERT_TRUE (stems.isOpen());
    EXPECT_TRUE (moved.getChildFile ("stems").isDirectory());
    EXPECT_FALSE (moved.getChildFile ("stems").isSymbolicLink());
    EXPECT_TRUE (elsewhere.isDirectory());
    parent.deleteRecursively();
    elsewhere.deleteRecursively();
}

// A new folder is made exclusively: a name that is taken, by a folder or a link, even one that
// appears between two tries, is passed over, never shared.
TEST (HostileFiles, NewFolderNeverSharesAName)
{
    const auto parentPath = freshFolder ("hostile-new-folder");
    const auto parent = pn::FolderHandle::open (parentPath);
    ASSERT_TRUE (parent.isOpen());
    parentPath.getChildFile ("Take").createDirectory();
    ASSERT_TRUE (parentPath.getChildFile ("nowhere").createSymbolicLink (parentPath.getChildFile ("Take2"), true));

    const auto made = pn::NewFolder::make (parent, "Take");
    ASSERT_TRUE (made.isOpen());
    EXPECT_EQ (made.handle().getPath(), parentPath.getChildFile ("Take3"));

    // Two makers at once in one folder: every folder is one maker's alone.
    std::vector<String> names[2];
    const auto makeMany = [&parent] (std::vector<String>& out) {
        for (int i = 0; i < 40; ++i)
            if (const auto folder = pn::NewFolder::make (parent, "Both"); folder.isOpen())
                out.push_back (folder.handle().getPath().getFileName());
    };
    std::thread first (makeMany, std::ref (names[0]));
    makeMany (names[1]);
    first.join();
    std::set<String> distinct (names[0].begin(), names[0].end());
    distinct.insert (names[1].begin(), names[1].end());
    EXPECT_EQ (names[0].size() + names[1].size(), 80u);
    EXPECT_EQ (distinct.size(), 80u);
    parentPath.deleteRecursively();
}

// What a discarded folder takes back is what it recorded; whatever else was put in it meanwhile
// stays, with the folders that hold it.
TEST (HostileFiles, DiscardedFolderRemovesOnlyItsOwnFiles)
{
    const auto parentPath = freshFolder ("hostile-discard");
    const auto parent = pn::FolderHandle::open (parentPath);
    juce::AudioBuffer<float> audio (2, 480);
    audio.clear();

    for (const bool foreignFile : { true, false })
    {
        SCOPED_TRACE (foreignFile ? "with a file of someone else's" : "alone");
        auto made = pn::NewFolder::make (parent, "Export");
        ASSERT_TRUE (made.isOpen());
        const auto* sub = made.makeSubfolder ("stems");
        ASSERT_NE (sub, nullptr);
        for (const auto* into : { &made.handle(), sub })
        {
            made.willWrite (*into, "loop.wav");
            ASSERT_TRUE (writeWavWithAcid (audio, 48000.0, 120.0, *into, "loop.wav"));
        }
        made.willWrite (*sub, "never written.wav");
        if (foreignFile)
            sub->fileFor ("theirs.txt").replaceWithText ("theirs");

        const auto folder = made.handle().getPath();
        made.discard();
        EXPECT_FALSE (made.isOpen());
        if (foreignFile)
        {
            EXPECT_EQ (folder.getNumberOfChildFiles (File::findFilesAndDirectories), 1);
            EXPECT_EQ (folder.getChildFile ("stems").getNumberOfChildFiles (File::findFilesAndDirectories), 1);
            EXPECT_EQ (folder.getChildFile ("stems/theirs.txt").loadFileAsString(), "theirs");
        }
        else
        {
            EXPECT_FALSE (folder.exists());
        }
    }
    EXPECT_EQ (parentPath.getNumberOfChildFiles (File::findFilesAndDirectories), 1); // the first, kept
    parentPath.deleteRecursively();
}

// The temporary folder holds the private folder when it is sticky, or this user's own and closed
// to the group and others; else the runtime folder does.
TEST (HostileFiles, PrivateFolderParentModes)
{
    const String tmp = std::getenv ("TMPDIR");
    const char* runtimeBefore = std::getenv ("XDG_RUNTIME_DIR");
    const String runtimeKept = runtimeBefore != nullptr ? String (runtimeBefore) : String();
    const auto runtime = freshFolder ("runtime-modes");
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    setenv ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);

    const struct
    {
        mode_t mode;
        bool holdsIt;
    } cases[] = {
        { 0700, true }, { 0755, true }, { 01777, true }, { 01770, true }, { 0777, false }, { 0775, false }, { 0757, false },
    };
    const auto base = freshFolder ("tmp-modes");
    for (const auto& c : cases)
    {
        const auto parent = base.getChildFile (String (c.mode));
        parent.createDirectory();
        ASSERT_EQ (::chmod (parent.getFullPathName().toRawUTF8(), c.mode), 0);
        setenv ("TMPDIR", parent.getFullPathName().toRawUTF8(), 1);
        const auto folder = pn::privateTempFolder();
        EXPECT_EQ (folder.getParentDirectory(), c.holdsIt ? parent : runtime) << std::oct << c.mode;
        EXPECT_EQ (parent.getNumberOfChildFiles (File::findFilesAndDirectories), c.holdsIt ? 1 : 0) << std::oct << c.mode;
    }

    setenv ("TMPDIR", tmp.toRawUTF8(), 1);
    if (runtimeBefore != nullptr)
        setenv ("XDG_RUNTIME_DIR", runtimeKept.toRawUTF8(), 1);
    else
        unsetenv ("XDG_RUNTIME_DIR");
    base.deleteRecursively();
    runtime.deleteRecursively();
}
