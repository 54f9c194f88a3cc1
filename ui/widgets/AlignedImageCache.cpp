#include "ui/widgets/AlignedImageCache.h"

#include <cmath>

namespace
{
bool isWhole (float v) noexcept
{
    return std::abs (v - std::round (v)) < 1.0f / 64.0f;
}

bool isNear (float a, float b) noexcept
{
    return std::abs (a - b) < 1.0e-4f * juce::jmax (1.0f, std::abs (a), std::abs (b));
}
} // namespace

// The top-level component's origin sits on a whole device pixel (a window, or an image painted
// from its origin); the owner's place follows from the transforms between the two.
float AlignedImageCache::alignedScale (float scale) const
{
    if (! (scale > 0.0f && scale < 64.0f))
        return 0.0f;

    const auto* top = owner.getTopLevelComponent();
    const auto origin = top->getLocalPoint (&owner, juce::Point<float>());
    const auto across = top->getLocalPoint (&owner, juce::Point<float> (1.0f, 0.0f)) - origin;
    const auto down = top->getLocalPoint (&owner, juce::Point<float> (0.0f, 1.0f)) - origin;
    if (! (across.x > 0.0f && isNear (across.x, down.y) && isNear (across.y, 0.0f) && isNear (down.x, 0.0f)))
        return 0.0f; // rotated, skewed or stretched: no blit is exact

    const float topScale = scale / across.x;
    const bool aligned = isWhole (origin.x * topScale) && isWhole (origin.y * topScale)
                         && isWhole ((float) owner.getWidth() * scale) && isWhole ((float) owner.getHeight() * scale);
    return aligned ? scale : 0.0f;
}

void AlignedImageCache::paint (juce::Graphics& g)
{
    const auto bounds = owner.getLocalBounds();
    const float scale = alignedScale (g.getInternalContext().getPhysicalPixelScaleFactor());
    if (scale <= 0.0f || bounds.isEmpty())
    {
        releaseResources();
        owner.paintEntireComponent (g, false);
        return;
    }

    const int width = juce::roundToInt ((float) bounds.getWidth() * scale);
    const int height = juce::roundToInt ((float) bounds.getHeight() * scale);
    if (! image.isValid() || image.getWidth() != width || image.getHeight() != height || imageScale != scale)
    {
        image = juce::Image (owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB, width, height, ! owner.isOpaque(),
                             juce::SoftwareImageType());
        imageScale = scale;
        validArea.clear();
    }

    if (! validArea.containsRectangle (bounds))
    {
        // What was repainted, as whole device pixels: inside them the paint comes out as a paint
        // of the whole component would, and every other pixel keeps its value.
        juce::RectangleList<int> invalid (bounds);
        invalid.subtract (validArea);
        juce::RectangleList<int> pixels;
        for (const auto& r : invalid)
            pixels.add ((r.toFloat() * scale).getSmallestIntegerContainer().getIntersection (image.getBounds()));

        if (! owner.isOpaque())
            for (const auto& r : pixels)
                image.clear (r);

        juce::Graphics ig (image);
        ig.reduceClipRegion (pixels);
        ig.addTransform (juce::AffineTransform::scale (scale));
        owner.paintEntireComponent (ig, true);
        validArea = bounds;
        ++renders;
    }

    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale), false);
}
