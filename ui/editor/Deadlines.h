#pragma once

#include <juce_core/juce_core.h>

// Deadlines on the framework's millisecond counter, which wraps every 49.7 days.
namespace pn
{
// Whether the counter is still before the deadline, across the wrap.
inline bool isBefore (juce::uint32 now, juce::uint32 deadline) noexcept
{
    return (juce::int32) (deadline - now) > 0;
}

// Before the deadline; a passed deadline is moved to the present, so that it never reads as
// pending again when the counter has run half its range further.
inline bool stillBefore (juce::uint32 now, juce::uint32& deadline) noexcept
{
    if (isBefore (now, deadline))
        return true;
    deadline = now;
    return false;
}
} // namespace pn
