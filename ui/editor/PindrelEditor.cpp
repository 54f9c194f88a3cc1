#include "ui/editor/PindrelEditor.h"

#include "ui/editor/EditorPainting.h"
#include "ui/editor/SettingsFile.h"
#include "ui/look/Palette.h"
#include "ui/widgets/AlignedImageCache.h"

namespace
{
// Every slider the mouse holds while the window closes is let go first, so
// that no attachment goes with the host's gesture still open.
void releaseDraggedSliders (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            releaseSliderDrag (*slider);
        releaseDraggedSliders (*child);
    }
}
} // namespace

PindrelEditor::PindrelEditor (PindrelProcessor& p)
    : juce::AudioProcessorEditor (EditorModel::asAudioProcessor (p)),
      model (p)
{
    // 1. The editor's own look reaches every child.
    setLookAndFeel (&lookAndFeel);
    getProperties().set (LookProperty::menuParent, true); // combo box lists open inside the window too

    // 2-3. Every control of the window.
    buildHeader();
    buildMacroFaders();
    buildPerformanceRow();
    buildSoundStrip();
    buildGridSection();
    buildBottomRows();
    // Parts a control makes with the look (slider text boxes) were made while it had no parent
    // yet: they are made again with this one, whatever window the editor goes into.
    sendLookAndFeelChange();

    // Each control keeps its last paint as an image, so that a repaint of the window blits what
    // did not change. The step grid draws its cells from images of its own and repaints a column
    // at every step of play, which a cache of the whole grid would only draw twice.
    for (auto* child : getChildren())
        if (child != &stepGrid)
            AlignedImageCache::attachTo (*child);

    // 4. TOOLTIPS as the settings file has it (on when it says nothing).
    tooltipsToggle.setToggleState (pn::readSetting ("tooltips", 1.0) != 0.0, juce::dontSendNotification);
    setTooltipsEnabled (tooltipsToggle.getToggleState());

    // 5-6. The differences between the standalone program and a host.
    applyFormDifferences();

    // 7. Model changes refresh the window while it exists; parameter changes wake its tick.
    model.addModelListener (&modelNotices);
    processor.addListener (&parameterNotices);

    // 8. Size and limits.
    setResizable (true, true);
    setResizeLimits (1280, 780, 2400, 1500);
    standaloneLimits.editor = this;
    setSize (1280, 800);

    // 9. The window size the user chose last.
    windowScale = pn::readWindowScale();
    if (windowScale != 1.0f)
        applyScale();

    // 10. A check for a newer version, unless one succeeded today.
    if (pn::todayString() != pn::readUpdateCache().date)
        updateChecker->requestCheck();

    // 11. Keys, and the mouse of every nested child for the focus rule; a plug-in form leaves
    // the keyboard with the host.
    setWantsKeyboardFocus (true);
    addMouseListener (this, true);
    addMouseListener (&statusWatch, true);
    if (model.isKnownPluginHost())
        hostKeys = std::make_unique<HostKeys> (*this);

    // 12. Deadlines start at the present, so none reads as pending.
    statusExpiry = fillLitUntil = varyLitUntil = lastRefreshActivity = model.now();
    rebuildActiveRows();
    refresh();
    selectRow (0);
    startTimer (33);

    // 13. The first-run tips, once the window is up.
    if (pn::readSetting ("firstRunTipsDone", 0.0) == 0.0)
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<PindrelEditor> (this)] {
            if (safe != nullptr)
                safe->showTips();
        });
}

PindrelEditor::~PindrelEditor()
{
    hostKeys.reset();
    releaseDraggedSliders (*this);
    removeMouseListener (&statusWatch);
    soundView.clearRowParameters(); // ends a handle drag's gestures; its callbacks reach this editor
    stopTimer();
    model.removeModelListener (&modelNotices);
    processor.removeListener (&parameterNotices);

    if (limitedWindow != nullptr && limitedWindow->getConstrainer() == &standaloneLimits)
        limitedWindow->setConstrainer (previousConstrainer);

    // Menus, dialogs and the bus call-out draw with this editor's look: they go first.
    juce::PopupMenu::dismissAllActiveMenus();
    tipsOverlay.reset();
    saveDialog.reset();
    newFolderDialog.reset();
    movePresetsDialog.reset();
    onNewFolderCreated = nullptr;
    if (busCallOut != nullptr && busCallOut->isCurrentlyModal (false))
        busCallOut->exitModalState (0);
    busCallOut.reset();
    busPanel.reset();

    if (installedDefaultLookAndFeel)
        setDefaultLookAndFeelAndFonts (nullptr);

    setLookAndFeel (nullptr);
}

//==============================================================================
double PindrelEditor::lcdPosition() const
{
    const int position = model.songPosition();
    return lcdPlayPosition (model.playheadBeats(), position, model.songEntrySlot (position), model.modelSlot());
}

void PindrelEditor::paint (juce::Graphics& g)
{
    BackgroundContent content;
    content.selectedRow = selectedRow;
    content.playVisible = playButton.isVisible();
    if (paintBackground (g, backgroundImage, backgroundKey, layout, content))
        ++backgroundBuilds;
    drawLcd (g, headerStrip, lcdPosition());
}

void PindrelEditor::paintOverChildren (juce::Graphics& g)
{
    if (fileDragActive && stepGrid.fileDragRow < 0)
        drawDropHint (g, getWidth(), getHeight());
}

//==============================================================================
void PindrelEditor::setTooltipsEnabled (bool enabled)
{
    if (! enabled)
    {
        tooltipWindow.reset();
        return;
    }
    if (tooltipWindow == nullptr)
    {
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 500);
        tooltipWindow->setComponentID ("tooltipWindow");
        tooltipWindow->addComponentListener (&gridTooltipPlacement);
    }
}

// The framework places a tip beside the pointer; over the grid it would hide the row being
// edited, so the grid moves it off that row.
void PindrelEditor::GridTooltipPlacement::componentMovedOrResized (juce::Component& tip, bool, bool)
{
    if (placing || tip.getParentComponent() != &editor)
        return;

    auto& grid = editor.stepGrid;
    const auto inGrid = grid.getLocalArea (&editor, tip.getBounds());
    const auto placed = grid.placeTooltip (inGrid, grid.getLocalArea (&editor, editor.getLocalBounds()));
    if (placed == inGrid)
        return;

    const juce::ScopedValueSetter<bool> guard (placing, true);
    tip.setBounds (editor.getLocalArea (&grid, placed));
}

void PindrelEditor::refreshLaneRow (int row)
{
    LaneRow::View view;
    view.name = model.rowName (row);
    view.locked = model.isRowLocked (row);
    view.muted = model.isRowMuted (row);
    view.solo = model.isRowSolo (row);
    view.focused = model.isRowFocused (row);
    view.silent = model.isRowSilent (row);
    view.division = model.rowDivision (row);
    view.pitched = model.isNoteRow (row);
    view.bars = model.bars();
    view.steps = model.pattern().steps[(size_t) row];
    view.canAddTrack = model.canAddTrack();
    laneRows[(size_t) row]->setView (view);
}
