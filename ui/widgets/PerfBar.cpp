/*
 * Draws a bar with two modes, live pattern slots or a song chain, and turns clicks and menu
 * choices into callbacks. Its state is one View, replaced whole by setView; the click and menu
 * code never edits it, but sends a wish and then reads the view again for its messages. Painting,
 * clicks, tooltips and menu positions all take their rectangles from geometry, so a change there
 * moves them together. Chain edits from cells, menus and templates go through commitSongChain,
 * which enforces the limits before the editor sees them.
 */
#include "ui/widgets/PerfBar.h"

#include "ui/look/DrawingKit.h"
#include "ui/look/FontBank.h"
#include "ui/look/Palette.h"

namespace
{
using Rect = juce::Rectangle<float>;

// Clamps first, so an out-of-range slot still gives a letter: -1 reads A and 9 reads H.
juce::String letter (int slot)
{
    return juce::String::charToString ((juce::juce_wchar) ('A' + juce::jlimit (0, 7, slot)));
}

// Indexed by slot, so it needs one entry for each of the eight keys paintSlots draws.
const char* const midiNoteNames[] = { "C1", "C#1", "D1", "D#1", "E1", "F1", "F#1", "G1" };

const juce::String tabsTip { "PATTERNS: This mode gives you eight grooves (A-H) to switch between live. SONG mode arranges "
                             "pattern slots into a sequence (for example, A A B A with a fill) that plays and exports as "
                             "one continuous arrangement." };
const juce::String slotsTip { "Switch between pattern slots A-H by clicking a slot or sending MIDI notes C1-G1 to Pindrel. "
                              "Changes take effect at the next bar, or immediately when playback is stopped. Empty slots "
                              "start as copies of the currently selected pattern. Right-click a slot to copy or clear it. "
                              "Keyboard Shortcut: (1-8) for slots A-H." };
const juce::String songTip { "Build your song arrangement by adding and arranging pattern slots. Click a step to edit its "
                             "pattern in the grid. Right-click to change its slot, add a fill, duplicate it or remove it. "
                             "Click + to add another step. Exports include the entire song arrangement." };
} // namespace

PerfBar::PerfBar()
{
    grooveBox.setTooltip (
        "Create a groove from a loop: Drop a drum loop here, or click to browse for one. Pindrel analyses its swing, "
        "accent patterns and timing (how early or late each 16th note sits) to capture its feel. All generated grooves "
        "will then follow that feel. Click the 'X' or right-click to clear the loop. Tip: Use a loop trimmed to whole "
        "bars for the best results.");
    grooveBox.setComponentID ("grooveBox");
    addAndMakeVisible (grooveBox);
}

void PerfBar::setView (const View& newView)
{
    // Compared before the view is replaced. Only the mode moves the groove box, so a new chain or
    // blink state needs a repaint but no layout, and onLayout is not called for it.
    const bool modeChanged = newView.songMode != view.songMode;
    view = newView;
    if (modeChanged)
        resized();
    repaint();
}

//==============================================================================
PerfBar::Geometry PerfBar::geometry (int width, int height, bool songMode, int chainLength)
{
    Geometry g;
    g.height = height;
    // At width 1200 the song mode box is 300 wide and starts at 890, which leaves room for the
    // chain. In patterns mode it is 542 wide and starts at 648, clear of the last slot key, which
    // ends at 530.
    const int b = songMode ? juce::jmin (width / 4, 300) : juce::jmax (width - 658, 260);
    g.grooveBox = { width - b - 10, 5, b, juce::jmax (height - 10, 0) };
    g.grooveLeft = g.grooveBox.getX();
    g.chainLength = juce::jmax (chainLength, 0);

    const int n = g.chainLength;
    // The number of cells to make room for: the steps and a "+" cell, at most 16.
    const int k = juce::jmin (n + 1, 16);
    // The pitch of a cell with its 4 px gap. 472 is the chain's start at 246 plus 226, the 214
    // back to TEMPLATES and 12 spare. With grooveLeft = 890, 4 steps give 418 / 5 = 83 and the
    // full 36 px width; 16 steps give 418 / 16 = 26 and 22 px.
    const int q = (g.grooveLeft - 472) / k;
    // Every step narrows with the bar, so the last stays left of TEMPLATES at any width.
    g.cellWidth = juce::jlimit (0, 36, q - 4);
    // 4 steps show 5 cells and 15 show 16, the last being "+". At 16 steps there are still 16
    // cells, all of them steps, so no "+" can be clicked.
    g.numCells = songMode ? juce::jmin (n, 15) + 1 : 0;

    // Two stacked keys with 8 px above and 4 between them: height 64 gives e = 24, so they run
    // from 8 to 30 and from 34 to 56.
    const int e = (height - 16) / 2;
    const int keyHeight = juce::jmax (e - 2, 0);
    g.patternsTab = { 12, 10, 104, juce::jmax (height - 20, 0) };
    g.songTab = { 120, 10, 104, juce::jmax (height - 20, 0) };
    g.templatesKey = { g.grooveLeft - 214, 8, 96, keyHeight };
    g.newFillsKey = { g.grooveLeft - 214, e + 10, 96, keyHeight };
    return g;
}

void PerfBar::resized()
{
    // The box is placed before onLayout, so the callback can position other controls by its new
    // bounds.
    grooveBox.setBounds (geometry().grooveBox);
    if (onLayout)
        onLayout();
}

//==============================================================================
void PerfBar::commitSongChain (std::vector<SongChainEntry> chain)
{
    // Cutting keeps the first 16 steps. The result is not stored in the view: the bar shows the
    // edit only once the editor hands the chain back through setView.
    if (chain.size() > 16)
        chain.resize (16);
    for (auto& entry : chain)
        entry.slot = juce::jlimit (0, 7, entry.slot);
    if (onSongChain)
        onSongChain (chain);
    repaint();
}

const std::vector<PerfBar::SongTemplate>& PerfBar::songTemplates()
{
    // A fill is stored as ~slot because a minus sign could not mark slot 0: -1 is slot A with a
    // fill, -2 slot B with a fill. Built once, so the returned reference stays valid.
    static const std::vector<SongTemplate> templates {
        { "A A A A+Fill", { 0, 0, 0, -1 } },
        { "A A B A", { 0, 0, 1, 0 } },
        { "A B A B+Fill", { 0, 1, 0, -2 } },
        { "A A B B+Fill", { 0, 0, 1, -2 } },
        { "A A A A+Fill B B B B+Fill", { 0, 0, 0, -1, 1, 1, 1, -2 } },
    };
    return templates;
}

void PerfBar::status (const juce::String& text)
{
    if (onStatus)
        onStatus (text);
}

//==============================================================================
juce::PopupMenu PerfBar::buildSlotMenu (int slot)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Slot " + letter (slot));
    // The menu is asynchronous and can outlive the bar, so each action checks this pointer before
    // it touches anything.
    juce::Component::SafePointer<PerfBar> safe (this);

    // The slot being edited cannot be copied onto itself, and clearing it means moving to another
    // slot, so it gets a menu of its own.
    if (slot == view.modelSlot)
    {
        const int nearest = view.nearestUsedSlot;
        if (nearest < 0)
        {
            // A disabled item with no action: with no other slot in use there is nowhere to go.
            menu.addItem ("Clear (It's The Only Slot In Use)", false, false, nullptr);
            return menu;
        }
        menu.addItem ("Clear And Go To Slot " + letter (nearest), [safe, slot, nearest] {
            if (safe == nullptr)
                return;
            // The message depends on the callback's answer, so a refused clear reports nothing.
            if (safe->onClearSlot && safe->onClearSlot (slot))
                safe->status ("Slot " + letter (slot) + " cleared. You're on slot " + letter (nearest) + ".");
            safe->repaint();
        });
        return menu;
    }

    menu.addItem ("Copy Slot " + letter (view.modelSlot) + " Here", [safe, slot] {
        if (safe == nullptr)
            return;
        // Read before the callback, which may hand the bar a new view with another modelSlot.
        const int from = safe->view.modelSlot;
        if (safe->onCopySlot)
            safe->onCopySlot (slot);
        safe->status ("Copied slot " + letter (from) + " to " + letter (slot) + ".");
        safe->repaint();
    });
    // The clamp keeps the index inside the eight-entry array.
    menu.addItem ("Clear", view.used[(size_t) juce::jlimit (0, 7, slot)], false, [safe, slot] {
        if (safe == nullptr)
            return;
        if (safe->onClearSlot && safe->onClearSlot (slot))
            safe->status ("Slot " + letter (slot) + " cleared.");
        safe->repaint();
    });
    return menu;
}

juce::PopupMenu PerfBar::buildStepMenu (int step)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Step " + juce::String (step + 1));
    juce::Component::SafePointer<PerfBar> safe (this);
    const auto& chain = view.chain;
    const bool inChain = step >= 0 && step < (int) chain.size();
    // A copy for the tick marks only. A step outside the chain gets a default entry, and inChain
    // keeps its items unticked.
    const SongChainEntry entry = inChain ? chain[(size_t) step] : SongChainEntry {};

    // Every action reads the chain as it is when chosen: it may have changed while the menu was open.
    const auto edit = [safe, step] (std::function<void (std::vector<SongChainEntry>&)> change) {
        // Wraps a change to the chain into a menu action: copy the current chain, change the copy,
        // commit it.
        return [safe, step, change] {
            if (safe == nullptr)
                return;
            auto edited = safe->view.chain;
            // The chain may have become shorter since the menu opened. The step is then gone, the
            // change is skipped and the chain is committed as it stands.
            if (step >= 0 && step < (int) edited.size())
                change (edited);
            safe->commitSongChain (std::move (edited));
        };
    };

    for (int s = 0; s < 8; ++s)
    {
        // An empty slot is only labelled so; it can still be chosen for the step.
        const bool empty = s != view.modelSlot && ! view.used[(size_t) s];
        menu.addItem ("Slot " + letter (s) + (empty ? " (Empty)" : ""), true, inChain && entry.slot == s,
                      edit ([step, s] (auto& c) { c[(size_t) step].slot = s; }));
    }
    menu.addSeparator();
    menu.addItem ("With A Fill", true, inChain && entry.fill,
                  edit ([step] (auto& c) { c[(size_t) step].fill = ! c[(size_t) step].fill; }));
    // The length is tested again when chosen, because a 17th step would make commitSongChain drop
    // the last one. Inserting at step 1 of A B C gives A B B C.
    menu.addItem ("Insert A Copy Before", chain.size() < 16, false, edit ([step] (auto& c) {
                      if (c.size() < 16)
                          c.insert (c.begin() + step, c[(size_t) step]);
                  }));
    // Removing the only step leaves an empty chain, which shows just the "+" cell.
    menu.addItem ("Remove", edit ([step] (auto& c) { c.erase (c.begin() + step); }));
    return menu;
}

juce::PopupMenu PerfBar::buildTemplatesMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Start The Song From");
    juce::Component::SafePointer<PerfBar> safe (this);
    for (const auto& t : songTemplates())
        menu.addItem (t.name, [safe, t] {
            if (safe == nullptr)
                return;
            std::vector<SongChainEntry> chain;
            // Decodes the template: { 0, 1, 0, -2 } becomes A, B, A and B with a fill, since ~-2
            // is 1. The new chain replaces the current one entirely.
            for (const int v : t.steps)
                chain.push_back (v >= 0 ? SongChainEntry { v, false } : SongChainEntry { ~v, true });
            safe->commitSongChain (std::move (chain));
            safe->status ("Song: " + t.name + ".");
        });
    return menu;
}

void PerfBar::showMenu (juce::PopupMenu menu, juce::Rectangle<int> area)
{
    // The target area is in screen coordinates, hence localAreaToGlobal. The deletion check
    // dismisses the menu if the bar goes away while it is open.
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withTargetScreenArea (localAreaToGlobal (area))
                            .withDeletionCheck (*this));
}

void PerfBar::showSlotMenu (int slot)
{
    showMenu (buildSlotMenu (slot), geometry().slotKey (slot));
}

void PerfBar::showStepMenu (int step)
{
    showMenu (buildStepMenu (step), geometry().cell (step));
}

void PerfBar::showTemplatesMenu()
{
    showMenu (buildTemplatesMenu(), geometry().templatesKey);
}

//==============================================================================
juce::String PerfBar::getTooltip()
{
    return getTooltipAt (getMouseXYRelative());
}

juce::String PerfBar::getTooltipAt (juce::Point<int> p) const
{
    const auto g = geometry();
    // The tabs come first because they are there in both modes. After them, patterns mode has one
    // tip for the whole bar, gaps included, while song mode singles out its two keys.
    if (g.patternsTab.contains (p) || g.songTab.contains (p))
        return tabsTip;
    if (! view.songMode)
        return slotsTip;
    if (g.templatesKey.contains (p))
        return "Start your arrangement using a ready-made song chain.";
    if (g.newFillsKey.contains (p))
        return "Gives every step that has a fill a different fill.";
    return songTip;
}

//==============================================================================
void PerfBar::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const bool right = e.mods.isRightButtonDown();
    const auto g = geometry();

    // Either mouse button switches tabs, and pressing the lit tab changes nothing.
    if (g.patternsTab.contains (p) || g.songTab.contains (p))
    {
        const bool song = g.songTab.contains (p);
        if (song != view.songMode)
        {
            if (onSongMode)
                onSongMode (song);
            // Must follow onSongMode: chainText is read from the view the editor has just handed
            // over.
            status (song ? "Song mode: " + view.chainText + ". Every export plays the whole song."
                         : juce::String ("Patterns: slots switch live again."));
            resized();
        }
        repaint();
        return;
    }

    if (view.songMode)
    {
        if (g.templatesKey.contains (p))
        {
            showTemplatesMenu();
            return;
        }
        if (g.newFillsKey.contains (p))
        {
            if (onNewFills)
                onNewFills();
            // The steps are the same, but committing them again after onNewFills hands the editor
            // the chain once more through onSongChain.
            commitSongChain (view.chain);
            status ("New fills.");
            return;
        }
        // A click in the 4 px gap between cells hits none of them and does nothing.
        for (int i = 0; i < g.numCells; ++i)
            if (g.cell (i).contains (p))
                return clickCell (i, right);
        return;
    }

    for (int j = 0; j < 8; ++j)
        if (g.slotKey (j).contains (p))
            return clickSlot (j, right);
}

void PerfBar::clickCell (int i, bool right)
{
    // The "+" cell, with either button. The new step repeats the last step's slot without its
    // fill, so A B+Fill becomes A B+Fill B; an empty chain starts with the slot being edited.
    if (i == (int) view.chain.size())
    {
        auto chain = view.chain;
        chain.push_back ({ chain.empty() ? view.modelSlot : chain.back().slot, false });
        commitSongChain (std::move (chain));
        return;
    }
    if (right)
    {
        showStepMenu (i);
        return;
    }
    // The index is valid here: geometry shows no cell past the "+" one, which has already
    // returned.
    const int slot = view.chain[(size_t) i].slot;
    if (slot != view.modelSlot)
    {
        if (onQueueSlot)
            onQueueSlot (slot);
        status ("Editing slot " + letter (slot) + ". Right-click a step for its options.");
    }
    repaint();
}

void PerfBar::clickSlot (int j, bool right)
{
    if (right)
    {
        showSlotMenu (j);
        return;
    }
    // Kept from before the callback, which may change modelSlot. Comparing again afterwards tells
    // the cases apart: if the view already shows slot C the message is "Slot C.", otherwise it
    // says that C starts on the next bar. Clicking the current slot still calls onQueueSlot, only
    // without a message.
    const int before = view.modelSlot;
    if (onQueueSlot)
        onQueueSlot (j);
    if (j != before)
        status (view.modelSlot == j ? "Slot " + letter (j) + "." : "Slot " + letter (j) + " starts on the next bar.");
    repaint();
}

//==============================================================================
void PerfBar::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    const float h = (float) getHeight();

    // Tab well
    g.setColour (juce::Colour (0xff0b0d0e));
    g.fillRoundedRectangle (8.0f, 6.0f, 220.0f, juce::jmax (h - 12.0f, 0.0f), 6.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (8.5f, 6.5f, 219.0f, juce::jmax (h - 13.0f, 0.0f), 6.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x12));
    g.fillRect (14.0f, h - 6.0f, 208.0f, 1.0f);

    g.setFont (condensedFont (12.0f).withExtraKerningFactor (0.1f));
    for (const bool song : { false, true })
    {
        const auto r = (song ? geo.songTab : geo.patternsTab).toFloat();
        const bool lit = song == view.songMode;
        drawKeyCap (g, r, lit, Palette::ledLime, false, false, 4.0f);
        drawGlowText (g, song ? "SONG" : "PATTERNS", r, juce::Justification::centred,
                      lit ? Palette::lcdInk : Palette::text.withAlpha ((juce::uint8) 0xe6), lit ? 0.0f : 0.8f);
    }

    if (view.songMode)
        paintChain (g, geo);
    else
        paintSlots (g, geo);
}

void PerfBar::paintSlots (juce::Graphics& g, const Geometry& geo)
{
    const float h = (float) geo.height;
    for (int j = 0; j < 8; ++j)
    {
        const auto key = geo.slotKey (j).toFloat();
        const bool lit = j == view.modelSlot;
        drawKeyCap (g, key, lit, Palette::ledLime, false, false, 4.0f);

        if (j == view.pendingSlot)
        {
            g.setColour (Palette::ledLime.withAlpha (view.blinkOn ? 1.0f : 0.3f));
            // 1.5 px outside the 32 px key on each side, hence the width of 35.
            g.drawRoundedRectangle (key.getX() - 1.5f, 6.5f, 35.0f, juce::jmax (h - 13.0f, 0.0f), 5.0f, 2.0f);
        }

        g.setFont (condensedFont (17.0f));
        const Rect letterArea (key.getX(), 8.0f, 32.0f, juce::jmax (h - 29.0f, 0.0f));
        // Dark ink on the lit key, lime for a slot in use, grey for an empty one.
        if (lit)
            drawGlowText (g, letter (j), letterArea, juce::Justification::centredBottom, Palette::lcdInk, 0.0f);
        else
            drawGlowText (g, letter (j), letterArea, juce::Justification::centredBottom,
                          view.used[(size_t) j] ? Palette::ledLime : Palette::text.withAlpha ((juce::uint8) 0xd9), 0.8f);

        g.setFont (condensedFont (8.0f));
        g.setColour (lit ? Palette::lcdInk.withAlpha ((juce::uint8) 0xb2) : Palette::textSecondary);
        g.drawText (midiNoteNames[j], Rect (key.getX(), h - 23.0f, 32.0f, 15.0f), juce::Justification::centredTop);
    }
}

void PerfBar::paintChain (juce::Graphics& g, const Geometry& geo)
{
    const float h = (float) geo.height;
    const float c = (float) geo.cellWidth;
    const int playing = view.songPosition;

    // On a bar too narrow for cells cellWidth is 0 and the chain is left out, but the two keys
    // below are still drawn.
    for (int i = 0; i < geo.numCells && geo.cellWidth > 0; ++i)
    {
        const auto cell = geo.cell (i).toFloat();
        const float x = cell.getX();
        // This must come before the chain is indexed, because the "+" cell's index is one past the
        // last step.
        if (geo.isPlusCell (i))
        {
            drawDashedRoundedRect (g, { x + 0.75f, 8.75f, c - 1.5f, juce::jmax (h - 17.5f, 0.0f) }, 5.0f,
                                   juce::Colour (0xff4a5258));
            g.setFont (condensedFont (18.0f));
            g.setColour (Palette::textSecondary);
            g.drawText ("+", cell, juce::Justification::centred);
            break;
        }

        const auto& entry = view.chain[(size_t) i];
        const int slot = juce::jlimit (0, 7, entry.slot);
        drawKeyCap (g, cell, i == playing, Palette::ledLime, false, false, 4.0f);
        // Outlines the steps that use the slot being edited, except the playing one, whose key is
        // lit.
        if (slot == view.modelSlot && i != playing)
        {
            g.setColour (Palette::ledLime.withAlpha ((juce::uint8) 0x99));
            g.drawRoundedRectangle (x - 1.0f, 7.0f, c + 2.0f, juce::jmax (h - 14.0f, 0.0f), 5.0f, 1.0f);
        }

        const bool small = geo.cellWidth < 30;
        g.setFont (condensedFont (small ? 13.0f : 17.0f));
        // A fill takes the lowest 14 px for its badge, so the letter moves up to sit on top of it.
        const auto letterArea = entry.fill ? cell.withTrimmedBottom (14.0f) : cell;
        const auto justification = entry.fill ? juce::Justification::centredBottom : juce::Justification::centred;
        if (i == playing)
            drawGlowText (g, letter (slot), letterArea, justification, Palette::lcdInk, 0.0f);
        else
            drawGlowText (g, letter (slot), letterArea, justification,
                          slot == view.modelSlot || view.used[(size_t) slot] ? Palette::ledLime : Palette::textDim, 0.8f);

        // The badge is c - 6 wide, which would be nothing at 6 px or less.
        if (entry.fill && geo.cellWidth > 6)
        {
            const float half = c / 2.0f;
            // Centred in the cell: at c = 36 it is 28 wide and starts 4 px in, at c = 22 it is 16
            // wide and starts 3 px in.
            const Rect badge (half + x - juce::jmin (half - 3.0f, 14.0f), h - 23.0f, juce::jmin (c - 6.0f, 28.0f), 11.0f);
            g.setColour (Palette::hot);
            g.fillRoundedRectangle (badge, 2.5f);
            g.setFont (condensedFont (8.0f));
            g.setColour (juce::Colour (0xff0b0c0d));
            g.drawText (small ? "F" : "FILL", badge, juce::Justification::centred);
        }
    }

    g.setFont (condensedFont (9.5f).withExtraKerningFactor (0.06f));
    for (const auto& [key, caption] : { std::pair { geo.templatesKey, "TEMPLATES" }, std::pair { geo.newFillsKey, "NEW FILLS" } })
    {
        drawKeyCap (g, key.toFloat(), false, Palette::ledLime, false, false, 4.0f);
        drawGlowText (g, caption, key.toFloat(), juce::Justification::centred, Palette::text.withAlpha ((juce::uint8) 0xe6),
                      0.7f);
    }

    // Counts four beats to a bar and rounds to the nearest: 16 beats give 4, and 18 give 5, as
    // lround takes halves away from zero.
    const auto bars = std::lround (view.songLengthBeats / 4.0);
    const int x0 = geo.barCountX();
    // Shown only where it fits before TEMPLATES. With grooveLeft = 890, 4 steps put x0 at 452 and
    // leave 224 px; 16 steps put it at 668, leave 8 and hide the count.
    if (geo.grooveLeft - x0 - 214 > 70)
    {
        g.setFont (condensedFont (9.0f));
        g.setColour (Palette::textDim);
        g.drawText (juce::String (bars) + (bars == 1 ? " BAR" : " BARS"),
                    Rect ((float) x0, 9.0f, (float) (geo.grooveLeft - x0 - 222), juce::jmax (h - 18.0f, 0.0f)),
                    juce::Justification::centredLeft);
    }
}
