#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace pn
{
// One running program per user. The framework's own check is a lock file named alike for every
// user in the shared /var/tmp, and its message to the running copy does nothing on Linux; this one
// is a UNIX socket (mode 0600) in a folder of the user's own, beside a lock file that the running
// copy holds locked (flock) for as long as it lives, so the lock goes with a killed program.
//
// A start that finds the lock taken connects to the socket, sends one short line and should end;
// the running copy hears it on a listening thread (the peer's user checked, a few bytes at most,
// their content ignored) and calls onAnotherStart on the message thread.
class SingleInstance : private juce::Thread
{
public:
    enum class Role
    {
        owner,      // this copy runs and listens
        handedOver, // another copy runs and was told of this start
        unchecked,  // no usable folder, a path too long for a socket, or a failed socket: runs alone
        noAnswer    // another copy holds the lock but did not answer within the wait
    };

    // The folder of the socket: $XDG_RUNTIME_DIR/Pindrel (made with mode 0700, refused unless it is
    // a real folder of this user's that no one else can write), else the private temporary folder.
    // Empty when neither can be had.
    static juce::File standardFolder();

    // onAnotherStart runs on the message thread, never after this object is gone.
    SingleInstance (const juce::File& folder, std::function<void()> onAnotherStart);
    // Stops the thread, removes the socket and releases the lock.
    ~SingleInstance() override;

    // Takes the lock and listens, or tells the copy holding it. While the holder is starting or
    // ending (locked, not listening) this retries for up to waitMs, taking the lock once it is free.
    Role claim (int waitMs = 3000);

    // Stops listening but keeps the lock: a start from now on waits for the lock (and so for the
    // settings this copy saves as it ends) instead of handing over to a copy that is ending.
    void stopListening();

    juce::File socketFile() const;

    // The most that sun_path can hold, terminator included.
    static size_t maxSocketPathBytes();

private:
    void run() override;
    bool tryToListen();
    bool tellOwner() const;
    void closeAll();

    const juce::File folder;
    std::shared_ptr<std::function<void()>> onAnotherStart;
    int lockFd = -1, listenFd = -1, wakeFds[2] = { -1, -1 };
    bool ownsSocket = false;

    JUCE_DECLARE_NON_COPYABLE (SingleInstance)
};
} // namespace pn
