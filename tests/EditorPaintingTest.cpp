#include <gtest/gtest.h>

#include "LookTestHelpers.h"
#include "ui/editor/EditorPainting.h"
#include "ui/look/Palette.h"
#include "ui/widgets/RackBackdrop.h"

using looktest::identical;
using looktest::paint;

namespace
{
EditorLayout layoutAt (int w, int h)
{
    EditorLayoutInputs in;
    in.width = w;
    in.height = h;
    return computeEditorLayout (in);
}

// A context whose physical pixel scale is s, as on a high-density display.
juce::Image paintScaled (int w, int h, float s, const std::function<void (juce::Graphics&)>& draw)
{
    return paint (juce::roundToInt ((float) w * s), juce::roundToInt ((float) h * s), [&] (juce::Graphics& g) {
        g.addTransform (juce::AffineTransform::scale (s));
        draw (g);
    });
}

juce::uint32 argbAt (const juce::Image& image, juce::Point<float> p, float scale = 1.0f)
{
    return image.getPixelAt ((int) (p.x * scale), (int) (p.y * scale)).getARGB();
}
} // namespace

TEST (EditorPainting, LcdReadoutAndPosition)
{
    struct Case
    {
        double p;
        int lit;
        const char* counter;
    };
    const Case cases[] = {
        { -1.0, -1, "-.-" }, { std::nan (""), -1, "-.-" }, { 0.0, 0, "1.1" }, { 5.3, 5, "2.2" }, // beat 6 of a four-bar pattern
        { 9.0, 1, "3.2" }, // third bar: the cells wrap after two bars, the counter does not
        { 31.99, 7, "8.4" },
    };

    for (const auto& c : cases)
    {
        const auto r = lcdReadout (c.p);
        EXPECT_EQ (r.litCell, c.lit) << c.p;
        EXPECT_EQ (r.counter, juce::String (c.counter)) << c.p;
    }

    // The song chain playing another slot than the edited one shows stopped.
    EXPECT_EQ (lcdPlayPosition (3.5, -1, 0, 2), 3.5);
    EXPECT_EQ (lcdPlayPosition (3.5, 4, 2, 2), 3.5);
    EXPECT_LT (lcdPlayPosition (3.5, 4, 1, 2), 0.0);
}

TEST (EditorPainting, LcdCells)
{
    // The default strip (634, 52, 298, 12): cells 28.25 apart, a 10-unit gap between the bars.
    const auto cells = lcdCells ({ 634.0f, 52.0f, 298.0f, 12.0f });
    EXPECT_FLOAT_EQ (cells[0].getX(), 662.0f);
    EXPECT_FLOAT_EQ (cells[3].getX(), 662.0f + 3 * 28.25f);
    EXPECT_FLOAT_EQ (cells[4].getX(), 662.0f + 4 * 28.25f + 10.0f);
    EXPECT_FLOAT_EQ (cells[7].getWidth(), 24.25f);
    EXPECT_EQ (cells[0].getY(), 56.0f);
    EXPECT_EQ (cells[0].getHeight(), 4.0f);

    // Narrow or flat strips give empty cells, never negative ones.
    for (const auto strip : { juce::Rectangle<float> (0, 0, 0, 0), juce::Rectangle<float> (10, 10, 60, 4) })
        for (const auto& cell : lcdCells (strip))
        {
            EXPECT_GE (cell.getWidth(), 0.0f);
            EXPECT_GE (cell.getHeight(), 0.0f);
        }

    // Beat 6: cells 0-4 dim lime, cell 5 full lime, 6-7 dark.
    const juce::Rectangle<int> strip (0, 0, 298, 12);
    const auto image = paint (298, 12, [&] (juce::Graphics& g) { drawLcd (g, strip, 5.3); });
    const auto lit = lcdCells (strip.toFloat());
    EXPECT_EQ (argbAt (image, lit[5].getCentre()), Palette::ledLime.getARGB());
    EXPECT_EQ (argbAt (image, lit[6].getCentre()), 0xff1b2414u);
    const auto dim = image.getPixelAt ((int) lit[2].getCentreX(), (int) lit[2].getCentreY());
    EXPECT_GT (dim.getGreen(), 0x40);
    EXPECT_LT (dim.getGreen(), Palette::ledLime.getGreen());

    const auto stopped = paint (298, 12, [&] (juce::Graphics& g) { drawLcd (g, strip, -1.0); });
    for (const auto& cell : lit)
        EXPECT_EQ (argbAt (stopped, cell.getCentre()), 0xff1b2414u);
}

TEST (EditorPainting, BackgroundLayers)
{
    const auto l = layoutAt (1280, 800);
    BackgroundContent content;
    content.selectedRow = 3;
    const auto image = renderBackground (l, content, 1.0f);

    // Every pixel is covered: no layer leaves a hole down to transparency.
    EXPECT_EQ (looktest::inkBounds (image, 254), image.getBounds());
    bool opaque = true;
    for (int y = 0; y < image.getHeight() && opaque; ++y)
        for (int x = 0; x < image.getWidth() && opaque; ++x)
            opaque = image.getPixelAt (x, y).getAlpha() == 255;
    EXPECT_TRUE (opaque);

    // Flat fills that nothing is drawn over.
    EXPECT_EQ (argbAt (image, { 640.0f, 790.0f }), 0xff0a0c0du);                       // status strip
    EXPECT_EQ (argbAt (image, l.gridArea.toFloat().getCentre()), 0xff0b0d0eu);         // grid well
    EXPECT_EQ (argbAt (image, l.tabConnectorArea.toFloat().getCentre()), 0xff0e100eu); // tab connector

    // The LED in the selected row's colour, beside the row name.
    EXPECT_EQ (argbAt (image, { (float) l.soundArea.getX() + 18.0f, l.rowNameLabel.toFloat().getCentreY() }),
               rowColours[3].getARGB());

    // The side plates lie over everything: bright brushed metal down both edges.
    for (const auto x : { 20, 1260 })
        EXPECT_GT (image.getPixelAt (x, 780).getRed(), 0x60) << x;

    // The maker line's bolt stays right of the left plate even though the line
    // is wider than the logo it is centred under.
    const auto makerInk = looktest::inkBounds (image.getClippedImage ({ 0, 69, 300, 12 }), 254);
    int boltLeft = 300;
    for (int y = 69; y < 81; ++y)
        for (int x = 0; x < 300; ++x)
            if (image.getPixelAt (x, y).getARGB() == Palette::ledLime.getARGB())
                boltLeft = juce::jmin (boltLeft, x);
    EXPECT_FALSE (makerInk.isEmpty());
    EXPECT_GE (boltLeft, 52);
    EXPECT_LT (boltLeft, 100);
}

TEST (EditorPainting, CacheRebuildsOnlyWhenItsKeyChanges)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        const auto l = layoutAt (1280, 800);
        BackgroundContent content;
        juce::Image cache;
        juce::String key;
        bool rebuilt = false;

        const auto painted =
            paintScaled (1280, 800, scale, [&] (juce::Graphics& g) { rebuilt = paintBackground (g, cache, key, l, content); });
        EXPECT_TRUE (rebuilt);
        EXPECT_EQ (cache.getWidth(), juce::roundToInt (1280 * scale));
        EXPECT_EQ (cache.getHeight(), juce::roundToInt (800 * scale));
        EXPECT_TRUE (identical (painted, cache)) << "drawn at 1/s onto an s-scaled context, pixel for pixel";

        paintScaled (1280, 800, scale, [&] (juce::Graphics& g) { rebuilt = paintBackground (g, cache, key, l, content); });
        EXPECT_FALSE (rebuilt) << scale;

        // A new row redraws the LED; the result is what a full render gives.
        content.selectedRow = 6;
        paintScaled (1280, 800, scale, [&] (juce::Graphics& g) { rebuilt = paintBackground (g, cache, key, l, content); });
        EXPECT_TRUE (rebuilt);
        EXPECT_TRUE (identical (cache, renderBackground (l, content, scale))) << scale;
        EXPECT_EQ (argbAt (cache, { (float) l.soundArea.getX() + 18.0f, l.rowNameLabel.toFloat().getCentreY() }, scale),
                   rowColours[6].getARGB());

        // Hiding PLAY or resizing gives a new key.
        content.playVisible = false;
        const auto keyBefore = key;
        paintScaled (1280, 800, scale, [&] (juce::Graphics& g) { rebuilt = paintBackground (g, cache, key, l, content); });
        EXPECT_TRUE (rebuilt);
        EXPECT_NE (key, keyBefore);
        EXPECT_NE (backgroundKeyFor (layoutAt (1281, 800), scale, content), key);
    }
}

TEST (EditorPainting, CacheSizeIsBounded)
{
    struct Case
    {
        int w, h;
        float s;
    };
    const Case cases[] = { { 1280, 800, 2.0f },  { 2560, 1600, 1.0f }, { 2560, 1600, 2.0f }, { 2560, 1600, 3.0f },
                           { 2400, 1500, 4.0f }, { 0, 0, 2.0f },       { 1, 100000, 1.0f } };

    for (const auto& c : cases)
    {
        const auto s = backgroundCacheScale (c.w, c.h, c.s);
        const auto pixels = (double) juce::jmax (1, juce::roundToInt ((float) c.w * s))
                            * (double) juce::jmax (1, juce::roundToInt ((float) c.h * s));
        EXPECT_LE (pixels, maxBackgroundPixels) << c.w << "x" << c.h << "@" << c.s;
        EXPECT_LE (s, c.s);

        // Within the bound the full pixel scale is kept.
        if ((double) c.w * c.s * (double) c.h * c.s <= maxBackgroundPixels)
        {
            EXPECT_EQ (s, c.s) << c.w << "x" << c.h << "@" << c.s;
        }
    }

    // 2560 x 1600 at scale 3 would be 36.9 M pixels: the real cache stays under the bound.
    const auto image = renderBackground (layoutAt (2560, 1600), {}, 3.0f);
    EXPECT_LE ((double) image.getWidth() * image.getHeight(), maxBackgroundPixels);
    EXPECT_NEAR ((double) image.getWidth() / image.getHeight(), 1.6, 0.001);
}

TEST (EditorPainting, DropHint)
{
    const auto image = paint (1280, 800, [] (juce::Graphics& g) { drawDropHint (g, 1280, 800); });

    EXPECT_EQ (argbAt (image, { 4.0f, 400.0f }), Palette::lime.getARGB());
    EXPECT_EQ (image.getPixelAt (10, 400).getAlpha(), 0);
    // The 580 x 64 box is centred: x 350-930, y 368-432.
    EXPECT_EQ (image.getPixelAt (356, 400).getAlpha(), 0xf2);
    EXPECT_EQ (image.getPixelAt (345, 400).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (935, 400).getAlpha(), 0);

    paint (1, 1, [] (juce::Graphics& g) { drawDropHint (g, 0, 0); }); // a zero-sized editor draws nothing harmful
}

TEST (EditorPainting, RackBackdropFollowsItsComponent)
{
    auto content = std::make_unique<juce::Component>();
    content->setBounds (40, 30, 200, 120);

    auto backdrop = std::make_unique<RackBackdrop> (*content);
    EXPECT_EQ (backdrop->getBounds(), juce::Rectangle<int> (0, 0, 200, 120));

    content->setBounds (10, 10, 320, 180);
    EXPECT_EQ (backdrop->getBounds(), juce::Rectangle<int> (0, 0, 320, 180));

    const auto image = backdrop->createComponentSnapshot (backdrop->getLocalBounds());
    EXPECT_EQ (image.getPixelAt (160, 90).getAlpha(), 255);

    // The component may go first; the backdrop then lets go of nothing.
    content.reset();
    EXPECT_EQ (backdrop->getFilledComponent(), nullptr);
    backdrop.reset();
}
