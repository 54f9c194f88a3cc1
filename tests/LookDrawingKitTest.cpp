/*
 * Paints parts of the drawing kit into off-screen images and compares the resulting pixels with
 * fixed numbers, with a second rendering or with what the framework draws. A typical check passes
 * a lambda to looktest::paint, then reduces the returned image with looktest::inkBounds,
 * looktest::identical or single pixel reads. The knob tests share one geometry: knob draws with a
 * fixed margin, tickAngle gives a direction and at turns angle and radius into a pixel, so a
 * change to one of them has to be carried into the others. Exact comparisons work because noise,
 * textures and wear marks depend on fixed seeds alone.
 */
#include <gtest/gtest.h>

#include "LookTestHelpers.h"
#include "ui/look/DrawingKit.h"
#include "ui/look/FontBank.h"
#include "ui/look/Icons.h"
#include "ui/look/Palette.h"
#include "ui/look/TextureNoise.h"

#include <cmath>

using looktest::paint;

// The table pins the formula itself, and the run against juce::Random then pins long sequences.
// Floats are compared exactly, so a different rounding of the state to a float fails as surely as
// a wrong state.
TEST (LookDrawingKit, NoiseIsTheFrameworkGeneratorWithKnownFirstValues)
{
    // Worked out by hand from state' = state x 25214903917 + 11 mod 2^48.
    struct Case
    {
        juce::int64 seed;
        float first, second;
    };
    // For seed -5 the new state is -126074519585 + 11 = -126074519574, which modulo 2^48 is
    // 281348902191082. Divided by 2^48 that is about 0.99955, the first value in the last row.
    const Case cases[] = {
        { 20261106, 0.01690492033958435f, 0.723734438419342f },
        { 777, 0.06960469484329224f, 0.9629523754119873f },
        { 61123, 0.4754798710346222f, 0.9447519183158875f },
        { -5, 0.9995520710945129f, 0.34614649415016174f },
    };

    for (const auto& c : cases)
    {
        TextureNoise noise (c.seed);
        EXPECT_EQ (noise.nextUnit(), c.first) << c.seed;
        EXPECT_EQ (noise.nextUnit(), c.second) << c.seed;
    }

    // These seeds probe the reduction to 48 bits: 2^50 is a multiple of 2^48 and so acts like seed
    // 0, while the last one is negative.
    for (const juce::int64 seed : { (juce::int64) 0, (juce::int64) 1 << 50, (juce::int64) -123456789 })
    {
        TextureNoise noise (seed);
        juce::Random random (seed);
        // Each state follows from the one before, so after one mismatch the rest would differ too;
        // ASSERT stops at the first.
        for (int i = 0; i < 10000; ++i)
            ASSERT_EQ (noise.nextUnit(), random.nextFloat()) << seed << " at " << i;
    }

    // A negative seed is the seed modulo 2^48.
    TextureNoise negative (-5), wrapped (((juce::int64) 1 << 48) - 5);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (negative.nextUnit(), wrapped.nextUnit());
}

TEST (LookDrawingKit, TexturesAreFixedAndCachedOnce)
{
    const auto grain = buildGrainTexture();
    const auto panel = buildPanelTexture();

    EXPECT_EQ (grain.getBounds(), juce::Rectangle<int> (320, 320));
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (512, 512));
    EXPECT_TRUE (grain.hasAlphaChannel());

    // Two fresh builds must agree before the cached copies are compared with them, which shows
    // that the cache holds the very pixels a build gives.
    EXPECT_TRUE (looktest::identical (grain, buildGrainTexture()));
    EXPECT_TRUE (looktest::identical (panel, buildPanelTexture()));
    EXPECT_TRUE (looktest::identical (grain, getGrainTexture()));
    EXPECT_TRUE (looktest::identical (panel, getPanelTexture()));
    // Equal pixel data pointers mean both calls share one buffer; equal pixels alone would also
    // pass if the texture were rebuilt on each call.
    EXPECT_EQ (getGrainTexture().getPixelData(), getGrainTexture().getPixelData());
}

// A tile repeats without a visible join if stepping from its last column to its first, or from
// last row to first, changes alpha no more than a step between inner neighbours does. The largest
// inner step is therefore measured from the texture itself instead of being a fixed tolerance.
TEST (LookDrawingKit, PanelTextureTilesAndStaysBelowItsAlphaCeiling)
{
    const auto& panel = getPanelTexture();
    // The cast to int gives jmax two arguments of the same type, which its template needs.
    auto alpha = [&] (int x, int y) { return (int) panel.getPixelAt (x, y).getAlpha(); };

    int maxAlpha = 0, maxStep = 0, maxSeam = 0;

    for (int y = 0; y < 512; ++y)
    {
        for (int x = 0; x < 512; ++x)
        {
            maxAlpha = juce::jmax (maxAlpha, alpha (x, y));
            // Column 0 has no left neighbour and row 0 none above, so those comparisons start at
            // 1. The wrap-around pairs are collected separately below.
            if (x > 0)
                maxStep = juce::jmax (maxStep, std::abs (alpha (x, y) - alpha (x - 1, y)));
            if (y > 0)
                maxStep = juce::jmax (maxStep, std::abs (alpha (x, y) - alpha (x, y - 1)));
        }

        // Here y runs along the left and right edges and, in the next line, serves as the column
        // along the top and bottom edges. This works because the texture is square.
        maxSeam = juce::jmax (maxSeam, std::abs (alpha (0, y) - alpha (511, y)));
        maxSeam = juce::jmax (maxSeam, std::abs (alpha (y, 0) - alpha (y, 511)));
    }

    EXPECT_LE (maxAlpha, 158);
    // A fully transparent texture would satisfy both the ceiling and the seam check, so some ink
    // is required as well.
    EXPECT_GT (maxAlpha, 0);
    EXPECT_LE (maxSeam, maxStep); // the wrap-around edge is no rougher than any inner one
}

TEST (LookDrawingKit, WearMarksFollowTheirSeed)
{
    const juce::Rectangle<float> area (0, 0, 120, 80);
    auto marks = [&] (int count, int seed) {
        return paint (120, 80, [&] (juce::Graphics& g) { drawWearMarks (g, area, count, seed); });
    };

    // A count of zero must leave the image blank, which also shows that the ink in the next check
    // comes from the marks.
    EXPECT_TRUE (looktest::inkBounds (marks (0, 7)).isEmpty());
    EXPECT_FALSE (looktest::inkBounds (marks (3, 7)).isEmpty());
    EXPECT_TRUE (looktest::identical (marks (5, 7), marks (5, 7)));
    EXPECT_FALSE (looktest::identical (marks (5, 7), marks (5, 8)));
}

TEST (LookDrawingKit, ScanlinesEveryOtherRowFromTheSecond)
{
    // One column stands for the whole row; x = 5 lies well inside the areas, which are 10 wide.
    auto rowAlpha = [] (const juce::Image& image, int y) { return (int) image.getPixelAt (5, y).getAlpha(); };

    // The area covers row 2 alone, and its first row is skipped, so nothing is drawn.
    const auto oneHigh = paint (10, 10, [] (juce::Graphics& g) { drawScanlines (g, { 0, 2, 10, 1 }, 1.0f); });
    EXPECT_TRUE (looktest::inkBounds (oneHigh).isEmpty());

    // Rows are counted from the top of the area, not of the image: the area covers rows 2 to 5, so
    // its second and fourth rows, 3 and 5, are lit.
    const auto fourHigh = paint (10, 10, [] (juce::Graphics& g) { drawScanlines (g, { 0, 2, 10, 4 }, 1.0f); });
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ (rowAlpha (fourHigh, y), (y == 3 || y == 5) ? 255 : 0) << "row " << y;

    // An opacity given as a fraction is the byte round(f x 255): 0.3 gives 77.
    const auto faint = paint (10, 10, [] (juce::Graphics& g) { drawScanlines (g, { 0, 0, 10, 4 }, 0.3f); });
    // This area starts at row 0, so its first line is row 1. The product 0.3 x 255 is 76.5 and
    // goes up to 77.
    EXPECT_EQ (rowAlpha (faint, 1), 77);
}

namespace
{
// Minus and plus 135 degrees in radians, counted clockwise from straight up, as the sine and
// cosine in at() take them. The knob's travel is thus 270 degrees with its middle at the top.
constexpr float a0 = -2.35619449f, a1 = 2.35619449f;
const juce::Colour green (0xff00ff00);

juce::Image knob (float size, float position, bool bipolar, bool enabled = true)
{
    // The 10 px margin on every side must match the 10.0f in at(), which finds the knob's centre
    // from it.
    return paint ((int) size + 20, (int) size + 20, [&] (juce::Graphics& g) {
        drawKnob (g, { 10.0f, 10.0f, size, size }, position, a0, a1, bipolar, false, enabled, green);
    });
}

juce::Colour at (const juce::Image& image, float size, float angle, float radius)
{
    // With size 46 the centre is 10 + 23 = 33, so angle 0 and radius 21 read pixel (33, 12),
    // straight above it. Flooring picks the pixel that contains the point.
    const float c = 10.0f + size / 2.0f;
    return image.getPixelAt ((int) std::floor (c + std::sin (angle) * radius), (int) std::floor (c - std::cos (angle) * radius));
}

float tickAngle (int i)
{
    // The 21 ticks leave 20 gaps of 13.5 degrees: tick 0 lies at a0, tick 10 points straight up
    // and tick 20 lies at a1.
    return a0 + (float) i * (a1 - a0) / 20.0f;
}
} // namespace

// Knobs of 46 px and more carry 21 ticks just inside their edge; smaller ones none.
TEST (LookDrawingKit, KnobTicksStartAt46Pixels)
{
    const auto large = knob (46.0f, 0.0f, false);
    // Half the knob's size less 1 px, 46 / 2 - 1; the 60 px knobs below use 29 by the same rule.
    const float R0 = 22.0f;

    for (int i = 0; i <= 20; ++i)
    {
        EXPECT_GT (at (large, 46.0f, tickAngle (i), R0 - 1.0f).getAlpha(), 0) << "tick " << i;
        if (i < 20)
        {
            // Halfway between two ticks the ring must be empty, so a continuous ring cannot pass
            // for ticks. Tick 20 has no gap after it, hence the guard.
            EXPECT_EQ (at (large, 46.0f, (tickAngle (i) + tickAngle (i + 1)) / 2.0f, R0 - 1.0f).getAlpha(), 0) << "gap " << i;
        }
    }

    const auto small = knob (45.0f, 0.0f, false);
    // The radius of 22.2 lies just within the 22.5 px half-size, near the edge where ticks would
    // show.
    for (int i = 0; i <= 20; ++i)
        EXPECT_EQ (at (small, 45.0f, tickAngle (i), 22.2f).getAlpha(), 0) << "tick " << i;
}

TEST (LookDrawingKit, KnobLightsTicksAndArcFromItsOrigin)
{
    struct Case
    {
        bool bipolar;
        float position;
        int firstLit, lastLit;
        bool arc;
    };
    // Position x 20 gives the tick of the value, and the lit range joins it to the origin: tick 10
    // for bipolar, tick 0 for unipolar. So 0.8 bipolar lights 10 to 16. The origin tick stays lit
    // even when the arc has no length.
    const Case cases[] = {
        { true, 0.5f, 10, 10, false }, // centre: no arc, only the centre tick
        { true, 0.25f, 5, 10, true },  // from a quarter of the travel up to the centre
        { true, 0.8f, 10, 16, true },  { false, 0.0f, 0, 0, false }, { false, 0.5f, 0, 10, true }, { false, 1.0f, 0, 20, true },
    };

    const float size = 60.0f, R0 = 29.0f, ar = R0 - 6.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bipolar ? "bipolar " : "unipolar ") + juce::String (c.position));
        const auto image = knob (size, c.position, c.bipolar);

        for (int i = 0; i <= 20; ++i)
        {
            const auto tick = at (image, size, tickAngle (i), R0 - 1.0f);
            // Unlit ticks have ink too, so alpha cannot tell the two apart; a clear excess of
            // green over red does.
            const bool lit = tick.getGreen() > tick.getRed() + 20;
            EXPECT_EQ (lit, i >= c.firstLit && i <= c.lastLit) << "tick " << i;
        }

        const float va = a0 + c.position * (a1 - a0);
        const float from = c.bipolar ? 0.0f : a0;
        // The sample sits in the middle of the arc: for 0.25 bipolar, between -1.178 and 0, at
        // -0.589. Where no arc is expected both ends coincide, so the sample moves 0.4 radians
        // along the travel, away from the origin.
        const auto arcPixel = at (image, size, (va + from) / 2.0f + (c.arc ? 0.0f : 0.4f), ar);
        EXPECT_EQ (arcPixel.getGreen() > 128, c.arc);
    }
}

TEST (LookDrawingKit, DisabledKnobDimsArcButNotTicks)
{
    const float size = 60.0f;
    const auto on = knob (size, 1.0f, false, true);
    const auto off = knob (size, 1.0f, false, false);

    // The full ARGB values must match on all ticks, so dimming that reached them by even one step
    // would fail.
    for (int i = 0; i <= 20; ++i)
        EXPECT_EQ (at (on, size, tickAngle (i), 29.0f).getARGB(), at (off, size, tickAngle (i), 29.0f).getARGB()) << i;

    // At full position the unipolar arc spans the whole travel, so angle 0.3 lies on it in both
    // images, and a difference in green there comes from the enabled flag.
    EXPECT_GT (at (on, size, 0.3f, 23.0f).getGreen(), at (off, size, 0.3f, 23.0f).getGreen() + 60);
}

TEST (LookDrawingKit, PressedKeyCapSitsOnePixelLowerOverTheSameShadow)
{
    auto cap = [] (bool down) {
        // The canvas leaves 10 px below the cap, so the image edge does not cut off the shadow and
        // make the two bottoms equal by accident.
        return looktest::inkBounds (paint (60, 40, [&] (juce::Graphics& g) {
            drawKeyCap (g, { 10, 10, 40, 20 }, false, Palette::ledLime, false, down, 4.0f);
        }));
    };

    const auto up = cap (false), pressed = cap (true);
    EXPECT_EQ (pressed.getY(), up.getY() + 1);
    EXPECT_EQ (pressed.getBottom(), up.getBottom());
}

TEST (LookDrawingKit, GlowTextWithoutIntensityIsPlainText)
{
    const auto font = condensedFont (14.0f);
    const juce::Rectangle<float> area (0, 0, 80, 24);
    // The colour is half transparent on purpose: drawing the text twice would raise its alpha,
    // which an opaque colour would hide inside the glyphs.
    const juce::Colour colour (0x80b9f542);

    const auto glowless = paint (80, 24, [&] (juce::Graphics& g) {
        g.setFont (font);
        drawGlowText (g, "LEVEL", area, juce::Justification::centred, colour, 0.0f);
    });
    const auto plain = paint (80, 24, [&] (juce::Graphics& g) {
        g.setFont (font);
        g.setColour (colour);
        g.drawText ("LEVEL", area, juce::Justification::centred, false);
    });
    const auto glowing = paint (80, 24, [&] (juce::Graphics& g) {
        g.setFont (font);
        drawGlowText (g, "LEVEL", area, juce::Justification::centred, colour, 1.0f);
    });

    EXPECT_TRUE (looktest::identical (glowless, plain));
    EXPECT_FALSE (looktest::identical (glowing, plain));
    EXPECT_GT (looktest::inkBounds (glowing).getWidth(), looktest::inkBounds (plain).getWidth());
}

// The halo is the text drawn four times 1.2 units off at 16 % of its alpha and
// twice 2.2 units off at 8 %, under the text itself.
TEST (LookDrawingKit, GlowTextHaloIsTheShiftedText)
{
    // Extra kerning and a fractional area put glyphs between whole pixels, so a halo shifted by
    // rounded offsets would not match.
    const auto font = condensedFont (11.0f).withExtraKerningFactor (0.1f);
    const juce::Rectangle<float> area (3.3f, 1.7f, 74.0f, 20.0f);
    const juce::Colour colour (0xffb9f542);

    for (const auto justification :
         { juce::Justification::centred, juce::Justification::centredLeft, juce::Justification::centredRight })
    {
        const auto glowing = paint (80, 24, [&] (juce::Graphics& g) {
            g.setFont (font);
            drawGlowText (g, "BAR 1.2", area, justification, colour, 0.8f);
        });
        const auto shifted = paint (80, 24, [&] (juce::Graphics& g) {
            g.setFont (font);
            g.setColour (colour.withAlpha ((juce::uint8) 33)); // 255 x 0.8 x 0.16, rounded
            for (const auto d : { juce::Point<float> (-1.2f, 0), juce::Point<float> (1.2f, 0), juce::Point<float> (0, -1.2f),
                                  juce::Point<float> (0, 1.2f) })
                g.drawText ("BAR 1.2", area + d, justification, false);
            g.setColour (colour.withAlpha ((juce::uint8) 16)); // 255 x 0.8 x 0.08, rounded
            for (const auto d : { juce::Point<float> (-2.2f, 0), juce::Point<float> (2.2f, 0) })
                g.drawText ("BAR 1.2", area + d, justification, false);
            // The sharp text goes last, over the halo. Translucent layers blend in the order
            // drawn, and the comparison is exact, so both sides need the same passes.
            g.setColour (colour);
            g.drawText ("BAR 1.2", area, justification, false);
        });
        EXPECT_TRUE (looktest::identical (glowing, shifted)) << (int) justification;
    }
}

// Every painting function hands the context back as it found it: colour,
// font, origin and clip.
TEST (LookDrawingKit, PaintingLeavesTheGraphicsStateAlone)
{
    const juce::Rectangle<float> r (2, 2, 56, 36);
    // The lambdas hold r by reference, which is fine because r outlives the array in this scope. A
    // new painting function is covered once it has a row here.
    const std::pair<const char*, std::function<void (juce::Graphics&)>> painters[] = {
        { "drawLed", [&] (juce::Graphics& g) { drawLed (g, r.getCentre(), 3.0f, Palette::hot); } },
        { "drawWearMarks", [&] (juce::Graphics& g) { drawWearMarks (g, r, 4, 3); } },
        { "drawScrew", [&] (juce::Graphics& g) { drawScrew (g, r.getCentre(), 5.0f, 0.4f); } },
        { "drawTexturedPanel", [&] (juce::Graphics& g) { drawTexturedPanel (g, r, Palette::panel, 5.0f); } },
        { "drawGlowPanel", [&] (juce::Graphics& g) { drawGlowPanel (g, r, 6.0f, Palette::panel, Palette::outline); } },
        { "drawGlowText",
          [&] (juce::Graphics& g) { drawGlowText (g, "ABC", r, juce::Justification::centred, Palette::ledLime, 0.9f); } },
        { "drawScanlines", [&] (juce::Graphics& g) { drawScanlines (g, r, 0.4f); } },
        { "drawKeyCap", [&] (juce::Graphics& g) { drawKeyCap (g, r, true, Palette::ledLime, true, true, 4.0f); } },
        { "drawInsetPanel", [&] (juce::Graphics& g) { drawInsetPanel (g, r, 3.0f); } },
        { "drawGlassSheen", [&] (juce::Graphics& g) { drawGlassSheen (g, r, 3.0f); } },
        { "drawLcdScreen", [&] (juce::Graphics& g) { drawLcdScreen (g, r, 3.0f); } },
        { "drawKnob", [&] (juce::Graphics& g) { drawKnob (g, r, 0.7f, a0, a1, true, true, false, Palette::ledLime); } },
        { "drawRackPanel", [&] (juce::Graphics& g) { drawRackPanel (g, r, 6.0f, 0.8f); } },
        { "drawIcon", [&] (juce::Graphics& g) { drawIcon (g, "dice", r, Palette::ledLime); } },
        { "drawInstrumentIcon", [&] (juce::Graphics& g) { drawInstrumentIcon (g, 2, r, Palette::ledLime); } },
    };

    const juce::Colour marker (0xff123456);
    const auto font = monoFont (13.0f);

    for (const auto& [name, painter] : painters)
    {
        SCOPED_TRACE (name);
        // Each painter gets a fresh image, so the marker pixel cannot be left over from the one
        // before.
        juce::Image image (juce::Image::ARGB, 80, 60, true);
        juce::Graphics g (image);
        g.setOrigin ({ 5, 4 });
        g.reduceClipRegion (0, 0, 70, 50);
        g.setColour (marker);
        g.setFont (font);
        // Clip bounds are relative to the origin, so comparing them later reveals a moved origin
        // as well as a changed clip.
        const auto clip = g.getClipBounds();

        painter (g);

        EXPECT_EQ (g.getClipBounds(), clip);
        EXPECT_EQ (g.getCurrentFont(), font);
        // Origin (5, 4) puts this square at image pixel (65, 49), inside the clip and outside r.
        // It shows the marker colour there if colour, origin and clip are all as before.
        g.fillRect (60, 45, 2, 2); // where no painter reaches
        EXPECT_EQ (image.getPixelAt (65, 49).getARGB(), marker.getARGB());
    }
}

// Tiny and empty rectangles must not trip the drawing.
TEST (LookDrawingKit, TinyAreasDrawSafely)
{
    for (const auto r : { juce::Rectangle<float> (5, 5, 0, 0), juce::Rectangle<float> (5, 5, 1, 1),
                          juce::Rectangle<float> (5, 5, 3, 2), juce::Rectangle<float> (5, 5, 12, 12) })
    {
        // The image is dropped: this loop checks that the calls get through areas with no size, or
        // smaller than the sizes passed alongside them.
        paint (30, 30, [&] (juce::Graphics& g) {
            drawTexturedPanel (g, r, Palette::panel, 7.0f);
            drawGlowPanel (g, r, 6.0f, Palette::panel, Palette::outline);
            drawKeyCap (g, r, true, Palette::ledLime, false, true, 4.0f);
            drawInsetPanel (g, r, 3.0f);
            drawGlassSheen (g, r, 3.0f);
            drawLcdScreen (g, r, 3.0f);
            drawKnob (g, r, 0.5f, a0, a1, true, true, true, Palette::ledLime);
            drawRackPanel (g, r, 6.0f, 1.0f);
            drawScanlines (g, r, 0.5f);
        });
    }

    const auto nothing = paint (30, 30, [] (juce::Graphics& g) {
        drawKnob (g, { 5, 5, 0, 0 }, 0.5f, a0, a1, false, false, true, green);
    });
    EXPECT_TRUE (looktest::inkBounds (nothing).isEmpty());
}

// Tiling by blits at one pixel per texel matches the framework's tiled fill,
// wherever the tile grid is anchored and wherever the context's origin lies.
TEST (LookDrawingKit, TiledTextureMatchesTheFrameworkTiledFill)
{
    struct Case
    {
        juce::Rectangle<float> area;
        int ax, ay;
        float opacity;
        juce::Point<int> origin;
    };
    // The grain tile is 320 px square, so the wide areas cross several tile borders. In the last
    // case the anchor (900, 700) puts borders at x = 260 and 580 and y = 60 and 380, so the area
    // lies within one tile and starts 40 texels in from its left and top.
    const Case cases[] = {
        { { 0, 0, 700, 400 }, 0, 0, 1.0f, {} },
        { { 52, 7, 600, 333 }, 40, 0, 0.7f, {} },
        { { 13, 21, 650, 350 }, -7, 345, 0.5f, { 5, -3 } },
        { { 300, 100, 50, 20 }, 900, 700, 0.4f, { -20, 10 } },
    };

    for (const auto& c : cases)
    {
        const auto draw = [&c] (bool framework) {
            return paint (720, 420, [&] (juce::Graphics& g) {
                // The ground is laid before the origin moves, so both versions blend over the same
                // opaque colour across the whole image.
                g.fillAll (juce::Colour (0xff30343a));
                g.setOrigin (c.origin);
                if (framework)
                {
                    g.setTiledImageFill (getGrainTexture(), c.ax, c.ay, c.opacity);
                    g.fillRect (c.area);
                }
                else
                {
                    tileTexture (g, getGrainTexture(), c.area, c.ax, c.ay, c.opacity);
                }
            });
        };

        const auto expected = draw (true), actual = draw (false);
        int worst = 0;
        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
            {
                const auto a = expected.getPixelAt (x, y), b = actual.getPixelAt (x, y);
                // The largest difference in any channel of any pixel is kept; one level out of 255
                // is allowed for rounding in the blend.
                worst = std::max ({ worst, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                    std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
            }

        EXPECT_LE (worst, 1) << c.area.toString() << " anchored " << c.ax << "," << c.ay;
    }
}
