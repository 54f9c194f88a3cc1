#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>

// Small images of repeated shapes (the step grid's cells), drawn once per look and reused.
//
// A shape is drawn into an image at the pixel scale of the target and at the shape's sub-pixel
// position (to an eighth of a pixel), so a blit at a whole pixel looks as the shape drawn in
// place would. The key is the look (what the caller puts in it) plus that geometry in device
// pixels; the cache empties itself when it grows past its bound.
class CellImageCache
{
public:
    // What the caller's drawing depends on, besides the geometry; unused words stay 0.
    using Look = std::array<std::uint32_t, 6>;

    // Draws into `g` what `drawShape` draws for a shape of `area`'s size at the origin, placed at
    // `area`, through the cached image for that look. `margin` (in `g`'s units) is how far the
    // drawing may reach outside the area (a glow, anti-aliased edges).
    void draw (juce::Graphics& g, juce::Rectangle<float> area, float margin, const Look& look,
               const std::function<void (juce::Graphics&, juce::Rectangle<float>)>& drawShape);

    void clear()
    {
        images.clear();
        bytes = 0;
    }
    size_t size() const noexcept { return images.size(); }
    // Images drawn since construction (a cached draw adds none).
    int getBuildCount() const noexcept { return builds; }

    // The bound on the pixels held (a full 2560 x 1600 grid of distinct cells fits).
    static constexpr size_t maxBytes = (size_t) 24 << 20;

private:
    struct Key
    {
        Look look {};
        std::int32_t scale = 0, phaseX = 0, phaseY = 0, width = 0, height = 0, margin = 0; // eighths of a pixel

        bool operator== (const Key& o) const noexcept
        {
            return look == o.look && scale == o.scale && phaseX == o.phaseX && phaseY == o.phaseY && width == o.width
                   && height == o.height && margin == o.margin;
        }
    };
    struct KeyHash
    {
        size_t operator() (const Key& k) const noexcept;
    };

    std::unordered_map<Key, juce::Image, KeyHash> images;
    size_t bytes = 0;
    int builds = 0;
};
