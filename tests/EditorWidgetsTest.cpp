#include "ui/widgets/MacroFader.h"
#include "ui/widgets/RightClickButton.h"

#include <gtest/gtest.h>

namespace
{
juce::MouseEvent press (juce::Component& c, juce::ModifierKeys mods, juce::Point<float> at = { 5.0f, 5.0f })
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &c, &c, now,
                             { 5.0f, 5.0f }, now, 1, at.x != 5.0f);
}
} // namespace

TEST (EditorWidgets, RightClickButtonReportsRightClicksAndNeverPresses)
{
    RightClickButton button ("GENERATE");
    button.setBounds (0, 0, 100, 30);
    button.setVisible (true);
    button.setTriggeredOnMouseDown (true); // a press that got through would click at once
    int rightClicks = 0, clicks = 0;
    button.onClick = [&] { ++clicks; };

    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    button.mouseDown (press (button, right)); // without a callback: nothing at all
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);

    button.onRightClick = [&] { ++rightClicks; };
    button.mouseDown (press (button, right));
    button.mouseDrag (press (button, right, { 20.0f, 5.0f }));
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);
    button.mouseUp (press (button, right, { 20.0f, 5.0f }));
    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (clicks, 0);

    // The left button is the framework's: a press shows the button down and clicks it.
    button.mouseDown (press (button, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ (button.getState(), juce::Button::buttonDown);
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (rightClicks, 1);
}

TEST (EditorWidgets, MacroFaderPlacesItsKnobAndPanel)
{
    struct Case
    {
        int w, h, maxKnob;
        juce::Rectangle<int> knob, panel;
    };
    const Case cases[] = {
        { 112, 130, 76, { 18, 9, 76, 76 }, { 4, 100, 104, 30 } }, // centre line 47
        { 112, 130, 94, { 9, 0, 94, 94 }, { 4, 100, 104, 30 } },  // OUTPUT: centre line at half the knob
        { 60, 130, 76, { 0, 17, 60, 60 }, { 0, 100, 60, 30 } },   // narrow: knob and panel shrink to the width
        { 112, 20, 76, { 56, 0, 0, 0 }, { 4, -5, 104, 30 } },     // lower than the readout: no knob, never a negative one
    };
    for (const auto& c : cases)
    {
        MacroFader fader;
        fader.maxKnobSize = c.maxKnob;
        fader.setBounds (0, 0, c.w, c.h);
        EXPECT_EQ (fader.slider.getBounds(), c.knob) << c.w << "x" << c.h;
        EXPECT_EQ (fader.panelBounds(), c.panel) << c.w << "x" << c.h;
    }
}
