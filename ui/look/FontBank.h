#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <memory>

// The five embedded typefaces, loaded once per process from the resources
// compiled into the binary and shared by every editor.
struct FontBank
{
    enum Face
    {
        barlowSemiBold = 0,
        barlowBold = 1,
        barlowCondensedBold = 2,
        bigShouldersDisplayThin = 3,
        shareTechMono = 4,
        numFaces
    };

    FontBank();

    std::array<juce::Typeface::Ptr, numFaces> typefaces;

    JUCE_DECLARE_NON_COPYABLE (FontBank)
};

// One holder keeps the process-wide bank alive; the bank is destroyed when the
// last holder goes and created again by the next acquire.
using FontBankHolder = std::shared_ptr<juce::SharedResourcePointer<FontBank>>;

FontBankHolder acquireFontBank();
void releaseFontBank (FontBankHolder& holder);

// Font factories; all text of the look goes through them.
juce::Font condensedFont (float height);      // Barlow Condensed Bold, height x 1.12
juce::Font condensedFontExact (float height); // Barlow Condensed Bold, height
juce::Font semiBoldFont (float height);       // Barlow SemiBold, height x 1.06
juce::Font monoFont (float height);           // Share Tech Mono, height

// Value read-outs (numbers, notes, positions) are never smaller than these: their capitals stand
// at least 7 px tall at scale 1 (Barlow Condensed's are 0.583 of its font height, Share Tech
// Mono's 0.621).
inline constexpr float valueTextHeight = 11.0f;     // for condensedFont
inline constexpr float monoValueTextHeight = 11.5f; // for monoFont

// The separator of the LCD, status and header lines: U+00B7, which every
// embedded face carries.
inline const juce::String middleDot = juce::String::charToString ((juce::juce_wchar) 0xb7);
