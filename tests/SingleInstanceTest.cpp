/*
 * Runs several starts of the program inside one process, all pointed at the same fresh folder, and
 * checks which role each claim returns. The owner holds a lock file and listens on a socket beside
 * it; a later start reaches it through that socket and hands over. The owner's callback arrives on
 * the message thread, so tests pump messages before they count it. Other cases cover leftovers, a
 * lock whose holder does not answer, a path too long for a socket and the choice of the folder
 * itself.
 */
#include "standalone/SingleInstance.h"

#include "sounds/PrivateFolder.h"
#include "tests/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using Role = pn::SingleInstance::Role;

// Returns file type and permission bits in one number, so one comparison checks both, or -1 if the
// path cannot be examined. lstat does not follow a symbolic link, so a link is reported as a link.
int modeOf (const juce::File& f)
{
    // The struct keyword is needed because stat is also the name of a function.
    struct stat info
    {
    };
    return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & (S_IFMT | 07777)) : -1;
}

class SingleInstance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name, so the folder still has to be created. Its
        // permissions would then depend on the umask, hence the explicit 0700.
        folder = juce::File::createTempFile ("instance");
        ASSERT_TRUE (folder.createDirectory());
        ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
    }
    void TearDown() override { folder.deleteRecursively(); }

    // Each call stands for one more start on the same folder. In make()->claim() the instance is
    // destroyed at the end of the statement, so it does not stay on as owner.
    std::unique_ptr<pn::SingleInstance> make (std::function<void()> onStart = {})
    {
        return std::make_unique<pn::SingleInstance> (folder, std::move (onStart));
    }

    juce::File folder;
};
} // namespace

TEST_F (SingleInstance, ASecondStartHandsOverAndTheRunningCopyHearsIt)
{
    // Declared before the instance, so it outlives the callback that counts in it.
    int heard = 0;
    auto running = make ([&] {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        ++heard;
    });
    ASSERT_EQ (running->claim(), Role::owner);
    EXPECT_EQ (modeOf (running->socketFile()), S_IFSOCK | 0600); // a socket only this user can reach

    // The second round shows that the owner goes on listening after a hand-over.
    for (int start = 1; start <= 2; ++start)
    {
        EXPECT_EQ (make()->claim(), Role::handedOver);
        EXPECT_TRUE (testing_helpers::pumpUntil ([&] { return heard == start; }));
    }
}

// A copy killed outright leaves what it made; the lock went with it.
TEST_F (SingleInstance, WhatAKilledCopyLeftIsTakenOver)
{
    // Has to be the path that claim uses for its socket, or the leftovers would not be in its way.
    const auto socketPath = folder.getChildFile ("instance.socket").getFullPathName();
    const struct
    {
        const char* what;
        std::function<void()> leave;
    } leftovers[] = {
        { "a socket nobody answers",
          [&] {
              sockaddr_un address {};
              address.sun_family = AF_UNIX;
              // The address starts out zeroed and the copy stops one byte short, so the path stays
              // terminated.
              std::strncpy (address.sun_path, socketPath.toRawUTF8(), sizeof (address.sun_path) - 1);
              const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
              // bind creates the socket file and close does not remove it. Without a listen call,
              // a connection to it is refused.
              ASSERT_EQ (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
              ::close (fd);
          } },
        { "a plain file", [&] { ASSERT_TRUE (juce::File (socketPath).replaceWithText ("x")); } },
    };
    for (const auto& leftover : leftovers)
    {
        SCOPED_TRACE (leftover.what);
        leftover.leave();
        int heard = 0;
        auto running = make ([&] { ++heard; });
        ASSERT_EQ (running->claim(), Role::owner);
        EXPECT_EQ (make()->claim(), Role::handedOver);
        EXPECT_TRUE (testing_helpers::pumpUntil ([&] { return heard == 1; }));
    }
}

TEST_F (SingleInstance, AfterTheRunningCopyEndsTheNextStartRuns)
{
    auto first = make();
    ASSERT_EQ (first->claim(), Role::owner);
    // Copied out first, because the instance is gone after the reset.
    const auto socket = first->socketFile();
    first.reset();
    EXPECT_FALSE (socket.exists());
    EXPECT_EQ (make()->claim(), Role::owner);
}

TEST_F (SingleInstance, StartsAtTheSameTimeEndWithOneOwner)
{
    constexpr int starts = 4;
    std::atomic<int> heard { 0 };
    std::vector<std::unique_ptr<pn::SingleInstance>> instances;
    // All instances are made before the threads start and live to the end of the test, so the
    // owner is still there when the others hand over.
    for (int i = 0; i < starts; ++i)
        instances.push_back (make ([&] { ++heard; }));

    std::vector<Role> roles (starts);
    // A starting gate: each thread counts itself in and spins until all four are there, so that
    // the claims overlap.
    std::atomic<int> ready { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < starts; ++i)
        threads.emplace_back ([&, i] {
            ++ready;
            while (ready.load() < starts)
                std::this_thread::yield();
            // Each thread writes only its own element, and the roles are read after the joins, so
            // no lock is needed.
            roles[(size_t) i] = instances[(size_t) i]->claim();
        });
    for (auto& t : threads)
        t.join();

    EXPECT_EQ (std::count (roles.begin(), roles.end(), Role::owner), 1);
    EXPECT_EQ (std::count (roles.begin(), roles.end(), Role::handedOver), starts - 1);
    EXPECT_TRUE (testing_helpers::pumpUntil ([&] { return heard.load() == starts - 1; }));
}

TEST_F (SingleInstance, ALockHeldByACopyThatNeverListensIsWaitedForThenGivenUp)
{
    // flock belongs to the open file, not to the process, so this descriptor shuts out a claim in
    // the same process as another copy would.
    const int fd = ::open (folder.getChildFile ("instance.lock").getFullPathName().toRawUTF8(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE (fd, 0);
    ASSERT_EQ (::flock (fd, LOCK_EX), 0);
    EXPECT_EQ (make()->claim (300), Role::noAnswer);
    ::close (fd);
    // Closing the descriptor released the lock. The lock file is still there, so it is the lock
    // that counts and not the file.
    EXPECT_EQ (make()->claim (300), Role::owner);
}

// A copy that is ending keeps its lock while it saves: a start then neither hands over to it nor
// runs beside it, and runs once the lock is free.
TEST_F (SingleInstance, ACopyThatIsEndingTakesNoHandOver)
{
    int heard = 0;
    auto ending = make ([&] { ++heard; });
    ASSERT_EQ (ending->claim(), Role::owner);
    ending->stopListening();
    EXPECT_EQ (make()->claim (300), Role::noAnswer);
    ending.reset();
    EXPECT_EQ (make()->claim(), Role::owner);
    // Runs any callback still in the queue, so that the zero below means none was sent.
    testing_helpers::drainMessages();
    EXPECT_EQ (heard, 0);
}

TEST_F (SingleInstance, APathTooLongForASocketRunsWithoutTheCheck)
{
    auto deep = folder;
    // Lengthens the folder's own path to the limit, so a socket name added to it is certain to go
    // over.
    while (deep.getFullPathName().getNumBytesAsUTF8() < pn::SingleInstance::maxSocketPathBytes())
        deep = deep.getChildFile ("a-rather-long-folder-name");
    ASSERT_TRUE (deep.createDirectory());
    pn::SingleInstance instance (deep, {});
    EXPECT_EQ (instance.claim(), Role::unchecked);
    // No lock or socket file was left behind either.
    EXPECT_EQ (deep.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (SingleInstance, TheFolderIsTheUsersRuntimeFolderWhenItIsPrivate)
{
    const auto saved = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    // An unset variable and an empty one both read as an empty string above, so getenv tells them
    // apart for the restore.
    const bool wasSet = std::getenv ("XDG_RUNTIME_DIR") != nullptr;

    ::setenv ("XDG_RUNTIME_DIR", folder.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (pn::SingleInstance::standardFolder(), folder.getChildFile ("Pindrel"));
    EXPECT_EQ (modeOf (folder.getChildFile ("Pindrel")), S_IFDIR | 0700);

    // One that others may write in is not taken, nor is none at all.
    const auto shared = folder.getChildFile ("shared");
    // The umask usually strips write access for others from a new folder, so chmod sets 0777
    // outright.
    ASSERT_TRUE (shared.createDirectory());
    ::chmod (shared.getFullPathName().toRawUTF8(), 0777);
    ::setenv ("XDG_RUNTIME_DIR", shared.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (pn::SingleInstance::standardFolder(), pn::privateTempFolder());
    ::unsetenv ("XDG_RUNTIME_DIR");
    EXPECT_EQ (pn::SingleInstance::standardFolder(), pn::privateTempFolder());

    // Later tests in this process see the same environment. If the variable was not set at first,
    // the unsetenv above has already restored that.
    if (wasSet)
        ::setenv ("XDG_RUNTIME_DIR", saved.toRawUTF8(), 1);
}
