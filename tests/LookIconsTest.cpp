/*
 * Checks the named icons and the numbered instrument symbols by painting them in white on a
 * transparent image, so that alpha alone shows where the ink lies. Named icons keep a fixed size
 * and are centred in their box, while instrument symbols grow with the smaller side of theirs. The
 * tests look mainly at the bounds of the ink, and compare whole images where two drawings must be
 * the same or must differ.
 */
#include <gtest/gtest.h>

#include "LookTestHelpers.h"
#include "ui/look/Icons.h"

using looktest::inkBounds;
using looktest::paint;

namespace
{
// The ink test below walks this list, so a new icon is covered there once its name is added.
const juce::StringArray iconNames { "heart",   "heartOn", "lock",  "reroll",  "dice", "play", "chevron",
                                    "dragout", "left",    "right", "plusbox", "undo", "redo", "bin",
                                    "double",  "din",     "wave",  "notes",   "keys", "knob", "split" };

juce::Image icon (const juce::String& name, juce::Rectangle<float> box, int size = 60)
{
    return paint (size, size, [&] (juce::Graphics& g) { drawIcon (g, name, box, juce::Colours::white); });
}
} // namespace

TEST (LookIcons, EveryNameDrawsInkInsideItsBox)
{
    // The box sits in the middle of the 60 px image, leaving 20 px on each side where a spill
    // would show.
    const juce::Rectangle<float> box (20, 20, 20, 20);

    for (const auto& name : iconNames)
    {
        const auto ink = inkBounds (icon (name, box));
        EXPECT_FALSE (ink.isEmpty()) << name;
        // One extra pixel on each side is allowed for anti-aliased edges, so ink may reach from 19
        // to 41.
        EXPECT_TRUE (box.toNearestInt().expanded (1).contains (ink)) << name << " spills to " << ink.toString();
    }
}

TEST (LookIcons, UnknownNamesDrawNothing)
{
    // Names must match exactly: a different case or a trailing space is enough to make one
    // unknown.
    for (const auto* name : { "Heart", "", "HEART", "heart ", "arrow" })
        EXPECT_TRUE (inkBounds (icon (name, { 20, 20, 20, 20 })).isEmpty()) << name;
}

TEST (LookIcons, IconsKeepTheirSizeInAnyBox)
{
    for (const auto* name : { "lock", "dice", "split" })
    {
        const auto small = inkBounds (icon (name, { 0, 0, 20, 20 }, 80));
        const auto large = inkBounds (icon (name, { 0, 0, 60, 60 }, 80));
        EXPECT_EQ (small.getWidth(), large.getWidth()) << name;
        EXPECT_EQ (small.getHeight(), large.getHeight()) << name;
        // The box centres are (10, 10) and (30, 30), so an icon of fixed size moves by exactly 20
        // px each way.
        EXPECT_EQ (large.getPosition() - small.getPosition(), juce::Point<int> (20, 20)) << name;
    }
}

TEST (LookIcons, HeartOutlineAndFilledHeartShareTheirShape)
{
    const juce::Rectangle<float> box (10, 10, 20, 20);
    const auto outline = icon ("heart", box, 40);
    const auto filled = icon ("heartOn", box, 40);

    EXPECT_EQ (outline.getPixelAt (20, 21).getAlpha(), 0); // inside the heart
    EXPECT_EQ (filled.getPixelAt (20, 21).getAlpha(), 255);

    // The outline's stroke sits on the filled shape's edge: about 0.75 px out.
    const auto a = inkBounds (outline, 100), b = inkBounds (filled, 100);
    // A stroke 0.75 px out on both sides makes the outline 1.5 px wider than the filled shape,
    // which is at most 2 in whole pixels.
    EXPECT_LE (std::abs (a.getWidth() - b.getWidth()), 2);
    EXPECT_LE (std::abs (a.getHeight() - b.getHeight()), 2);
}

TEST (LookIcons, UndoAndRedoAreMirrorImages)
{
    const juce::Rectangle<float> box (0, 0, 40, 40);
    const auto undo = icon ("undo", box, 40);
    const auto redo = icon ("redo", box, 40);

    // The rasteriser's anti-aliasing is not exactly symmetric; compare the
    // ink as a whole.
    long difference = 0, ink = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
        {
            // Column x is held against column 39 - x, its mirror image in a 40 px wide picture.
            difference += std::abs ((int) undo.getPixelAt (x, y).getAlpha() - (int) redo.getPixelAt (39 - x, y).getAlpha());
            ink += undo.getPixelAt (x, y).getAlpha();
        }

    // The summed difference must stay under 5 % of the ink. Two blank images fail too, since 0 is
    // not less than 0.
    EXPECT_LT (difference, ink / 20);

    const auto u = inkBounds (undo, 60), r = inkBounds (redo, 60);
    EXPECT_EQ (u.getY(), r.getY());
    EXPECT_EQ (u.getBottom(), r.getBottom());
    // Mirroring turns the right edge into the left: if redo's ink ended at 32, undo's would start
    // at 40 - 32 = 8.
    EXPECT_NEAR (u.getX(), 40 - r.getRight(), 1);
    EXPECT_NEAR (u.getRight(), 40 - r.getX(), 1);
    // A symmetrical drawing used for both names would pass the mirror checks, so the two must also
    // differ.
    EXPECT_FALSE (looktest::identical (undo, redo));
}

TEST (LookIcons, InstrumentSymbolsScaleAndFallBackToTheGenericOne)
{
    // At 90 px the image holds even the 80 px box placed at 5, which ends at 85, so large symbols
    // are not cut off.
    auto symbol = [] (int row, juce::Rectangle<float> box) {
        return paint (90, 90, [&] (juce::Graphics& g) { drawInstrumentIcon (g, row, box, juce::Colours::white); });
    };

    const juce::Rectangle<float> box (5, 5, 40, 40);
    const auto generic = symbol (8, box);
    EXPECT_FALSE (inkBounds (generic).isEmpty());

    // Row 8 serves as the reference; the rows after it, a negative one and one far out of range
    // must all give the same pixels.
    for (const int row : { 9, 10, 11, -1, 12, 99 })
        EXPECT_TRUE (looktest::identical (symbol (row, box), generic)) << row;

    for (int row = 0; row < 8; ++row)
    {
        const auto own = symbol (row, box);
        EXPECT_FALSE (inkBounds (own).isEmpty()) << row;
        EXPECT_FALSE (looktest::identical (own, generic)) << row;

        // Twice the smaller side gives about twice the symbol.
        const auto big = inkBounds (symbol (row, { 5, 5, 80, 80 }), 200);
        const auto normal = inkBounds (own, 200);
        // Widths are whole pixels and an error of one in the normal width counts twice here, hence
        // the tolerance of 4.
        EXPECT_NEAR (big.getWidth(), 2 * normal.getWidth(), 4) << row;

        // A taller box does not enlarge it.
        EXPECT_EQ (inkBounds (symbol (row, { 5, 5, 40, 80 }), 200).getWidth(), normal.getWidth()) << row;
    }
}
