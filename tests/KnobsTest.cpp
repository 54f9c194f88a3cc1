// The window's large faders as the editor binds them, and a knob unit's lifetime.

#include "ui/widgets/KnobUnit.h"

#include "tests/EditorRig.h"
#include "tests/TestHelpers.h"

#include <gtest/gtest.h>

#include <map>

using namespace testing_helpers;

TEST (Knobs, AFaderCoversItsRangeIn200PixelsAndFollowsTheHost)
{
    EditorRig rig (juce::AudioProcessor::wrapperType_VST3);
    GestureCounter counter;
    rig.processor->addListener (&counter);
    auto& slider = rig.get<MacroFader> ("macroFaders[0]").slider;
    auto& swing = rig.parameter ("swing");
    EXPECT_TRUE (rig.follows (slider, "swing")); // host automation moves the knob

    swing.setValueNotifyingHost (0.0f);
    ASSERT_EQ (slider.getValue(), 50.0);
    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    slider.mouseDown (mouseEvent (slider, centre, centre, 1));
    slider.mouseDrag (mouseEvent (slider, centre.translated (0.0f, -100.0f), centre, 1));
    EXPECT_FLOAT_EQ (swing.convertFrom0to1 (swing.getValue()), 62.5f); // half the drag, half the range
    slider.mouseDrag (mouseEvent (slider, centre.translated (0.0f, -200.0f), centre, 1));
    slider.mouseUp (mouseEvent (slider, centre.translated (0.0f, -200.0f), centre, 1));
    EXPECT_EQ (swing.getValue(), 1.0f);
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), swing.getCurrentValueAsText()); // the readout's text

    const int index = swing.getParameterIndex();
    EXPECT_EQ (counter.begins, (std::map<int, int> { { index, 1 } }));
    EXPECT_EQ (counter.ends, (std::map<int, int> { { index, 1 } }));
    rig.processor->removeListener (&counter);
}

// The attachment goes before the slider it listens to, and a held knob lets go first. (With the
// order turned round, the sanitizer build reports the slider's memory used after it was freed.)
TEST (Knobs, AKnobUnitDestroyedWhileBoundAndHeldLeavesNothingBehind)
{
    PindrelProcessor processor;
    GestureCounter counter;
    processor.addListener (&counter);
    auto& glue = *processor.parameters.getParameter ("bus_glue");
    {
        KnobUnit knob;
        knob.slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.slider.setBounds (0, 0, 80, 80);
        knob.attachment = std::make_unique<juce::SliderParameterAttachment> (glue, knob.slider, nullptr);
        const juce::Point<float> centre (40.0f, 40.0f);
        knob.slider.mouseDown (mouseEvent (knob.slider, centre, centre, 1));
        knob.slider.mouseDrag (mouseEvent (knob.slider, centre.translated (0.0f, -40.0f), centre, 1));
        ASSERT_GT (glue.getValue(), 0.0f);
    }
    EXPECT_EQ (counter.begins.size(), 1u);
    EXPECT_EQ (counter.begins, counter.ends);

    glue.setValueNotifyingHost (0.25f); // reaches no listener of the knob
    EXPECT_EQ (glue.getValue(), 0.25f);
    processor.removeListener (&counter);
}
