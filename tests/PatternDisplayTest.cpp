// The style display of a real window: its arrows, the FEELS button and the style name's font.

#include "ui/look/FontBank.h"
#include "ui/widgets/PatternDisplay.h"

#include "tests/EditorRig.h"
#include "tests/WidgetTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
using testing_helpers::EditorRig;
using Wrapper = juce::AudioProcessor::WrapperType;

// The expected width is measured from the font: the text width of FEELS at 9.5 with its extra
// kerning, plus 24 px. Kerning and padding must match what the display uses, or every expected
// position below is off.
float feelsWidth()
{
    return condensedFont (9.5f).withExtraKerningFactor (0.08f).getStringWidthFloat ("FEELS") + 24.0f;
}

void press (PatternDisplay& display, juce::Point<int> at)
{
    display.mouseDown (widgettest::mouse (display, at.toFloat(), widgettest::left, 1, at.toFloat()));
}

TEST (PatternDisplay, FeelsButtonSitsLeftOfTheRightArrow)
{
    PatternDisplay display;
    const float fw = feelsWidth();
    // From 100 px on it keeps 10 px from the right arrow; narrower, it keeps its width and
    // moves left into the display.
    const std::pair<int, float> cases[] = { { 640, 590.0f - fw }, { 300, 250.0f - fw }, { 100, 50.0f - fw },
                                            { 80, 50.0f - fw },   { 60, 50.0f - fw },   { 20, 30.0f - fw } };
    // Each expected left edge is a right edge minus the button's width. At 640 px the right edge
    // is 640 - 50 = 590; it stays at 50 for widths 100, 80 and 60, and is 30 at width 20.
    for (const auto& [width, x] : cases)
    {
        display.setSize (width, 61);
        const auto r = display.getFeelsButtonBounds();
        EXPECT_EQ (r, juce::Rectangle<int> ((int) std::lround (x), 13, (int) std::lround (fw), 18)) << width;
    }
}

TEST (PatternDisplay, ArrowsStepWithoutFeelsAndFeelsNeedsItsCallback)
{
    EditorRig rig (Wrapper::wrapperType_VST3);
    auto& display = rig.get<PatternDisplay> ("patternDisplay");
    auto& style = rig.get<juce::ComboBox> ("styleSelector");
    ASSERT_TRUE (display.onFeels); // the window's feels menu
    display.onFeels = nullptr;      // without a callback FEELS does nothing
    // Starting on entry 1 leaves room for one step left to 0; the two steps right then end on 2.
    style.setSelectedItemIndex (1, juce::sendNotificationSync);

    const int w = display.getWidth(), h = display.getHeight();
    press (display, { 5, h / 2 });
    EXPECT_EQ (style.getSelectedItemIndex(), 0);
    press (display, { w - 5, h / 2 });
    press (display, { w - 5, h / 2 });
    EXPECT_EQ (style.getSelectedItemIndex(), 2);

    const auto feels = display.getFeelsButtonBounds().getCentre();
    press (display, feels);
    EXPECT_FALSE (display.feelsPressed);

    int opened = 0;
    display.onFeels = [&opened] { ++opened; };
    press (display, { w / 2, h / 2 }); // the well, not the button
    EXPECT_EQ (opened, 0);
    press (display, feels);
    EXPECT_EQ (opened, 1);
    // press() calls mouseDown alone, so the button stays pressed until setFeelsPressed (false)
    // releases it.
    EXPECT_TRUE (display.feelsPressed);
    display.setFeelsPressed (false);
    EXPECT_EQ (style.getSelectedItemIndex(), 2);
}

TEST (PatternDisplay, LongStyleNamesShrinkToSeventeenAtLeast)
{
    PatternDisplay display;
    display.setTexts ("2-STEP", "");
    EXPECT_EQ (display.styleNameFont (300.0f).getHeight(), 26.0f);
    display.setTexts ("BROKEN / BREAKBEAT", "");
    // With 1000 px to spare this measures the name at the full height of 26. Allowing 80 % of that
    // width must give 26 x 0.8 = 20.8, still above the floor of 17.
    const float wide = display.styleNameFont (1000.0f).getStringWidthFloat ("BROKEN / BREAKBEAT");
    EXPECT_NEAR (display.styleNameFont (wide * 0.8f).getHeight(), 26.0f * 0.8f, 1.0e-3f);
    EXPECT_EQ (display.styleNameFont (10.0f).getHeight(), 17.0f);
}
} // namespace
