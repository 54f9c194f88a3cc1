// What the header, pattern-bar and output buttons do.

#include "ui/editor/PindrelEditor.h"

#include "ui/widgets/BusPanel.h"

void PindrelEditor::onStyleStep (int delta)
{
    const int count = styleSelector.getNumItems();
    if (count <= 0)
        return;
    const int index = (count + styleSelector.getSelectedItemIndex() + delta % count) % count;
    styleSelector.setSelectedItemIndex (index, juce::sendNotificationSync);
}

void PindrelEditor::onLengthButton (int index)
{
    lengthSelector.setSelectedItemIndex (index, juce::sendNotificationSync);
}

void PindrelEditor::onGenerate()
{
    model.generate();
}

void PindrelEditor::onGenerateRightClick() {}

void PindrelEditor::onFill()
{
    fillLitUntil = juce::Time::getMillisecondCounter() + 180;
    if (model.fill())
        setStatus ("Fill on the last bar. Click FILL again for a different one, or right-click to remove it.");
}

void PindrelEditor::onFillRightClick() {}

void PindrelEditor::onVary()
{
    varyLitUntil = juce::Time::getMillisecondCounter() + 180;
    if (model.vary())
        setStatus ("Varied. Click VARY again for another, or right-click to go back.");
}

void PindrelEditor::onVaryRightClick() {}

void PindrelEditor::onPlay()
{
    model.setPreviewPlaying (playButton.getToggleState());
}

void PindrelEditor::onUndo()
{
    model.undo();
    refresh();
}

void PindrelEditor::onRedo()
{
    model.redo();
    refresh();
}

void PindrelEditor::onSplitOutputs()
{
    const bool on = splitOutputsToggle.getToggleState();
    model.setSplitOutputs (on);
    busButton.setTooltip (busTooltipText (on));
    if (! on)
        setStatus ("All rows play through the main output again, and the Bus is back on.");
    else if (model.midiTrigger())
        setStatus ("Each row now plays through its own output (Kick on 2, Snare on 3, and so on). Route them to channels "
                   "in your DAW.");
    else
        setStatus ("Each row now has its own output (Kick on 2, Snare on 3...). Tip: turn on MIDI Trigger to choose which "
                   "bars play by drawing notes.");
}

void PindrelEditor::onMidiTrigger()
{
    const bool on = midiTriggerToggle.getToggleState();
    model.setMidiTrigger (on);
    setStatus (on ? "Pindrel now plays only while a MIDI note is held on its track. Draw a note on every bar where you "
                    "want drums."
                  : "Pindrel plays whenever your DAW plays again.");
}

// The call-out box and its panel are owned here (not by the framework's modal
// callback) so that closing the window takes them down at once, while the
// look-and-feel and the parameters their attachments listen to still exist.
void PindrelEditor::onBus()
{
    if (busCallOut != nullptr)
    {
        busCallOut->dismiss();
        return;
    }

    if (model.splitOutputs() && ! model.isStandalone())
        setStatus ("Bus is off while Split Outputs is on. Turn Split Outputs off to glue and drag out the loop.");

    busPanel = std::make_unique<BusPanel> (model.parameters());
    busCallOut = std::make_unique<juce::CallOutBox> (*busPanel, busButton.getBounds(), this);
    busCallOut->setComponentID ("busCallOut");
    busCallOut->setVisible (true);
    busCallOut->enterModalState (
        true, juce::ModalCallbackFunction::create ([safe = juce::Component::SafePointer<PindrelEditor> (this)] (int) {
            if (safe == nullptr)
                return;
            safe->busCallOut.reset();
            safe->busPanel.reset();
        }),
        false);
}

void PindrelEditor::onHoverText (const juce::String& text)
{
    setStatus (text);
}
