#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

// Where every child of the editor goes, as a pure function of the editor's
// unscaled size and of the few visibility facts the layout depends on. The
// editor's resized() only applies the result; the background painting reads
// the panel rectangles from the same result.

struct EditorLayoutInputs
{
    int width = 1280;
    int height = 800;

    bool playVisible = true;         // PLAY shown (standalone or unknown wrapper)
    bool tempoSliderVisible = false; // no host tempo known
    bool barsPagesVisible = false;   // BARS 1-2 / BARS 3-4 shown (4-bar pattern)
    bool splitOutputsVisible = true;
    bool midiTriggerVisible = true;
    bool bakeSwingVisible = true;

    std::vector<int> displayRows { 0, 1, 2, 3, 4, 5, 6, 7 }; // the step grid's rows, top to bottom
    int selectedRow = 0;
};

// One KnobUnit: its caption label above its rotary slider.
struct KnobPlacement
{
    juce::Rectangle<int> label, slider;
};

struct EditorLayout
{
    int width = 0, height = 0;

    // Header
    juce::Rectangle<int> patternDisplay, grooveBackButton, generateButton, grooveForwardButton, playButton, headerStrip,
        kitButton, heartButton;
    std::array<juce::Rectangle<int>, 3> lengthButtons;

    // Macro faders 0-6 (OUTPUT last) and the knob size each may draw
    std::array<juce::Rectangle<int>, 7> macroFaders;
    std::array<int, 7> macroFaderMaxKnobSize {};
    juce::Rectangle<int> macroArea;

    juce::Rectangle<int> perfBar;

    // Bottom strip
    juce::Rectangle<int> updateButton, versionLabel, tooltipsToggle, tempoSlider, helpButton, statusLabel;

    // Drag row
    std::array<juce::Rectangle<int>, 4> exportTiles;
    juce::Rectangle<int> busButton, exportAllButton, splitOutputsToggle, midiTriggerToggle, bakeSwingToggle;

    // Panels painted by the background
    juce::Rectangle<int> soundArea, rowHeaderArea, gridArea, footerArea, presetArea;

    // Sound strip
    juce::Rectangle<int> rerollButton, lockButton, rowNameLabel, sampleButton, soundView, envButton, filterButton, reverseButton,
        resetButton, tabConnectorArea;
    std::array<juce::Rectangle<int>, 4> knobCaptionAreas;
    std::array<KnobPlacement, 12> soundKnobs;
    KnobPlacement levelKnob, ghostsKnob;

    // Grid section. laneRows is indexed by row 0-11; rows that are not shown
    // keep an empty rectangle.
    juce::Rectangle<int> stepGrid, velocityLane;
    int gridRowHeight = 0;
    int expandedIndex = 0;
    int expandedGap = 70;
    int velocityLanePanelWidth = 0;
    std::array<juce::Rectangle<int>, 12> laneRows;

    // Grid footer
    juce::Rectangle<int> addDrumTrackButton, undoButton, redoButton, clearButton, doubleButton, presetBackButton, presetsButton,
        presetForwardButton;
    std::array<juce::Rectangle<int>, 2> barsPageButtons;

    // The tips overlay, when it exists, covers the whole editor.
    juce::Rectangle<int> tipsOverlay;
};

EditorLayout computeEditorLayout (const EditorLayoutInputs& inputs);

// The width of a button's text in the condensed face at 11 with kerning 0.08,
// rounded, plus 60.
int buttonWidthForText (const juce::String& text);

// FILL and VARY beside the groove box of the pattern bar: perfBar is the bar's
// bounds in the editor, grooveBoxX the groove box's x inside the bar.
struct FillVaryPlacement
{
    juce::Rectangle<int> fillButton, varyButton;
};

FillVaryPlacement placeFillAndVary (juce::Rectangle<int> perfBar, int grooveBoxX);
