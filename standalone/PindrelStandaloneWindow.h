#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

// The framework's standalone window as the program uses it: titled "Pindrel", minimise and close
// buttons, the "Options" button, the plug-in holder on the given settings (MIDI inputs are not
// opened on their own), placed by the framework at the saved position or centred.
//
// Beyond the framework's window it
// - keeps its size within the user area of its display: the editor allows up to 2400 x 1500 units,
//   and the window follows the editor's size whatever the window manager or a drag asked for;
// - gives its X window its background colour, so the strips a window manager adds while the window
//   grows are not white before the next paint;
// - sends itself a look-and-feel change once new content is in (after "Reset to default state"
//   the new editor installs its look, which the title bar and its buttons then take up).
class PindrelStandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    explicit PindrelStandaloneWindow (juce::PropertySet* settings);

    void addToDesktop (int windowStyleFlags, void* nativeWindowToAttachTo = nullptr) override;
    void resized() override;
    void colourChanged() override;
    void lookAndFeelChanged() override;
    void childrenChanged() override;

private:
    void keepWithinDisplay();
    void applyNativeBackground();

    juce::Component* lastContent = nullptr;
    bool fitting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PindrelStandaloneWindow)
};
