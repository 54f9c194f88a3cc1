#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace pn
{
// The millisecond clock that an instance's waits and expiries read (retired samples, the preset
// file check, the window's status and lights): the framework's counter unless a source is set,
// as tests do to drive time themselves. Read and set on the message thread.
struct Clock
{
    std::function<juce::uint32()> source;

    juce::uint32 now() const { return source ? source() : juce::Time::getMillisecondCounter(); }
};
} // namespace pn
