#include "standalone/PindrelStandaloneApp.h"

#include "standalone/StandaloneSettings.h"

#include <cstdio>

namespace
{
void tellUser (const juce::String& line)
{
    std::fprintf (stderr, "%s\n", line.toRawUTF8());
    std::fflush (stderr);
}
} // namespace

PindrelStandaloneApp::PindrelStandaloneApp()
{
    appProperties.setStorageParameters (pn::standaloneSettingsOptions());
}

void PindrelStandaloneApp::initialise (const juce::String&)
{
    // Nothing is made without a display: the framework's window would fail on the first display it
    // asks for. An unset DISPLAY counts as none (the framework would try ":0.0", which may be
    // another session's screen).
    const auto displayName = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    if (displayName.isEmpty() || juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        tellUser ("Pindrel: no display to open a window on. Set DISPLAY to an X server.");
        setApplicationReturnValue (1);
        quit();
        return;
    }

    quitSignals = std::make_unique<pn::QuitSignals> ([this] { systemRequestedQuit(); });

    instance = std::make_unique<pn::SingleInstance> (pn::SingleInstance::standardFolder(), [this] { anotherInstanceStarted ({}); });
    switch (instance->claim())
    {
        case pn::SingleInstance::Role::handedOver:
            quit();
            return;
        case pn::SingleInstance::Role::noAnswer:
            tellUser ("Pindrel: another copy of the program is running but does not answer. End it and start again.");
            setApplicationReturnValue (1);
            quit();
            return;
        case pn::SingleInstance::Role::owner:
        case pn::SingleInstance::Role::unchecked:
            break;
    }

    const bool positionSaved = openSettings();
    mainWindow = std::make_unique<PindrelStandaloneWindow> (settingsInMemory != nullptr ? settingsInMemory.get()
                                                                                         : appProperties.getUserSettings());
    placeAndShow (positionSaved);
}

// Checks the settings file before the framework reads it, and returns whether it holds a window
// position ("windowX" and "windowY" both set, not -100).
bool PindrelStandaloneApp::openSettings()
{
    bool unusable = false;
    if (const auto problem = pn::setAsideBrokenSettings (appProperties.getStorageParameters().getDefaultFile(), unusable);
        problem.isNotEmpty())
        tellUser (problem);

    if (unusable)
        settingsInMemory = std::make_unique<juce::PropertySet>();
    auto& settings = settingsInMemory != nullptr ? *settingsInMemory : *appProperties.getUserSettings();

    if (const auto setup = settings.getXmlValue ("audioSetup"); setup != nullptr && pn::audioSetupNamesNoDevice (*setup))
        settings.removeValue ("audioSetup");

    constexpr int unset = -100;
    return settings.getIntValue ("windowX", unset) != unset && settings.getIntValue ("windowY", unset) != unset;
}

// The framework places the window at its first, smaller size; the editor then sets its size and
// keeps it inside its display (posted when the editor joined the window, so it runs before this).
// Without a saved position the window is then centred, whole, on the main display; then shown.
void PindrelStandaloneApp::placeAndShow (bool positionSaved)
{
    juce::MessageManager::callAsync ([window = juce::Component::SafePointer<PindrelStandaloneWindow> (mainWindow.get()), positionSaved] {
        if (window == nullptr)
            return;
        if (! positionSaved)
            window->centreWithSize (window->getWidth(), window->getHeight());
        window->setVisible (true);
    });
}

void PindrelStandaloneApp::shutdown()
{
    if (instance != nullptr)
        instance->stopListening();

    if (mainWindow != nullptr)
    {
        auto* settings = mainWindow->pluginHolder->settings.get();
        mainWindow->pluginHolder->savePluginState();
        const auto audioSetup = pn::audioSetupInUse (mainWindow->getDeviceManager());

        // The window stores its position, the holder its device setup (none unless one was chosen).
        mainWindow = nullptr;
        if (settings != nullptr && settings->getValue ("audioSetup").isEmpty())
            settings->setValue ("audioSetup", audioSetup.get());
    }
    appProperties.saveIfNeeded();

    // The lock goes after the save: a start waiting for it then reads what was saved.
    instance = nullptr;
    quitSignals = nullptr;
}

void PindrelStandaloneApp::anotherInstanceStarted (const juce::String&)
{
    if (mainWindow == nullptr)
        return;
    if (mainWindow->isMinimised())
        mainWindow->setMinimised (false);
    mainWindow->setVisible (true);
    mainWindow->toFront (true);
}

void PindrelStandaloneApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

    // Dialogs, menus and choosers close, the top one first; the quit comes once none is left, or
    // after maxQuitRetries tries however many keep opening.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents() && quitRetries < maxQuitRetries)
    {
        ++quitRetries;
        juce::Timer::callAfterDelay (100, &PindrelStandaloneApp::retryQuit);
        return;
    }
    quit();
}

void PindrelStandaloneApp::retryQuit()
{
    if (auto* app = JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

START_JUCE_APPLICATION (PindrelStandaloneApp)
