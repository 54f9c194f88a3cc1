#include "ui/editor/OpenExternal.h"

#include <juce_events/juce_events.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace pn
{
namespace
{
// Keeps each started handler until it has exited, asking on a timer: the framework's
// ChildProcess reaps only when asked whether it still runs, and waiting for it would
// block the message thread. Gone at shutdown with the framework.
class ChildReaper : private juce::Timer,
                    public juce::DeletedAtShutdown
{
public:
    ~ChildReaper() override
    {
        stopTimer();
        clearSingletonInstance();
    }

    bool launch (const juce::StringArray& arguments)
    {
        auto child = std::make_unique<juce::ChildProcess>();
        // No pipes: the handler's output goes nowhere and nothing waits to read it.
        if (! child->start (arguments, 0))
            return false;
        children.push_back (std::move (child));
        if (! isTimerRunning())
            startTimer (250);
        return true;
    }

    JUCE_DECLARE_SINGLETON (ChildReaper, false)

private:
    void timerCallback() override
    {
        children.erase (std::remove_if (children.begin(), children.end(), [] (auto& c) { return ! c->isRunning(); }),
                        children.end());
        if (children.empty())
            stopTimer();
    }

    std::vector<std::unique_ptr<juce::ChildProcess>> children;
};

JUCE_IMPLEMENT_SINGLETON (ChildReaper)

// Whether an executable of that name is on PATH, as execvp would look for it: a missing
// handler would otherwise fail silently in the child.
bool onPath (const char* name)
{
    const char* path = std::getenv ("PATH");
    const auto dirs = juce::StringArray::fromTokens (path != nullptr ? path : "/bin:/usr/bin", ":", "");
    for (const auto& dir : dirs)
        if (dir.startsWithChar ('/'))
            if (::access ((dir + "/" + name).toRawUTF8(), X_OK) == 0)
                return true;
    return false;
}

// The argument list reaches execvp as it stands, so no character of the target is read by a
// shell (the framework's revealToUser, launchInDefaultBrowser and startAsProcess hand their
// text to /bin/sh).
bool startDesktopHandler (const juce::String& target)
{
    return onPath ("xdg-open") && ChildReaper::getInstance()->launch (juce::StringArray { "xdg-open", target });
}

OpenExternalHandler& currentHandler()
{
    static OpenExternalHandler handler;
    return handler;
}
} // namespace

bool openExternal (const juce::String& target)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (target.isEmpty() || target.startsWithChar ('-'))
        return false;
    if (auto& handler = currentHandler())
        return handler (target);
    return startDesktopHandler (target);
}

OpenExternalHandler setOpenExternalHandler (OpenExternalHandler handler)
{
    return std::exchange (currentHandler(), std::move (handler));
}
} // namespace pn
