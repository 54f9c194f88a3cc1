#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A component's last paint, kept as an image at the target's pixel scale and drawn back with
// one blit while nothing in it was repainted (the framework's buffered-image cache, which
// would resample the image wherever the component does not sit on whole device pixels).
//
// The image is used only where the component's origin and size land on whole device pixels,
// so a blit gives exactly the pixels of a paint in place; elsewhere (fractional scales) the
// component paints itself as it would without a cache. Only the areas the component (or a
// child) repainted are painted again. Hiding the component lets the image go.
class AlignedImageCache : public juce::CachedComponentImage
{
public:
    explicit AlignedImageCache (juce::Component& c) noexcept
        : owner (c)
    {
    }

    // Gives `component` a cache of this kind (owned by the component).
    static void attachTo (juce::Component& component) { component.setCachedComponentImage (new AlignedImageCache (component)); }

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override
    {
        validArea.clear();
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        validArea.subtract (area);
        return true;
    }
    void releaseResources() override
    {
        image = {};
        validArea.clear();
    }

    // Paints of the component into the image since construction (a blit of a valid image adds
    // none).
    int getRenderCount() const noexcept { return renders; }

private:
    // The device pixels per component unit when the component's bounds land on whole device
    // pixels at `scale`; 0 otherwise.
    float alignedScale (float scale) const;

    juce::Component& owner;
    juce::Image image;
    juce::RectangleList<int> validArea;
    float imageScale = 0.0f;
    int renders = 0;
};
