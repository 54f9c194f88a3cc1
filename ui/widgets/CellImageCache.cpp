/*
 * Turns a draw call into a blit: the target area is measured in device pixels and split into a
 * whole-pixel origin and a phase in eighths, and the phase, size, scale, margin and look then
 * select a cached image. A miss renders the shape once into a software image and adds its bytes to
 * the running total. Because the origin is not in the key, equal cells at different places share
 * one image.
 */
#include "ui/widgets/CellImageCache.h"

#include <cmath>

namespace
{
std::int32_t eighths (float v) noexcept
{
    return (std::int32_t) std::lround (v * 8.0f);
}

// Rounds towards minus infinity, where plain division would round towards zero. For -3 it gives
// -1, so the phase in draw is -3 + 8 = 5 and stays within 0 to 7 for negative positions too.
std::int32_t floorDivBy8 (std::int32_t v) noexcept
{
    return v >= 0 ? v / 8 : -((-v + 7) / 8);
}
} // namespace

size_t CellImageCache::KeyHash::operator() (const Key& k) const noexcept
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto mix = [&h] (std::uint64_t v) { h = (h ^ v) * 0x100000001b3ull; };
    for (const auto word : k.look)
        mix (word);
    mix ((std::uint64_t) (std::uint32_t) k.scale << 32 | (std::uint32_t) k.margin);
    mix ((std::uint64_t) (std::uint32_t) k.phaseX << 32 | (std::uint32_t) k.phaseY);
    mix ((std::uint64_t) (std::uint32_t) k.width << 32 | (std::uint32_t) k.height);
    return (size_t) h;
}

void CellImageCache::draw (juce::Graphics& g, juce::Rectangle<float> area, float margin, const Look& look,
                           const std::function<void (juce::Graphics&, juce::Rectangle<float>)>& drawShape)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The negated test also catches a scale that is not a number; such a shape is drawn straight
    // into the target, uncached.
    if (! (scale > 0.0f && scale < 64.0f) || area.isEmpty())
    {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::translation (area.getX(), area.getY()));
        drawShape (g, area.withZeroOrigin());
        return;
    }

    // The area in device pixels, to an eighth: a whole-pixel origin and the phase within it.
    const auto x8 = eighths (area.getX() * scale), y8 = eighths (area.getY() * scale);
    Key key;
    key.look = look;
    key.scale = eighths (scale);
    key.phaseX = x8 - 8 * floorDivBy8 (x8);
    key.phaseY = y8 - 8 * floorDivBy8 (y8);
    key.width = eighths (area.getWidth() * scale);
    key.height = eighths (area.getHeight() * scale);
    key.margin = (std::int32_t) std::ceil (margin * scale);

    auto found = images.find (key);
    if (found == images.end())
    {
        const float px = (float) key.phaseX / 8.0f, py = (float) key.phaseY / 8.0f;
        const float w = (float) key.width / 8.0f, h = (float) key.height / 8.0f;
        const int m = key.margin;
        juce::Image image (juce::Image::ARGB, (int) std::ceil (px + w) + 2 * m, (int) std::ceil (py + h) + 2 * m, true,
                           juce::SoftwareImageType());
        {
            juce::Graphics ig (image);
            ig.addTransform (juce::AffineTransform::scale (scale).translated ((float) m + px, (float) m + py));
            drawShape (ig, { 0.0f, 0.0f, w / scale, h / scale });
        }
        ++builds;

        const auto imageBytes = (size_t) image.getWidth() * (size_t) image.getHeight() * 4;
        // Emptied before the new image goes in, so an image larger than the bound by itself is
        // still stored and drawn.
        if (bytes + imageBytes > maxBytes)
            clear();
        bytes += imageBytes;
        found = images.emplace (key, std::move (image)).first;
    }

    // The image's first pixel lands on a whole device pixel (when the target's origin does).
    const auto origin = juce::Point<float> ((float) (floorDivBy8 (x8) - key.margin), (float) (floorDivBy8 (y8) - key.margin));
    g.setOpacity (1.0f);
    // The origin is in device pixels, so the division by the scale brings it and the image back to
    // the target's units.
    g.drawImageTransformed (found->second, juce::AffineTransform::translation (origin).scaled (1.0f / scale));
}
