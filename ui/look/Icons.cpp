/*
 * Draws small line icons as vector paths built around the origin and then moved to the centre of
 * the caller's area. Named icons come from makeIcon as one path to stroke and one to fill, in
 * fixed units that drawIcon only translates, so the area's size does not change them. Instrument
 * icons are built in a space of about -1 to 1, which drawInstrumentIcon scales to half the shorter
 * side of the area. Paths are rebuilt on every call and nothing is kept between calls. Both draw
 * functions restore the Graphics state before returning.
 */
#include "ui/look/Icons.h"

#include "ui/look/Palette.h"

#include <cmath>

namespace
{
using juce::Path;
using juce::PathStrokeType;

constexpr float pi = juce::MathConstants<float>::pi;

// Rounded caps reach half the width past each end point, so open lines look slightly longer than
// their coordinates.
PathStrokeType roundStroke (float width)
{
    return PathStrokeType (width, PathStrokeType::curved, PathStrokeType::rounded);
}

// Used here only on closed outlines, so the butt ends never show.
PathStrokeType squareStroke (float width)
{
    return PathStrokeType (width, PathStrokeType::mitered, PathStrokeType::butt);
}

// Starts its own sub-path and leaves the path's current point at (x1, y1); a curve that has to
// begin elsewhere needs a new sub-path first.
void line (Path& p, float x0, float y0, float x1, float y1)
{
    p.startNewSubPath (x0, y0);
    p.lineTo (x1, y1);
}

// Needs at least one point, because the first is read without a check. The shape stays open unless
// the caller closes it.
void polyline (Path& p, std::initializer_list<juce::Point<float>> points)
{
    auto it = points.begin();
    p.startNewSubPath (*it);
    for (++it; it != points.end(); ++it)
        p.lineTo (*it);
}

// Takes a centre and a diameter, whereas addEllipse wants the top-left corner and the size.
void dot (Path& p, float cx, float cy, float diameter)
{
    p.addEllipse (cx - diameter / 2.0f, cy - diameter / 2.0f, diameter, diameter);
}

// Runs from the bottom tip up the left lobe to the notch, then back down the mirrored right lobe.
// The outlined and the filled heart share it.
Path heartPath()
{
    Path p;
    p.startNewSubPath (0.0f, 5.5f);
    p.cubicTo (-8.0f, 0.5f, -6.5f, -6.5f, 0.0f, -2.5f);
    p.cubicTo (6.5f, -6.5f, 8.0f, 0.5f, 0.0f, 5.5f);
    p.closeSubPath();
    return p;
}

// d is 1 or -1 and multiplies only the x values, so -1 mirrors the arrow: its tip moves from x =
// -5.2 to 5.2 at the same height.
Path undoPath (float d)
{
    Path p;
    p.startNewSubPath (-5.0f * d, -2.0f);
    p.lineTo (2.0f * d, -2.0f);
    p.quadraticTo (6.0f * d, -2.0f, 6.0f * d, 1.8f);
    p.quadraticTo (6.0f * d, 5.5f, 2.0f * d, 5.5f);
    p.lineTo (-d, 5.5f);
    polyline (p, { { -2.0f * d, -5.2f }, { -5.2f * d, -2.0f }, { -2.0f * d, 1.2f } });
    return p;
}

// One icon: a path to stroke (with its stroke) and a path to fill, both
// around the origin.
struct IconShape
{
    Path stroked;
    // Applies to each icon whose branch sets no stroke of its own.
    PathStrokeType stroke { roundStroke (1.7f) };
    Path filled;
    // Cleared only for a name that matches no branch, which makes drawIcon draw nothing.
    bool known = true;
};

IconShape makeIcon (const juce::String& name)
{
    IconShape s;
    // References into the result, so assigning to p or f in a branch changes the shape that is
    // returned.
    auto& p = s.stroked;
    auto& f = s.filled;

    if (name == "heart")
    {
        p = heartPath();
        s.stroke = roundStroke (1.5f);
    }
    else if (name == "heartOn")
    {
        f = heartPath();
    }
    else if (name == "lock")
    {
        p.addRoundedRectangle (-5.0f, -0.5f, 10.0f, 7.5f, 1.5f);
        p.startNewSubPath (-3.2f, -0.5f);
        p.lineTo (-3.2f, -3.0f);
        // Arc angles run clockwise from 12 o'clock, so this goes from 9 over the top to 3. The
        // final false continues the current sub-path, which joins both legs and the arc into one
        // stroke.
        p.addCentredArc (0.0f, -3.0f, 3.2f, 3.2f, 0.0f, -pi / 2.0f, pi / 2.0f, false);
        p.lineTo (3.2f, -0.5f);
    }
    else if (name == "reroll")
    {
        // Stops 0.2 short of a full turn and starts at 0.6, leaving a gap of 0.8 radians just
        // right of the top.
        p.addCentredArc (0.0f, 0.0f, 5.5f, 5.5f, 0.0f, 0.6f, 6.0831857f, true);
        // The start point of the arc, about (3.1, -4.5), where the arrowhead has its corner.
        const juce::Point<float> P (std::sin (0.6f) * 5.5f, -std::cos (0.6f) * 5.5f);
        polyline (p, { P + juce::Point<float> (-3.6f, -0.6f), P, P + juce::Point<float> (0.4f, -3.6f) });
    }
    else if (name == "dice")
    {
        p.addRoundedRectangle (-7.0f, -7.0f, 14.0f, 14.0f, 3.0f);
        s.stroke = squareStroke (1.8f);
        dot (f, -3.2f, -3.2f, 2.6f);
        dot (f, 0.0f, 0.0f, 2.6f);
        dot (f, 3.2f, 3.2f, 2.6f);
    }
    else if (name == "play")
    {
        f.addTriangle (-4.0f, -5.0f, -4.0f, 5.0f, 5.0f, 0.0f);
    }
    else if (name == "chevron")
    {
        polyline (p, { { -3.5f, -1.8f }, { 0.0f, 1.8f }, { 3.5f, -1.8f } });
    }
    else if (name == "dragout")
    {
        line (p, -4.0f, -4.0f, 4.0f, 4.0f);
        polyline (p, { { 4.5f, -2.5f }, { 4.5f, 4.5f }, { -2.5f, 4.5f } });
        s.stroke = roundStroke (2.0f);
    }
    else if (name == "left")
    {
        polyline (p, { { 2.5f, -5.0f }, { -2.5f, 0.0f }, { 2.5f, 5.0f } });
        s.stroke = roundStroke (2.2f);
    }
    else if (name == "right")
    {
        polyline (p, { { -2.5f, -5.0f }, { 2.5f, 0.0f }, { -2.5f, 5.0f } });
        s.stroke = roundStroke (2.2f);
    }
    else if (name == "plusbox")
    {
        p.addRoundedRectangle (-6.0f, -6.0f, 12.0f, 12.0f, 2.0f);
        line (p, 0.0f, -3.2f, 0.0f, 3.2f);
        line (p, -3.2f, 0.0f, 3.2f, 0.0f);
    }
    else if (name == "undo")
    {
        p = undoPath (1.0f);
    }
    else if (name == "redo")
    {
        p = undoPath (-1.0f);
    }
    else if (name == "bin")
    {
        line (p, -6.0f, -4.0f, 6.0f, -4.0f);
        polyline (p, { { -2.0f, -4.0f }, { -1.5f, -6.0f }, { 1.5f, -6.0f }, { 2.0f, -4.0f } });
        polyline (p, { { -4.5f, -4.0f }, { -3.6f, 6.0f }, { 3.6f, 6.0f }, { 4.5f, -4.0f } });
        line (p, -1.3f, -1.5f, -1.1f, 3.6f);
        line (p, 1.3f, -1.5f, 1.1f, 3.6f);
    }
    else if (name == "double")
    {
        p.addRoundedRectangle (-7.0f, -4.0f, 6.5f, 8.0f, 1.5f);
        p.addRoundedRectangle (0.5f, -4.0f, 6.5f, 8.0f, 1.5f);
    }
    else if (name == "din")
    {
        p.addEllipse (-6.5f, -6.5f, 13.0f, 13.0f);
        s.stroke = squareStroke (1.5f);

        for (int i = 0; i < 5; ++i)
        {
            const float a = (0.75f + 0.25f * (float) i) * pi + pi / 2.0f;
            dot (f, std::cos (a) * 3.6f, std::sin (a) * 3.6f + 0.6f, 1.9f);
        }

        f.addRectangle (-1.0f, -6.5f, 2.0f, 1.6f);
    }
    else if (name == "wave")
    {
        const float heights[] = { 1.5f, 3.5f, 6.0f, 2.5f, 5.0f, 6.5f, 3.0f, 4.5f, 1.8f };

        // Nine bars 1.1 wide at a step of 1.75 span x = -7.55 to 7.55, which keeps the row
        // centred.
        for (int i = 0; i < 9; ++i)
            f.addRectangle (-7.55f + 1.75f * (float) i, -heights[i], 1.1f, 2.0f * heights[i]);
    }
    else if (name == "notes")
    {
        polyline (p, { { -3.0f, 4.0f }, { -3.0f, -5.5f }, { 5.0f, -7.0f }, { 5.0f, 2.5f } });
        f.addEllipse (-6.8f, 2.2f, 4.4f, 3.6f);
        f.addEllipse (1.2f, 0.7f, 4.4f, 3.6f);
    }
    else if (name == "keys")
    {
        p.addRoundedRectangle (-7.0f, -5.5f, 14.0f, 11.0f, 1.5f);
        s.stroke = squareStroke (1.4f);

        // Dividers centred on x = -3.5, 0 and 3.5 cut the outline into four equal parts. They
        // start at y = -1, where the upper bars end.
        for (int i = 1; i <= 3; ++i)
            f.addRectangle (-7.0f + 3.5f * (float) i - 0.5f, -1.0f, 1.0f, 6.5f);

        for (const int k : { 0, 1, 3 })
            f.addRectangle (-5.4f + 3.5f * (float) k, -5.5f, 2.0f, 4.5f);
    }
    else if (name == "knob")
    {
        // The ring is an outline 1.5 px thick; the pointer takes the usual stroke.
        Path ring;
        ring.addEllipse (-6.0f, -6.0f, 12.0f, 12.0f);
        // An icon has only one stroke type, so the ring becomes a fill. This call replaces the
        // contents of f, so the dots must be added after it.
        PathStrokeType (1.5f).createStrokedPath (f, ring);

        line (p, 0.0f, 0.0f, 3.4f, -3.4f);

        for (const float a : { -2.4f, 2.4f })
            dot (f, std::sin (a) * 8.5f, -std::cos (a) * 8.5f, 1.8f);
    }
    else if (name == "split")
    {
        line (p, -7.0f, 0.0f, -1.5f, 0.0f);
        p.startNewSubPath (-1.5f, 0.0f);
        p.quadraticTo (1.0f, -5.0f, 7.0f, -5.0f);
        line (p, -1.5f, 0.0f, 7.0f, 0.0f);
        // The middle line left the current point at (7, 0), so the lower curve has to go back to
        // the fork.
        p.startNewSubPath (-1.5f, 0.0f);
        p.quadraticTo (1.0f, 5.0f, 7.0f, 5.0f);
    }
    else
    {
        s.known = false;
    }

    return s;
}
} // namespace

void drawIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto icon = makeIcon (name);

    if (! icon.known)
        return;

    juce::Graphics::ScopedSaveState state (g);
    const auto centre = area.getCentre();
    // Translation only: an icon about 14 units wide keeps that size and can extend past a smaller
    // area.
    const auto toCentre = juce::AffineTransform::translation (centre.x, centre.y);

    g.setColour (colour);

    if (! icon.stroked.isEmpty())
        g.strokePath (icon.stroked, icon.stroke, toCentre);

    if (! icon.filled.isEmpty())
        g.fillPath (icon.filled, toCentre);
}

void drawInstrumentIcon (juce::Graphics& g, int row, juce::Rectangle<float> area, juce::Colour colour)
{
    Path p;

    switch (row)
    {
        case 0: // kick
            p.addEllipse (-0.82f, -0.86f, 1.64f, 1.64f);
            p.addEllipse (-0.36f, -0.4f, 0.72f, 0.72f);
            line (p, -0.55f, 0.6f, -0.85f, 0.98f);
            line (p, 0.55f, 0.6f, 0.85f, 0.98f);
            break;

        case 1: // snare
            p.addEllipse (-0.8f, -0.15f, 1.6f, 0.5f);
            p.startNewSubPath (-0.8f, 0.1f);
            p.lineTo (-0.8f, 0.62f);
            p.quadraticTo (0.0f, 0.98f, 0.8f, 0.62f);
            p.lineTo (0.8f, 0.1f);
            line (p, -0.75f, -0.95f, 0.15f, -0.1f);
            line (p, 0.75f, -0.95f, -0.15f, -0.1f);
            break;

        case 2: // clap
            p.addRoundedRectangle (-0.45f, -0.05f, 0.9f, 0.85f, 0.3f);
            for (int i = 0; i < 4; ++i)
                line (p, -0.36f + 0.24f * (float) i, 0.0f, -0.36f + 0.24f * (float) i, (i == 1 || i == 2) ? -0.8f : -0.62f);
            line (p, -0.45f, 0.3f, -0.78f, 0.02f);
            line (p, 0.72f, -0.75f, 0.92f, -0.92f);
            line (p, 0.78f, -0.4f, 0.98f, -0.45f);
            break;

        case 3: // rim
            p.addEllipse (-0.85f, 0.0f, 1.7f, 0.6f);
            line (p, -0.85f, 0.3f, -0.85f, 0.7f);
            line (p, 0.85f, 0.3f, 0.85f, 0.7f);
            line (p, -0.95f, -0.75f, 0.7f, 0.15f);
            break;

        case 4: // closed hat
            // These two ellipses overlap, while those of the open hat leave a gap of 0.32 between
            // them.
            p.addEllipse (-0.9f, -0.55f, 1.8f, 0.42f);
            p.addEllipse (-0.9f, -0.3f, 1.8f, 0.42f);
            line (p, 0.0f, -0.95f, 0.0f, 0.95f);
            line (p, -0.5f, 0.95f, 0.5f, 0.95f);
            break;

        case 5: // open hat
            p.addEllipse (-0.9f, -0.78f, 1.8f, 0.38f);
            p.addEllipse (-0.9f, -0.08f, 1.8f, 0.38f);
            line (p, 0.0f, -0.98f, 0.0f, 0.95f);
            line (p, -0.5f, 0.95f, 0.5f, 0.95f);
            break;

        case 6: // shaker
            p.addEllipse (-0.5f, -0.55f, 1.0f, 1.3f);
            line (p, 0.68f, -0.7f, 0.95f, -0.9f);
            line (p, 0.72f, -0.3f, 1.0f, -0.32f);
            line (p, -0.68f, 0.65f, -0.95f, 0.85f);
            break;

        case 7: // perc
            polyline (p, { { -0.35f, -0.7f }, { 0.35f, -0.7f }, { 0.7f, 0.75f }, { -0.7f, 0.75f } });
            // Adds the left side, which polyline leaves open.
            p.closeSubPath();
            line (p, 0.0f, -0.7f, 0.0f, -0.98f);
            break;

        // Takes every row outside 0 to 7, negative ones included.
        default:
        {
            p.addRoundedRectangle (-0.95f, -0.8f, 1.9f, 1.6f, 0.25f);
            const float heights[] = { 0.2f, 0.45f, 0.7f, 0.35f, 0.55f, 0.25f };
            for (int j = 0; j < 6; ++j)
                line (p, -0.6f + 0.24f * (float) j, -heights[j], -0.6f + 0.24f * (float) j, heights[j]);
            break;
        }
    }

    const float s = juce::jmin (area.getWidth(), area.getHeight()) / 2.0f;

    // An area without width or height gives no scale to draw at.
    if (s <= 0.0f)
        return;

    juce::Graphics::ScopedSaveState state (g);
    const auto centre = area.getCentre();
    // Scales about the origin first, then moves. In a 24 x 16 area s is 8, so a point at 0.9 lands
    // 7.2 from the centre.
    const auto transform = juce::AffineTransform::scale (s).translated (centre.x, centre.y);

    // A quarter of the colour's own alpha, so 255 gives 64. The cast selects the overload that
    // takes alpha as a byte, not as a 0 to 1 fraction.
    g.setColour (colour.withAlpha ((juce::uint8) juce::jmin (255L, std::lround (colour.getAlpha() * 0.25))));
    // The transform is applied to the points before stroking, so line widths stay the same at any
    // icon size. This wide faint pass goes first, leaving a halo of about 0.9 on each side of the
    // sharp line drawn over it.
    g.strokePath (p, roundStroke (3.2f), transform);
    g.setColour (colour);
    g.strokePath (p, roundStroke (1.35f), transform);
}
