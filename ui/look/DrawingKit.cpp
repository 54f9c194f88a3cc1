/*
 * Paints the surfaces and controls of the interface: panels, screens, key caps, knobs, text glow
 * and signs of wear. Each is built back to front from gradients, rounded shapes and thin lines
 * placed from the area given, so the order of calls is the order of the layers. Two textures are
 * made once from seeded noise and then laid over panels by tileTexture, while fillVignette darkens
 * their corners. The larger functions save the graphics state and restore it on return; the small
 * helpers use whatever colour, fill and clip is set.
 */
#include "ui/look/DrawingKit.h"

#include "ui/look/Palette.h"
#include "ui/look/TextureNoise.h"

#include <cmath>
#include <vector>

namespace
{
using juce::Colour;
using juce::ColourGradient;
using juce::Graphics;
using juce::Point;
using juce::Rectangle;

const Colour black (0xff000000);
const Colour white (0xffffffff);

// Replaces the colour's own alpha rather than scaling it. alpha must lie in 0 to 255, since the
// cast would wrap 256 to 0.
Colour at (Colour c, int alpha)
{
    return c.withAlpha ((juce::uint8) alpha);
}
Colour rgb (juce::uint32 rgbValue)
{
    return Colour (0xff000000u | rgbValue);
}

// Only the distance from centre to edge matters, not its direction: it is the radius at which
// outer is reached, and outer continues beyond it.
ColourGradient radial (Colour inner, Point<float> centre, Colour outer, Point<float> edge)
{
    return ColourGradient (inner, centre, outer, edge, true);
}

ColourGradient linear (Colour first, Point<float> from, Colour second, Point<float> to)
{
    return ColourGradient (first, from, second, to, false);
}

// Angle 0 points up and angles grow clockwise, as in the framework's addCentredArc, so ticks, arcs
// and pointer of a knob agree. An angle of pi/2 lands at centre.x + radius.
Point<float> polar (Point<float> centre, float angle, float radius)
{
    return { centre.x + std::sin (angle) * radius, centre.y - std::cos (angle) * radius };
}

juce::Path roundedRect (Rectangle<float> r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (r, juce::jmax (0.0f, corner));
    return p;
}

// The callers subtract borders and insets from their sizes, so an empty rectangle is expected here
// and draws nothing.
void fillRounded (Graphics& g, Rectangle<float> r, float corner)
{
    if (r.getWidth() > 0.0f && r.getHeight() > 0.0f)
        g.fillRoundedRectangle (r, juce::jmax (0.0f, corner));
}

// The stroke is centred on the rectangle's edge; the callers pass a half-pixel inset to keep a 1
// px line inside the area.
void outlineRounded (Graphics& g, Rectangle<float> r, float corner, float thickness)
{
    g.drawRoundedRectangle (r, juce::jmax (0.0f, corner), thickness);
}

void fillBox (Graphics& g, float x, float y, float w, float h)
{
    if (w > 0.0f && h > 0.0f)
        g.fillRect (Rectangle<float> (x, y, w, h));
}

void fillCircle (Graphics& g, Point<float> c, float radius)
{
    if (radius > 0.0f)
        g.fillEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);
}

void outlineCircle (Graphics& g, Point<float> c, float radius, float thickness)
{
    if (radius > 0.0f)
        g.drawEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius, thickness);
}

// The 1 px light line under the top edge, between the corners.
void topHighlight (Graphics& g, Rectangle<float> a, float corner)
{
    // Nothing is drawn once the corners meet: a width of 20 with a corner of 10 leaves no straight
    // edge. Truncating puts the line on a whole row, so a top of 10.5 gives row 11.
    if (a.getRight() - corner > a.getX() + corner)
        g.fillRect (Rectangle<float> (a.getX() + corner, std::trunc (a.getY()) + 1.0f, a.getWidth() - 2.0f * corner, 1.0f));
}

// For an area starting at 10, the 1 px stroke runs along 10.5 and covers 10 to 11, one full pixel
// instead of two half-covered ones.
Rectangle<float> halfPixelInset (Rectangle<float> a)
{
    return { a.getX() + 0.5f, a.getY() + 0.5f, juce::jmax (a.getWidth() - 1.0f, 0.0f), juce::jmax (a.getHeight() - 1.0f, 0.0f) };
}

Rectangle<float> onePixelInset (Rectangle<float> a)
{
    return { a.getX() + 1.0f, a.getY() + 1.0f, juce::jmax (a.getWidth() - 2.0f, 0.0f), juce::jmax (a.getHeight() - 2.0f, 0.0f) };
}

const juce::Image& getRackDetailTexture()
{
    // The 512-pixel panel pattern at half size, so that the same shapes return finer when both are
    // laid over a rack.
    static const juce::Image detail = getPanelTexture().rescaled (256, 256);
    return detail;
}
} // namespace

//==============================================================================
void tileTexture (Graphics& g, const juce::Image& image, Rectangle<float> area, int anchorX, int anchorY, float opacity)
{
    if (area.isEmpty() || ! image.isValid())
        return;

    const auto whole = area.getSmallestIntegerContainer();
    // Tiles can be copied one to one only at a scale of exactly 1 and with all four edges on whole
    // units; otherwise the framework has to filter them.
    const bool plainPixels = g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f && whole.toFloat() == area;

    if (! plainPixels)
    {
        Graphics::ScopedSaveState state (g);
        g.setTiledImageFill (image, anchorX, anchorY, opacity);
        g.fillRect (area);
        return;
    }

    // One pixel per texel: blitting the tiles one by one gives the pixels of
    // the framework's tiled fill (to within one step of alpha) at about a
    // third of its cost, which wraps every pixel with a division. Scaled
    // contexts keep the tiled fill, whose filtering wraps across tile edges.
    Graphics::ScopedSaveState state (g);
    // The first and last tiles usually reach past the area, and this clip cuts off what hangs
    // over.
    g.reduceClipRegion (whole);
    g.setOpacity (opacity);

    const int tw = image.getWidth(), th = image.getHeight();
    // Finds the tile start at or before from, rounding down for negative offsets too. With from
    // 100, anchor 190 and size 256 the offset is -90, (255 + 90) / 256 is 1, and the start is 190
    // - 256 = -66. Plain division would round towards zero and start at 190, leaving 100 to 189
    // bare.
    const auto firstTile = [] (int from, int anchor, int size) {
        const auto offset = from - anchor;
        return anchor + (offset >= 0 ? offset / size : -((size - 1 - offset) / size)) * size;
    };

    for (int y = firstTile (whole.getY(), anchorY, th); y < whole.getBottom(); y += th)
        for (int x = firstTile (whole.getX(), anchorX, tw); x < whole.getRight(); x += tw)
            g.drawImageAt (image, x, y);
}

// The colour reaches its full strength at edgePoint's distance from the centre and is absent
// inside clearFraction of it. Passing a corner of the area as edgePoint makes the corners darkest.
void fillVignette (Graphics& g, Rectangle<float> area, Point<float> centre, Point<float> edgePoint, float clearFraction,
                   Colour edge)
{
    if (area.isEmpty())
        return;

    Graphics::ScopedSaveState state (g);

    // Inside clearFraction of the radius the gradient is fully transparent and
    // blending it changes nothing: leaving out the largest rectangle there (with
    // a 2-unit margin) gives the same pixels for much less work.
    const float r = centre.getDistanceFrom (edgePoint) * clearFraction - 2.0f;
    // The distances to the nearer edges limit the cut-out to the area. A centre on or outside an
    // edge gives zero or less, and then nothing is cut out.
    const float hw = juce::jmin (centre.x - area.getX(), area.getRight() - centre.x);
    const float hh = juce::jmin (centre.y - area.getY(), area.getBottom() - centre.y);

    if (r > 0.0f && hw > 0.0f && hh > 0.0f)
    {
        // The largest rectangle in a circle is a square with half side r / sqrt(2). For a 200 x
        // 100 area with its corner as edge point and 0.55 clear, r is 111.8 * 0.55 - 2 = 59.5 and
        // the half side 42.
        const float diagonal = r / juce::MathConstants<float>::sqrt2;
        float a = diagonal, b = diagonal;

        // When the area is lower than that square, its full height is used and the width grows to
        // meet the circle. A 200 x 60 area has r = 55.4, so b = 30 and a = sqrt(55.4 * 55.4 - 30 *
        // 30), about 46.6.
        if (hh < diagonal && hh <= hw)
        {
            b = hh;
            a = juce::jmin (hw, std::sqrt (r * r - b * b));
        }
        else if (hw < diagonal)
        {
            a = hw;
            b = juce::jmin (hh, std::sqrt (r * r - a * a));
        }

        // Rounded inwards, so the cut-out never reaches beyond the rectangle worked out above.
        const int x0 = (int) std::ceil (centre.x - a), x1 = (int) std::floor (centre.x + a);
        const int y0 = (int) std::ceil (centre.y - b), y1 = (int) std::floor (centre.y + b);
        if (x1 > x0 && y1 > y0)
            g.excludeClipRegion ({ x0, y0, x1 - x0, y1 - y0 });
    }

    auto gradient = radial (juce::Colours::transparentBlack, centre, edge, edgePoint);
    // A second transparent stop keeps the gradient clear up to clearFraction; without it the
    // colour would start to rise at the centre.
    gradient.addColour (clearFraction, juce::Colours::transparentBlack);
    g.setGradientFill (gradient);
    g.fillRect (area);
}

void drawLed (Graphics& g, Point<float> centre, float r, Colour colour)
{
    if (r <= 0.0f)
        return;

    Graphics::ScopedSaveState state (g);
    // The halo has 2.2 times the radius and goes down first, so the full-strength dot covers its
    // middle.
    g.setColour (at (colour, 0x2e));
    g.fillEllipse (centre.x - 2.2f * r, centre.y - 2.2f * r, 4.4f * r, 4.4f * r);
    g.setColour (colour);
    g.fillEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
}

//==============================================================================
juce::Image buildGrainTexture()
{
    constexpr int size = 320;
    // The software image type gives pixels in plain memory, and ARGB is the layout that the
    // PixelARGB cast below relies on.
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    // The numbers are used up in the order of the calls, so adding, removing or moving a nextUnit
    // call changes everything drawn after it.
    TextureNoise noise (20261106);

    float rowNoise[size];
    float acc = 0.0f;

    for (int y = 0; y < size; ++y)
    {
        // Each row keeps 0.6 of the row before, which gives soft horizontal bands instead of
        // unrelated lines. With units in 0 to 1 the sum stays within 0.25 / (1 - 0.6) = 0.625
        // either way.
        acc = (noise.nextUnit() - 0.5f) * 0.5f + acc * 0.6f;
        rowNoise[y] = acc;
    }

    {
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < size; ++y)
        {
            for (int x = 0; x < size; ++x)
            {
                // Mixes the band of the row with noise of the single pixel. The sign picks white
                // or black and the size becomes alpha: at most 0.625 * 0.7 + 0.4 = 0.8375, times
                // 58, so about 48 of 255.
                const float v = rowNoise[y] * 0.7f + (noise.nextUnit() - 0.5f) * 0.8f;
                const auto a = (juce::uint8) juce::jlimit (0, 255, (int) (std::abs (v) * 58.0f));
                const juce::uint8 level = v > 0.0f ? a : 0; // premultiplied white or black
                reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y))->setARGB (a, level, level, level);
            }
        }
    }

    // Opened only after the block above has released the pixel data of the same image.
    Graphics g (image);

    for (int k = 0; k < 30; ++k)
    {
        const float cx = noise.nextUnit() * 320.0f;
        const float cy = noise.nextUnit() * 320.0f;
        const float rad = noise.nextUnit() * 46.0f + 14.0f;
        const Colour c = (k % 5 == 0) ? at (white, 0x09) : at (black, 0x29);

        // Each blotch is drawn nine times, one tile size apart, so that it continues across the
        // seams. One at x 310 with radius 40 runs off the right edge to 350, and its copy at -10
        // fills 0 to 30 on the left.
        for (const float ox : { -320.0f, 0.0f, 320.0f })
        {
            for (const float oy : { -320.0f, 0.0f, 320.0f })
            {
                const Point<float> centre (cx + ox, cy + oy);
                g.setGradientFill (radial (c, centre, c.withAlpha ((juce::uint8) 0), centre.translated (rad, 0.0f)));
                g.fillEllipse (centre.x - rad, centre.y - 0.7f * rad, 2.0f * rad, 1.4f * rad);
            }
        }
    }

    for (int i = 0; i < 9; ++i)
    {
        const float x0 = noise.nextUnit() * 320.0f;
        const float y0 = noise.nextUnit() * 320.0f;
        const float len = noise.nextUnit() * 60.0f + 20.0f;
        // With units in 0 to 1 the angle stays within 0.3 radians, about 17 degrees, of level.
        const float ang = (noise.nextUnit() - 0.5f) * 0.6f;
        g.setColour (at (white, 0x12));
        g.drawLine (x0, y0, x0 + std::cos (ang) * len, y0 + std::sin (ang) * len, 0.6f);
    }

    return image;
}

// Sums four layers of smoothed random grids, each with cells half as large and half as strong as
// the one before, then turns low sums into dark stains. Only the alpha varies; the colour is the
// same in each pixel.
juce::Image buildPanelTexture()
{
    constexpr int size = 512;
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    TextureNoise noise (777);

    std::vector<float> field ((size_t) (size * size), 0.0f);
    float amp = 1.0f, total = 0.0f;

    for (const int n : { 6, 12, 24, 48 })
    {
        std::vector<float> lattice ((size_t) (n * n));

        for (auto& v : lattice)
            v = noise.nextUnit();

        // The cell width need not be whole: a grid of 6 gives 85.33 pixels, hence the float
        // positions below.
        const float cell = (float) size / (float) n;

        for (int y = 0; y < size; ++y)
        {
            const float fy = (float) y / cell;
            const int iy = (int) fy % n;
            const float ty = fy - std::floor (fy);
            // Eases between grid points with zero slope at both ends, so the cell borders do not
            // show as creases. A quarter of the way, 0.25, becomes 0.156.
            const float sy = ty * ty * (3.0f - 2.0f * ty);
            // The last cell blends back into the first row of the grid, here and for columns
            // below, which makes the texture tile without a seam.
            const int iy1 = (iy + 1) % n;

            for (int x = 0; x < size; ++x)
            {
                const float fx = (float) x / cell;
                const int ix = (int) fx % n;
                const float tx = fx - std::floor (fx);
                const float sx = tx * tx * (3.0f - 2.0f * tx);
                const int ix1 = (ix + 1) % n;

                const float A = lattice[(size_t) (iy * n + ix)];
                const float B = lattice[(size_t) (iy * n + ix1)];
                const float C = lattice[(size_t) (iy1 * n + ix)];
                const float D = lattice[(size_t) (iy1 * n + ix1)];
                // Blends the four corners of the cell: sx = sy = 0 gives A and sx = sy = 1 gives
                // D.
                const float value = A + (B - A) * sx + (C - A) * sy + (A - B - C + D) * sx * sy;
                field[(size_t) (y * size + x)] += value * amp;
            }
        }

        // Ends at 1 + 0.5 + 0.25 + 0.125 = 1.875. Dividing by it below brings the sum back to the
        // range of a single layer.
        total += amp;
        amp *= 0.5f;
    }

    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            // A share of 0.62 or more stays clear, 0.3075 or less reaches the greatest alpha of
            // 0.62, and 0.5 gives 0.12 * 3.2 * 0.62, about 0.24.
            const float v = juce::jlimit (0.0f, 1.0f, (0.62f - field[(size_t) (y * size + x)] / total) * 3.2f) * 0.62f;
            // The image stores colours multiplied by their alpha, which is the form getPixelARGB
            // returns.
            const Colour c ((juce::uint8) 0x1e, (juce::uint8) 0x18, (juce::uint8) 0x12, alphaByte (v));
            *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y)) = c.getPixelARGB();
        }
    }

    return image;
}

// Function-local statics: built once, and a second caller waits for the first.
const juce::Image& getGrainTexture()
{
    static const juce::Image grain = buildGrainTexture();
    return grain;
}

const juce::Image& getPanelTexture()
{
    static const juce::Image panel = buildPanelTexture();
    return panel;
}

//==============================================================================
void drawWearMarks (Graphics& g, Rectangle<float> area, int count, int seed)
{
    if (count < 1)
        return;

    Graphics::ScopedSaveState state (g);
    // The seed is the caller's, so marks can differ between panels and yet keep their places from
    // one repaint to the next.
    TextureNoise noise (seed);
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    for (int i = 0; i < count; ++i)
    {
        // Each number is taken in a statement of its own: within one expression the order of two
        // calls is up to the compiler, and the marks would move with it.
        const float t = noise.nextUnit() * 26.0f + 4.0f;
        const float hh = (noise.nextUnit() + 0.5f) * t;
        const float cx = noise.nextUnit() * w + x;
        const float cy = noise.nextUnit() * h + y;
        const float m = noise.nextUnit() * 0.6f + 0.3f;

        // The gradient reaches zero alpha at half the spot's width, so its sides fade out instead
        // of ending in a line.
        auto gradient = radial (withAlphaFraction (rgb (0x783e1c), 0.55 * m), { cx, cy },
                                rgb (0x783e1c).withAlpha ((juce::uint8) 0), { cx + t / 2.0f, cy });
        gradient.addColour (0.45, withAlphaFraction (rgb (0x5a3016), 0.3 * m));
        g.setGradientFill (gradient);
        g.fillEllipse (cx - t / 2.0f, cy - hh / 2.0f, t, hh);
    }

    for (int i = 0; i < count; ++i)
    {
        // Starts lie in the first 95 % of the area, but a scratch can be up to 60 long and may run
        // past the edge. Nothing is clipped here, so the caller's clip has to hold the marks in.
        const float sx = w * noise.nextUnit() * 0.95f + x;
        const float sy = h * noise.nextUnit() * 0.95f + y;
        const float len = noise.nextUnit() * 50.0f + 10.0f;
        const float ang = (noise.nextUnit() - 0.5f) * 0.7f;
        g.setColour (at (white, 0x2e));
        g.drawLine (sx, sy, sx + std::cos (ang) * len, sy + std::sin (ang) * len, 1.0f);
    }
}

// The angle a turns the slot, with 0 lying level, unlike polar, where 0 points up. The shadow, the
// head with its light from the upper left, the rim and the slot follow in that order.
void drawScrew (Graphics& g, Point<float> c, float r, float a)
{
    if (r <= 0.0f)
        return;

    Graphics::ScopedSaveState state (g);
    g.setColour (at (black, 0x8c));
    g.fillEllipse (c.x - r + 0.8f, c.y - r + 1.4f, 2.0f * r, 2.0f * r);

    g.setGradientFill (
        radial (Colour (0xffd2d5d1), { c.x - 0.45f * r, c.y - 0.55f * r }, Colour (0xff3f4447), { c.x + r, c.y + r }));
    g.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);

    g.setColour (at (black, 0x99));
    g.drawEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r, 0.8f);

    g.setColour (Colour (0xff1a1c1d));
    // The slot reaches 0.72 of the radius each way and so stops short of the rim.
    const float dx = std::cos (a) * 0.72f * r, dy = std::sin (a) * 0.72f * r;
    g.drawLine (c.x - dx, c.y - dy, c.x + dx, c.y + dy, 1.6f);
}

void drawTexturedPanel (Graphics& g, Rectangle<float> area, Colour base, float c)
{
    Graphics::ScopedSaveState state (g);
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (w > 0.0f && h > 0.0f)
    {
        // This inner state limits the rounded clip to the fill, the grain and the vignette; the
        // edge lines below are drawn without it.
        Graphics::ScopedSaveState clipState (g);
        g.reduceClipRegion (roundedRect (area, c));

        g.setGradientFill (linear (base.brighter (0.12f), { x, y }, base.darker (0.2f), { x, y + h }));
        g.fillRect (area);

        // Anchored at the origin and not at the panel, so panels drawn in the same coordinates
        // show one continuous grain.
        tileTexture (g, getGrainTexture(), area, 0, 0, 1.0f);

        fillVignette (g, area, area.getCentre(), { x, y }, 0.55f, at (black, 0x4c));
    }

    g.setColour (at (white, 0x29));
    topHighlight (g, area, c);

    g.setColour (at (white, 0x12));
    // The light line down the left side, left out when the corners use up the whole height.
    if (y + h - c > y + c)
        g.fillRect (Rectangle<float> (std::trunc (x) + 1.0f, y + c, 1.0f, h - 2.0f * c));

    // Drawn last, so that the dark outline lies over the ends of the light lines.
    g.setColour (at (black, 0xbf));
    outlineRounded (g, halfPixelInset (area), c, 1.0f);
}

void drawGlowPanel (Graphics& g, Rectangle<float> area, float corner, Colour base, Colour outline)
{
    Graphics::ScopedSaveState state (g);
    const float x = area.getX(), y = area.getY(), h = area.getHeight();
    // At most half the height, which makes a low panel a pill: height 20 and corner 16 give
    // min(10, 12.8) = 10. A negative height gives 0.
    const float cs = juce::jmax (0.0f, juce::jmin (h * 0.5f, corner * 0.8f));
    // A light base gets weaker shading but a much stronger highlight, as a faint white line would
    // not show on it.
    const bool bright = base.getPerceivedBrightness() > 0.5f;

    g.setColour (at (black, 0x73));
    fillRounded (g, area.translated (0.0f, 1.5f), cs);

    // Without height both ends of the gradient would coincide. The fill below then draws nothing,
    // so the missing gradient does not matter.
    if (h > 0.0f)
        g.setGradientFill (
            linear (base.brighter (bright ? 0.15f : 0.18f), { x, y }, base.darker (bright ? 0.12f : 0.25f), { x, y + h }));
    fillRounded (g, area, cs);

    g.setColour (outline);
    outlineRounded (g, halfPixelInset (area), cs, 1.0f);

    g.setColour (withAlphaFraction (white, bright ? 0.5 : 0.13));
    topHighlight (g, area, cs);
}

void drawGlowText (Graphics& g, const juce::String& text, Rectangle<float> area, juce::Justification justification, Colour colour,
                   float k)
{
    Graphics::ScopedSaveState state (g);

    // The halo is the costly part and is skipped when it lies outside the clip. The area is
    // widened by 2.2, the largest shift used below, so a halo just reaching into the clip is still
    // drawn.
    if (k > 0.0f && text.isNotEmpty() && g.clipRegionIntersects (area.expanded (2.2f).getSmallestIntegerContainer()))
    {
        const double alpha = colour.getAlpha();
        // A large k would push the value past 255 and wrap in the byte, hence the limit. An opaque
        // colour with k = 1 gives 41 here and 20 for the outer pass. 255L matches the long that
        // lround returns.
        const auto near = (juce::uint8) juce::jmin (255L, std::lround (alpha * k * 0.16));
        const auto far = (juce::uint8) juce::jmin (255L, std::lround (alpha * k * 0.08));

        // The six halo passes share one arrangement, laid out as drawText lays
        // out the text, and drawn shifted: six drawText calls would each take a
        // slot of the framework's arrangement cache, which then overflows on
        // every full repaint and lays every text out again.
        juce::GlyphArrangement arrangement;
        arrangement.addCurtailedLineOfText (g.getCurrentFont(), text, 0.0f, 0.0f, area.getWidth(), false);
        // The line was laid out at the origin; this moves it to its place in the area.
        arrangement.justifyGlyphs (0, arrangement.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                   justification);

        g.setColour (colour.withAlpha (near));
        for (const auto offset :
             { Point<float> (-1.2f, 0.0f), Point<float> (1.2f, 0.0f), Point<float> (0.0f, -1.2f), Point<float> (0.0f, 1.2f) })
            arrangement.draw (g, juce::AffineTransform::translation (offset));

        g.setColour (colour.withAlpha (far));
        for (const auto offset : { Point<float> (-2.2f, 0.0f), Point<float> (2.2f, 0.0f) })
            arrangement.draw (g, juce::AffineTransform::translation (offset));
    }

    // The sharp text comes last, over its halo, and is drawn when there is no halo too.
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}

void drawScanlines (Graphics& g, Rectangle<float> area, float opacity)
{
    if (area.getWidth() <= 0.0f)
        return;

    Graphics::ScopedSaveState state (g);
    g.setColour (withAlphaFraction (black, opacity));

    // Every second row, starting with the second: an area from 10 to 14 gets lines at 11 and 13.
    // An area without height gets none.
    for (float yy = area.getY() + 1.0f; yy < area.getBottom(); yy += 2.0f)
        g.fillRect (Rectangle<float> (area.getX(), yy, area.getWidth(), 1.0f));
}

// A lit cap draws its glow up to 6 units outside area, so the caller has to leave that room
// unclipped.
void drawKeyCap (Graphics& g, Rectangle<float> area, bool lit, Colour L, bool highlighted, bool down, float corner)
{
    Graphics::ScopedSaveState state (g);

    if (down)
        area = area.translated (0.0f, 1.0f);

    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float cs = juce::jmax (0.0f, juce::jmin (h * 0.5f, corner));

    g.setColour (at (black, 0x8c));
    // The shadow stays put when the key goes down: at y = 10 it is placed from 12 when up, and
    // from the moved 11 plus 1, again 12, when down. The cap sinks towards it.
    fillRounded (g, { x - 0.5f, y + (down ? 1.0f : 2.0f) - 0.5f, w + 1.0f, h + 1.0f }, cs + 0.5f);

    if (lit)
    {
        // The inner 3 units lie under both glow layers and the outer 3 under one, so the light
        // falls off in two steps.
        g.setColour (at (L, 0x38));
        fillRounded (g, area.expanded (3.0f), cs + 3.0f);
        g.setColour (at (L, 0x1f));
        fillRounded (g, area.expanded (6.0f), cs + 6.0f);
    }

    // A dark rim, one unit wider than the cap, separates it from the glow and the shadow.
    g.setColour (Colour (0xff050606));
    fillRounded (g, area.expanded (1.0f), cs + 1.0f);

    if (w > 0.0f && h > 0.0f)
    {
        // The light sits near the top, and its reach follows the longer side, so a wide key is
        // still shaded out to its ends.
        const Point<float> centre (x + w / 2.0f, y + 0.22f * h);
        const float reach = 0.75f * juce::jmax (w, h);
        Colour inner, stop, edge;

        if (lit)
        {
            inner = L.interpolatedWith (white, 0.62f);
            stop = L.brighter (0.05f);
            edge = L.darker (0.32f);
        }
        else
        {
            inner = Colour (highlighted ? 0xff4b5156 : 0xff43484d);
            stop = Colour (highlighted ? 0xff303438 : 0xff2a2d30);
            edge = Colour (0xff1f2224);
        }

        auto body = radial (inner, centre, edge, centre.translated (reach, 0.0f));
        body.addColour (0.45, stop);
        g.setGradientFill (body);
        fillRounded (g, area, cs);
    }

    if (lit)
        drawScanlines (g, { x + 1.0f, y + 1.0f, w - 2.0f, h - 2.0f }, 0.07f);

    g.setColour (withAlphaFraction (white, lit ? 0.45 : 0.15));
    topHighlight (g, area, cs);

    g.setColour (at (black, 0x66));
    // The shade along the lower edge runs between the corners. fillBox drops it when they meet, as
    // on a fully round key.
    fillBox (g, x + cs, y + h - 2.0f, w - 2.0f * cs, 2.0f);
}

void drawInsetPanel (Graphics& g, Rectangle<float> area, float c)
{
    Graphics::ScopedSaveState state (g);
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    g.setColour (at (black, 0x80));
    // The dark frame lies one unit outside area on each side; neighbours need that gap or they are
    // painted over.
    fillRounded (g, { x - 1.0f, y - 1.0f, juce::jmax (w + 2.0f, 0.0f), juce::jmax (h + 2.0f, 0.0f) }, c + 1.0f);

    g.setColour (Colour (0xff070908));
    fillRounded (g, area, c);

    drawScanlines (g, onePixelInset (area), 0.3f);

    if (x + w - c > x + c)
    {
        g.setColour (at (black, 0xcc));
        // A dark line inside the top and a light one just below the bottom edge, at trunc(y + h),
        // make the face look sunk.
        g.fillRect (Rectangle<float> (x + c, std::trunc (y) + 1.0f, w - 2.0f * c, 1.0f));
        g.setColour (at (white, 0x12));
        g.fillRect (Rectangle<float> (x + c, std::trunc (y + h), w - 2.0f * c, 1.0f));
    }
}

void drawGlassSheen (Graphics& g, Rectangle<float> area, float c)
{
    Graphics::ScopedSaveState state (g);
    const auto inner = onePixelInset (area);

    drawScanlines (g, inner, 0.16f); // lines that cut small glowing digits make 5, 6 and 8 alike

    if (inner.getWidth() > 0.0f && inner.getHeight() > 0.0f)
    {
        // Only y matters, since both points have x = 0. The white fades out at half height, and
        // the lower half keeps the transparent end colour.
        g.setGradientFill (linear (at (white, 0x0f), { 0.0f, area.getY() }, white.withAlpha ((juce::uint8) 0),
                                   { 0.0f, area.getY() + area.getHeight() / 2.0f }));
        fillRounded (g, inner, c);
    }
}

void drawLcdScreen (Graphics& g, Rectangle<float> area, float c)
{
    Graphics::ScopedSaveState state (g);
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (w <= 0.0f || h <= 0.0f)
        return;

    g.setGradientFill (linear (Colour (0xffc9f95e), { x, y }, Colour (0xff8fca22), { x, y + h }));
    fillRounded (g, area, c);

    // The glare ellipse reaches above the face; it is clipped to the face so
    // that it never hazes what lies around the screen.
    {
        Graphics::ScopedSaveState clipState (g);
        g.reduceClipRegion (roundedRect (area, c));
        g.setColour (at (white, 0x26));
        // Spans from half a height above the face to 0.9 of its height: for y = 0 and h = 40, from
        // -20 to 36.
        g.fillEllipse (x + 0.1f * w, y - 0.5f * h, 0.8f * w, 1.4f * h);
    }

    drawScanlines (g, area, 0.07f);

    g.setColour (at (black, 0x8c));
    outlineRounded (g, halfPixelInset (area), c, 1.0f);

    // The shadow line is inset by 2 on both sides, so a narrower face has no room for it.
    if (w > 4.0f)
    {
        g.setColour (at (black, 0x40));
        g.fillRect (Rectangle<float> (x + 2.0f, std::trunc (y) + 1.0f, w - 4.0f, 1.0f));
    }
}

//==============================================================================
void drawKnob (Graphics& g, Rectangle<float> area, float p, float a0, float a1, bool bipolar, bool chrome, bool enabled, Colour F)
{
    Graphics::ScopedSaveState state (g);

    const float s = juce::jmin (area.getWidth(), area.getHeight());
    const Point<float> c = area.getCentre();
    // Below 46 the tick marks are left out, and ring, gap and pointer become thinner so that a
    // usable body remains.
    const bool small = s < 46.0f;
    const float R0 = s / 2.0f - 1.0f;
    const float aw = small ? 2.4f : 3.2f;
    const float ar = small ? R0 - 1.5f : R0 - 6.0f;
    const float gap = small ? 2.5f : 4.0f;
    // What is left for the body after the ring and the gap. A size of 60 gives R0 = 29, ar = 23
    // and kr = 23 - 1.6 - 4 = 17.4; a size of 40 gives 19, 17.5 and 13.8.
    const float kr = ar - aw / 2.0f - gap;
    // p runs from 0 to 1 and is not limited here. The lit ticks below assume that a0 is less than
    // a1.
    const float va = a0 + p * (a1 - a0);
    const float mid = (a0 + a1) / 2.0f;
    const Colour AC = withScaledAlpha (F, enabled ? 1.0 : 0.4);

    if (! small)
    {
        for (int i = 0; i <= 20; ++i)
        {
            const float ti = a0 + (float) i * (a1 - a0) / 20.0f;
            // A bipolar knob lights the ticks between its middle and the value, others from the
            // start up to it. The 0.01 absorbs rounding, so that a tick exactly at the value is
            // lit.
            const bool lit =
                bipolar ? (juce::jmin (va, mid) - 0.01f <= ti && ti <= juce::jmax (va, mid) + 0.01f) : (ti <= va + 0.01f);
            g.setColour (lit ? at (F, 0xbf) : at (white, 0x2e));
            const auto inner = polar (c, ti, R0 - 2.5f), outer = polar (c, ti, R0 + 0.5f);
            g.drawLine (inner.x, inner.y, outer.x, outer.y, i % 5 == 0 ? 1.4f : 1.0f);
        }
    }

    if (ar > 0.0f)
    {
        const juce::PathStrokeType stroke (aw, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

        juce::Path track;
        track.addCentredArc (c.x, c.y, ar, ar, 0.0f, a0, a1, true);
        g.setColour (at (black, 0x99));
        g.strokePath (track, stroke);

        const float from = bipolar ? mid : a0;

        // At rest no arc is drawn, because its rounded ends would show as a dot.
        if (std::abs (va - from) > 0.01f)
        {
            juce::Path arc;
            // A bipolar value can lie on either side of the middle, so the two angles are put in
            // rising order.
            arc.addCentredArc (c.x, c.y, ar, ar, 0.0f, juce::jmin (from, va), juce::jmax (from, va), true);

            // Two wide, faint strokes make the glow, strongest where they overlap next to the arc.
            // Taking the alpha from AC dims it with a disabled knob.
            g.setColour (F.withAlpha ((juce::uint8) juce::jmin (255L, std::lround (AC.getAlpha() * 0.12))));
            g.strokePath (arc, juce::PathStrokeType (aw + 6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            g.strokePath (arc, juce::PathStrokeType (aw + 3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            g.setColour (AC);
            g.strokePath (arc, stroke);
        }
    }

    // At a size of 12.4 or less the ring and gap use up the whole radius, and there is no body to
    // draw.
    if (kr <= 0.0f)
        return;

    g.setColour (at (black, 0x4c));
    g.fillEllipse (c.x - kr - 2.0f, c.y - kr + 1.0f, 2.0f * kr + 4.0f, 2.0f * kr + 6.0f);
    g.setColour (at (black, 0xa6));
    g.fillEllipse (c.x - kr + 0.5f, c.y - kr + (small ? 1.5f : 3.0f), 2.0f * kr, 2.0f * kr);

    // The radius of the dark body, which everything below is measured from. A chrome ring takes
    // the outer 16 %, so 17.4 becomes 14.6.
    float cr = kr;

    if (chrome)
    {
        g.setGradientFill (radial (Colour (0xfff0f2ee), { c.x - 0.4f * kr, c.y - 0.7f * kr }, Colour (0xff53585b),
                                   { c.x + 0.6f * kr, c.y + kr }));
        fillCircle (g, c, kr);

        g.setColour (at (black, 0x8c));
        for (int j = 0; j < 48; ++j)
        {
            const auto dot = polar (c, (float) j * juce::MathConstants<float>::twoPi / 48.0f, kr - 2.6f);
            g.fillEllipse (dot.x - 0.9f, dot.y - 0.9f, 1.8f, 1.8f);
        }

        g.setColour (at (black, 0x99));
        outlineCircle (g, c, kr, 1.0f);
        cr = 0.84f * kr;
    }

    g.setGradientFill (radial (Colour (0xff222527), { c.x, c.y - 0.3f * cr }, Colour (0xff050606), { c.x, c.y + cr }));
    fillCircle (g, c, cr);

    const float step = small ? 2.0f : 1.7f;
    for (int k = 0;; ++k)
    {
        const float rr = 0.42f * cr + (float) k * step;
        // Fine rings from 0.42 of the radius to 1 inside the edge; a radius of 14.6 has five.
        // Written as a negation so that a value that is not a number ends the loop too.
        if (! (rr < cr - 1.0f))
            break;
        g.setColour (withAlphaFraction (white, k % 3 == 0 ? 0.06 : 0.03));
        outlineCircle (g, c, rr, 0.6f);
    }

    g.setColour (at (white, 0x13));
    // The second angle is the first plus pi, which places two equal wedges of light opposite each
    // other. The 0.4 leaves the inner part open.
    for (const float b : { -0.95f, 2.1915927f })
    {
        juce::Path sheen;
        sheen.addPieSegment (c.x - cr, c.y - cr, 2.0f * cr, 2.0f * cr, b, b + 0.55f, 0.4f);
        g.fillPath (sheen);
    }

    // Grip dots for a plain large body; a chrome knob already has dots on its ring, and a small
    // one has no room.
    if (! small && ! chrome)
    {
        g.setColour (Colour (0xcc7d8386));
        for (int j = 0; j < 40; ++j)
        {
            const auto dot = polar (c, (float) j * juce::MathConstants<float>::twoPi / 40.0f, cr - 1.8f);
            g.fillEllipse (dot.x - 0.65f, dot.y - 0.65f, 1.3f, 1.3f);
        }
    }

    g.setColour (at (black, 0xcc));
    outlineCircle (g, c, cr, 0.8f);

    const float rc = 0.34f * cr;
    g.setGradientFill (radial (AC.interpolatedWith (white, 0.35f), { c.x - 0.3f * rc, c.y - 0.5f * rc }, AC.darker (0.45f),
                               { c.x + rc, c.y + rc }));
    fillCircle (g, c, rc);
    g.setColour (at (black, 0x59));
    outlineCircle (g, c, 0.62f * rc, 0.6f);
    g.setColour (Colour (0xffdfe2de));
    fillCircle (g, c, juce::jmax (0.2f * rc, 1.2f));

    // The pointer runs from just outside the coloured cap to just inside the body's edge, at the
    // same angle as the end of the value arc.
    const auto p0 = polar (c, va, rc + 1.0f), p1 = polar (c, va, cr - 1.0f);
    g.setColour (at (white, 0x40));
    // A wider, faint line goes under the bright one as its glow.
    g.drawLine (p0.x, p0.y, p1.x, p1.y, small ? 3.0f : 4.0f);
    g.setColour (withAlphaFraction (white, enabled ? 1.0 : 0.5));
    g.drawLine (p0.x, p0.y, p1.x, p1.y, small ? 1.6f : 2.2f);
}

//==============================================================================
void drawRackPanel (Graphics& g, Rectangle<float> area, float c, float b)
{
    Graphics::ScopedSaveState state (g);
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    g.setColour (at (black, 0x99));
    // The shadow lies partly outside the panel and has to be drawn before the clip below.
    fillRounded (g, { x - 1.0f, y + 2.0f, juce::jmax (w + 2.0f, 0.0f), juce::jmax (h + 2.0f, 0.0f) }, c + 1.0f);

    if (w <= 0.0f || h <= 0.0f)
        return;

    // Holds for everything that follows, so stains, streaks and wear may be placed without regard
    // to the edges and corners.
    g.reduceClipRegion (roundedRect (area, c));

    g.setGradientFill (linear (Colour (0xff958f84).withMultipliedBrightness (b), { x, y },
                               Colour (0xff625e57).withMultipliedBrightness (b), { x + w, y + h }));
    g.fillRect (area);

    // The panel textures start at the panel's own corner and keep their place on it when it moves,
    // while the grain stays tied to the origin.
    const int ax = (int) std::trunc (x), ay = (int) std::trunc (y);
    tileTexture (g, getGrainTexture(), area, 0, 0, 1.0f);
    tileTexture (g, getPanelTexture(), area, ax, ay, 0.5f);
    // The half-size copy is shifted by 90 so that its shapes do not line up with those of the
    // full-size one.
    tileTexture (g, getRackDetailTexture(), area, ax + 90, ay, 0.4f);

    // The seed follows the left edge, so racks side by side wear differently, but moving one
    // sideways changes its marks.
    drawWearMarks (g, area, 16, ax + 5);

    // One generator serves all the loops below: a change in one loop's count or calls moves
    // whatever the later loops draw.
    TextureNoise noise (61123);

    for (int i = 0; i < 9; ++i)
    {
        const float sx = noise.nextUnit() * w + x;
        const float len = noise.nextUnit() * h * 0.35f + 30.0f;
        // Every third streak starts somewhere in the upper 60 % and takes one number more than the
        // others, which start at the top edge.
        const float sy = (i % 3 == 0) ? y + noise.nextUnit() * h * 0.6f : y;
        // Both ends have the same colour and differ only in alpha, so the streak fades without
        // changing its hue.
        g.setGradientFill (linear (Colour (0x40703a17), { sx, sy }, Colour (0x00703a17), { sx, sy + len }));
        const float sw = noise.nextUnit() * 4.0f + 2.0f;
        const float jx = noise.nextUnit() * 2.0f;
        g.fillRect (Rectangle<float> (sx - 1.5f - jx, sy, sw, len));
    }

    for (int i = 0; i < 14; ++i)
    {
        const float px = noise.nextUnit() * w + x;
        const float py = noise.nextUnit() * h + y;
        const float rad = noise.nextUnit() * 30.0f + 8.0f;
        const Colour stain = (i % 4 == 0) ? Colour (0x30552e14) : at (black, 0x21);
        g.setGradientFill (radial (stain, { px, py }, stain.withAlpha ((juce::uint8) 0), { px + rad, py }));
        g.fillEllipse (px - rad, py - 0.8f * rad, 2.0f * rad, 1.6f * rad);
    }

    for (int i = 0; i < 160; ++i)
    {
        const float sx = noise.nextUnit() * w + x;
        const float sy = noise.nextUnit() * h + y;
        const float d = noise.nextUnit() * 1.4f + 0.6f;
        // Only the dark specks take a further number, for an alpha of 0.3 to 0.6; every fifth
        // speck is light and has a fixed one.
        g.setColour (i % 5 == 0 ? Colour (0x55e8e2d4) : withAlphaFraction (black, noise.nextUnit() * 0.3 + 0.3));
        g.fillEllipse (sx, sy, d, d);
    }

    for (int i = 0; i < 16; ++i)
    {
        const float ox = noise.nextUnit() * w + x;
        const float oy = noise.nextUnit() * h + y;
        const float len = noise.nextUnit() * 50.0f + 10.0f;
        const float ang = (noise.nextUnit() - 0.5f) * 1.2f;
        const float ex = ox + std::cos (ang) * len, ey = oy + std::sin (ang) * len;
        g.setColour (at (white, 0x29));
        g.drawLine (ox, oy, ex, ey, 0.6f);
        g.setColour (at (black, 0x33));
        g.drawLine (ox, oy + 0.8f, ex, ey + 0.8f, 0.5f);
    }

    for (int i = 0; i < 4; ++i)
    {
        // The centres keep 20 from each side. With a radius of at most 11, a dent stays whole on a
        // panel at least 40 wide and high.
        const float dx = noise.nextUnit() * (w - 40.0f) + x + 20.0f;
        const float dy = noise.nextUnit() * (h - 40.0f) + y + 20.0f;
        const float rad = noise.nextUnit() * 6.0f + 5.0f;
        g.setGradientFill (radial (at (black, 0x38), { dx - 0.3f * rad, dy - 0.3f * rad }, juce::Colours::transparentBlack,
                                   { dx + rad, dy + rad }));
        g.fillEllipse (dx - rad, dy - rad, 2.0f * rad, 2.0f * rad);
        g.setColour (at (white, 0x1f));
        // The light ring is shifted down and to the right, so the dent seems to catch light on its
        // far rim.
        g.drawEllipse (dx - rad + 0.8f, dy - rad + 1.2f, 2.0f * rad, 2.0f * rad, 0.7f);
    }

    // Laid over the wear, so that stains and scratches darken towards the corners with the metal;
    // the edge lines come after it and keep their strength.
    fillVignette (g, area, area.getCentre(), { x, y }, 0.6f, at (black, 0x73));

    g.setColour (at (white, 0x40));
    topHighlight (g, area, c);

    g.setColour (at (black, 0xcc));
    outlineRounded (g, halfPixelInset (area), c, 1.0f);
}
