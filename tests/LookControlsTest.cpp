/*
 * Checks how PindrelLookAndFeel colours, sizes and draws JUCE controls, in two ways: by asking it
 * for colours, fonts and labels, and by reading pixels back from images it has drawn. Tests that
 * need a look create their own, so nothing carries over from one test to the next. Buttons and LED
 * labels are painted through snapshot, which attaches the look just for the paint. The slider and
 * combo box tests attach it themselves, because they call a drawing method directly or inspect a
 * child the look has set up.
 */
#include <gtest/gtest.h>

#include "LookTestHelpers.h"
#include "ui/look/Palette.h"
#include "ui/look/PindrelLookAndFeel.h"

using looktest::inkBounds;
using looktest::paint;

namespace
{
// A component using the look, painted whole into an image.
template <typename T>
juce::Image snapshot (PindrelLookAndFeel& lnf, T& component)
{
    // The look is attached only while painting, so the component does not stay bound to an object
    // it does not own. A test can change the component and take another snapshot, since each call
    // attaches the look afresh.
    component.setLookAndFeel (&lnf);
    auto image = component.createComponentSnapshot (component.getLocalBounds());
    component.setLookAndFeel (nullptr);
    return image;
}
} // namespace

TEST (LookControls, ColourTableOverridesTheScheme)
{
    PindrelLookAndFeel lnf;
    // A plain V4 look built from the same scheme is the baseline: a colour that differs between
    // the two comes from the look's own table.
    const juce::LookAndFeel_V4 schemeOnly (lnf.getCurrentColourScheme());

    struct Case
    {
        int id;
        juce::uint32 argb;
    };
    // Values are ARGB with alpha first, so 0x4cb8f53c is the lime b8f53c at alpha 76 of 255, about
    // 30%, and 0x00000000 draws nothing.
    const Case overridden[] = {
        { juce::ComboBox::backgroundColourId, 0xff0e1011 },       { juce::PopupMenu::highlightedBackgroundColourId, 0x4cb8f53c },
        { juce::TextButton::buttonColourId, 0xff2c3135 },         { juce::TextButton::buttonOnColourId, 0xffb8f53c },
        { juce::TooltipWindow::backgroundColourId, 0xff2a2f33 },  { juce::TextEditor::highlightColourId, 0x59b8f53c },
        { juce::TextEditor::focusedOutlineColourId, 0x99b8f53c }, { juce::Slider::textBoxBackgroundColourId, 0x00000000 },
        { juce::Slider::textBoxOutlineColourId, 0x00000000 },     { juce::ScrollBar::thumbColourId, 0xff363c41 },
    };

    for (const auto& c : overridden)
    {
        // The scheme alone must give another colour; otherwise the next check would pass even with
        // the entry missing from the table.
        EXPECT_NE (schemeOnly.findColour (c.id).getARGB(), c.argb) << std::hex << c.id;
        EXPECT_EQ (lnf.findColour (c.id).getARGB(), c.argb) << std::hex << c.id;
    }

    // IDs outside the table keep what the scheme gave them.
    for (const int id : { (int) juce::Slider::textBoxHighlightColourId, (int) juce::ProgressBar::foregroundColourId,
                          (int) juce::PopupMenu::headerTextColourId })
        EXPECT_EQ (lnf.findColour (id), schemeOnly.findColour (id)) << std::hex << id;

    EXPECT_EQ (lnf.getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::outline).getARGB(), 0xff0a0b0cu);
    EXPECT_EQ (lnf.getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::highlightedText).getARGB(),
               0xff000000u);
}

TEST (LookControls, LitKeyRule)
{
    struct Case
    {
        const char* name;
        bool toggled;
        juce::uint32 on, off;
        bool lit;
        juce::uint32 colour;
    };
    // A toggled key is lit whatever its on colour: dark 303030 turns into the standard lime, while
    // pink is kept. An untoggled key is lit only when its off colour is bright and not fully
    // transparent. The greys bracket the limit: 0x72 is 114 / 255 = 0.447 and stays unlit, 0x74 is
    // 116 / 255 = 0.455 and lights. Alpha survives, as half white shows.
    const Case cases[] = {
        { "default off", false, 0xffb8f53c, 0xff2c3135, false, 0 },
        { "default on: lime", true, 0xffb8f53c, 0xff2c3135, true, 0xffb9f542 },
        { "on in a dark colour", true, 0xff303030, 0xff2c3135, true, 0xffb9f542 },
        { "on in pink", true, 0xffff5ca8, 0xff2c3135, true, 0xffff5ca8 },
        { "off in pink", false, 0xffb8f53c, 0xffff5ca8, true, 0xffff5ca8 },
        { "off in lime", false, 0xffb8f53c, 0xffb8f53c, true, 0xffb9f542 },
        { "off, transparent", false, 0xffb8f53c, 0x00ffffff, false, 0 },
        { "off, half white", false, 0xffb8f53c, 0x80ffffff, true, 0x80ffffff },
        { "off, just under 0.45", false, 0xffb8f53c, 0xff727272, false, 0 },
        { "off, just over 0.45", false, 0xffb8f53c, 0xff747474, true, 0xff747474 },
    };

    for (const auto& c : cases)
    {
        juce::TextButton button;
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (c.on));
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (c.off));
        button.setToggleState (c.toggled, juce::dontSendNotification);

        juce::Colour colour;
        EXPECT_EQ (PindrelLookAndFeel::keyFillColour (button, colour), c.lit) << c.name;
        // The colour is compared only for lit keys, so the 0 in the unlit rows is a filler and not
        // an expected result.
        if (c.lit)
        {
            EXPECT_EQ (colour.getARGB(), c.colour) << c.name;
        }
    }
}

TEST (LookControls, ButtonFontFollowsWidthHeightAndFontSize)
{
    PindrelLookAndFeel lnf;
    struct Case
    {
        int w, h;
        double fontSize;
        float height, kerning;
    };
    // Widths 39 and 40 sit on either side of a step: the narrower key gets 10 although it is
    // taller than the next one. From 40 up the height counts, 24 giving 10.8 and 40 giving 12.5.
    // The last row sets its own size, which replaces the automatic one and brings tighter kerning.
    const Case cases[] = {
        { 39, 30, 0, 10.0f * 1.12f, 0.08f },
        { 40, 24, 0, 10.8f * 1.12f, 0.08f },
        { 40, 40, 0, 12.5f * 1.12f, 0.08f },
        { 30, 20, 11, 11.0f * 1.12f, 0.06f },
    };

    for (const auto& c : cases)
    {
        juce::TextButton button;
        button.setSize (c.w, c.h);
        // Zero leaves the property unset, so those rows exercise the automatic size.
        if (c.fontSize > 0)
            button.getProperties().set (LookProperty::fontSize, c.fontSize);

        const auto font = lnf.getTextButtonFont (button, c.h);
        EXPECT_NEAR (font.getHeight(), c.height, 1.0e-4f) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), c.kerning);
        EXPECT_EQ (font.getTypefacePtr()->getName(), "Barlow Condensed");
    }
}

TEST (LookControls, FalsePropertiesActAsAbsent)
{
    PindrelLookAndFeel lnf;
    juce::TextButton plain ("Go"), marked ("Go");
    plain.setSize (80, 28);
    marked.setSize (80, 28);

    // The keys exist but hold false, including those that otherwise carry a number, so a lookup
    // that tested only for presence would draw the marked button differently.
    for (const auto* key : { LookProperty::lcdkey, LookProperty::ledstrip, LookProperty::chevron, LookProperty::left,
                             LookProperty::icon, LookProperty::lead, LookProperty::ledLevel, LookProperty::fontSize })
        marked.getProperties().set (key, false);

    const auto a = snapshot (lnf, plain), b = snapshot (lnf, marked);
    EXPECT_TRUE (looktest::identical (a, b));
    // Two blank images would also be identical, so this makes sure that something was drawn.
    EXPECT_FALSE (inkBounds (a).isEmpty()); // the unlit key cap
}

TEST (LookControls, TransparentUnlitButtonHasNoBody)
{
    PindrelLookAndFeel lnf;
    juce::TextButton button;
    button.setSize (80, 28);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    EXPECT_TRUE (inkBounds (snapshot (lnf, button)).isEmpty());

    // The text still draws without a body, which shows that the empty image above was not a
    // failure to paint.
    button.setButtonText ("Clear");
    EXPECT_FALSE (inkBounds (snapshot (lnf, button)).isEmpty());
}

TEST (LookControls, ToggledKeyIsLitLime)
{
    PindrelLookAndFeel lnf;
    juce::TextButton button;
    button.setSize (80, 28);

    // The button has no text, so this pixel shows the key's body alone.
    const auto off = snapshot (lnf, button).getPixelAt (40, 20);
    button.setToggleState (true, juce::dontSendNotification);
    const auto on = snapshot (lnf, button).getPixelAt (40, 20);

    EXPECT_LT (off.getPerceivedBrightness(), 0.35f);
    EXPECT_GT (on.getGreen(), 200);
    // The lit lime b9f542 has green 245 and blue 66, a gap of 179, so a margin of 100 leaves room
    // for shading while still ruling out white or grey.
    EXPECT_GT ((int) on.getGreen(), (int) on.getBlue() + 100);
}

TEST (LookControls, SliderTextBoxIsAnLedReadout)
{
    PindrelLookAndFeel lnf;
    juce::Slider slider;
    // createSliderTextBox hands ownership of the label to its caller, here the unique_ptr.
    std::unique_ptr<juce::Label> box (lnf.createSliderTextBox (slider));

    EXPECT_TRUE ((bool) box->getProperties()[LookProperty::led]);
    EXPECT_NEAR (box->getFont().getHeight(), valueTextHeight * 1.12f, 1.0e-4f); // capitals of 7 px or more
    EXPECT_FLOAT_EQ (box->getFont().getExtraKerningFactor(), 0.04f);
    EXPECT_EQ (box->findColour (juce::Label::textColourId), Palette::ledLime);
    EXPECT_EQ (box->findColour (juce::Label::backgroundColourId).getAlpha(), 0);
    EXPECT_EQ (box->findColour (juce::Label::outlineColourId).getAlpha(), 0);
}

TEST (LookControls, LedPanelWidthFollowsTextBetweenFortyAndLabelWidth)
{
    PindrelLookAndFeel lnf;
    const auto font = condensedFont (10.5f);

    struct Case
    {
        int width;
        const char* text;
        float expected;
    };
    // The panel is the text width plus 14, at least 40, and the label's width wins over that
    // minimum, so a 30 px label gets 30. The long text is measured with the label's own font
    // rather than given as a fixed number.
    const Case cases[] = {
        { 100, "1", 40.0f }, // short text: at least 40
        { 30, "1", 30.0f },  // never wider than the label
        { 200, "-12.5 dB REDUCTION", font.getStringWidthFloat ("-12.5 dB REDUCTION") + 14.0f },
    };

    for (const auto& c : cases)
    {
        juce::Label label ({}, c.text);
        label.setFont (font);
        label.getProperties().set (LookProperty::led, true);
        label.setSize (c.width, 20);
        const auto image = snapshot (lnf, label);

        // The well's dark row under the top edge spans the panel.
        int x0 = -1, x1 = -1;
        // Keeps the first and last nearly opaque pixels of the row; both are inclusive, hence the
        // + 1 in the width below.
        for (int x = 0; x < c.width; ++x)
            if (image.getPixelAt (x, 1).getAlpha() > 200)
            {
                if (x0 < 0)
                    x0 = x;
                x1 = x;
            }

        // With no opaque pixel both ends stay at -1 and would pass for a panel 1 px wide, so the
        // test stops here.
        ASSERT_GE (x0, 0) << c.width;
        EXPECT_NEAR ((float) (x1 - x0 + 1), c.expected, 2.5f) << c.width << " " << c.text;
        // For the 100 px label a 40 px panel covers x 30 to 69, and (30 + 69 + 1) / 2 = 50 is the
        // label's middle.
        EXPECT_NEAR ((float) (x0 + x1 + 1) / 2.0f, (float) c.width / 2.0f, 1.0f) << "centred";
    }
}

TEST (LookControls, DefaultFontLabelsTakeCondensedFont)
{
    PindrelLookAndFeel lnf;
    juce::Label defaultFont, ownFont;
    // An explicitly set font must come back unchanged; only a label still on the default font is
    // given the condensed one.
    ownFont.setFont (monoFont (10.0f));

    const auto substituted = lnf.getLabelFont (defaultFont);
    EXPECT_EQ (substituted.getTypefacePtr()->getName(), "Barlow Condensed");
    EXPECT_NEAR (substituted.getHeight(), 12.0f * 1.12f, 1.0e-4f);
    EXPECT_EQ (lnf.getLabelFont (ownFont), ownFont.getFont());
}

TEST (LookControls, HorizontalSliderFillsUpToItsThumb)
{
    PindrelLookAndFeel lnf;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    // The drawing method is called directly, but colours looked up on the slider resolve through
    // its attached look.
    slider.setLookAndFeel (&lnf);
    const auto track = lnf.findColour (juce::Slider::trackColourId);

    const auto image = paint (120, 30, [&] (juce::Graphics& g) {
        lnf.drawLinearSlider (g, 10, 0, 100, 30, 10.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);
    });

    // At the left end the 3 px fill lies under the thumb (x 7..13); the track follows.
    EXPECT_EQ (image.getPixelAt (60, 15), lnf.findColour (juce::Slider::backgroundColourId));
    // One pixel past the thumb's right edge, where a fill running too far would first show.
    EXPECT_NE (image.getPixelAt (14, 15), track);

    const auto filled = paint (120, 30, [&] (juce::Graphics& g) {
        // With the thumb at 80 the fill runs from 10 to 80, so x = 40 lies well inside it.
        lnf.drawLinearSlider (g, 10, 0, 100, 30, 80.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);
    });
    EXPECT_EQ (filled.getPixelAt (40, 15), track);
    slider.setLookAndFeel (nullptr);
}

TEST (LookControls, ComboBoxShowsNoArrowAndCentresItsText)
{
    PindrelLookAndFeel lnf;
    juce::ComboBox box;
    box.setLookAndFeel (&lnf);
    box.addItemList ({ "2-Step" }, 1);
    box.setJustificationType (juce::Justification::centredLeft);
    box.setBounds (0, 0, 140, 26);

    juce::Label* label = nullptr;
    // ComboBox replaces its label when the look changes, so the search has to come after
    // setLookAndFeel and the look must stay attached while the label is inspected.
    for (auto* child : box.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            label = l;

    ASSERT_NE (label, nullptr);
    // The box asked for centredLeft, so centred here shows that the look overrides the box's own
    // setting.
    EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
    // The label fills the 140 x 26 box less 1 px on each side. JUCE's V4 layout would keep 30 px
    // for the arrow and make it 110 wide.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (1, 1, 138, 24));
    EXPECT_NEAR (label->getFont().getHeight(), 11.0f * 1.12f, 1.0e-4f);

    // Where the framework draws its arrow there is only the dark well.
    const auto image = box.createComponentSnapshot (box.getLocalBounds());
    // The short centred text stays clear of this area, so a bright pixel here would belong to an
    // arrow. ASSERT ends the test at the first one instead of reporting hundreds.
    for (int y = 4; y < 22; ++y)
        for (int x = 110; x < 130; ++x)
            ASSERT_LT (image.getPixelAt (x, y).getPerceivedBrightness(), 0.12f) << x << "," << y;

    box.setLookAndFeel (nullptr);
}
