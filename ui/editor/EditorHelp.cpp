// The settings the window keeps, the first-run tips and the notice of a newer version.

#include "ui/editor/PindrelEditor.h"

#include "ui/editor/OpenExternal.h"
#include "ui/editor/SettingsFile.h"
#include "ui/editor/UpdateAddresses.h"

namespace
{
using SafeEditor = juce::Component::SafePointer<PindrelEditor>;
}

// The choice is stored as a number, 1.0 for on and 0.0 for off, and applied in the same click.
void PindrelEditor::onTooltipsToggled()
{
    const bool on = tooltipsToggle.getToggleState();
    pn::writeSetting ("tooltips", on ? 1.0 : 0.0);
    setTooltipsEnabled (on);
}

//==============================================================================
void PindrelEditor::showTips()
{
    // An overlay still open is destroyed before its successor is built, so the editor never holds
    // two. A closeTipsAsync still queued for the old one then finds its SafePointer null and
    // leaves the new one alone.
    tipsOverlay.reset();
    tipsOverlay = std::make_unique<TipsOverlay>();
    auto& overlay = *tipsOverlay;
    overlay.setComponentID ("tipsOverlay");

    // Each tip gets a function instead of a rectangle, so its area is worked out when asked for
    // and follows a layout that changed after the tips opened.
    const auto target = [this] (int tip) { return [this, tip] { return tipTargetArea (tip); }; };
    overlay.tips = {
        { "MAKE A GROOVE", "Press GENERATE (or G) for a fresh groove. Keep going until one grabs you.", target (0), 0 },
        { "START FROM A FEEL",
          "Click FEELS for a ready-made starting point in each style. The knobs underneath shape it from there.", target (1), 0 },
        { "CHANGE ONE ROW",
          "Press F on a row to focus it: Generate and the knobs then change only that row. F again frees every row.", target (2),
          1 },
        { "TAKE IT TO YOUR DAW", "Drag a tile straight into your DAW: MIDI for your own sounds, audio for Pindrel's sound.",
          target (3), 2 },
    };
    overlay.onDone = [safe = SafeEditor (this)] {
        if (safe != nullptr)
            safe->onTipsFinished();
    };

    addAndMakeVisible (overlay);
    overlay.setBounds (getLocalBounds());
    overlay.resized(); // the bounds may not have changed, the tips have
    overlay.toFront (true);
    // JUCE expects a component to be on screen when it grabs the keyboard focus.
    if (isShowing())
        overlay.grabKeyboardFocus();
}

// The overlay goes later: this runs inside its own button's click.
void PindrelEditor::onTipsFinished()
{
    // Written here and not in showTips, so merely opening the tips does not mark them as done.
    pn::writeSetting ("firstRunTipsDone", 1.0);
    juce::MessageManager::callAsync ([safe = SafeEditor (this), overlay = juce::Component::SafePointer<TipsOverlay> (
                                                                    tipsOverlay.get())] { closeTipsAsync (safe, overlay); });
}

// Only the overlay that ended goes: tips shown again meanwhile stay.
void PindrelEditor::closeTipsAsync (SafeEditor editor, juce::Component::SafePointer<TipsOverlay> overlay)
{
    if (editor == nullptr || overlay == nullptr || editor->tipsOverlay.get() != overlay.getComponent())
        return;
    editor->tipsOverlay.reset();
    if (editor->isShowing())
        editor->grabKeyboardFocus();
}

// The result is in the editor's coordinates. An area that a child reports relative to itself is
// shifted by the child's position: a child at (322, 9) with a button at (10, 20) gives (332, 29).
// An unknown tip gives an empty rectangle.
juce::Rectangle<int> PindrelEditor::tipTargetArea (int tip) const
{
    switch (tip)
    {
        case 0:
            return generateButton.getBounds();
        case 1:
            return patternDisplay.getFeelsButtonBounds() + patternDisplay.getPosition();
        case 2:
            return laneRows[0]->getFocusButtonBounds() + laneRows[0]->getPosition();
        case 3:
        {
            juce::Rectangle<int> tiles;
            // Tiles without a size are skipped, and the first real one replaces the empty start
            // value: a union with an empty rectangle at (0, 0) would stretch the area to the
            // editor's corner.
            for (const auto& tile : exportTiles)
                if (tile->getWidth() > 0 && tile->getHeight() > 0)
                    tiles = tiles.isEmpty() ? tile->getBounds() : tiles.getUnion (tile->getBounds());
            return tiles;
        }
        default:
            return {};
    }
}

//==============================================================================
void PindrelEditor::followUpdateChecker()
{
    // The count is compared and not the version, so a repeated check with the same answer still
    // gets its notice.
    if (updateChecker != nullptr && updateChecker->resultCount.load() != lastSeenUpdateCount)
        showUpdateNotice();
}

void PindrelEditor::showUpdateNotice()
{
    // The count is read before the version. A result that arrives in between leaves the stored
    // count behind, and the next followUpdateChecker shows the notice again.
    lastSeenUpdateCount = updateChecker->resultCount.load();
    juce::String version;
    {
        const std::lock_guard<std::mutex> lock (updateChecker->lock);
        version = updateChecker->version;
    }
    const bool newer = pn::isNewerVersion (version, pn::productVersion);

    updateButton.setButtonText ("UPDATE TO " + version);
    updateButton.setTooltip ("A new version of Pindrel (" + version
                             + ") is available. Click here to download it from your account at "
                             + pn::updateCheckSettings().addresses.siteName + ".");
    updateButton.setVisible (newer);

    // Without a manual request only the button changes. The flag is cleared below, so one request
    // brings one status message.
    if (! manualUpdateCheck)
        return;
    manualUpdateCheck = false;
    setStatus (newer ? "Pindrel " + version + " is out. Click UPDATE TO " + version + " (bottom right) to get it."
                     : "You have the latest version of Pindrel (" + pn::productVersion + ").");
}

// The address was checked when it was read; it is checked again where it leaves the program.
void PindrelEditor::onUpdateButton()
{
    juce::String url;
    {
        const std::lock_guard<std::mutex> lock (updateChecker->lock);
        url = updateChecker->url;
    }
    pn::openExternal (pn::siteAddressOrAccountPage (url, pn::updateCheckSettings()));
}
