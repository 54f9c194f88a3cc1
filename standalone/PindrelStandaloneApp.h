#pragma once

#include "standalone/PindrelStandaloneWindow.h"
#include "standalone/QuitSignals.h"
#include "standalone/SingleInstance.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The standalone program: the framework's standalone window and plug-in holder around the
// processor, one running copy per user, its settings in ~/.config/Pindrel/Pindrel.settings, and
// every way of quitting (close button, SIGTERM, SIGINT) saving the state first.
class PindrelStandaloneApp : public juce::JUCEApplication
{
public:
    PindrelStandaloneApp();
    // The main window goes before the application properties (member order).
    ~PindrelStandaloneApp() override = default;

    const juce::String getApplicationName() override { return "Pindrel"; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    // The framework's check cannot tell the running copy (see SingleInstance); ours does the job.
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    // The quit request again on the running application, 100 ms after modal components were closed.
    static void retryQuit();

    static constexpr int maxQuitRetries = 20;

private:
    bool openSettings();
    void placeAndShow (bool positionSaved);

    juce::ApplicationProperties appProperties;
    // Used instead of the file when a broken one could not be moved aside: nothing is read or kept.
    std::unique_ptr<juce::PropertySet> settingsInMemory;
    std::unique_ptr<pn::QuitSignals> quitSignals;
    std::unique_ptr<pn::SingleInstance> instance;
    std::unique_ptr<PindrelStandaloneWindow> mainWindow;
    int quitRetries = 0;
};
