#pragma once

#include "engine/Pattern.h"
#include "ui/widgets/GrooveRefBox.h"

#include <array>
#include <functional>
#include <vector>

// The strip under the macro faders that switches between PATTERNS (slots A-H
// played live) and SONG (a chain of at most 16 slots), with the reference-loop
// box at its right end. It shows what the editor gives it and reports wishes
// through callbacks; the editor answers each wish by handing the bar its new
// view before the callback returns, and the bar's status messages read it.
class PerfBar : public juce::Component,
                public juce::TooltipClient
{
public:
    PerfBar();

    std::function<void (const juce::String&)> onStatus;
    GrooveRefBox grooveBox;
    std::function<void()> onLayout; // after every resized, so the editor can place its controls beside the bar

    // Wishes
    std::function<void (bool on)> onSongMode;
    std::function<void (int slot)> onQueueSlot; // at the next bar while playing, else at once (always in song mode)
    std::function<void (const std::vector<SongChainEntry>&)> onSongChain; // already cut and clamped
    std::function<void()> onNewFills;           // a fresh fill seed; the chain is committed after it
    std::function<void (int slot)> onCopySlot;  // the slot being edited copied into that one
    std::function<bool (int slot)> onClearSlot; // false when refused

    // What the bar shows.
    struct View
    {
        bool songMode = false;
        int modelSlot = 0;   // the slot being edited
        int pendingSlot = -1; // a switch waiting for the next bar, -1 none
        std::array<bool, 8> used {}; // the slot being edited counts as used
        int nearestUsedSlot = -1;    // where clearing the slot being edited goes, -1 when it is the only one
        std::vector<SongChainEntry> chain;
        juce::String chainText; // "A A B+Fill"
        int songPosition = -1;  // the playing step, -1 none
        double songLengthBeats = 0.0;
        bool blinkOn = true; // the pending slot's outline: bright, or dim
    };
    void setView (const View& view);
    const View& getView() const noexcept { return view; }

    // Where everything sits, for painting, clicks, menus and the bar count alike.
    struct Geometry
    {
        int height = 0;
        int grooveLeft = 0;  // R, the groove box's left edge
        int chainLength = 0; // n
        int cellWidth = 0;   // c
        int numCells = 0;    // cells shown: the steps and, below 16, the "+" cell
        juce::Rectangle<int> patternsTab, songTab, templatesKey, newFillsKey, grooveBox;

        juce::Rectangle<int> slotKey (int j) const { return { 246 + 36 * j, 8, 32, juce::jmax (height - 16, 0) }; }
        juce::Rectangle<int> cell (int i) const
        {
            return { 246 + i * (cellWidth + 4), 8, cellWidth, juce::jmax (height - 16, 0) };
        }
        bool isPlusCell (int i) const noexcept { return i == chainLength; }
        int barCountX() const noexcept { return 246 + juce::jmin (chainLength, 15) * (cellWidth + 4) + cellWidth + 10; }
    };
    static Geometry geometry (int width, int height, bool songMode, int chainLength);
    Geometry geometry() const { return geometry (getWidth(), getHeight(), view.songMode, (int) view.chain.size()); }

    // The song chain after an edit: cut to 16 steps, slots clamped to A-H, handed to onSongChain.
    void commitSongChain (std::vector<SongChainEntry> chain);

    struct SongTemplate
    {
        juce::String name;
        std::vector<int> steps; // v >= 0: slot v; v < 0: slot ~v with a fill
    };
    static const std::vector<SongTemplate>& songTemplates();

    // The three menus, asynchronous, opened at their key or cell; their actions do nothing once
    // the bar is gone, and act on the bar's view as it is when they are chosen.
    juce::PopupMenu buildSlotMenu (int slot);
    juce::PopupMenu buildStepMenu (int step);
    juce::PopupMenu buildTemplatesMenu();
    void showSlotMenu (int slot);
    void showStepMenu (int step);
    void showTemplatesMenu();

    juce::String getTooltip() override;
    juce::String getTooltipAt (juce::Point<int> position) const;
    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    View view;

    void status (const juce::String& text);
    void showMenu (juce::PopupMenu menu, juce::Rectangle<int> area);
    void clickSlot (int slot, bool right);
    void clickCell (int step, bool right);
    void paintSlots (juce::Graphics&, const Geometry&);
    void paintChain (juce::Graphics&, const Geometry&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerfBar)
};
