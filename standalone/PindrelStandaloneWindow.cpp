#include "standalone/PindrelStandaloneWindow.h"

#include "standalone/NativeWindowBackground.h"

PindrelStandaloneWindow::PindrelStandaloneWindow (juce::PropertySet* settings)
    : juce::StandaloneFilterWindow ("Pindrel",
                                    juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                    settings, false, {}, nullptr, {}, false)
{
    // The base made its peer while this class was not yet constructed.
    lastContent = getContentComponent();
    applyNativeBackground();
}

void PindrelStandaloneWindow::addToDesktop (int windowStyleFlags, void* nativeWindowToAttachTo)
{
    juce::StandaloneFilterWindow::addToDesktop (windowStyleFlags, nativeWindowToAttachTo);
    applyNativeBackground();
}

void PindrelStandaloneWindow::resized()
{
    juce::StandaloneFilterWindow::resized();
    keepWithinDisplay();
}

void PindrelStandaloneWindow::colourChanged()
{
    juce::StandaloneFilterWindow::colourChanged();
    applyNativeBackground();
}

void PindrelStandaloneWindow::lookAndFeelChanged()
{
    juce::StandaloneFilterWindow::lookAndFeelChanged();
    applyNativeBackground();
}

void PindrelStandaloneWindow::childrenChanged()
{
    juce::StandaloneFilterWindow::childrenChanged();
    auto* content = getContentComponent();
    if (content == nullptr || content == lastContent)
        return;
    lastContent = content;
    // Posted, so it comes once the framework has finished putting the new editor in.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<PindrelStandaloneWindow> (this)] {
        if (safe != nullptr)
            safe->sendLookAndFeelChange();
    });
}

// The editor's constrainer has the last word: a window as small as the display would make the
// editor smaller than its minimum is left at the editor's minimum.
void PindrelStandaloneWindow::keepWithinDisplay()
{
    if (fitting || ! isOnDesktop() || isFullScreen() || isMinimised())
        return;
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    if (display == nullptr)
        return;

    const auto area = display->userArea;
    const auto current = getBounds();
    auto wanted = current.withSize (juce::jmin (current.getWidth(), area.getWidth()), juce::jmin (current.getHeight(), area.getHeight()));
    if (wanted == current)
        return;
    if (auto* limits = getConstrainer())
        limits->checkBounds (wanted, current, area, false, false, true, true);
    if (wanted.getWidth() < current.getWidth() || wanted.getHeight() < current.getHeight())
    {
        const juce::ScopedValueSetter<bool> once (fitting, true);
        setBounds (wanted);
    }
}

void PindrelStandaloneWindow::applyNativeBackground()
{
    if (auto* peer = getPeer())
        pn::setNativeWindowBackground (*peer, getBackgroundColour());
}
