/*
 * Decides whether this start runs or hands over to a copy already running. claim() tries the file
 * lock: with it, tryToListen() binds the socket and starts the thread in run(); without it,
 * tellOwner() connects to the holder, and both are tried again until the deadline. The lock
 * decides who may replace the socket file, so that file is only touched while the lock is held.
 * Shutting down goes the other way, thread and socket first and the lock last.
 */
#include "standalone/SingleInstance.h"

#include "sounds/PrivateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace pn
{
namespace
{
// Takes an open descriptor, so the answer is about the folder that was opened even if its path is
// changed meanwhile.
bool isOwnUnsharedFolder (int fd)
{
    struct stat info
    {
    };
    return ::fstat (fd, &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::geteuid()
           && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The folder, made with mode 0700 when missing, when it and its parent are real folders of this
// user's that no one else can write; its mode is tightened to 0700.
bool makeOwnPrivateFolder (const juce::File& folder)
{
    const int parent = ::open (folder.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return false;
    const bool parentIsOwn = isOwnUnsharedFolder (parent);
    ::close (parent);
    if (! parentIsOwn)
        return false;

    const auto path = folder.getFullPathName();
    // EEXIST is the usual case after the first start; a folder found there goes through the same
    // checks as a new one.
    if (::mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return false;
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, and the
    // checks and fchmod below act on this descriptor, not on the path again.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool usable = isOwnUnsharedFolder (fd);
    struct stat info
    {
    };
    // A folder of mode 0755 passes the check above, and 0755 & 077 = 055 is not zero, so it is
    // tightened; 0775 was already refused for its group write bit.
    if (usable && ::fstat (fd, &info) == 0 && (info.st_mode & 077) != 0)
        usable = ::fchmod (fd, 0700) == 0;
    ::close (fd);
    return usable;
}

bool socketAddressFor (const juce::File& file, sockaddr_un& address)
{
    const auto path = file.getFullPathName();
    const auto bytes = path.getNumBytesAsUTF8();
    address = {};
    address.sun_family = AF_UNIX;
    // The terminator needs a byte too: with the 108 bytes sun_path has on Linux, a path of 107
    // bytes fits and one of 108 is refused. The zeroed address supplies the terminator that memcpy
    // leaves out.
    if (bytes + 1 > sizeof (address.sun_path))
        return false;
    std::memcpy (address.sun_path, path.toRawUTF8(), bytes);
    return true;
}

// Leaves -1 behind, so closing twice does nothing and stopListening() can be followed by
// closeAll().
void closeDescriptor (int& fd)
{
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}
} // namespace

juce::File SingleInstance::standardFolder()
{
    if (const char* runtime = std::getenv ("XDG_RUNTIME_DIR"); runtime != nullptr && juce::File::isAbsolutePath (runtime))
    {
        const auto folder = juce::File (runtime).getChildFile ("Pindrel");
        if (makeOwnPrivateFolder (folder))
            return folder;
    }
    return privateTempFolder();
}

SingleInstance::SingleInstance (const juce::File& socketFolder, std::function<void()> callback)
    : juce::Thread ("Pindrel instance listener"),
      folder (socketFolder),
      onAnotherStart (std::make_shared<std::function<void()>> (std::move (callback)))
{
}

SingleInstance::~SingleInstance()
{
    // The listening thread reads onAnotherStart, so it is stopped before the pointer is reset.
    // Calls still queued hold weak pointers and then find nothing to run.
    closeAll();
    onAnotherStart.reset();
}

size_t SingleInstance::maxSocketPathBytes()
{
    return sizeof (sockaddr_un::sun_path);
}

juce::File SingleInstance::socketFile() const
{
    return folder == juce::File() ? juce::File() : folder.getChildFile ("instance.socket");
}

SingleInstance::Role SingleInstance::claim (int waitMs)
{
    sockaddr_un address;
    if (folder == juce::File() || ! socketAddressFor (socketFile(), address))
        return Role::unchecked;

    // The lock belongs to the open file, not to the path: O_CLOEXEC keeps a program started from
    // this one from inheriting it and holding the lock after this copy has ended.
    lockFd = ::open (folder.getChildFile ("instance.lock").getFullPathName().toRawUTF8(),
                     O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return Role::unchecked;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, waitMs);
    for (;;)
    {
        if (::flock (lockFd, LOCK_EX | LOCK_NB) == 0)
        {
            if (tryToListen())
                return Role::owner;
            closeAll();
            return Role::unchecked;
        }
        // EWOULDBLOCK means another copy holds the lock and EINTR that a signal came in between;
        // anything else will not mend by waiting.
        if (errno != EWOULDBLOCK && errno != EINTR)
        {
            closeAll();
            return Role::unchecked;
        }
        if (tellOwner())
        {
            closeAll();
            return Role::handedOver;
        }
        // Checked after both attempts, so even a waitMs of 0 tries the lock and the socket once.
        // The default of 3000 gives at most about 150 rounds of 20 ms.
        if (juce::Time::getMillisecondCounter() >= deadline)
        {
            closeAll();
            return Role::noAnswer;
        }
        juce::Thread::sleep (20);
    }
}

bool SingleInstance::tryToListen()
{
    sockaddr_un address;
    if (! socketAddressFor (socketFile(), address))
        return false;

    // Whatever is at the path was left by a copy that ended without removing it: the lock is ours.
    ::unlink (address.sun_path);
    listenFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0 || ::bind (listenFd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
        return false;
    // Set as soon as bind has made the file, so if a later step fails, closeAll() in claim()
    // removes it.
    ownsSocket = true;
    // The folder is this user's alone, so nobody can reach the socket before its mode is set.
    if (::chmod (address.sun_path, 0600) != 0 || ::listen (listenFd, 8) != 0 || ::pipe2 (wakeFds, O_CLOEXEC) != 0)
        return false;
    return startThread();
}

bool SingleInstance::tellOwner() const
{
    sockaddr_un address;
    if (! socketAddressFor (socketFile(), address))
        return false;
    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Fails while the holder has not yet bound its socket or has already removed it; claim() takes
    // that as a reason to try again.
    bool told = ::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
    if (told)
    {
        static constexpr char line[] = "another start\n";
        // MSG_NOSIGNAL turns a connection closed by the holder into an error here instead of a
        // SIGPIPE that would end this program.
        told = ::send (fd, line, sizeof (line) - 1, MSG_NOSIGNAL) == (ssize_t) (sizeof (line) - 1);
    }
    ::close (fd);
    return told;
}

void SingleInstance::run()
{
    while (! threadShouldExit())
    {
        pollfd watched[2] = { { listenFd, POLLIN, 0 }, { wakeFds[0], POLLIN, 0 } };
        // Waits without a time limit, so the exit flag alone would go unnoticed; the byte
        // stopListening() writes to the wake pipe ends the wait.
        if (::poll (watched, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        if (watched[1].revents != 0)
            return;
        if ((watched[0].revents & POLLIN) == 0)
            continue;

        const int peer = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0)
            continue;

        ucred credentials{};
        socklen_t length = sizeof (credentials);
        if (::getsockopt (peer, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == ::geteuid())
        {
            // The line is read so the sender can finish; a peer that sends nothing is waited for
            // briefly, and what it says does not matter.
            pollfd incoming { peer, POLLIN, 0 };
            if (::poll (&incoming, 1, 200) > 0)
            {
                char bytes[64];
                [[maybe_unused]] const auto got = ::recv (peer, bytes, sizeof (bytes), MSG_DONTWAIT);
            }
            juce::MessageManager::callAsync ([callback = std::weak_ptr<std::function<void()>> (onAnotherStart)] {
                if (auto target = callback.lock(); target != nullptr && *target)
                    (*target)();
            });
        }
        ::close (peer);
    }
}

void SingleInstance::stopListening()
{
    if (isThreadRunning())
    {
        signalThreadShouldExit();
        const char wake = 1;
        [[maybe_unused]] const auto written = ::write (wakeFds[1], &wake, 1);
        // Longer than the 200 ms run() may spend on a silent peer. The descriptors are closed only
        // after this, since the thread polls them.
        stopThread (2000);
    }
    // The socket goes before the lock, so it is never the next owner's that is removed.
    if (ownsSocket)
        ::unlink (socketFile().getFullPathName().toRawUTF8());
    ownsSocket = false;
    closeDescriptor (listenFd);
    closeDescriptor (wakeFds[0]);
    closeDescriptor (wakeFds[1]);
}

void SingleInstance::closeAll()
{
    stopListening();
    closeDescriptor (lockFd);
}
} // namespace pn
