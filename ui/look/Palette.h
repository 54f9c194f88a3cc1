#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The program's named colours. Every other colour in the paint code is a
// literal written where it is used.
namespace Palette
{
inline const juce::Colour window { 0xff1b1e20 };
inline const juce::Colour panel { 0xff2a2f33 };
inline const juce::Colour menu { 0xff24282b };
inline const juce::Colour text { 0xffecedea };
inline const juce::Colour textDim { 0xff6f777d };
inline const juce::Colour textSecondary { 0xff8b9298 };
inline const juce::Colour outline { 0xff363c41 };
inline const juce::Colour lime { 0xffb8f53c };
inline const juce::Colour ledLime { 0xffb9f542 };
inline const juce::Colour hot { 0xffff5ca8 };
inline const juce::Colour lcdInk { 0xff10140a };
inline const juce::Colour lcdDark { 0xff040a06 };
} // namespace Palette

// The colours of rows 0 to 11, shared by the grid, the velocity lane, the row
// headers and the drag handles.
inline const std::array<juce::Colour, 12> rowColours {
    { juce::Colour (0xffff8a3d), juce::Colour (0xffff5ca8), juce::Colour (0xffff7fc0), juce::Colour (0xffc98cff),
      juce::Colour (0xffb8f53c), juce::Colour (0xff5ee0c6), juce::Colour (0xffe8d44d), juce::Colour (0xff7aa8ff),
      juce::Colour (0xff4dd2ff), juce::Colour (0xffff6b6b), juce::Colour (0xffd9a6ff), juce::Colour (0xff9be564) }
};

// The alpha byte for a fraction f: round(f x 255), halves away from zero,
// clamped to 0..255. The tiny bias keeps decimal halves such as 0.3 x 255 =
// 76.5 from falling just short in binary.
inline juce::uint8 alphaByte (double fraction) noexcept
{
    const auto v = (long) std::lround (fraction * 255.0 + 1.0e-7);
    return (juce::uint8) juce::jlimit (0L, 255L, v);
}

// c with the alpha byte round(f x 255).
inline juce::Colour withAlphaFraction (juce::Colour c, double fraction) noexcept
{
    return c.withAlpha (alphaByte (fraction));
}

// c with its alpha byte A scaled to round(A x f).
inline juce::Colour withScaledAlpha (juce::Colour c, double factor) noexcept
{
    return c.withAlpha (alphaByte (c.getAlpha() / 255.0 * factor));
}
