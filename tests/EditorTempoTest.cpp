// The window's tempo bar, pressed, dragged and typed into as the user does.

#include "engine/ParameterIds.h"

#include "tests/EditorRig.h"
#include "tests/X11Display.h"

#include <gtest/gtest.h>

namespace
{
using testing_helpers::EditorRig;
using testing_helpers::GestureCounter;
using testing_helpers::Pointer;
using Wrapper = juce::AudioProcessor::WrapperType;

juce::Label& valueBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return *label;
    throw std::runtime_error ("no value box");
}

float tempo (EditorRig& rig)
{
    auto& p = rig.parameter (pn::ids::tempo);
    return p.convertFrom0to1 (p.getValue());
}

// The standalone's editor shown on the desktop, the tempo bar's centre in editor units.
struct ShownTempo
{
    ShownTempo()
    {
        rig.tick();
        rig.showOnDesktop();
        shown = testing_helpers::pumpUntil ([this] { return rig.editor->isShowing(); });
        centre = pointer.centreOf (slider);
    }

    bool xErrorsIgnored = (testing_helpers::ignoreXErrors(), true); // a bare X server refuses a framed window's atoms
    EditorRig rig { Wrapper::wrapperType_Standalone };
    bool shown = false;
    juce::Slider& slider = rig.get<juce::Slider> ("tempoSlider");
    Pointer pointer { *rig.editor };
    juce::Point<float> centre;
};
} // namespace

TEST (EditorTempo, APressTypesNothingAndADragMovesTheTempoFromWhereItIs)
{
    ShownTempo t;
    ASSERT_TRUE (t.shown && t.slider.isShowing());
    ASSERT_FLOAT_EQ (tempo (t.rig), 132.0f);

    // A single click anywhere on the bar: no text box, no new tempo.
    for (const float dx : { -40.0f, 0.0f, 40.0f })
    {
        t.pointer.press (t.centre.translated (dx, 0.0f));
        EXPECT_FALSE (valueBoxOf (t.slider).isBeingEdited()) << dx;
        EXPECT_FLOAT_EQ (tempo (t.rig), 132.0f) << dx;
    }

    // 250 px of drag span the whole 70-180 range: 50 px are 22 BPM, whatever the point pressed.
    GestureCounter gestures;
    t.rig.processor->addListener (&gestures);
    const struct
    {
        float from, by, expected;
    } drags[] = { { 0.0f, 50.0f, 154.0f }, { -45.0f, -50.0f, 132.0f }, { 45.0f, -50.0f, 110.0f }, { 0.0f, -200.0f, 70.0f } };
    for (const auto& d : drags)
    {
        const auto from = t.centre.translated (d.from, 0.0f);
        t.pointer.drag (from, from.translated (d.by, 0.0f));
        EXPECT_FLOAT_EQ (tempo (t.rig), d.expected) << d.from << " by " << d.by;
        EXPECT_FALSE (valueBoxOf (t.slider).isBeingEdited());
    }
    t.rig.processor->removeListener (&gestures);
    const int index = t.rig.parameter (pn::ids::tempo).getParameterIndex();
    EXPECT_EQ (gestures.begins[index], 4);
    EXPECT_EQ (gestures.ends[index], 4);
}

TEST (EditorTempo, ADoubleClickTypesATempo)
{
    ShownTempo t;
    ASSERT_TRUE (t.shown);
    t.pointer.doubleClick (t.centre);
    auto& box = valueBoxOf (t.slider);
    ASSERT_TRUE (box.isBeingEdited());
    EXPECT_FLOAT_EQ (tempo (t.rig), 132.0f); // the double click itself resets nothing

    auto* editor = box.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText ("141", true);
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    testing_helpers::drainMessages();
    EXPECT_FALSE (box.isBeingEdited());
    EXPECT_FLOAT_EQ (tempo (t.rig), 141.0f);
    EXPECT_EQ (box.getText(), "141 BPM");
}

// An editor never put in a window (as the screenshot tool paints it) draws the bar as the window
// does: the value box is the look's, and the fill runs under the value without a box over it.
TEST (EditorTempo, TheBarIsFilledUpToTheTempoUnderItsValue)
{
    EditorRig rig (Wrapper::wrapperType_Standalone);
    rig.tick();
    auto& slider = rig.get<juce::Slider> ("tempoSlider");
    ASSERT_TRUE (slider.isVisible());
    EXPECT_TRUE ((bool) valueBoxOf (slider).getProperties()["led"]);

    const auto image = rig.editor->createComponentSnapshot (slider.getBounds(), true, 1.0f);
    const auto brightness = [&image] (int x) { return image.getPixelAt (x, 3).getBrightness(); };
    const float fill = brightness (10);
    const float empty = brightness (image.getWidth() - 10);
    EXPECT_GT (fill, empty + 0.1f);
    // At 132 BPM the fill reaches 56 % of the bar: the value's middle third is on the fill.
    for (const int x : { 36, 45, 55 })
        EXPECT_NEAR (brightness (x), fill, 0.05f) << x;
    EXPECT_NEAR (brightness (75), empty, 0.05f);
}
