#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own dispatch step (the Linux message loop); tests pump with it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace testing_helpers
{

// Delivers pending messages (async calls) for up to the given time.
inline void pumpMessages (int milliseconds = 50)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
} // namespace testing_helpers
