// Applying the layout, scaling, and the standalone window's limits and placement.

#include "ui/editor/PindrelEditor.h"

#include "ui/look/Palette.h"

#include <cmath>

// Applies the layout and keeps size and scale in order. resized() takes its inputs from
// layoutInputs(), has computeEditorLayout turn them into rectangles and hands these to the child
// components and to the areas kept as members. The host's scale and the window's scale are stored
// apart and reach the base class as one product through applyScale(). In the standalone,
// parentHierarchyChanged() styles the window, and applyStandaloneWindowLimits() gives it a
// constrainer and places it once. That constrainer's checkBounds() turns the editor's own size
// limits into window limits, using the current transform and the window's border.
EditorLayoutInputs PindrelEditor::layoutInputs() const
{
    EditorLayoutInputs in;
    in.width = getWidth();
    in.height = getHeight();
    in.playVisible = playButton.isVisible();
    in.tempoSliderVisible = tempoSlider.isVisible();
    in.barsPagesVisible = barsPageButtons[0].isVisible();
    in.splitOutputsVisible = splitOutputsToggle.isVisible();
    in.midiTriggerVisible = midiTriggerToggle.isVisible();
    in.bakeSwingVisible = bakeSwingToggle.isVisible();
    in.displayRows = stepGrid.displayRows;
    in.selectedRow = selectedRow;
    return in;
}

// Runs on a size change and also when selectRow() finds that another row must be expanded, so it
// has to work with unchanged bounds too. Visibility is read afresh here, so a control shown or
// hidden changes the layout at the next call.
void PindrelEditor::resized()
{
    layout = computeEditorLayout (layoutInputs());
    const auto& l = layout;

    patternDisplay.setBounds (l.patternDisplay);
    grooveBackButton.setBounds (l.grooveBackButton);
    generateButton.setBounds (l.generateButton);
    grooveForwardButton.setBounds (l.grooveForwardButton);
    playButton.setBounds (l.playButton);
    // The loops run over the components and index the layout's arrays, so the layout needs an
    // entry for every component.
    for (size_t i = 0; i < lengthButtons.size(); ++i)
        lengthButtons[i].setBounds (l.lengthButtons[i]);
    kitButton.setBounds (l.kitButton);
    heartButton.setBounds (l.heartButton);
    headerStrip = l.headerStrip;

    for (size_t j = 0; j < macroFaders.size(); ++j)
    {
        // Set before the bounds, because a size change runs the fader's own resized() at once, and
        // that needs the new knob size.
        macroFaders[j].maxKnobSize = l.macroFaderMaxKnobSize[j];
        macroFaders[j].setBounds (l.macroFaders[j]);
        macroFaders[j].resized(); // the knob size may change without the bounds
    }
    macroArea = l.macroArea;

    perfBar.setBounds (l.perfBar);
    perfBar.resized(); // its own layout runs once more, and with it onLayout

    updateButton.setBounds (l.updateButton);
    versionLabel.setBounds (l.versionLabel);
    tooltipsToggle.setBounds (l.tooltipsToggle);
    tempoSlider.setBounds (l.tempoSlider);
    helpButton.setBounds (l.helpButton);
    statusLabel.setBounds (l.statusLabel);

    for (size_t k = 0; k < exportTiles.size(); ++k)
        exportTiles[k]->setBounds (l.exportTiles[k]);
    busButton.setBounds (l.busButton);
    exportAllButton.setBounds (l.exportAllButton);
    splitOutputsToggle.setBounds (l.splitOutputsToggle);
    midiTriggerToggle.setBounds (l.midiTriggerToggle);
    bakeSwingToggle.setBounds (l.bakeSwingToggle);

    soundArea = l.soundArea;
    rowHeaderArea = l.rowHeaderArea;
    gridArea = l.gridArea;
    footerArea = l.footerArea;
    presetArea = l.presetArea;

    rerollButton.setBounds (l.rerollButton);
    lockButton.setBounds (l.lockButton);
    rowNameLabel.setBounds (l.rowNameLabel);
    sampleButton.setBounds (l.sampleButton);
    soundView.setBounds (l.soundView);
    envButton.setBounds (l.envButton);
    filterButton.setBounds (l.filterButton);
    reverseButton.setBounds (l.reverseButton);
    resetButton.setBounds (l.resetButton);
    tabConnectorArea = l.tabConnectorArea;
    knobCaptionAreas = l.knobCaptionAreas;
    for (size_t i = 0; i < soundKnobs.size(); ++i)
    {
        soundKnobs[i].label.setBounds (l.soundKnobs[i].label);
        soundKnobs[i].slider.setBounds (l.soundKnobs[i].slider);
    }
    levelKnob.label.setBounds (l.levelKnob.label);
    levelKnob.slider.setBounds (l.levelKnob.slider);
    ghostsKnob.label.setBounds (l.ghostsKnob.label);
    ghostsKnob.slider.setBounds (l.ghostsKnob.slider);

    // selectRow() compares this index with the selected row's display index to decide whether a
    // new layout is needed.
    stepGrid.expandedIndex = l.expandedIndex;
    stepGrid.expandedGap = l.expandedGap;
    stepGrid.setBounds (l.stepGrid);
    for (size_t r = 0; r < laneRows.size(); ++r)
        laneRows[r]->setBounds (l.laneRows[r]);
    velocityLane.panelWidth = l.velocityLanePanelWidth;
    velocityLane.setBounds (l.velocityLane);
    // Must come after the bounds of both the grid and the lane: the lane gets the grid's offset
    // from its own left edge. With the grid at x 300 and the lane at x 180, its columns start at
    // 120.
    refreshVelocityLane();

    addDrumTrackButton.setBounds (l.addDrumTrackButton);
    undoButton.setBounds (l.undoButton);
    redoButton.setBounds (l.redoButton);
    clearButton.setBounds (l.clearButton);
    doubleButton.setBounds (l.doubleButton);
    for (size_t i = 0; i < barsPageButtons.size(); ++i)
        barsPageButtons[i].setBounds (l.barsPageButtons[i]);
    presetBackButton.setBounds (l.presetBackButton);
    presetsButton.setBounds (l.presetsButton);
    presetForwardButton.setBounds (l.presetForwardButton);

    if (tipsOverlay != nullptr)
        tipsOverlay->setBounds (getLocalBounds());
}

// Reads the bounds of perfBar and the position of its grooveBox, so perfBar must have been laid
// out first.
void PindrelEditor::placeFillAndVaryButtons()
{
    const auto placement = placeFillAndVary (perfBar.getBounds(), perfBar.grooveBox.getX());
    fillButton.setBounds (placement.fillButton);
    varyButton.setBounds (placement.varyButton);
}

//==============================================================================
void PindrelEditor::setScaleFactor (float newScale)
{
    hostScale = newScale;
    applyScale();
}

void PindrelEditor::setWindowScale (float scale)
{
    windowScale = scale;
    applyScale();
}

// The transform goes only through the base's scale hook: the base checks on
// every resize that the transform is the one it set.
void PindrelEditor::applyScale()
{
    // The call names the base class because an unqualified one would reach the override above,
    // which calls applyScale() again without end. A window scale of 0.8 and a host scale of 1.5
    // give 1.2.
    juce::AudioProcessorEditor::setScaleFactor (windowScale * hostScale);
    applyStandaloneWindowLimits();
}

//==============================================================================
void PindrelEditor::parentHierarchyChanged()
{
    juce::AudioProcessorEditor::parentHierarchyChanged();

    // A plug-in window on the desktop (a new one when the host attaches the view again) leaves
    // the keys to the host.
    if (hostKeys != nullptr)
        hostKeys->update();

    if (! model.isStandalone())
        return;

    auto* window = dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent());
    // Without a parent the editor is its own top-level component, so there is no window to style
    // yet.
    if (window == nullptr || window == static_cast<juce::Component*> (this))
        return;

    // Posted, so that it runs after the hierarchy change still under way. The editor may be
    // deleted before the message arrives, hence the SafePointer.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<PindrelEditor> (this)] {
        if (safe != nullptr)
            safe->applyStandaloneWindowLimits();
    });

    if (! installedDefaultLookAndFeel)
    {
        // Setting mappings replaces the current ones, so these go in only when there are none. The
        // keys must match the framework's texts exactly, including case.
        if (juce::LocalisedStrings::getCurrentMappings() == nullptr)
            juce::LocalisedStrings::setCurrentMappings (
                new juce::LocalisedStrings ("language: English\n"
                                            "\"Save current state...\" = \"Save Current State...\"\n"
                                            "\"Load a saved state...\" = \"Load A Saved State...\"\n"
                                            "\"Reset to default state\" = \"Reset To Default State\"\n",
                                            false));
        setDefaultLookAndFeelAndFonts (&lookAndFeel);
        installedDefaultLookAndFeel = true;
    }

    window->setBackgroundColour (Palette::window);
    window->setTitleBarHeight (standaloneTitleBarHeight);
    window->repaint();

    // Once renamed, the button no longer matches, so running this again on a later hierarchy
    // change does nothing.
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getButtonText() == "Options")
                button->setButtonText ("OPTIONS");

    window->sendLookAndFeelChange();
}

void PindrelEditor::applyStandaloneWindowLimits()
{
    if (! model.isStandalone())
        return;

    auto* window = dynamic_cast<juce::ResizableWindow*> (getTopLevelComponent());
    if (window == nullptr || window == static_cast<juce::Component*> (this))
        return;

    // Without this test a second call would store standaloneLimits as its own previousConstrainer
    // and lose the one the window had.
    if (window->getConstrainer() != &standaloneLimits)
    {
        limitedWindow = window;
        previousConstrainer = window->getConstrainer();
        window->setConstrainer (&standaloneLimits);
    }

    if (windowPlaced)
        return;
    // Set only once a window is found, so earlier calls don't use up the placement, and set before
    // the display test, so a missing display doesn't bring a second try.
    windowPlaced = true;

    // The size is in the editor's units, before the transform: at scale 1.25 it covers 1600 by
    // 1000. The window's bounds are read afterwards to include its response.
    setSize (1280, 800);

    // Without a display (none attached, or none containing the window) the window stays put.
    const auto bounds = window->getBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds);
    if (display == nullptr)
        return;

    const auto user = display->userArea;
    const int w = bounds.getWidth(), h = bounds.getHeight();
    // Moves the window no further than needed. In a user area from 0 to 1920, a window 1280 wide
    // may start between 0 and 640, so x 900 becomes 640. One wider than the area starts at its
    // left edge and is cut to its width.
    window->setBounds (juce::jlimit (user.getX(), user.getX() + juce::jmax (0, user.getWidth() - w), bounds.getX()),
                       juce::jlimit (user.getY(), user.getY() + juce::jmax (0, user.getHeight() - h), bounds.getY()),
                       juce::jmin (w, user.getWidth()), juce::jmin (h, user.getHeight()));
}

//==============================================================================
// The framework's defaults leave every size unbounded; checkBounds supplies the real limits.
PindrelEditor::StandaloneWindowLimits::StandaloneWindowLimits() = default;

void PindrelEditor::StandaloneWindowLimits::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                                         const juce::Rectangle<int>& limits, bool isStretchingTop,
                                                         bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    // With no editor, window or editor constrainer, the proposed bounds pass unchanged.
    if (editor == nullptr)
        return;
    auto* window = editor->limitedWindow.getComponent();
    auto* editorLimits = editor->getConstrainer();
    if (window == nullptr || editorLimits == nullptr)
        return;

    const auto border = window->getContentComponentBorder();
    const auto transform = editor->getTransform();
    // Under plain scaling both terms equal the scale, so the mean is the scale itself. Reading it
    // at each check lets the limits follow a scale change.
    const double t = (std::abs (transform.mat00) + std::abs (transform.mat11)) / 2.0;

    // A minimum width of 960 at scale 1.1 becomes 1056. The maximums below are held at or above
    // the minimums, as setSizeLimits expects.
    const int minWidth = juce::jmax (0, (int) std::nearbyint (editorLimits->getMinimumWidth() * t));
    const int minHeight = juce::jmax (0, (int) std::nearbyint (editorLimits->getMinimumHeight() * t));
    const int maxWidth = juce::jmax (minWidth, (int) std::nearbyint (editorLimits->getMaximumWidth() * t));
    const int maxHeight = juce::jmax (minHeight, (int) std::nearbyint (editorLimits->getMaximumHeight() * t));

    juce::ComponentBoundsConstrainer scaled;
    scaled.setSizeLimits (minWidth, minHeight, maxWidth, maxHeight);

    // The limits apply to the content, so the border comes off both rectangles before the check
    // and goes back on after it. With a top border of 30 and no bottom border, content 800 high
    // needs a window 830 high.
    auto inner = border.subtractedFrom (bounds);
    scaled.checkBounds (inner, border.subtractedFrom (previousBounds), limits, isStretchingTop, isStretchingLeft,
                        isStretchingBottom, isStretchingRight);
    bounds = border.addedTo (inner);
}
