#include "ui/look/FontBank.h"

#include "PindrelResources.h"

namespace
{
juce::Typeface::Ptr faceFromMemory (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

// Holds the bank for the call: one count up and down, no allocation.
juce::Font fontFromBank (FontBank::Face face, float height)
{
    const juce::SharedResourcePointer<FontBank> bank;
    return juce::Font (bank->typefaces[(size_t) face]).withHeight (height);
}
} // namespace

FontBank::FontBank()
{
    typefaces[barlowSemiBold] = faceFromMemory (PindrelResources::BarlowSemiBold_ttf, PindrelResources::BarlowSemiBold_ttfSize);
    typefaces[barlowBold] = faceFromMemory (PindrelResources::BarlowBold_ttf, PindrelResources::BarlowBold_ttfSize);
    typefaces[barlowCondensedBold] =
        faceFromMemory (PindrelResources::BarlowCondensedBold_ttf, PindrelResources::BarlowCondensedBold_ttfSize);
    typefaces[bigShouldersDisplayThin] =
        faceFromMemory (PindrelResources::BigShouldersDisplayThin_ttf, PindrelResources::BigShouldersDisplayThin_ttfSize);
    typefaces[shareTechMono] = faceFromMemory (PindrelResources::ShareTechMono_ttf, PindrelResources::ShareTechMono_ttfSize);
}

// The framework's shared-resource pointer does the reference counting under its
// own lock, so two editors opening at once cannot build two banks.
FontBankHolder acquireFontBank()
{
    // Copies of the returned holder share one reference to the bank, which is given up when the
    // last copy goes.
    return std::make_shared<juce::SharedResourcePointer<FontBank>>();
}

void releaseFontBank (FontBankHolder& holder)
{
    // The holder is left empty, so releasing it twice does nothing more.
    holder.reset();
}

juce::Font condensedFont (float height)
{
    return fontFromBank (FontBank::barlowCondensedBold, height * 1.12f);
}
juce::Font condensedFontExact (float height)
{
    return fontFromBank (FontBank::barlowCondensedBold, height);
}
juce::Font semiBoldFont (float height)
{
    return fontFromBank (FontBank::barlowSemiBold, height * 1.06f);
}
juce::Font monoFont (float height)
{
    return fontFromBank (FontBank::shareTechMono, height);
}
