/*
 * Checks which typefaces the look uses, which characters they carry and how long the shared font
 * bank lives. The tests take a bank with acquireFontBank or indirectly through PindrelLookAndFeel,
 * then compare typeface names, or typeface pointers where it matters whether the bank was kept or
 * rebuilt. The last test changes the process-wide default look-and-feel and has to put it back,
 * since other tests would otherwise see its fonts.
 */
#include <gtest/gtest.h>

#include "ui/look/FontBank.h"
#include "ui/look/PindrelLookAndFeel.h"

namespace
{
// A drawn character has its own outline: not empty, and not the face's
// "missing glyph" box (what a private-use code point gives).
bool faceDrawsCharacter (juce::Typeface& face, juce::juce_wchar c)
{
    // The character and a private-use code point are both looked up in the same face, so the
    // second gives that face's own missing-glyph outline to compare with.
    juce::Array<int> glyphs, missingGlyphs;
    juce::Array<float> offsets, missingOffsets;
    face.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
    face.getGlyphPositions (juce::String::charToString ((juce::juce_wchar) 0xe000), missingGlyphs, missingOffsets);

    juce::Path outline, missing;
    face.getOutlineForGlyph (glyphs.getFirst(), outline);
    face.getOutlineForGlyph (missingGlyphs.getFirst(), missing);

    // A blank glyph counts as not drawn, so this probe also answers false for a space.
    if (outline.isEmpty())
        return false;

    // The outlines are compared by their serialised bytes, so a single differing point makes them
    // distinct.
    juce::MemoryOutputStream a, b;
    outline.writePathToStream (a);
    missing.writePathToStream (b);
    return a.getMemoryBlock() != b.getMemoryBlock();
}
} // namespace

TEST (LookFonts, FactoriesGiveTheirFaceAndHeight)
{
    struct Case
    {
        juce::Font font;
        float height;
        const char* family;
        const char* style;
    };
    // The condensed factory enlarges the requested height by 1.12 (11 gives 12.32) and the
    // semi-bold one by 1.06, while the exact and mono ones keep it.
    const Case cases[] = {
        { condensedFont (10.0f), 11.2f, "Barlow Condensed", "Bold" },
        { condensedFont (11.0f), 12.32f, "Barlow Condensed", "Bold" },
        { condensedFontExact (10.0f), 10.0f, "Barlow Condensed", "Bold" },
        { semiBoldFont (10.0f), 10.6f, "Barlow", "SemiBold" },
        { monoFont (10.0f), 10.0f, "Share Tech Mono", "Regular" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.family);
        // The scaled heights are not exact in binary, so this comparison allows a few units in the
        // last place.
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height);
        EXPECT_EQ (c.font.getTypefacePtr()->getName(), juce::String (c.family));
        EXPECT_EQ (c.font.getTypefacePtr()->getStyle(), juce::String (c.style));
    }
}

TEST (LookFonts, BankHoldsTheFiveFacesInOrder)
{
    auto bank = acquireFontBank();
    const std::pair<const char*, const char*> expected[] = { { "Barlow", "SemiBold" },
                                                             { "Barlow", "Bold" },
                                                             { "Barlow Condensed", "Bold" },
                                                             { "Big Shoulders Display", "Thin" },
                                                             { "Share Tech Mono", "Regular" } };

    // Position matters as much as presence: other code picks faces through index constants such as
    // FontBank::barlowBold, so a reordered bank would hand out the wrong face.
    for (size_t i = 0; i < 5; ++i)
    {
        auto& face = (*bank)->typefaces[i];
        // ASSERT leaves the test here, before the next lines would dereference a null face.
        ASSERT_NE (face, nullptr);
        EXPECT_EQ (face->getName(), juce::String (expected[i].first)) << i;
        EXPECT_EQ (face->getStyle(), juce::String (expected[i].second)) << i;
    }
}

// There is no fallback font: every character the look draws must be in the
// faces that draw text.
TEST (LookFonts, TextFacesCarryAsciiAndTheMiddleDot)
{
    auto bank = acquireFontBank();

    // The display face, Big Shoulders Display, is not in this list, so nothing is demanded of its
    // characters.
    for (const auto index :
         { FontBank::barlowSemiBold, FontBank::barlowBold, FontBank::barlowCondensedBold, FontBank::shareTechMono })
    {
        auto& face = *(*bank)->typefaces[(size_t) index];

        // Codes 33 to 126 are the visible ASCII characters. Space, 32, is left out because its
        // outline is empty and the probe would call it missing.
        for (juce::juce_wchar c = 33; c < 127; ++c)
            EXPECT_TRUE (faceDrawsCharacter (face, c)) << face.getName() << " lacks " << (int) c;

        EXPECT_TRUE (faceDrawsCharacter (face, middleDot[0])) << face.getName() << " lacks the middle dot";
        EXPECT_FALSE (faceDrawsCharacter (face, 0x4e00)) << "the probe must see a missing character";
    }

    // Length counts characters, not bytes. The dot takes two bytes in UTF-8, so reading them as
    // separate characters would give 2 here.
    EXPECT_EQ (middleDot.length(), 1);
    EXPECT_EQ ((int) middleDot[0], 0xb7);
}

TEST (LookFonts, BankLivesWhileHeldAndIsRebuiltAfterTheLast)
{
    // This reference keeps the first face alive to the end of the test. Without it a rebuilt face
    // could land at the same address and the last comparison would mean nothing.
    juce::Typeface::Ptr firstFace;
    {
        auto first = acquireFontBank();
        auto second = acquireFontBank();
        EXPECT_EQ (&first->get(), &second->get());
        firstFace = (*first)->typefaces[FontBank::barlowCondensedBold];

        // Releasing also clears the caller's pointer, as the next line checks, while the bank
        // itself stays until the second holder lets go.
        releaseFontBank (first);
        EXPECT_EQ (first, nullptr);
        EXPECT_EQ ((*second)->typefaces[FontBank::barlowCondensedBold], firstFace); // the other holder keeps it
        releaseFontBank (second);
    }

    // A font made earlier keeps its face after the bank is gone.
    EXPECT_EQ (firstFace->getName(), "Barlow Condensed");

    auto again = acquireFontBank();
    EXPECT_NE ((*again)->typefaces[FontBank::barlowCondensedBold], firstFace);
}

TEST (LookFonts, LookAndFeelKeepsTheBankForItsLifetime)
{
    auto one = std::make_unique<PindrelLookAndFeel>();
    auto two = std::make_unique<PindrelLookAndFeel>();
    const auto face = condensedFont (12.0f).getTypefacePtr();

    // One look-and-feel is still alive, so the bank must survive. Had it been rebuilt, the new
    // font would have a different typeface pointer from the one held in face.
    one.reset();
    EXPECT_EQ (condensedFont (12.0f).getTypefacePtr(), face);
    two.reset();
}

TEST (LookFonts, DefaultSansResolvesToBarlowCondensedOthersThroughTheFramework)
{
    PindrelLookAndFeel lnf;

    // The look-and-feel is asked directly here, without being made the default, so the framework's
    // typeface cache plays no part.
    const auto sans = lnf.getTypefaceForFont (juce::Font (12.0f));
    EXPECT_EQ (sans->getName(), "Barlow Condensed");
    EXPECT_EQ (sans->getStyle(), "Bold");

    const juce::Font serif (juce::Font::getDefaultSerifFontName(), 12.0f, juce::Font::plain);
    // The expected serif name is taken from the framework because it differs between systems.
    EXPECT_EQ (lnf.getTypefaceForFont (serif)->getName(), juce::Font::getDefaultTypefaceForFont (serif)->getName());
    EXPECT_NE (lnf.getTypefaceForFont (serif)->getName(), "Barlow Condensed");
}

// The substitution only acts through the default look-and-feel, and only once
// the framework's typeface cache forgets earlier lookups.
TEST (LookFonts, DefaultLookAndFeelSwitchesTheDefaultFont)
{
    PindrelLookAndFeel lnf;
    // The system's own face is read before the switch. If it were already Barlow Condensed the
    // test could not see a change, hence the ASSERT.
    const auto systemName = juce::Font (12.0f).getTypefacePtr()->getName();
    ASSERT_NE (systemName, "Barlow Condensed");

    setDefaultLookAndFeelAndFonts (&lnf);
    EXPECT_EQ (juce::Font (12.0f).getTypefacePtr()->getName(), "Barlow Condensed");

    // This must happen before lnf goes out of scope, so that the default does not refer to a
    // destroyed object. A new Font is made for each check because a Font remembers the typeface it
    // has resolved.
    setDefaultLookAndFeelAndFonts (nullptr);
    EXPECT_EQ (juce::Font (12.0f).getTypefacePtr()->getName(), systemName);
}
