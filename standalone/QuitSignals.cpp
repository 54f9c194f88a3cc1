/*
 * Turns SIGTERM and SIGINT into a callback on the message loop: the handler writes a byte to the
 * pipe descriptor in signalWriteFd, and the loop's callback empties the pipe and calls
 * onQuitRequested. The reading side is ready before the handlers are installed, and the handlers
 * are put back before the pipe is closed.
 */
#include "standalone/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace pn
{
namespace
{
std::atomic<int> signalWriteFd { -1 };
struct sigaction previousTerm
{
}, previousInt{};

// Async-signal-safe: one write to a non-blocking pipe (a full pipe already holds a request).
void onSignal (int)
{
    // The signal may land between a failed call and its check of errno, so the write must not
    // change it.
    const int savedErrno = errno;
    const char byte = 1;
    if (const int fd = signalWriteFd.load(); fd >= 0)
        [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
    errno = savedErrno;
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> callback)
    : onQuitRequested (std::move (callback))
{
    // While another object's descriptor is stored this one installs nothing, and its destructor
    // leaves the handlers alone.
    if (signalWriteFd.load() >= 0 || ::pipe2 (pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (pipeFds[0], [this] (int fd) {
        char bytes[64];
        while (::read (fd, bytes, sizeof (bytes)) > 0)
        {
        }
        if (onQuitRequested)
            onQuitRequested();
    });
    signalWriteFd.store (pipeFds[1]);

    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction (SIGTERM, &action, &previousTerm);
    ::sigaction (SIGINT, &action, &previousInt);
    installed = true;
}

QuitSignals::~QuitSignals()
{
    if (installed)
    {
        ::sigaction (SIGTERM, &previousTerm, nullptr);
        ::sigaction (SIGINT, &previousInt, nullptr);
        signalWriteFd.store (-1);
        juce::LinuxEventLoop::unregisterFdCallback (pipeFds[0]);
    }
    for (auto& fd : pipeFds)
        if (fd >= 0)
            ::close (fd);
}
} // namespace pn
