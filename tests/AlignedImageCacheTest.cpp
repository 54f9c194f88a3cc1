#include "LookTestHelpers.h"
#include "ui/widgets/AlignedImageCache.h"

#include <gtest/gtest.h>

using looktest::identical;

namespace
{
// Whether two paints of one state agree. The framework's rasteriser is not exactly the same at
// every place (a rounded corner's edge pixel drawn at x = 0 and at x = 11 differs by up to
// 0x1b of alpha), so a shape painted into the cache at the origin and one painted in place may
// differ at a few edge pixels, by a little; a stale area differs everywhere it changed.
bool paintsAlike (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    int edgePixels = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            int most = 0;
            for (const int d : { p.getRed() - q.getRed(), p.getGreen() - q.getGreen(), p.getBlue() - q.getBlue(),
                                 p.getAlpha() - q.getAlpha() })
                most = juce::jmax (most, std::abs (d));
            if (most > 40)
                return false;
            edgePixels += most > 2 ? 1 : 0;
        }
    return edgePixels * 200 <= a.getWidth() * a.getHeight();
}

// Anti-aliased shapes, a gradient and text that depend on a level, over a text child.
struct Swatch : juce::Component
{
    float level = 0.3f;
    juce::Label caption { {}, "A#" };

    Swatch() { addAndMakeVisible (caption); }
    void resized() override { caption.setBounds (getLocalBounds().removeFromBottom (12)); }
    void paint (juce::Graphics& g) override
    {
        const auto area = getLocalBounds().toFloat().reduced (1.5f);
        g.setGradientFill (juce::ColourGradient (juce::Colours::orange.withAlpha (0.8f), area.getTopLeft(),
                                                 juce::Colours::teal.withAlpha (0.5f), area.getBottomRight(), false));
        g.fillRoundedRectangle (area, 4.3f);
        g.setColour (juce::Colours::white.withAlpha (level));
        g.fillEllipse (area.withWidth (area.getWidth() * level));
        g.drawText (juce::String (level, 2), area, juce::Justification::centredTop);
    }
};

// A light panel with the swatch on it (behind an optional transform), as a window holds a
// control.
struct Panel : juce::Component
{
    Swatch swatch;
    juce::Component holder;

    Panel()
    {
        addAndMakeVisible (holder);
        holder.addAndMakeVisible (swatch);
        setSize (120, 80);
        holder.setBounds (getLocalBounds());
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xffc8c9c4)); }

    juce::Image render (float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (120.0f * scale), juce::roundToInt (80.0f * scale), true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        paintEntireComponent (g, true);
        return image;
    }

    // What the same state paints with no cache; the swatch gets a new (cold) cache after it.
    juce::Image reference (float scale)
    {
        swatch.setCachedComponentImage (nullptr);
        const auto image = render (scale);
        AlignedImageCache::attachTo (swatch);
        return image;
    }
};
} // namespace

// A warm cache blits exactly what a paint in place gives, and a change the swatch or its
// child repaints (in part) is painted again; where the swatch does not sit on whole device
// pixels it paints itself instead.
TEST (AlignedImageCache, BlitsWhatAPaintInPlaceGivesAndRepaintsWhatChanged)
{
    const struct
    {
        const char* what;
        float scale;
        juce::Rectangle<int> bounds;
        float holderScale;
        bool cached;
    } cases[] = {
        { "scale 1", 1.0f, { 11, 7, 61, 43 }, 1.0f, true },
        { "scale 2", 2.0f, { 11, 7, 61, 43 }, 1.0f, true },
        { "scale 1.5 on whole pixels", 1.5f, { 10, 8, 60, 44 }, 1.0f, true },
        { "scale 1.5 off whole pixels", 1.5f, { 11, 7, 61, 43 }, 1.0f, false },
        { "a parent scaled by 2", 1.0f, { 11, 7, 40, 30 }, 2.0f, true },
        { "a parent scaled by 1.25", 1.0f, { 11, 7, 40, 30 }, 1.25f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Panel panel;
        panel.holder.setTransform (juce::AffineTransform::scale (c.holderScale));
        panel.swatch.setBounds (c.bounds);
        AlignedImageCache::attachTo (panel.swatch);

        EXPECT_TRUE (paintsAlike (panel.render (c.scale), panel.reference (c.scale)));
        auto& warm = *dynamic_cast<AlignedImageCache*> (panel.swatch.getCachedComponentImage());
        const auto first = panel.render (c.scale);
        const int renders = warm.getRenderCount();
        EXPECT_TRUE (identical (panel.render (c.scale), first));
        EXPECT_EQ (warm.getRenderCount(), renders) << "a warm cache paints nothing";
        EXPECT_EQ (renders, c.cached ? 1 : 0);

        // The swatch repaints part of itself, its child the rest.
        panel.swatch.level = 0.8f;
        panel.swatch.repaint (0, 0, 25, panel.swatch.getHeight() - 12);
        panel.swatch.repaint (25, 0, panel.swatch.getWidth() - 25, panel.swatch.getHeight() - 12);
        panel.swatch.caption.setText ("C", juce::dontSendNotification);
        const auto changed = panel.render (c.scale);
        EXPECT_EQ (warm.getRenderCount(), c.cached ? 2 : 0);
        EXPECT_FALSE (identical (changed, first));
        EXPECT_TRUE (paintsAlike (changed, panel.reference (c.scale)));
    }
}

// Hidden, the swatch lets its image go; shown again it paints its present state.
TEST (AlignedImageCache, HidingLetsTheImageGo)
{
    Panel panel;
    panel.swatch.setBounds (11, 7, 61, 43);
    AlignedImageCache::attachTo (panel.swatch);
    auto& cache = *dynamic_cast<AlignedImageCache*> (panel.swatch.getCachedComponentImage());
    (void) panel.render (1.0f);

    panel.swatch.setVisible (false);
    panel.swatch.level = 0.9f; // not repainted: hidden
    panel.swatch.setVisible (true);
    const auto shown = panel.render (1.0f);
    EXPECT_EQ (cache.getRenderCount(), 2);
    EXPECT_TRUE (paintsAlike (shown, panel.reference (1.0f)));
}
