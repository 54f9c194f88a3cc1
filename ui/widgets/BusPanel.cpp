/*
 * Shows the drum bus controls as three captioned rotary knobs, each tied to a plugin parameter,
 * between a painted heading and a footnote. The constructor sets up each knob from the table row
 * with the same index and ends by setting the size, which leads to resized placing them in
 * columns. After that the attachments carry values between sliders and parameters, and paint draws
 * just the two lines of text.
 */
#include "ui/widgets/BusPanel.h"

#include "engine/ParameterIds.h"
#include "ui/look/FontBank.h"
#include "ui/look/Palette.h"

juce::String busTooltipText (bool splitOutputsOn)
{
    if (splitOutputsOn)
        return "Bus is off while Split Outputs is on: each row goes to its own channel in your DAW, so add your "
               "effects there. Turn Split Outputs off to glue and drag out the loop.";
    return "Glue the groove before you drag it out. Applies effects across the entire drum kit, including low-cut "
           "filtering, glue compression and saturation. You hear it in Pindrel and it's in the Audio Loop export; "
           "stems stay clean. Click to open the Bus controls. The LED indicates when any bus effect is active.";
}

namespace
{
struct BusKnob
{
    const char* id;
    const char* caption;
    const char* tooltip;
};

// The row order decides each knob's column and component ID. The constructor indexes this table up
// to knobs.size(), so the two must grow together.
const BusKnob busKnobs[] = {
    { pn::ids::busLowCut, "LOW CUT",
      "Removes unwanted low frequencies across the entire kit, reducing rumble with a 12 dB-per-octave filter. "
      "Turn fully down to disable." },
    { pn::ids::busGlue, "GLUE",
      "Applies bus compression to bring the individual drum hits together into a more cohesive sound. Turn fully "
      "down to disable." },
    { pn::ids::busDrive, "DRIVE",
      "Adds tape-style saturation across the entire kit, introducing extra weight, warmth and grit. Turn fully "
      "down to disable." },
};
} // namespace

BusPanel::BusPanel (juce::AudioProcessorValueTreeState& parameters)
{
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        auto& k = knobs[i];
        k.slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        k.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 15);
        k.slider.setTooltip (busKnobs[i].tooltip);
        k.label.setText (busKnobs[i].caption, juce::dontSendNotification);
        k.label.setJustificationType (juce::Justification::centred);
        k.label.setFont (condensedFont (10.0f).withExtraKerningFactor (0.1f));
        k.label.setColour (juce::Label::textColourId, Palette::textSecondary);
        // If the parameter does not exist, the knob still appears but controls nothing.
        if (auto* p = parameters.getParameter (busKnobs[i].id))
            k.attachment = std::make_unique<juce::SliderParameterAttachment> (*p, k.slider, parameters.undoManager);
        // After the attachment, which sets the parameter's default as the return value.
        k.slider.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
        k.slider.setComponentID (juce::String ("knobs[") + juce::String ((int) i) + "]");
        addAndMakeVisible (k.slider);
        addAndMakeVisible (k.label);
    }
    setSize (264, 150);
}

void BusPanel::parentHierarchyChanged()
{
    // A component without its own look takes its parent's, so the panel and its knobs refresh what
    // they built from the look whenever their place in the hierarchy changes.
    sendLookAndFeelChange();
}

void BusPanel::resized()
{
    // Leaves 10 on each side and rounds down: at 264 wide a column is 244 / 3 = 81, so columns
    // start at 10, 91 and 172, with one unit spare on the right.
    const int b = (getWidth() - 20) / 3;
    for (int i = 0; i < (int) knobs.size(); ++i)
    {
        knobs[(size_t) i].label.setBounds (10 + b * i, 28, b, 14);
        knobs[(size_t) i].slider.setBounds (10 + b * i, 42, b, 82);
    }
}

void BusPanel::paint (juce::Graphics& g)
{
    g.setColour (Palette::lime);
    g.setFont (condensedFont (11.0f));
    g.drawText ("DRUM BUS", juce::Rectangle<float> (10.0f, 6.0f, 200.0f, 18.0f), juce::Justification::centredLeft);
    g.setColour (Palette::textSecondary);
    g.setFont (condensedFont (9.5f));
    g.drawText ("Glues what you hear + the Audio Loop",
                juce::Rectangle<float> (10.0f, (float) getHeight() - 22.0f, (float) getWidth() - 20.0f, 16.0f),
                juce::Justification::centredLeft);
}
