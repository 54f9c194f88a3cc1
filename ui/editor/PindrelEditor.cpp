#include "ui/editor/PindrelEditor.h"

#include "engine/PindrelProcessor.h"

PindrelEditor::PindrelEditor (PindrelProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setSize (960, 600);
}

PindrelEditor::~PindrelEditor() = default;

// The processor is built below the window; its editor factory lives with the window.
juce::AudioProcessorEditor* PindrelProcessor::createEditor()
{
    return new PindrelEditor (*this);
}

void PindrelEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff15171a));
    g.setColour (juce::Colours::white);
    g.setFont (28.0f);
    g.drawFittedText ("Pindrel", getLocalBounds(), juce::Justification::centred, 1);
}
