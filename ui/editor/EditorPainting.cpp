/*
 * Paints the editor window's fixed background into a cached image, and draws the LCD and the drop
 * hint directly. paintBackground builds a key from size, scale, texts and selected row; when the
 * key changes it either renders the whole image again or, if just the row differs, patches the
 * LED's square. Both routes run drawHeader with the same transform, so a patch matches its
 * surroundings. The caller owns the image and its key and must keep the two together between
 * paints. Measurements are in editor units; cache pixels appear in the cache functions alone.
 */
#include "ui/editor/EditorPainting.h"

#include "ui/look/DrawingKit.h"
#include "ui/look/Palette.h"
#include "ui/look/TextureNoise.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using juce::Colour;
using juce::ColourGradient;
using juce::Graphics;
using juce::Justification;
using juce::Point;
using juce::Rectangle;

const Colour black (0xff000000);
const Colour white (0xffffffff);

// The alpha is a byte from 0 to 255, not a fraction: 0x8c is about 55 %. Values outside that range
// wrap in the cast.
Colour at (Colour c, int alpha)
{
    return c.withAlpha ((juce::uint8) alpha);
}

Rectangle<float> toFloat (Rectangle<int> r)
{
    return r.toFloat();
}

void fillBox (Graphics& g, float x, float y, float w, float h)
{
    // Callers pass computed sizes such as W - 104, which turn negative in a narrow window, so an
    // empty or negative box draws nothing.
    if (w > 0.0f && h > 0.0f)
        g.fillRect (Rectangle<float> (x, y, w, h));
}

// The width of a text without the letter spacing the framework adds after
// its last character.
float widthWithoutTrailingSpacing (const juce::Font& font, const juce::String& text)
{
    // Without this exit an empty text would get a negative width, as one letter gap is subtracted
    // below.
    if (text.isEmpty())
        return 0.0f;

    // One gap is the kerning factor times the font height and horizontal scale: factor 0.2 at
    // height 10.5 and scale 1 takes off 2.1 units.
    return font.getStringWidthFloat (text) - font.getExtraKerningFactor() * font.getHeight() * font.getHorizontalScale();
}

void screw (Graphics& g, float x, float y, float radius, float angle)
{
    drawScrew (g, { x, y }, radius, angle);
}

// Screws at the four corners of an area, inset; the slot angle comes from the
// screw's x or y.
void cornerScrews (Graphics& g, Rectangle<float> a, float inset, float radius, float factor, bool angleFromY)
{
    // The angle follows the position, so the screws are not all turned alike. Taken from y, the
    // two top screws share an angle; taken from x, the two left ones do.
    for (const auto p :
         { Point<float> (a.getX() + inset, a.getY() + inset), Point<float> (a.getRight() - inset, a.getY() + inset),
           Point<float> (a.getX() + inset, a.getBottom() - inset), Point<float> (a.getRight() - inset, a.getBottom() - inset) })
        screw (g, p.x, p.y, radius, (angleFromY ? p.y : p.x) * factor);
}

//==========================================================================
struct LogoGlyphs
{
    // Outlines with their baseline at y = 0 and the first word starting at x = 0; users move a
    // copy to where the logo stands.
    std::array<juce::Path, 2> halves;
    float centreX = 0.0f; // horizontal centre of both halves, at the origin
};

LogoGlyphs buildLogoGlyphs()
{
    // The font bank is needed just while the outlines are made. The finished paths hold plain
    // geometry, so they can stay cached after this pointer lets go.
    const juce::SharedResourcePointer<FontBank> bank;
    const auto font =
        juce::Font (bank->typefaces[FontBank::bigShouldersDisplayThin]).withHeight (66.0f).withExtraKerningFactor (0.02f);

    LogoGlyphs glyphs;
    const juce::String first ("PIN"), second ("DREL");

    juce::GlyphArrangement a;
    a.addLineOfText (font, first, 0.0f, 0.0f);
    a.createPath (glyphs.halves[0]);

    juce::GlyphArrangement b;
    // The second word starts where the first one's advance ends, plus 2. That advance already
    // includes a trailing letter gap of 66 x 0.02 = 1.32 units, so the words stand about 3.3
    // apart.
    b.addLineOfText (font, second, font.getStringWidthFloat (first) + 2.0f, 0.0f);
    b.createPath (glyphs.halves[1]);

    const auto bounds = glyphs.halves[0].getBounds().getUnion (glyphs.halves[1].getBounds());
    glyphs.centreX = bounds.getCentreX();
    return glyphs;
}

const LogoGlyphs& logoGlyphs()
{
    // Built on the first call and kept for the life of the program, so later repaints skip the
    // glyph layout.
    static const LogoGlyphs glyphs = buildLogoGlyphs();
    return glyphs;
}

//==========================================================================
void drawTopPlate (Graphics& g, float W)
{
    // The side plates take 52 units on either side, hence 104 off the width: a window 1000 wide
    // gives a plate from 52 to 948.
    const Rectangle<float> plate (52.0f, 0.0f, juce::jmax (0.0f, W - 104.0f), 206.0f);

    if (! plate.isEmpty())
    {
        g.setGradientFill (ColourGradient (Colour (0xff435059), 0.0f, 0.0f, Colour (0xff2f383f), 0.0f, 206.0f, false));
        g.fillRect (plate);
        tileTexture (g, getGrainTexture(), plate, 0, 0, 0.7f);
        tileTexture (g, getPanelTexture(), plate, 40, 0, 1.0f);
        drawWearMarks (g, plate, 26, 11);

        fillVignette (g, plate, { 52.0f + (W - 104.0f) / 2.0f, 103.0f }, { 52.0f, 0.0f }, 0.6f, at (black, 0x59));
    }

    // A translucent shadow in the gap between this plate, which ends at 206, and the band starting
    // at 209. The base shows through it, so opaqueInteriors leaves these three units out.
    g.setColour (withAlphaFraction (black, 0.65));
    fillBox (g, 52.0f, 206.0f, W - 104.0f, 3.0f);

    for (const auto p : { Point<float> (64.0f, 20.0f), Point<float> (W - 64.0f, 20.0f), Point<float> (64.0f, 184.0f),
                          Point<float> (W - 64.0f, 184.0f) })
        screw (g, p.x, p.y, 6.0f, p.x * 0.01f);
}

// Eight units clear of the left side plate, which is 52 wide and painted later, over whatever lies
// under it.
constexpr int makerLineMinX = 60;

void drawMakerLine (Graphics& g, const juce::String& text)
{
    const auto font = condensedFont (10.5f).withExtraKerningFactor (0.2f);
    const auto w = widthWithoutTrailingSpacing (font, text);
    // The 74 is the x at which drawHeader places the logo; the two must change together or the
    // line loses its centring.
    const auto c = logoGlyphs().centreX + 74.0f;
    // Centred under the logo, but never pushed under the left side plate:
    // with these faces the line is wider than the logo word.
    const auto x0 = (float) juce::jmax (makerLineMinX, (int) std::nearbyint (c - (w + 12.0f) / 2.0f));

    juce::Path bolt;
    bolt.startNewSubPath (x0 + 4.3f, 69.0f);
    bolt.lineTo (x0 + 0.6f, 75.38f);
    bolt.lineTo (x0 + 3.2f, 75.38f);
    bolt.lineTo (x0 + 2.1f, 80.0f);
    bolt.lineTo (x0 + 6.3f, 73.09f);
    bolt.lineTo (x0 + 3.7f, 73.09f);
    bolt.closeSubPath();
    g.setColour (Palette::ledLime);
    g.fillPath (bolt);

    g.setFont (font);
    // The dark copy goes first, one unit right and down, so that the light text on top of it looks
    // raised.
    g.setColour (withAlphaFraction (black, 0.5));
    g.drawText (text, Rectangle<float> (x0 + 13.0f, 69.0f, 260.0f, 13.0f), Justification::centredLeft, false);
    g.setColour (Colour (0xffc9d0d4));
    g.drawText (text, Rectangle<float> (x0 + 12.0f, 68.0f, 260.0f, 13.0f), Justification::centredLeft, false);
}

void drawSectionCaptions (Graphics& g, const EditorLayout& l, const BackgroundContent& content)
{
    g.setFont (condensedFont (9.5f).withExtraKerningFactor (0.18f));
    g.setColour (Colour (0xffc9d0d4));

    // The span runs from the left edge of a group's first control to the right edge of its last,
    // which centres the caption over the group. A reversed span becomes zero wide.
    const auto caption = [&g] (const juce::String& text, int left, int right) {
        g.drawText (text, Rectangle<float> ((float) left, 52.0f, (float) juce::jmax (0, right - left), 12.0f),
                    Justification::centred, false);
    };

    caption (content.lengthCaption, l.lengthButtons[0].getX(), l.lengthButtons[2].getRight());
    caption (content.soundsCaption, l.kitButton.getX(), l.heartButton.getRight());
}

void drawRowHeaderPanel (Graphics& g, Rectangle<float> a)
{
    if (a.isEmpty())
        return;

    drawRackPanel (g, a, 6.0f, 1.0f);
    cornerScrews (g, a, 10.0f, 4.5f, 0.03f, false);
}

void drawGridPanel (Graphics& g, Rectangle<float> a)
{
    if (a.isEmpty())
        return;

    const float x = a.getX(), y = a.getY(), w = a.getWidth(), h = a.getHeight();

    {
        // The opaque well covers most of the panel: the panel is left out
        // beneath its interior (away from the well's rounded corners), which
        // changes no pixel.
        Graphics::ScopedSaveState state (g);
        const auto well = Rectangle<float> (x + 11.0f, y + 10.0f, w - 22.0f, h - 20.0f).getSmallestIntegerContainer();
        // The two rectangles form a cross that spares a 4 x 4 square at each corner. The well's
        // corner radius is 3, so the panel is still there under the curved edges.
        for (const auto& r : { well.reduced (0, 4), well.reduced (4, 0) })
            if (! r.isEmpty())
                g.excludeClipRegion (r);

        drawTexturedPanel (g, a, Colour (0xff9aa0a3), 7.0f);
    }

    cornerScrews (g, a, 7.0f, 4.0f, 0.02f, true);
    g.setColour (Colour (0xff0b0d0e));
    g.fillRoundedRectangle (x + 11.0f, y + 10.0f, juce::jmax (0.0f, w - 22.0f), juce::jmax (0.0f, h - 20.0f), 3.0f);
    g.setColour (black);
    // The stroke is centred half a unit outside the well: at 1.5 thick it runs from 9.75 to 11.25
    // units in from the side, overlapping the fill that begins at 11, so no seam shows.
    g.drawRoundedRectangle (x + 10.5f, y + 9.5f, juce::jmax (0.0f, w - 21.0f), juce::jmax (0.0f, h - 19.0f), 3.0f, 1.5f);
}

void drawFooterPanel (Graphics& g, Rectangle<float> a)
{
    if (a.isEmpty())
        return;

    g.setColour (Colour (0xff0d0f10));
    g.fillRoundedRectangle (a, 6.0f);

    {
        Graphics::ScopedSaveState state (g);
        juce::Path shape;
        shape.addRoundedRectangle (a, 6.0f);
        // The shadow below is a plain rectangle; this clip keeps it from showing outside the
        // footer's rounded corners. The saved state ends with the block, so the highlight
        // afterwards is drawn unclipped.
        g.reduceClipRegion (shape);
        g.setGradientFill (ColourGradient (withAlphaFraction (black, 0.7), 0.0f, a.getY(), juce::Colours::transparentBlack, 0.0f,
                                           a.getY() + 8.0f, false));
        g.fillRect (a.withHeight (juce::jmin (8.0f, a.getHeight())));
    }

    g.setColour (withAlphaFraction (white, 0.08));
    fillBox (g, a.getX() + 6.0f, a.getBottom() - 1.0f, a.getWidth() - 12.0f, 1.0f);
}

void drawPresetPanel (Graphics& g, Rectangle<float> a)
{
    if (a.isEmpty())
        return;

    // Half the height as the radius turns the ends into half circles.
    const auto corner = a.getHeight() / 2.0f;
    g.setColour (Colour (0xff1a1d1f));
    g.fillRoundedRectangle (a, corner);
    g.setColour (black);
    g.drawRoundedRectangle (a.reduced (0.5f), corner, 1.0f);
    g.setColour (withAlphaFraction (white, 0.1));
    fillBox (g, a.getX() + 10.0f, a.getY() + 1.0f, a.getWidth() - 20.0f, 1.0f);
}

void drawSoundPanel (Graphics& g, const EditorLayout& l, int selectedRow)
{
    const auto a = toFloat (l.soundArea);
    if (a.isEmpty())
        return;

    drawRackPanel (g, a, 6.0f, 1.0f);
    screw (g, a.getX() + 10.0f, a.getBottom() - 10.0f, 4.5f, (a.getX() + 10.0f) * 0.03f);
    screw (g, a.getRight() - 10.0f, a.getBottom() - 10.0f, 4.5f, (a.getRight() - 10.0f) * 0.03f);

    // The LED's colour is the one thing here that depends on the selected row.
    // redrawBackgroundArea relies on that: anything else drawn from the row would keep its old
    // look when just the row changes. A row outside the table takes the nearest colour, so -1
    // gives the first.
    const auto colour = rowColours[(size_t) juce::jlimit (0, (int) rowColours.size() - 1, selectedRow)];
    drawLed (g, { a.getX() + 18.0f, toFloat (l.rowNameLabel).getCentreY() }, 4.0f, colour);
}

void drawTabConnector (Graphics& g, Rectangle<float> a)
{
    if (a.isEmpty())
        return;

    g.setColour (Colour (0xff0e100e));
    g.fillRoundedRectangle (a, 6.0f);
    // Squares off the fill's top corners, leaving the rounding at the bottom.
    g.fillRect (a.withHeight (juce::jmin (8.0f, a.getHeight())));
    g.setColour (at (Palette::ledLime, 0x99));
    g.drawRoundedRectangle (a.reduced (0.5f), 6.0f, 1.0f);
}

void drawKnobCaptions (Graphics& g, const EditorLayout& l, const BackgroundContent& content)
{
    const auto font = condensedFont (9.0f).withExtraKerningFactor (0.14f);
    g.setFont (font);

    for (size_t r = 0; r < l.knobCaptionAreas.size(); ++r)
    {
        const auto area = l.knobCaptionAreas[r];
        if (area.isEmpty())
            continue;

        // Captions and areas are matched by index, so the content needs a text for each area that
        // is not empty.
        const auto& text = content.knobCaptions[r];
        g.setColour (Colour (0xff1c1d1c));
        g.drawText (text, area.toFloat(), Justification::centredLeft, false);

        // The rule starts 6 units after the last visible letter and runs to the area's right edge.
        // A caption that fills its area leaves a negative width, and fillBox then draws no rule.
        const auto from = (float) area.getX() + widthWithoutTrailingSpacing (font, text) + 6.0f;
        const auto cy = (float) area.getCentreY();
        // A dark line with a light one directly below it reads as a groove cut into the panel.
        g.setColour (at (black, 0x8c));
        fillBox (g, from, cy, (float) area.getRight() - from, 1.0f);
        g.setColour (at (white, 0x2e));
        fillBox (g, from, cy + 1.0f, (float) area.getRight() - from, 1.0f);
    }
}

void drawBottomBar (Graphics& g, const EditorLayout& l, const BackgroundContent& content, float W, float H)
{
    // The bar hangs from the window's bottom edge: in a window 700 high it covers 622 to 672, and
    // the strip at the end of this function fills the last 28.
    const Rectangle<float> bar (52.0f, H - 78.0f, juce::jmax (0.0f, W - 104.0f), 50.0f);
    g.setColour (Colour (0xff1a1d1f));
    g.fillRect (bar);
    tileTexture (g, getGrainTexture(), bar, 0, 0, 1.0f);

    g.setColour (at (black, 0xb2));
    fillBox (g, bar.getX(), bar.getY(), bar.getWidth(), 2.0f);
    g.setColour (at (white, 0x12));
    fillBox (g, bar.getX(), H - 76.0f, bar.getWidth(), 1.0f);

    g.setFont (condensedFont (9.5f));
    g.setColour (Palette::textSecondary);
    g.drawText (content.dragCaption, Rectangle<float> (66.0f, H - 65.0f, 50.0f, 12.0f), Justification::bottomLeft, false);
    g.drawText (content.outCaption, Rectangle<float> (66.0f, H - 53.0f, 50.0f, 12.0f), Justification::topLeft, false);

    const auto x = (float) l.exportAllButton.getX() - 9.0f;
    g.setColour (at (black, 0x99));
    fillBox (g, x, H - 67.0f, 1.0f, 28.0f);
    g.setColour (at (white, 0x1a));
    fillBox (g, x + 1.0f, H - 67.0f, 1.0f, 28.0f);

    g.setColour (Colour (0xff0a0c0d));
    fillBox (g, 52.0f, H - 28.0f, W - 104.0f, 28.0f);
}

// Rectangles that later background layers paint fully opaque: plates, bands
// and the panels' interiors away from their rounded corners. Each is one
// layer, so that at fractional scales a pixel shared by two abutting layers
// (each covering it only in part) keeps the base beneath.
std::vector<Rectangle<int>> opaqueInteriors (const EditorLayout& l)
{
    const auto W = l.width, H = l.height;
    // These numbers repeat the geometry of the top plate, band, bottom bar, its lower strip and
    // the side plates. A change in those drawing functions must be made here too: a rectangle
    // larger than its layer leaves pixels without a base.
    std::vector<Rectangle<int>> r { { 52, 0, W - 104, 206 },     { 52, 209, W - 104, 67 }, { 52, H - 78, W - 104, 50 },
                                    { 52, H - 28, W - 104, 28 }, { 0, 0, 52, H },          { W - 52, 0, 52, H } };

    // Two overlapping rectangles cover all but the corners, with one unit to spare around the
    // curve. A 100 x 50 panel with radius 6 gives 100 x 36 and 86 x 50.
    const auto rounded = [&r] (Rectangle<int> a, int corner) {
        r.push_back (a.reduced (0, corner + 1));
        r.push_back (a.reduced (corner + 1, 0));
    };

    // The radii must match those the panels are drawn with. The grid panel skips its middle, but
    // its well fills that part, so its interior still counts as opaque.
    rounded (l.rowHeaderArea, 6);
    rounded (l.soundArea, 6);
    rounded (l.gridArea, 7);
    rounded (l.footerArea, 6);

    // A small window makes sizes such as W - 104 zero or negative; those entries are dropped
    // before they are used for clipping.
    r.erase (std::remove_if (r.begin(), r.end(), [] (const Rectangle<int>& a) { return a.isEmpty(); }), r.end());
    return r;
}

//==========================================================================
void drawBeatCells (Graphics& g, Rectangle<float> strip, int lit)
{
    const auto cells = lcdCells (strip);

    for (int k = 0; k < 8; ++k)
    {
        const auto cell = cells[(size_t) k];

        // With cell 5 lit, cells 0 to 4 glow dimly as beats already passed, and 6 and 7 stay dark.
        // A value of -1 matches no cell and leaves all eight dark.
        if (k == lit)
        {
            g.setColour (at (Palette::ledLime, 0x4c));
            // The cells are 4 units apart, so a halo of 2 ends halfway to the neighbour.
            g.fillRoundedRectangle (cell.expanded (2.0f), 2.0f);
            g.setColour (Palette::ledLime);
        }
        else
        {
            g.setColour (k < lit ? at (Palette::ledLime, 0x61) : Colour (0xff1b2414));
        }

        if (! cell.isEmpty())
            g.fillRoundedRectangle (cell, 1.0f);
    }
}
} // namespace

//==============================================================================
const juce::Path& getLogoGlyphs (int index)
{
    // An index below 0 gives the first half of the logo and one above 1 the second.
    return logoGlyphs().halves[(size_t) juce::jlimit (0, 1, index)];
}

void drawLogo (Graphics& g, Point<float> position, Colour speck)
{
    Graphics::ScopedSaveState state (g);
    const auto move = juce::AffineTransform::translation (position);

    juce::Path combined;
    for (int i = 0; i < 2; ++i)
    {
        // This has to be a copy: the outlines are cached and shared, and moving them in place
        // would shift the logo further with each render.
        auto shape = getLogoGlyphs (i);
        shape.applyTransform (move);

        g.setColour (at (black, 0x8c));
        // Stroked before the fill, so just the outer half of the 2.5 units, 1.25, remains as a
        // dark rim.
        g.strokePath (shape, juce::PathStrokeType (2.5f));
        g.setColour (i == 0 ? Colour (0xfff1f2ee) : Palette::ledLime);
        g.fillPath (shape);
        combined.addPath (shape);
    }

    const auto bounds = combined.getBounds();
    const float bx = bounds.getX(), by = bounds.getY(), bw = bounds.getWidth(), bh = bounds.getHeight();
    // From here on drawing lands inside the letters alone, so flecks, scratches and shading wear
    // the lettering and not the plate.
    g.reduceClipRegion (combined);

    // The flecks and scratches take their numbers from one sequence with a fixed seed. Adding,
    // removing or reordering a nextUnit call moves all the marks that follow it.
    TextureNoise noise (1312);
    g.setColour (at (speck, 0xeb));
    for (int j = 0; j < 90; ++j)
    {
        const float cx = noise.nextUnit() * bw + bx;
        const float cy = noise.nextUnit() * bh + by;
        // With draws from 0 to 1, one fleck in seven can reach a size of 5.3 and the others 3.0;
        // none is smaller than 0.8.
        const float v = noise.nextUnit() * (j % 7 == 0 ? 4.5f : 2.2f) + 0.8f;

        juce::Path fleck;
        fleck.startNewSubPath (cx, cy);
        for (int k = 1; k <= 4; ++k)
        {
            // The outline starts at the fleck's centre and visits four points about 72 degrees
            // apart, each turned by a small random amount, then closes back to the centre as an
            // uneven chip.
            const float a = (float) k * juce::MathConstants<float>::twoPi / 5.0f + noise.nextUnit() * 0.6f;
            // Two separate statements fix which draw comes first. Inside the lineTo call the
            // compiler could evaluate them in either order and so change the shapes.
            const float fy = noise.nextUnit() + 0.5f;
            const float fx = noise.nextUnit() + 0.5f;
            fleck.lineTo (cx + std::cos (a) * v * fx, cy + std::sin (a) * v * fy);
        }
        fleck.closeSubPath();
        g.fillPath (fleck);
    }

    g.setColour (at (speck, 0x8c));
    for (int i = 0; i < 7; ++i)
    {
        // Scratches start in the left 80 % of the word and, with draws from 0 to 1, run 15 to 55
        // units to the right, rising or falling by 2 at most. The clip cuts off what passes the
        // letters.
        const float sx = noise.nextUnit() * bw * 0.8f + bx;
        const float sy = noise.nextUnit() * bh + by;
        const float ex = sx + 15.0f + noise.nextUnit() * 40.0f;
        const float ey = sy + (noise.nextUnit() - 0.5f) * 4.0f;
        g.drawLine (sx, sy, ex, ey, 0.7f);
    }

    // Shades the lower half: above the centre line the gradient stays transparent, and below it
    // darkens towards the bottom of the letters.
    g.setGradientFill (ColourGradient (juce::Colours::transparentBlack, 0.0f, bounds.getCentreY(), at (black, 0x47), 0.0f,
                                       bounds.getBottom(), false));
    g.fillRect (bounds);
}

void drawEngravedDivider (Graphics& g, float x, float top, float bottom)
{
    g.setColour (at (black, 0x8c));
    fillBox (g, x, top, 1.0f, bottom - top);
    g.setColour (at (white, 0x1f));
    fillBox (g, x + 1.0f, top, 1.0f, bottom - top);
}

// The left flag picks another texture offset, wear seed and screw angle, so that the two side
// plates do not look like copies.
void drawMetalPlate (Graphics& g, Rectangle<float> a, bool left)
{
    if (a.isEmpty())
        return;

    const float x = a.getX(), y = a.getY(), w = a.getWidth(), h = a.getHeight();

    ColourGradient metal (Colour (0xff7d8183), x, 0.0f, Colour (0xff6f7375), x + w, 0.0f, false);
    metal.addColour (0.3, Colour (0xffb9bcba));
    metal.addColour (0.55, Colour (0xff9a9e9e));
    g.setGradientFill (metal);
    g.fillRect (a);

    {
        Graphics::ScopedSaveState state (g);
        // Keeps the last brushed line and the wear marks from running past the plate's edge.
        g.reduceClipRegion (a.getSmallestIntegerContainer());

        juce::RectangleList<float> light, dark;
        for (float yy = y; yy < y + h; yy += 3.0f)
            light.addWithoutMerging ({ x, yy, w, 1.0f });
        for (float yy = y + 2.0f; yy < y + h; yy += 5.0f)
            dark.addWithoutMerging ({ x, yy, w, 1.0f });

        g.setColour (at (white, 0x0d));
        g.fillRectList (light);
        g.setColour (at (black, 0x0f));
        g.fillRectList (dark);

        tileTexture (g, getGrainTexture(), a, 0, 0, 0.5f);
        tileTexture (g, getPanelTexture(), a, left ? 0 : 200, 0, 0.6f);
        drawWearMarks (g, a, 6, left ? 30 : 31);
    }

    g.setColour (at (white, 0x40));
    fillBox (g, x, y, 2.0f, h);
    g.setColour (at (black, 0x80));
    fillBox (g, x + w - 2.0f, y, 2.0f, h);

    const float cx = x + w / 2.0f;
    // The upper slot and screw sit at fixed heights in the window, the lower ones are measured
    // from the plate's bottom. A plate from 0 to 700 has slots at 48 and 630 and screws at 128 and
    // 550.
    for (const float sy : { 48.0f, y + h - 70.0f })
    {
        g.setColour (Colour (0xff050505));
        g.fillRoundedRectangle (cx - 15.0f, sy - 6.0f, 30.0f, 12.0f, 6.0f);
        g.setColour (at (white, 0x4c));
        fillBox (g, cx - 10.0f, sy + 6.0f, 20.0f, 1.0f);
    }

    screw (g, cx, 128.0f, 6.0f, left ? 0.4f : 2.2f);
    screw (g, cx, y + h - 150.0f, 6.0f, left ? 0.4f : 2.2f);
}

// Paints the whole window background from back to front, not just its top. The order matters: the
// panels cover the band and base, and the side plates come last so that they hide whatever reaches
// beneath them.
void drawHeader (Graphics& g, const EditorLayout& l, const BackgroundContent& content)
{
    const auto W = (float) l.width, H = (float) l.height;
    const Rectangle<float> all (0.0f, 0.0f, W, H);

    {
        // The base only shows where no opaque layer covers it; skipping the rest
        // leaves every pixel as it was and saves most of the cost of this layer.
        Graphics::ScopedSaveState state (g);
        for (const auto& r : opaqueInteriors (l))
            g.excludeClipRegion (r);

        g.setColour (Colour (0xff16191b));
        g.fillRect (all);
        tileTexture (g, getGrainTexture(), all, 0, 0, 1.0f);
    }

    drawTopPlate (g, W);
    drawLogo (g, { 74.0f, 60.0f }, Colour (0xff3d4850));
    drawMakerLine (g, content.makerLine);
    drawSectionCaptions (g, l, content);

    drawEngravedDivider (g, (float) l.playButton.getRight() + 15.0f, 18.0f, 62.0f);
    // Halfway between the sixth and seventh fader, so the divider follows the layout when the
    // faders move.
    drawEngravedDivider (g, ((float) l.macroFaders[5].getRight() + (float) l.macroFaders[6].getX()) / 2.0f, 88.0f, 196.0f);

    const Rectangle<float> band (52.0f, 209.0f, juce::jmax (0.0f, W - 104.0f), 67.0f);
    g.setColour (Colour (0xff1f2326));
    g.fillRect (band);
    tileTexture (g, getGrainTexture(), band, 0, 0, 1.0f);
    g.setColour (withAlphaFraction (black, 0.5));
    fillBox (g, 52.0f, 273.0f, W - 104.0f, 2.0f);

    drawRowHeaderPanel (g, toFloat (l.rowHeaderArea));
    drawGridPanel (g, toFloat (l.gridArea));
    drawFooterPanel (g, toFloat (l.footerArea));
    drawPresetPanel (g, toFloat (l.presetArea));
    drawSoundPanel (g, l, content.selectedRow);
    drawTabConnector (g, toFloat (l.tabConnectorArea));
    drawKnobCaptions (g, l, content);
    drawBottomBar (g, l, content, W, H);

    drawMetalPlate (g, { 0.0f, 0.0f, 52.0f, H }, true);
    drawMetalPlate (g, { W - 52.0f, 0.0f, 52.0f, H }, false);
}

//==============================================================================
float backgroundCacheScale (int width, int height, float pixelScale)
{
    // The cache is at least as fine as editor units, unless the pixel limit below forces a coarser
    // one.
    auto s = juce::jmax (1.0f, pixelScale);
    const auto w = (double) juce::jmax (1, width), h = (double) juce::jmax (1, height);

    // Rounds the sides separately, as renderBackground does, so that the limit is tested against
    // the size the image will really have.
    const auto pixels = [w, h] (float scale) {
        return (double) juce::jmax (1, (int) std::nearbyint (w * scale))
               * (double) juce::jmax (1, (int) std::nearbyint (h * scale));
    };

    if (pixels (s) > maxBackgroundPixels)
    {
        // Pixels grow with the square of the scale, hence the root: a limit of 4 million and a
        // 1000 x 1000 window would give 2. A window that exceeds the limit in editor units ends up
        // below 1.
        s = (float) std::sqrt (maxBackgroundPixels / (w * h));
        // Rounding a side up can still exceed the limit, so the scale shrinks by about 0.01 % at a
        // time until the rounded size fits.
        while (s > 0.0f && pixels (s) > maxBackgroundPixels)
            s = std::nextafter (s, 0.0f) * 0.9999f;
    }

    return s;
}

namespace
{
// Separates the selected row from the rest of the key. backgroundKeyFor writes it and
// paintBackground cuts the key at its last occurrence, so nothing but the row may follow it.
const juce::String rowKeyMark (" row ");

// Everything the sound strip's LED (with its halo) touches, in editor units.
Rectangle<float> ledArea (const EditorLayout& l)
{
    // Must be the same centre that drawSoundPanel gives the LED. The result is a square of 24 x 24
    // units around an LED of radius 4.
    const Point<float> centre ((float) l.soundArea.getX() + 18.0f, l.rowNameLabel.toFloat().getCentreY());
    return Rectangle<float> (centre, centre).expanded (12.0f);
}

// Draws the background again inside one area of an existing cache image.
// Outside the area the image keeps its pixels; inside it they come out as a
// full render gives them. The render is clipped a few pixels wider than the
// area (pixels on a clip's edge blend a little differently) and drawn with
// the full render's transform (a shifted one samples the textures a little
// differently), into a scratch image of the cache's size.
void redrawBackgroundArea (juce::Image& image, Rectangle<float> area, float scale, const EditorLayout& l,
                           const BackgroundContent& content)
{
    // At scale 2 the LED's square is 48 pixels wide, or slightly more once widened to whole
    // pixels. An area wholly outside the image comes out empty and nothing is drawn.
    const auto inner = (area * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
    const auto outer = inner.expanded (4).getIntersection (image.getBounds());
    if (inner.isEmpty())
        return;

    // The scratch image starts with undefined pixels and just the outer area is cleared. That is
    // enough, since drawing is clipped to it and the copy reads the smaller inner area.
    juce::Image scratch (juce::Image::ARGB, image.getWidth(), image.getHeight(), false);
    scratch.clear (outer);
    {
        Graphics g (scratch);
        g.reduceClipRegion (outer);
        g.addTransform (juce::AffineTransform::scale (scale));
        drawHeader (g, l, content);
    }

    // The Graphics object above is already gone here, so its drawing is complete before the pixels
    // are read.
    const juce::Image::BitmapData from (scratch, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (image, juce::Image::BitmapData::writeOnly);
    // Copied line by line because the rows of an image need not follow each other without padding.
    // The copy replaces the old pixels instead of blending, so no trace of the previous LED colour
    // remains.
    for (int y = inner.getY(); y < inner.getBottom(); ++y)
        std::memcpy (to.getPixelPointer (inner.getX(), y), from.getPixelPointer (inner.getX(), y),
                     (size_t) (inner.getWidth() * to.pixelStride));
}
} // namespace

juce::String backgroundKeyFor (const EditorLayout& l, float pixelScale, const BackgroundContent& content)
{
    // Whatever drawHeader draws differently has to show up in the key, or the old image stays on
    // screen. A new caption therefore belongs in this text as well as in the drawing code.
    juce::String texts =
        content.makerLine + content.lengthCaption + content.soundsCaption + content.dragCaption + content.outCaption;
    for (const auto& t : content.knobCaptions)
        texts << "|" << t;

    // The selected row comes last: a key that differs only there needs just the
    // LED redrawn.
    return juce::String (l.width) + "x" + juce::String (l.height) + "@" + juce::String (pixelScale, 3)
           + (content.playVisible ? " play" : " noplay") + " knobs " + juce::String (l.knobCaptionAreas[3].getY()) + "/"
           + juce::String (l.knobCaptionAreas[0].getWidth()) + " texts " + juce::String::toHexString (texts.hashCode64())
           + rowKeyMark + juce::String (content.selectedRow);
}

juce::Image renderBackground (const EditorLayout& l, const BackgroundContent& content, float pixelScale)
{
    const auto s = backgroundCacheScale (l.width, l.height, pixelScale);
    // A 1000 x 700 window at scale 1.5 becomes 1500 x 1050 pixels. Neither side drops below one
    // pixel, even for an empty layout.
    const auto pw = juce::jmax (1, (int) std::nearbyint ((float) l.width * s));
    const auto ph = juce::jmax (1, (int) std::nearbyint ((float) l.height * s));

    juce::Image image (juce::Image::ARGB, pw, ph, true);
    {
        Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (s));
        drawHeader (g, l, content);
    }
    return image;
}

bool paintBackground (Graphics& g, juce::Image& backgroundImage, juce::String& backgroundKey, const EditorLayout& layout,
                      const BackgroundContent& content)
{
    // The number of physical pixels per editor unit on the target, with 1 as the least.
    const auto s = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto cacheScale = backgroundCacheScale (layout.width, layout.height, s);
    const auto key = backgroundKeyFor (layout, s, content);
    bool rebuilt = false;

    // The image is tested as well as the key, since a matching key is of no use when the image is
    // missing or was released.
    if (key != backgroundKey || ! backgroundImage.isValid())
    {
        // An equal key up to the row means the same size and scale, so the existing image can be
        // patched with the current cacheScale. Going from "row 2" to "row 3" redraws the LED
        // alone.
        const auto sameButRow = backgroundImage.isValid()
                                && key.upToLastOccurrenceOf (rowKeyMark, false, false)
                                       == backgroundKey.upToLastOccurrenceOf (rowKeyMark, false, false);

        if (sameButRow)
            redrawBackgroundArea (backgroundImage, ledArea (layout), cacheScale, layout, content);
        else
            backgroundImage = renderBackground (layout, content, s);

        backgroundKey = key;
        rebuilt = true;
    }

    // An empty clip skips just the drawing; the cache above is brought up to date regardless.
    if (! g.isClipEmpty())
        g.drawImageTransformed (backgroundImage, juce::AffineTransform::scale (1.0f / cacheScale));

    // True when the image was rendered or patched in this call.
    return rebuilt;
}

//==============================================================================
double lcdPlayPosition (double playheadBeats, int songPosition, int playingEntrySlot, int modelSlot)
{
    // The position counts when no song entry is playing (-1) or when the playing entry's slot is
    // the one in the model. Otherwise -1.0 tells lcdReadout that there is nothing to show: with
    // slot 2 playing and slot 0 in the model the LCD stays idle.
    if (songPosition == -1 || playingEntrySlot == modelSlot)
        return playheadBeats;

    return -1.0;
}

LcdReadout lcdReadout (double p)
{
    LcdReadout r;
    // Written as a negated comparison so that NaN is turned away along with negative positions.
    // Infinity has to go too, as it cannot be converted to an integer.
    if (! (p >= 0.0) || ! std::isfinite (p))
        return r;

    // Counts whole beats, four to a bar, with the eight cells spanning two bars. Position 9.7
    // gives beat 9: cell 1 is lit and the counter, which starts at 1.1, reads "3.2".
    const auto n = (juce::int64) std::floor (p);
    r.litCell = (int) (n % 8);
    r.counter = juce::String (n / 4 + 1) + "." + juce::String (n % 4 + 1);
    return r;
}

std::array<Rectangle<float>, 8> lcdCells (Rectangle<float> strip)
{
    const float x = strip.getX(), y = strip.getY(), w = strip.getWidth(), h = strip.getHeight();
    // Leaves 28 units on the left for the "BAR" label and 34 on the right for the counter, with a
    // gap of 10 between the fourth and fifth cell to part the two bars. A strip 232 wide has a
    // pitch of 20, cells 16 wide, the first at 28 and the fifth at 118.
    const float x0 = x + 28.0f;
    const float a = juce::jmax (0.0f, x + w - x0) - 34.0f;
    const float c = (juce::jmax (0.0f, a) - 10.0f) / 8.0f;

    std::array<Rectangle<float>, 8> cells;
    for (int k = 0; k < 8; ++k)
    {
        const float cx = x0 + (float) k * c + (k >= 4 ? 10.0f : 0.0f);
        // In a very narrow strip the pitch turns negative; the widths then stop at 0 and
        // drawBeatCells skips the fill of such cells.
        cells[(size_t) k] = { cx, y + 4.0f, juce::jmax (0.0f, c - 4.0f), juce::jmax (0.0f, h - 8.0f) };
    }
    return cells;
}

void drawLcd (Graphics& g, Rectangle<int> headerStrip, double playPosition)
{
    const auto strip = headerStrip.toFloat();
    const float x = strip.getX(), y = strip.getY(), w = strip.getWidth(), h = strip.getHeight();

    drawInsetPanel (g, strip, 3.0f);

    g.setFont (condensedFont (8.5f).withExtraKerningFactor (0.1f));
    drawGlowText (g, "BAR", { x + 6.0f, y, juce::jmax (0.0f, w - 6.0f), h }, Justification::centredLeft, Palette::textSecondary,
                  0.0f);

    // Cells and counter come from one readout, so they show the same beat.
    const auto readout = lcdReadout (playPosition);
    drawBeatCells (g, strip, readout.litCell);

    g.setFont (monoFont (monoValueTextHeight));
    drawGlowText (g, readout.counter, { x, y, juce::jmax (0.0f, w - 7.0f), h }, Justification::centredRight, Palette::ledLime,
                  0.8f);
}

//==============================================================================
void drawDropHint (Graphics& g, int width, int height)
{
    const float W = (float) width, H = (float) height;
    const float ow = juce::jmax (0.0f, W - 8.0f), oh = juce::jmax (0.0f, H - 8.0f);

    g.setColour (Palette::lime);
    g.drawRoundedRectangle (4.0f, 4.0f, ow, oh, 8.0f, 2.5f);

    // Centres the 580 x 64 box in the window: a width of 1000 gives 992 inside the frame and an x
    // of 206 + 4 = 210. The two text lines share its height as 38 + 26.
    const float x = (ow - 580.0f) / 2.0f + 4.0f;
    const float y = (oh - 64.0f) / 2.0f + 4.0f;
    g.setColour (at (Palette::panel, 0xf2));
    g.fillRoundedRectangle (x, y, 580.0f, 64.0f, 8.0f);
    g.setColour (Palette::lime);
    g.drawRoundedRectangle (x, y, 580.0f, 64.0f, 8.0f, 1.5f);

    g.setFont (condensedFont (14.0f));
    g.drawText ("Drop to auto-sort by name (kick, snare, clap, hat, OH...)", Rectangle<float> (x, y, 580.0f, 38.0f),
                Justification::centredBottom, true);

    g.setFont (condensedFont (11.5f));
    g.setColour (Palette::textSecondary);
    g.drawText ("or hover over a row in the grid to put a sample on that row", Rectangle<float> (x, y + 38.0f, 580.0f, 26.0f),
                Justification::centredTop, true);
}
