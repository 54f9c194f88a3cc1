#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Put on a component as its cached image, it records the areas the component and its children
// invalidate instead of painting.
struct RepaintRecorder : juce::CachedComponentImage
{
    juce::RectangleList<int> areas;
    juce::Component* owner = nullptr;
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add (owner->getLocalBounds());
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return false;
    }
    void releaseResources() override {}
};
