/*
 * Turns the editor's size and a few visibility facts into the rectangles of its children and
 * painted panels. computeEditorLayout passes one EditorLayout through a chain of helpers, each of
 * which fills in its own part. Most positions are fixed offsets from the left and top or from the
 * right and bottom edges, while crowded rows are cut piece by piece from the space that remains.
 * The grid and footer helpers read panel rectangles written earlier in the chain, so the order of
 * calls matters. Nothing is kept between calls.
 */
#include "ui/editor/EditorLayout.h"

#include "ui/look/FontBank.h"

#include <algorithm>
#include <cmath>

namespace
{
using Rect = juce::Rectangle<int>;

// A horizontal strip that pieces are cut from at either end. Every piece
// is limited by what remains, so nothing goes below zero width.
struct Strip
{
    // w must not be negative, because std::clamp needs its lower bound at or below its upper one.
    // The callers start with std::max (0, ...), and each cut keeps it so.
    int x, y, w, h;

    Rect takeLeft (int n)
    {
        const auto piece = std::clamp (n, 0, w);
        Rect r (x, y, piece, h);
        x += piece;
        w -= piece;
        return r;
    }

    Rect takeRight (int n)
    {
        const auto piece = std::clamp (n, 0, w);
        // w shrinks first, so x + w is then the left edge of the piece. With x 66 and w 1148,
        // taking 120 leaves 1028 and puts the piece at 1094.
        w -= piece;
        return { x + w, y, piece, h };
    }

    Rect rest() const { return { x, y, w, h }; }
};

// A w x h rectangle centred on the piece; it never outgrows the piece.
Rect centred (Rect piece, int w, int h)
{
    w = std::min (w, piece.getWidth());
    h = std::min (h, piece.getHeight());
    return { piece.getX() + (piece.getWidth() - w) / 2, piece.getY() + (piece.getHeight() - h) / 2, w, h };
}

// Nearest integer, ties to even.
int roundEven (float v)
{
    // std::nearbyint follows the current rounding mode. In the default one 2.5 gives 2 and 3.5
    // gives 4, where std::round would give 3 for the first.
    return (int) std::nearbyint (v);
}

int textWidth11 (const juce::String& text)
{
    return roundEven (condensedFont (11.0f).withExtraKerningFactor (0.08f).getStringWidthFloat (text));
}

const std::array<const char*, 4> exportTileTitles { "MIDI CLIP", "MIDI PER ROW", "AUDIO STEMS", "AUDIO LOOP" };

void layoutHeader (EditorLayout& l, const EditorLayoutInputs& in)
{
    const auto W = in.width;
    l.patternDisplay = { 322, 9, 300, 61 };
    l.grooveBackButton = { W - 646, 18, 32, 30 };
    // Without PLAY, GENERATE grows from 118 to 226 and the forward button moves right to fill the
    // gap. The group ends at W - 348 in both cases, which is also where headerStrip ends.
    l.generateButton = { W - 610, 18, in.playVisible ? 118 : 226, 30 };
    l.grooveForwardButton = { in.playVisible ? W - 488 : W - 380, 18, 32, 30 };
    l.playButton = { W - 444, 18, 96, 30 };
    l.headerStrip = { W - 646, 52, 298, 12 };

    for (int i = 0; i < 3; ++i)
        l.lengthButtons[(size_t) i] = { W - 316 + 34 * i, 18, 30, 30 };

    l.kitButton = { W - 200, 18, 60, 30 };
    l.heartButton = { W - 136, 18, 32, 30 };
}

void layoutMacroFaders (EditorLayout& l, const EditorLayoutInputs& in)
{
    // The positions are designed for a width of 1280, where span is 1176 and the scale is 1: fader
    // 1 then sits at 248 - 4 = 244. Only the positions scale; the faders stay 112 wide.
    const auto span = (float) (in.width - 104);

    for (int j = 0; j < 7; ++j)
    {
        const auto c = j < 6 ? 98 + 150 * j : 1038;
        const auto x = roundEven ((float) c * span / 1176.0f) - 4;
        l.macroFaders[(size_t) j] = { x, 74, 112, 130 };
        l.macroFaderMaxKnobSize[(size_t) j] = j == 6 ? 94 : 76;
    }

    l.macroArea = l.macroFaders[0].getUnion (l.macroFaders[6]);
}

void layoutBottomStrip (EditorLayout& l, const EditorLayoutInputs& in)
{
    const auto H = in.height;
    // The order of the cuts is the order of priority: in a narrow window the right-hand pieces are
    // served first and the status text gets what is left. At width 1280 that is 804, or 682 with
    // the tempo slider.
    Strip s { 66, H - 28, std::max (0, in.width - 132), 28 };

    l.updateButton = centred (s.takeRight (120), 120, 20);
    s.takeRight (8);
    l.versionLabel = s.takeRight (52);
    s.takeRight (14);
    l.tooltipsToggle = centred (s.takeRight (84), 84, 20);
    s.takeRight (14);

    l.tempoSlider = {};
    if (in.tempoSliderVisible)
    {
        l.tempoSlider = centred (s.takeRight (110), 110, 18);
        s.takeRight (12);
    }

    l.helpButton = centred (s.takeLeft (44), 44, 20);
    s.takeLeft (8);
    l.statusLabel = s.rest();
}

void layoutDragRow (EditorLayout& l, const EditorLayoutInputs& in)
{
    Strip s { 66, in.height - 69, std::max (0, in.width - 132), 32 };

    s.takeLeft (44); // room for the DRAG / OUT caption

    for (size_t i = 0; i < exportTileTitles.size(); ++i)
    {
        l.exportTiles[i] = s.takeLeft (textWidth11 (exportTileTitles[i]) + 52);
        s.takeLeft (6);
    }

    l.busButton = s.takeLeft (buttonWidthForText ("BUS") + 6);
    l.exportAllButton = s.takeRight (100);
    s.takeRight (18);

    // A hidden toggle takes neither width nor gap, so the toggles placed after it move right into
    // its room.
    const auto placeToggle = [&s] (bool visible, const char* caption) -> Rect {
        if (! visible)
            return {};

        auto r = s.takeRight (buttonWidthForText (caption));
        s.takeRight (6);
        return r;
    };

    l.splitOutputsToggle = placeToggle (in.splitOutputsVisible, "SPLIT OUTPUTS");
    l.midiTriggerToggle = placeToggle (in.midiTriggerVisible, "MIDI TRIGGER");
    l.bakeSwingToggle = placeToggle (in.bakeSwingVisible, "BAKE SWING");
}

void layoutPanels (EditorLayout& l, const EditorLayoutInputs& in)
{
    const auto W = in.width, H = in.height;
    l.soundArea = { W - 306, 276, 246, std::max (0, H - 362) };
    l.rowHeaderArea = { 56, 276, 216, std::max (0, H - 362) };
    // The grid ends 8 before the sound panel: at width 1280 it runs from 278 to 966 and the panel
    // starts at 974. Below 592 its width is 0 and its x moves left with the panel.
    l.gridArea = { std::min (W - 314, 278), 276, std::max (0, W - 592), std::max (0, H - 402) };
    l.footerArea = { l.gridArea.getX(), H - 118, l.gridArea.getWidth(), 32 };
}

void layoutSoundStrip (EditorLayout& l, const EditorLayoutInputs& in)
{
    const auto W = in.width;
    const auto x0 = W - 294;
    auto R = std::max (0, in.height - 382);
    auto y = 286;

    // Takes up to n from the remaining height and advances the cursor.
    const auto take = [&R, &y] (int n) {
        const auto piece = std::clamp (n, 0, R);
        R -= piece;
        y += piece;
        return piece;
    };

    const auto a = std::min (R, 24);
    l.rerollButton = { W - 98, y, 26, a };
    l.lockButton = { W - 128, y, 26, a };
    l.rowNameLabel = { W - 276, y, 148, a };
    take (a);

    take (6);
    l.sampleButton = { x0, y, 222, std::min (R, 24) };
    take (24);

    take (6);
    // 306 is what the rest needs below the view: 6 + 24 + 8 for the tabs and gaps, then four knob
    // rows of 13 + 54. At height 800 R is 358 here, so the view gets 52.
    const auto c = std::min (R, std::clamp (R - 306, 40, 150));
    l.soundView = { x0, y, 222, c };
    take (c);

    take (6);
    const auto d = std::min (R, 24);
    l.envButton = { x0, y, 50, d };
    l.filterButton = { W - 238, y, 50, d };
    l.reverseButton = { W - 180, y, 52, d }; // "REVERSE" whole at its 10 px caption
    l.resetButton = { W - 125, y, 53, d };
    const auto e = y + d + 3;
    // The connector starts 2 inside the sound view's bottom edge and ends 3 below the tabs. The
    // min keeps its top from passing its end.
    const auto top = std::min (e, l.soundView.getBottom() - 2);
    l.tabConnectorArea = { W - 297, top, 112, std::max (0, e - top) };
    take (d);

    take (8);
    // Each of the four rows needs 13 for its caption, so a quarter of R less 13 is left for the
    // knobs. At R 268 this gives exactly 54, the floor, so the size does not jump there; 80 is
    // reached at R 372.
    const auto k = R < 268 ? 54 : std::min (R / 4 - 13, 80);
    const auto labelHeight = std::min (k, 11);

    // Knob rows: START, ATTACK, HOLD, DECAY; LOW CUT, HIGH CUT, TUNE, DRIVE;
    // VELOCITY, PAN, LEVEL; NUDGE, SWING, GHOSTS. -1 is LEVEL, -2 GHOSTS.
    static constexpr int rows[4][4] = { { 1, 2, 3, 4 }, { 5, 6, 0, 7 }, { 9, 8, -1, -100 }, { 10, 11, -2, -100 } };
    static constexpr int columns[4] = { 294, 239, 184, 129 };

    for (int r = 0; r < 4; ++r)
    {
        l.knobCaptionAreas[(size_t) r] = { x0, y, 222, std::min (R, 13) };
        take (13);

        for (int col = 0; col < 4; ++col)
        {
            const auto knob = rows[r][col];
            // -100 marks a cell without a knob.
            if (knob == -100)
                continue;

            const auto x = W - columns[col];
            const KnobPlacement place { { x, y, 55, labelHeight }, { x, y + labelHeight, 55, k - labelHeight } };

            if (knob >= 0)
                l.soundKnobs[(size_t) knob] = place;
            else if (knob == -1)
                l.levelKnob = place;
            else
                l.ghostsKnob = place;
        }

        take (k);
    }
}

void layoutGrid (EditorLayout& l, const EditorLayoutInputs& in)
{
    const auto& rows = in.displayRows;
    const auto shown = (int) rows.size();
    // At least 1, so that an empty row list does not divide by zero below.
    const auto n = std::max (1, shown);
    const auto& grid = l.gridArea;
    const auto& header = l.rowHeaderArea;

    // Below the minimum size the row height would go negative; it stops at 0.
    const auto h = std::max (0, std::min (46, (std::max (0, grid.getHeight() - 24) - 86) / n));
    const auto selectedAt = std::find (rows.begin(), rows.end(), in.selectedRow);
    // p is a place in the list, not a row number: with rows 0, 3, 5 and row 3 selected it is 1. A
    // selected row that is not shown counts as place 0.
    const auto p = selectedAt == rows.end() ? 0 : (int) (selectedAt - rows.begin());

    l.gridRowHeight = h;
    l.expandedIndex = p;
    l.expandedGap = 70;
    l.stepGrid = { grid.getX() + 13, grid.getY() + 12, std::max (0, grid.getWidth() - 26), h * n + 86 };

    l.laneRows.fill ({});
    for (int pos = 0; pos < shown; ++pos)
    {
        const auto row = rows[(size_t) pos];
        if (row < 0 || row >= (int) l.laneRows.size())
            continue;

        // Rows below the selected one start 70 lower, the same amount as expandedGap, which makes
        // room for the velocity lane. With h 36 and p 0, row 0 ends at 339, the lane covers 342 to
        // 406 and the next row starts at 411.
        l.laneRows[(size_t) row] = { header.getX() + 6, grid.getY() + pos * h + (pos > p ? 99 : 29),
                                     std::max (0, header.getWidth() - 12), std::max (0, h - 2) };
    }

    l.velocityLanePanelWidth = header.getWidth() - 12;
    const auto laneX = header.getX() + 6;
    l.velocityLane = { laneX, grid.getY() + 30 + h * (p + 1), std::max (0, l.stepGrid.getRight() - laneX), 64 };
}

void layoutFooter (EditorLayout& l, const EditorLayoutInputs& in)
{
    const auto& f = l.footerArea;
    const auto y = f.getY() + 4;
    auto x = f.getX() + 6;
    auto rem = std::max (0, f.getWidth() - 12);

    const auto advance = [&x, &rem] (int n) {
        const auto piece = std::clamp (n, 0, rem);
        x += piece;
        rem -= piece;
    };

    const auto place = [&] (int width, int gap) -> Rect {
        Rect r (x, y, std::min (rem, width), 24);
        advance (width);
        advance (gap);
        return r;
    };

    // With the BARS pages the edit buttons and gaps give up a few units each, so that the
    // presets pill still holds "MY PRESETS" whole at the smallest width.
    const bool crowded = in.barsPagesVisible;
    // The narrower sizes save 28 in all. At width 1280 with the pages shown, rem ends at 128 and
    // the presets button is 84 wide; the normal sizes would leave it 56.
    const int edit = crowded ? 66 : 70, wide = crowded ? 80 : 84, gap = crowded ? 4 : 10;
    l.addDrumTrackButton = place (108, 4);
    advance (6);
    l.undoButton = place (edit, 4);
    l.redoButton = place (edit, 4);
    l.clearButton = place (edit, 4);
    l.doubleButton = place (wide, gap);

    l.barsPageButtons = {};
    if (in.barsPagesVisible)
    {
        l.barsPageButtons[0] = place (64, 4);
        l.barsPageButtons[1] = place (64, gap);
    }

    l.presetArea = { x, f.getY() + 3, rem, 26 };
    const auto a = std::min (rem, 20);
    // The back arrow is served first and the forward arrow gets what remains, so the two never
    // overlap.
    const auto b = std::min (rem - a, 20);
    l.presetBackButton = { x, y, a, 24 };
    l.presetForwardButton = { x + rem - b, y, b, 24 };
    l.presetsButton = { x + a + 2, f.getY() + 6, std::max (0, rem - a - b - 4), 20 };
}
} // namespace

int buttonWidthForText (const juce::String& text)
{
    return textWidth11 (text) + 60;
}

EditorLayout computeEditorLayout (const EditorLayoutInputs& in)
{
    EditorLayout l;
    l.width = in.width;
    l.height = in.height;

    layoutHeader (l, in);
    layoutMacroFaders (l, in);
    l.perfBar = { 60, 212, std::max (0, in.width - 120), 60 };
    layoutBottomStrip (l, in);
    layoutDragRow (l, in);
    // Must run before layoutGrid and layoutFooter, which read gridArea, rowHeaderArea and
    // footerArea.
    layoutPanels (l, in);
    layoutSoundStrip (l, in);
    layoutGrid (l, in);
    layoutFooter (l, in);
    l.tipsOverlay = { 0, 0, in.width, in.height };
    return l;
}

FillVaryPlacement placeFillAndVary (juce::Rectangle<int> perfBar, int grooveBoxX)
{
    const auto x = perfBar.getX() + grooveBoxX;
    const auto y = perfBar.getY() + 10;
    const auto h = std::max (0, perfBar.getHeight() - 20);
    // FILL ends 4 before VARY, and VARY ends 12 before the groove box.
    return { { x - 104, y, 44, h }, { x - 56, y, 44, h } };
}
