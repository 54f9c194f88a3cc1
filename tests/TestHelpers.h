#pragma once

#include <juce_events/juce_events.h>

#include <cstdio>

namespace juce
{
// The framework's own dispatch step (the Linux message loop); tests pump with it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace testing_helpers
{

// Delivers pending messages (async calls) for the given time, then until the queue is empty
// (at most five seconds more): on a slow build one repaint can take the whole time.
inline void pumpMessages (int milliseconds = 50)
{
    const auto start = juce::Time::getMillisecondCounter();
    const auto end = start + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    const auto limit = juce::Time::getMillisecondCounter() + 5000;
    while (juce::Time::getMillisecondCounter() < limit && juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// Delivers messages until the condition holds; false (and a message on the test's output) when
// it still does not after the limit, which only a stuck program reaches.
template <typename Predicate>
bool pumpUntil (Predicate&& condition, int limitMilliseconds = 10000, const char* what = nullptr)
{
    const auto start = juce::Time::getMillisecondCounter();
    for (;;)
    {
        if (condition())
            return true;
        if (juce::Time::getMillisecondCounter() - start > (juce::uint32) limitMilliseconds)
        {
            std::fprintf (stderr, "pumpUntil: gave up waiting%s%s\n", what != nullptr ? " for " : "",
                          what != nullptr ? what : "");
            return false;
        }
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
}

// Delivers what is queued now and whatever that posts, without waiting for timers.
inline void drainMessages()
{
    for (int i = 0; i < 100000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// "file://" + host + the path, every byte outside the unreserved set and '/' percent-encoded, as
// a file manager writes a text/uri-list.
inline juce::String fileUri (const juce::String& path, const char* host = "")
{
    juce::String out = juce::String ("file://") + host;
    for (const char* s = path.toRawUTF8(); *s != 0; ++s)
    {
        const auto c = (unsigned char) *s;
        if (juce::CharacterFunctions::isLetterOrDigit ((char) c) || juce::String ("/-._~").containsChar ((char) c))
            out << (char) c;
        else
            out << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
    }
    return out;
}
} // namespace testing_helpers
