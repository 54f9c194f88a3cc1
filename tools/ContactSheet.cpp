// Paints the whole look into one PNG so it can be checked by eye:
//   pindrel_contactsheet <out.png> [scale] [x y w h]
// The optional rectangle (sheet coordinates) paints only that part, for close looks.
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/look/DrawingKit.h"
#include "ui/look/FontBank.h"
#include "ui/look/Icons.h"
#include "ui/look/Palette.h"
#include "ui/look/PindrelLookAndFeel.h"
#include "ui/widgets/WindowButton.h"

#include "tests/X11Display.h"

#include <iostream>

namespace
{
using juce::Rectangle;

constexpr int sheetWidth = 1500;
constexpr int sheetHeight = 2100;
// Shared by paintWindows(), which draws the menu and tooltip, and buildWindows(), which places the
// real alert and title bar. Both have to move together, or the children would cover the painted
// parts. It leaves 380 px down to the sheet's lower edge.
constexpr float windowsTop = 1720.0f;

// Drawn in one line with 66 px from cell to cell: the last of the 21 starts at 1340 and ends at
// 1380. One more name still fits in the 1500 px sheet; the one after it would start at 1472 and be
// cut at the edge.
const juce::StringArray iconNames { "heart",   "heartOn", "lock",  "reroll",  "dice", "play", "chevron",
                                    "dragout", "left",    "right", "plusbox", "undo", "redo", "bin",
                                    "double",  "din",     "wave",  "notes",   "keys", "knob", "split" };

// Leaves its own font and colour set on g, so a caller that draws text after a caption has to set
// both again.
void caption (juce::Graphics& g, const juce::String& text, Rectangle<float> area,
              juce::Justification j = juce::Justification::centred)
{
    g.setFont (condensedFont (9.5f).withExtraKerningFactor (0.06f));
    g.setColour (Palette::textSecondary);
    g.drawText (text, area, j, false);
}

// The y is the top of a 20 px high box, so section content starts at least that far below it. Like
// caption(), it leaves its font set on g.
void heading (juce::Graphics& g, const juce::String& text, float x, float y)
{
    g.setFont (condensedFont (13.0f).withExtraKerningFactor (0.12f));
    drawGlowText (g, text.toUpperCase(), { x, y, 600.0f, 20.0f }, juce::Justification::centredLeft, Palette::ledLime, 0.9f);
}

// A control placed on the sheet with a caption under it.
struct Placed
{
    // Owns the control, which is also a child of the sheet. The caption's place isn't stored: it
    // is worked out from the control's bounds at paint time.
    std::unique_ptr<juce::Component> component;
    juce::String text;
};

// Shows the look in two ways: paint() calls the drawing functions directly, while real controls
// are child components that the framework paints over the sheet's own drawing afterwards. The
// layout is absolute, so the y values in paint() and the ones the build methods use have to leave
// room for each other.
class Sheet : public juce::Component
{
public:
    Sheet()
    {
        setSize (sheetWidth, sheetHeight);
        buildControls();
        // Set after the children exist, so sliders rebuild their text boxes through it.
        setLookAndFeel (&lookAndFeel);
    }

    // The children go first, while the look they inherit from the sheet still exists. The look is
    // then detached because the Component base class outlives the members, and would otherwise be
    // left referring to a destroyed lookAndFeel.
    ~Sheet() override
    {
        titleBar.reset();
        alert.reset();
        placed.clear();
        setLookAndFeel (nullptr);
    }

    // The second argument is the top of each section. The real controls have no call here: they
    // fill the band from 1200 to about 1470, between the panels and the button states, and only
    // their captions are painted. A section that grows needs the tops below it moved, as nothing
    // is laid out automatically.
    void paint (juce::Graphics& g) override
    {
        g.fillAll (Palette::window);
        paintFonts (g, 20.0f);
        paintIcons (g, 120.0f);
        paintKnobs (g, 330.0f);
        paintKeyCaps (g, 690.0f);
        paintPanels (g, 850.0f);
        paintControlStates (g, 1500.0f);
        paintControlCaptions (g);
        paintWindows (g, windowsTop);
    }

private:
    // Declared before the controls, so that as a member it is destroyed after them.
    PindrelLookAndFeel lookAndFeel;
    std::vector<Placed> placed;
    std::unique_ptr<juce::AlertWindow> alert;
    std::unique_ptr<juce::DocumentWindow> titleBar;
    // Never added to the sheet. They only carry the text, size, properties and toggle state that
    // the look reads when paintControlStates() hands them to it, so one button can stand for
    // twelve pictures.
    juce::TextButton scratchButton;
    juce::ToggleButton scratchToggle;

    //==============================================================================
    void paintFonts (juce::Graphics& g, float y)
    {
        heading (g, "Fonts", 20.0f, y);
        const juce::String sample = "Pindrel 2-Step " + middleDot + " 4x4 Garage 0123456789 %+-";

        struct Line
        {
            juce::Font font;
            const char* name;
        };
        // Held for the length of the function, as the logo face below is read straight from the
        // bank instead of through a font helper.
        auto bank = acquireFontBank();
        const Line lines[] = {
            { condensedFont (14.0f), "condensedFont 14" },
            { condensedFontExact (14.0f), "condensedFontExact 14" },
            { semiBoldFont (14.0f), "semiBoldFont 14" },
            { monoFont (14.0f), "monoFont 14" },
            { juce::Font ((*bank)->typefaces[FontBank::bigShouldersDisplayThin]).withHeight (30.0f), "logo face 30" },
        };

        float x = 20.0f;
        for (const auto& line : lines)
        {
            g.setFont (line.font);
            g.setColour (Palette::text);
            // The 20 px are slack on the measured width, so the sample isn't cut at its end.
            const float w = line.font.getStringWidthFloat (sample) + 20.0f;
            const float lineX = x < 1100.0f ? x : 20.0f;
            g.drawText (sample, Rectangle<float> (lineX, y + 24.0f, w, 40.0f), juce::Justification::centredLeft, false);
            caption (g, line.name, { lineX, y + 64.0f, 200.0f, 14.0f }, juce::Justification::centredLeft);
            // Advances by at least 210 px, even for a narrow sample, so the 200 px caption below
            // doesn't run into the next one. A sample box of 280 px moves x on by 290.
            x = lineX + juce::jmax (w, 210.0f) + 10.0f;
        }
    }

    void paintIcons (juce::Graphics& g, float y)
    {
        heading (g, "Icons (drawIcon in 40 px cells, and on lit keys in the LCD ink)", 20.0f, y);

        for (int i = 0; i < iconNames.size(); ++i)
        {
            const Rectangle<float> cell (20.0f + (float) i * 66.0f, y + 26.0f, 40.0f, 40.0f);
            drawInsetPanel (g, cell, 3.0f);
            drawIcon (g, iconNames[i], cell, Palette::ledLime);
            // The caption spans the full 66 px pitch and starts 13 px left of the 40 px cell,
            // which centres it: (66 - 40) / 2 = 13.
            caption (g, iconNames[i], { cell.getX() - 13.0f, cell.getBottom() + 2.0f, 66.0f, 14.0f });
        }

        // Icons on a lit key and in the LCD ink, as buttons show them.
        for (int i = 0; i < iconNames.size(); ++i)
        {
            // Same columns as the cells above, so an icon can be compared in both inks. The
            // captions of the first line end at y + 82, which leaves 8 px before these keys.
            const Rectangle<float> cell (20.0f + (float) i * 66.0f, y + 90.0f, 40.0f, 24.0f);
            drawKeyCap (g, cell, true, Palette::ledLime, false, false, 4.0f);
            drawIcon (g, iconNames[i], cell, Palette::lcdInk);
        }

        caption (g, "instrument icons, rows 0-7 and generic (row 8), 44 px and 22 px", { 20.0f, y + 124.0f, 600.0f, 14.0f },
                 juce::Justification::centredLeft);

        // Nine passes: 0 to 7 are the instrument rows and 8 asks for the generic icon. The row
        // also indexes rowColours, which therefore needs nine entries.
        for (int row = 0; row < 9; ++row)
        {
            const Rectangle<float> big (20.0f + (float) row * 80.0f, y + 142.0f, 44.0f, 44.0f);
            drawInsetPanel (g, big, 3.0f);
            drawInstrumentIcon (g, row, big.reduced (4.0f), rowColours[(size_t) row]);
            // Centred on the large icon: 11 px lower than its top at y + 142, since (44 - 22) / 2
            // = 11. The pair is 72 px wide, inside a pitch of 80.
            const Rectangle<float> small (big.getRight() + 6.0f, y + 153.0f, 22.0f, 22.0f);
            drawInstrumentIcon (g, row, small, rowColours[(size_t) row]);
        }
    }

    void paintKnobs (juce::Graphics& g, float y)
    {
        heading (g, "Knobs (drawKnob)", 20.0f, y);
        // Three quarters of pi to either side of zero, so a knob's full travel spans one and a
        // half pi.
        const float a0 = -2.35619f, a1 = 2.35619f;

        struct Style
        {
            float size;
            bool chrome;
            bool bipolar;
            const char* name;
        };
        // The loop below counts to 8 and splits the table in the middle: the first four styles
        // make the left column, the others the right. An added style needs both numbers looked at.
        const Style styles[] = {
            { 64.0f, false, false, "large" },        { 64.0f, true, false, "large chrome" },
            { 64.0f, false, true, "large bipolar" }, { 64.0f, true, true, "large chrome bipolar" },
            { 46.0f, false, false, "46 px" },        { 45.0f, false, false, "45 px (small)" },
            { 36.0f, false, false, "small 36" },     { 36.0f, true, false, "small chrome 36" },
        };
        const float positions[] = { 0.0f, 0.25f, 0.5f, 0.8f, 1.0f };

        float rowY = y + 26.0f;
        for (int s = 0; s < 8; ++s)
        {
            const auto& style = styles[s];
            const float colX = s < 4 ? 20.0f : 760.0f;
            // The right column starts again at the top. The left one has by then used four steps
            // of 78 px and ends at y + 338, above the next section at y + 360.
            if (s == 4)
                rowY = y + 26.0f;

            caption (g, style.name, { colX, rowY, 110.0f, 64.0f }, juce::Justification::centredLeft);

            for (int p = 0; p < 6; ++p)
            {
                // The sixth knob in a line is the disabled one. It has no entry in positions, so
                // the choice on the next line also keeps index 5 from being read past the end of
                // the five values.
                const bool disabled = p == 5;
                const float pos = disabled ? 0.6f : positions[p];
                const Rectangle<float> area (colX + 110.0f + (float) p * 96.0f, rowY, style.size, style.size);
                drawKnob (g, area, pos, a0, a1, style.bipolar, style.chrome, ! disabled, Palette::ledLime);
                caption (g, disabled ? "disabled 0.6" : juce::String (pos, 2),
                         { area.getX() - 10.0f, area.getBottom(), style.size + 20.0f, 12.0f });
            }

            // The 14 px make room for the 12 px caption under the knob and a 2 px gap.
            rowY += style.size + 14.0f;
        }
    }

    void paintKeyCaps (juce::Graphics& g, float y)
    {
        heading (g, "Key caps, LEDs, glow text", 20.0f, y);

        struct Cap
        {
            bool lit;
            juce::Colour colour;
            bool highlighted;
            bool down;
            const char* name;
        };
        // The lit highlighted cap gets a colour already brightened by 0.08 as well as the
        // highlighted flag. The other lit lime caps pass the colour unchanged.
        const Cap caps[] = {
            { false, Palette::ledLime, false, false, "unlit" },
            { false, Palette::ledLime, true, false, "unlit highlighted" },
            { false, Palette::ledLime, false, true, "unlit down" },
            { true, Palette::ledLime, false, false, "lit lime" },
            { true, Palette::ledLime.brighter (0.08f), true, false, "lit highlighted" },
            { true, Palette::ledLime, false, true, "lit down" },
            { true, Palette::hot, false, false, "lit hot" },
            { true, rowColours[7], false, false, "lit blue" },
        };

        for (int i = 0; i < 8; ++i)
        {
            const Rectangle<float> cap (20.0f + (float) i * 110.0f, y + 30.0f, 90.0f, 28.0f);
            drawKeyCap (g, cap, caps[i].lit, caps[i].colour, caps[i].highlighted, caps[i].down, 4.0f);
            g.setFont (condensedFont (11.0f).withExtraKerningFactor (0.08f));
            // A pressed cap's label moves down by 1 px. Lit caps take the dark LCD ink with no
            // glow; unlit ones take the text colour at alpha 0xe6, about 90 %, with a glow of 0.8.
            drawGlowText (g, "KEY", cap.translated (0.0f, caps[i].down ? 1.0f : 0.0f), juce::Justification::centred,
                          caps[i].lit ? Palette::lcdInk : Palette::text.withAlpha ((juce::uint8) 0xe6),
                          caps[i].lit ? 0.0f : 0.8f);
            caption (g, caps[i].name, { cap.getX(), cap.getBottom() + 6.0f, cap.getWidth(), 12.0f });
        }

        const juce::Colour ledColours[] = { Palette::ledLime,
                                            Palette::hot,
                                            rowColours[0],
                                            rowColours[5],
                                            rowColours[7],
                                            Palette::ledLime.withAlpha (0.4f),
                                            juce::Colour (0xff3a4146) };
        // The count has to match ledColours. The last two entries are a lime at 40 % alpha and a
        // grey, beside the five full colours.
        for (int i = 0; i < 7; ++i)
            drawLed (g, { 920.0f + (float) i * 26.0f, y + 44.0f }, 3.0f, ledColours[i]);
        caption (g, "LEDs r = 3", { 900.0f, y + 62.0f, 190.0f, 12.0f });

        for (int i = 0; i < 4; ++i)
            drawScrew (g, { 1130.0f + (float) i * 28.0f, y + 44.0f }, 5.0f, (float) i * 0.7f);
        caption (g, "screws", { 1110.0f, y + 62.0f, 120.0f, 12.0f });

        // Set once for the three boxes, because no caption() call inside the loop replaces it.
        g.setFont (condensedFont (18.0f).withExtraKerningFactor (0.04f));
        const float glows[] = { 0.0f, 0.6f, 1.0f };
        for (int i = 0; i < 3; ++i)
        {
            const Rectangle<float> box (20.0f + (float) i * 200.0f, y + 96.0f, 180.0f, 34.0f);
            drawInsetPanel (g, box, 3.0f);
            drawGlowText (g, "GLOW " + juce::String (glows[i], 1), box, juce::Justification::centred, Palette::ledLime, glows[i]);
        }

        const Rectangle<float> scan (640.0f, y + 96.0f, 120.0f, 34.0f);
        g.setColour (Palette::text);
        // The area is filled with the light text colour first, so the scan lines have a plain
        // ground to be drawn over.
        g.fillRect (scan);
        drawScanlines (g, scan, 0.5f);
        caption (g, "scanlines 0.5", { scan.getX(), scan.getBottom() + 2.0f, scan.getWidth(), 12.0f });
    }

    // The captions name the call that made each sample and the arguments that matter. Panels reach
    // down to top + 250 and their captions to top + 266, which is y + 294, clear of the controls
    // heading at 1170.
    void paintPanels (juce::Graphics& g, float y)
    {
        heading (g, "Panels", 20.0f, y);
        const float top = y + 28.0f;

        drawRackPanel (g, { 20.0f, top, 420.0f, 250.0f }, 6.0f, 1.0f);
        // The two screws sit 10 px in from the side edges and 10 px above the lower edge of the
        // 420 x 250 panel.
        drawScrew (g, { 30.0f, top + 240.0f }, 4.5f, 0.6f);
        drawScrew (g, { 430.0f, top + 240.0f }, 4.5f, 12.9f);
        caption (g, "drawRackPanel b = 1", { 20.0f, top + 252.0f, 420.0f, 14.0f });

        drawRackPanel (g, { 460.0f, top, 200.0f, 250.0f }, 6.0f, 0.7f);
        caption (g, "b = 0.7", { 460.0f, top + 252.0f, 200.0f, 14.0f });

        drawTexturedPanel (g, { 680.0f, top, 260.0f, 120.0f }, juce::Colour (0xff9aa0a3), 7.0f);
        caption (g, "drawTexturedPanel", { 680.0f, top + 122.0f, 260.0f, 14.0f });

        drawTexturedPanel (g, { 680.0f, top + 140.0f, 260.0f, 110.0f }, Palette::panel, 7.0f);
        // Takes the same rectangle as the panel and has to follow it, since the panel's fill would
        // cover the marks.
        drawWearMarks (g, { 680.0f, top + 140.0f, 260.0f, 110.0f }, 6, 42);
        caption (g, "drawTexturedPanel panel + drawWearMarks 6", { 680.0f, top + 252.0f, 260.0f, 14.0f });

        drawGlowPanel (g, { 960.0f, top, 240.0f, 110.0f }, 6.0f, Palette::panel, juce::Colour (0xff0a0b0c));
        g.setColour (Palette::lime);
        // The 2 px lime strip isn't part of drawGlowPanel; the sheet adds it. It runs from 967 to
        // 1193, 7 px in from each side of the panel.
        g.fillRect (Rectangle<float> (967.0f, top, 226.0f, 2.0f));
        caption (g, "drawGlowPanel (alert body)", { 960.0f, top + 112.0f, 240.0f, 14.0f });

        drawGlowPanel (g, { 1220.0f, top, 240.0f, 110.0f }, 6.0f, juce::Colour (0xffc8ccd0), juce::Colour (0xff0a0b0c));
        caption (g, "drawGlowPanel bright base", { 1220.0f, top + 112.0f, 240.0f, 14.0f });

        const Rectangle<float> lcdWell (960.0f, top + 140.0f, 240.0f, 60.0f);
        g.setColour (juce::Colour (0xff0b0d0c));
        g.fillRoundedRectangle (lcdWell, 5.0f);
        // Shrinking the well by 3 px leaves a dark rim around the screen. The well has to be
        // filled first, or it would hide the screen.
        const auto lcd = lcdWell.reduced (3.0f);
        drawLcdScreen (g, lcd, 3.0f);
        g.setFont (monoFont (16.0f).withExtraKerningFactor (0.08f));
        g.setColour (Palette::lcdInk);
        g.drawText ("2-STEP " + middleDot + " 132 BPM", lcd, juce::Justification::centred, false);
        caption (g, "drawLcdScreen", { lcdWell.getX(), lcdWell.getBottom() + 2.0f, 240.0f, 14.0f });

        const Rectangle<float> well (1220.0f, top + 140.0f, 240.0f, 60.0f);
        drawInsetPanel (g, well, 3.0f);
        g.setFont (condensedFont (16.0f));
        drawGlowText (g, "INSET + SHEEN", well, juce::Justification::centred, Palette::ledLime, 0.9f);
        // Drawn last, so the sheen lies over the text as well as the panel.
        drawGlassSheen (g, well, 3.0f);
        caption (g, "drawInsetPanel + drawGlassSheen", { well.getX(), well.getBottom() + 2.0f, 240.0f, 14.0f });

        // Both textures are scaled to 80 x 80 and drawn at whole pixels, 20 px below the edge of
        // the LCD well and clear of its caption.
        g.drawImageAt (getGrainTexture().rescaled (80, 80), 960, (int) top + 220);
        g.drawImageAt (getPanelTexture().rescaled (80, 80), 1050, (int) top + 220);
        caption (g, "grain / panel textures (scaled)", { 1140.0f, top + 250.0f, 200.0f, 14.0f },
                 juce::Justification::centredLeft);
    }

    // States a snapshot cannot reach (hover, press), drawn through the look-and-feel directly.
    void paintControlStates (juce::Graphics& g, float y)
    {
        heading (g, "Button states drawn directly (normal / highlighted / down)", 20.0f, y);

        // The scratch controls have no parent to inherit a look from, so they are given the
        // sheet's look here and lose it again at the end of the function. findColour() below looks
        // colours up through it too.
        scratchButton.setLookAndFeel (&lookAndFeel);
        scratchButton.setSize (110, 28);
        scratchButton.setButtonText ("Generate");

        // A null key means that the variant sets no property and shows the plain button.
        struct Variant
        {
            const char* key;
            juce::var value;
            bool toggled;
            const char* name;
        };
        const Variant variants[] = {
            { nullptr, {}, false, "default" },
            { nullptr, {}, true, "toggled" },
            { LookProperty::lcdkey, true, false, "lcdkey" },
            { LookProperty::ledstrip, true, false, "ledstrip" },
        };

        for (int v = 0; v < 4; ++v)
        {
            // The same button serves each variant in turn, so the property of the one before has
            // to go, or "ledstrip" would still carry lcdkey.
            scratchButton.getProperties().clear();
            if (variants[v].key != nullptr)
                scratchButton.getProperties().set (variants[v].key, variants[v].value);
            scratchButton.setToggleState (variants[v].toggled, juce::dontSendNotification);

            for (int s = 0; s < 3; ++s)
            {
                // setOrigin() is relative to the current origin, so without the saved state the
                // offsets would add up from one button to the next.
                juce::Graphics::ScopedSaveState state (g);
                g.setOrigin (20 + s * 130, (int) y + 28 + v * 44);
                // The states are kept apart: the third picture is down without being highlighted.
                const bool hi = s == 1, down = s == 2;
                // The caller picks the background, as a TextButton does when it paints itself: the
                // "on" colour for a toggled button, the normal one otherwise.
                const auto bg = scratchButton.findColour (variants[v].toggled ? juce::TextButton::buttonOnColourId
                                                                              : juce::TextButton::buttonColourId);
                lookAndFeel.drawButtonBackground (g, scratchButton, bg, hi, down);
                lookAndFeel.drawButtonText (g, scratchButton, hi, down);
            }

            caption (g, variants[v].name, { 410.0f, y + 28.0f + (float) v * 44.0f, 100.0f, 28.0f },
                     juce::Justification::centredLeft);
        }

        scratchToggle.setLookAndFeel (&lookAndFeel);
        scratchToggle.setSize (110, 28);
        scratchToggle.setButtonText ("Split");
        // Same three states as the buttons, at x = 560, 690 and 820.
        for (int s = 0; s < 3; ++s)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (560 + s * 130, (int) y + 28);
            lookAndFeel.drawToggleButton (g, scratchToggle, s == 1, s == 2);
        }
        caption (g, "toggle", { 950.0f, y + 28.0f, 100.0f, 28.0f }, juce::Justification::centredLeft);

        for (int t = 0; t < 4; ++t)
        {
            juce::Graphics::ScopedSaveState state (g);
            lookAndFeel.drawTickBox (g, scratchToggle, 560.0f + (float) t * 40.0f, y + 72.0f, 24.0f, 24.0f, t % 2 == 1, t < 2,
                                     t == 2, false);
        }
        caption (g, "tick boxes: off, on, hover, on disabled", { 730.0f, y + 78.0f, 200.0f, 12.0f },
                 juce::Justification::centredLeft);

        // Detached before returning, so the two controls hold no reference to the look between
        // paints.
        scratchButton.setLookAndFeel (nullptr);
        scratchToggle.setLookAndFeel (nullptr);
    }

    // A menu of every kind of item, a tooltip, and the title bar's buttons hovered and pressed,
    // drawn through the look directly; the alert window and a title bar at rest are children.
    void paintWindows (juce::Graphics& g, float y)
    {
        // Four groups share this section: the menu on the left, the tooltip at x = 450, the
        // hand-drawn title bar 300 px down, and the child windows from buildWindows(), which
        // aren't drawn here.
        heading (g, "Menu, tooltip, alert window and title bar", 20.0f, y);
        const juce::PopupMenu::Options options;

        struct Row
        {
            const char* text;
            const char* note;
            bool enabled, ticked, highlighted, subMenu, separator, header;
        };
        // The flags follow the order enabled, ticked, highlighted, subMenu, separator, header. The
        // note is only the caption beside the row; it isn't passed to the look.
        const Row rows[] = {
            { "My Presets|Groove, Kit And Sound", "section header", true, false, false, false, false, true },
            { "Hearted", "ticked, sub-menu", true, true, false, true, false, false },
            { "Drums", "highlighted, sub-menu", true, false, true, true, false, false },
            { "Root Beat", "plain", true, false, false, false, false, false },
            { "Classic Shuffle", "highlighted, ticked", true, true, true, false, false, false },
            { "None Yet. Use Save Preset...", "disabled", false, false, false, false, false, false },
            { "", "separator", true, false, false, false, true, false },
            { "Save Preset...", "plain", true, false, false, false, false, false },
        };

        const int menuWidth = 280;
        int menuHeight = 12;
        // Adds up the row heights on top of 6 px of margin above and below. Here that is 12 + 39 +
        // 6 x 26 + 11 = 218. The heights have to equal the ones used in the drawing loop, or the
        // background would not fit its rows.
        for (const auto& row : rows)
            menuHeight += row.header ? 39 : (row.separator ? 11 : 26);

        // A template with one entry; each row marked as a sub-menu gets a copy of its own, because
        // an item owns its sub-menu.
        juce::PopupMenu subMenu;
        subMenu.addItem ("Deep", nullptr);
        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (20, (int) y + 30);
            lookAndFeel.drawPopupMenuBackgroundWithOptions (g, menuWidth, menuHeight, options);
            int top = 6;
            for (const auto& row : rows)
            {
                const int h = row.header ? 39 : (row.separator ? 11 : 26);
                // Leaves the 6 px margin at both sides: 280 - 12 = 268 px of row width.
                const Rectangle<int> area (6, top, menuWidth - 12, h);
                if (row.header)
                {
                    lookAndFeel.drawPopupMenuSectionHeaderWithOptions (g, area, row.text, options);
                }
                else
                {
                    juce::PopupMenu::Item item (row.text);
                    // An id other than 0, which the framework's menus keep for "nothing chosen".
                    item.itemID = 1;
                    item.isEnabled = row.enabled;
                    item.isTicked = row.ticked;
                    item.isSeparator = row.separator;
                    if (row.subMenu)
                        item.subMenu = std::make_unique<juce::PopupMenu> (subMenu);
                    lookAndFeel.drawPopupMenuItemWithOptions (g, area, row.highlighted, item, options);
                }
                // Still relative to the menu's origin: the note starts 8 px right of the menu and
                // shares the row's top and height, so it lines up with it.
                caption (g, row.note, { (float) menuWidth + 8.0f, (float) top, 120.0f, (float) h },
                         juce::Justification::centredLeft);
                top += h;
            }
        }

        const juce::String tip = "Generate: creates a new groove using the current feel. locked rows stay as they are "
                                 + middleDot + " right-click to unlock all rows.";
        // Only the size of the result is used, as the origin is moved to where the sheet wants the
        // tooltip. The 2000 x 2000 parent area is there for the look to fit the bounds into.
        const auto tipBounds = lookAndFeel.getTooltipBounds (tip, {}, { 2000, 2000 });
        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (450, (int) y + 30);
            g.reduceClipRegion (tipBounds.withZeroOrigin()); // the tooltip fills all it may draw on
            lookAndFeel.drawTooltip (g, tip, tipBounds.getWidth(), tipBounds.getHeight());
        }
        // Placed from the measured height, so the caption stays 4 px under the tooltip when the
        // text wraps differently.
        caption (g, "tooltip", { 450.0f, y + 34.0f + (float) tipBounds.getHeight(), 120.0f, 12.0f },
                 juce::Justification::centredLeft);

        // Hovered and pressed window buttons on a title bar drawn directly.
        const float barY = y + 300.0f;
        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (450, (int) barY);
            // The child title bar lends its window to this call, so it has to exist by the first
            // paint; the constructor builds it. The arguments give a 420 x 30 bar whose title may
            // use the full width, with no icon.
            lookAndFeel.drawDocumentWindowTitleBar (*titleBar, g, 420, 30, 0, 420, nullptr, false);
            WindowButton minimise (false), close (true);
            // Both buttons are painted as hovered and not pressed. At x = 340 and 380 with a width
            // of 34, they leave 6 px between them and 6 px to the end of the 420 px bar.
            for (auto [button, x, down] : { std::tuple<WindowButton*, int, bool> { &minimise, 340, false },
                                            std::tuple<WindowButton*, int, bool> { &close, 380, false } })
            {
                button->setSize (34, 26);
                juce::Graphics::ScopedSaveState buttonState (g);
                // Relative to the bar's origin; 2 px down centres a 26 px button in the 30 px bar.
                g.setOrigin (x, 2);
                button->paintButton (g, true, down);
            }
        }
        caption (g, "title bar drawn directly, buttons hovered", { 450.0f, barY + 32.0f, 300.0f, 12.0f },
                 juce::Justification::centredLeft);
        {
            // The pressed state is shown on its own, off the bar. The bar's origin has been
            // restored by now, so 900 is a sheet coordinate again.
            WindowButton close (true);
            close.setSize (34, 26);
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (900, (int) barY + 2);
            close.paintButton (g, true, true);
        }
        caption (g, "close pressed", { 940.0f, barY + 2.0f, 100.0f, 26.0f }, juce::Justification::centredLeft);
    }

    // Reads the bounds the controls have now, so captions follow a control that buildControls()
    // moves. Each starts 2 px below its control and is 10 px wider at both sides, which lets a
    // short control have a longer text.
    void paintControlCaptions (juce::Graphics& g)
    {
        heading (g, "Controls by component properties (real components)", 20.0f, 1170.0f);

        for (const auto& p : placed)
            caption (g, p.text,
                     { (float) p.component->getX() - 10.0f, (float) p.component->getBottom() + 2.0f,
                       (float) p.component->getWidth() + 20.0f, 12.0f });
    }

    //==============================================================================
    template <typename T>
    T& place (std::unique_ptr<T> c, Rectangle<int> bounds, const juce::String& text)
    {
        // Taken before the pointer moves into the vector, after which c is null. The reference
        // stays valid as the vector grows, because only the owning pointers are moved, not the
        // controls on the heap.
        auto& ref = *c;
        c->setBounds (bounds);
        addAndMakeVisible (*c);
        placed.push_back ({ std::move (c), text });
        return ref;
    }

    // The name is the caption on the sheet, not the component's own name. The returned reference
    // lets a caller go on to set a toggle state, a colour or the enabled flag, which have no
    // parameter here.
    juce::TextButton& button (const juce::String& text, Rectangle<int> bounds, const juce::String& name,
                              std::initializer_list<std::pair<const char*, juce::var>> props = {})
    {
        auto& b = place (std::make_unique<juce::TextButton> (text), bounds, name);
        for (const auto& [key, value] : props)
            b.getProperties().set (key, value);
        return b;
    }

    // As button(), with the toggle state set silently before the properties.
    juce::ToggleButton& toggle (const juce::String& text, Rectangle<int> bounds, const juce::String& name, bool on,
                                std::initializer_list<std::pair<const char*, juce::var>> props = {})
    {
        auto& b = place (std::make_unique<juce::ToggleButton> (text), bounds, name);
        b.setToggleState (on, juce::dontSendNotification);
        for (const auto& [key, value] : props)
            b.getProperties().set (key, value);
        return b;
    }

    // The alert window as the framework makes it through the look, and a title bar at rest.
    void buildWindows()
    {
        // The call returns a raw pointer that alert takes over. The 3 is the number of buttons,
        // matching the three texts before it, and the null is the component the alert would belong
        // to.
        alert.reset (lookAndFeel.createAlertWindow ("Move your presets?",
                                                    "You have 12 presets in /home/you/Documents/Presets. Move them and their "
                                                    "folders to /home/you/Music/Pindrel?",
                                                    "Move", "Leave them", "Cancel", juce::MessageBoxIconType::QuestionIcon, 3,
                                                    nullptr));
        alert->setTopLeftPosition (900, (int) windowsTop + 30);
        // Making it a child takes the window off the desktop, so it shows up in the sheet's
        // snapshot like the other controls.
        addAndMakeVisible (*alert);

        // The final false keeps this window off the desktop from the start. Its y of windowsTop +
        // 300 puts it level with the title bar that paintWindows() draws at x = 450.
        titleBar = std::make_unique<juce::DocumentWindow> ("Pindrel", Palette::window,
                                                           juce::DocumentWindow::minimiseButton
                                                               | juce::DocumentWindow::closeButton,
                                                           false);
        titleBar->setBounds (20, (int) windowsTop + 300, 420, 60);
        addAndMakeVisible (*titleBar);
    }

    // Places the controls in four lines starting at y = 1200, just below the heading painted at
    // 1170. x and y are a running pen: next() and the lambdas move x on, and each new line resets
    // it by hand.
    void buildControls()
    {
        buildWindows();
        int y = 1200;
        int x = 20;
        // Hands out a 28 px high slot and moves on by its width plus 24. From x = 20, next (100)
        // gives 20 to 120 and leaves x at 144. It changes x on each call, so it is called once per
        // control.
        auto next = [&] (int w) {
            auto r = Rectangle<int> (x, y, w, 28);
            x += w + 24;
            return r;
        };

        button ("Generate", next (100), "default");
        button ("Fill", next (80), "toggled on").setToggleState (true, juce::dontSendNotification);
        button ("Kit - Garage One", next (150), "lcdkey", { { LookProperty::lcdkey, true } });
        button ("Strip", next (90), "ledstrip", { { LookProperty::ledstrip, true } });
        // An empty text leaves the icon property as the button's only content.
        button ({}, next (40), "icon dice", { { LookProperty::icon, "dice" } });
        button ({}, next (40), "icon on", { { LookProperty::icon, "heartOn" } })
            .setToggleState (true, juce::dontSendNotification);
        button ("Presets", next (110), "chevron", { { LookProperty::chevron, true } });
        button ("Export", next (110), "lead", { { LookProperty::lead, "dragout" } });
        button ("Song", next (100), "ledLevel 1", { { LookProperty::ledLevel, 1.0 } });
        button ("Song", next (100), "ledLevel 0", { { LookProperty::ledLevel, 0.0 } });
        button ("Row name", next (110), "left", { { LookProperty::left, true } });

        // 28 px of button, 14 px for the gap and caption, and 10 px before the next line.
        y += 52;
        x = 20;
        button ("Tip 11", next (80), "fontSize 11", { { LookProperty::fontSize, 11 } });
        button ("Disabled", next (100), "disabled").setEnabled (false);
        auto& clear = button ("Clear", next (90), "transparent bg");
        clear.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        auto& pink = button ("Warn", next (90), "bright colour");
        pink.setColour (juce::TextButton::buttonColourId, Palette::hot);
        // The text is too long for 100 px on purpose, to show how the look fits it.
        button ("A much longer caption here", next (100), "squeezed");
        button ("Narrow", next (39), "39 px");
        button ("Both", next (120), "lead + ledLevel", { { LookProperty::lead, "play" }, { LookProperty::ledLevel, 0.5 } });
        button ("Lit lead", next (120), "lit + lead", { { LookProperty::lead, "heartOn" } })
            .setToggleState (true, juce::dontSendNotification);
        button ("Off", next (90), "lcdkey disabled", { { LookProperty::lcdkey, true } }).setEnabled (false);

        y += 52;
        x = 20;
        toggle ("Split", next (110), "toggle off", false);
        toggle ("Split", next (110), "toggle on", true);
        toggle ("MIDI", next (110), "icon", true, { { LookProperty::icon, "din" } });
        toggle ("MIDI", next (110), "icon off", false, { { LookProperty::icon, "din" } });
        toggle ("Dim", next (110), "dim", true, { { LookProperty::dim, true } });
        toggle ("Disabled", next (110), "disabled", false).setEnabled (false);
        toggle ("Tooltips", next (100), "plain on", true, { { LookProperty::plain, true } });
        toggle ("Tooltips", next (100), "plain off", false, { { LookProperty::plain, true } });
        // Built by hand because next() only gives 28 px slots. Starting 4 px higher, it reaches
        // from y - 4 to y + 30, so x has to be advanced separately by 110 + 24.
        toggle ("Tall", Rectangle<int> (x, y - 4, 110, 34), "34 px high", false);
        x += 134;

        // 8 px more than the other line steps, as the tall toggle and its caption reach lower.
        y += 60;
        x = 20;
        // The range runs from -1 to 1, so a value of 0.4 stands at 70 % of the travel and -0.4 at
        // 30 %. The slider is set up completely before place(), since s is null once it has been
        // moved. The 18 px text box leaves 74 of the 92 px for the knob.
        auto knob = [&] (const juce::String& name, bool chrome, bool bipolar, double value, bool enabled) {
            auto s = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
            s->setRange (-1.0, 1.0);
            s->setValue (value, juce::dontSendNotification);
            s->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 54, 18);
            s->getProperties().set (LookProperty::chrome, chrome);
            s->getProperties().set (LookProperty::bipolar, bipolar);
            s->setEnabled (enabled);
            place (std::move (s), { x, y, 70, 92 }, name);
            // The 70 px width plus the same 24 px gap that next() uses.
            x += 94;
        };
        knob ("slider", false, false, 0.4, true);
        knob ("chrome", true, false, -0.3, true);
        knob ("bipolar", false, true, -0.4, true);
        knob ("chrome bipolar", true, true, 0.6, true);
        knob ("disabled", false, false, 0.2, false);

        auto linear = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        linear->setRange (0.0, 1.0);
        linear->setValue (0.65, juce::dontSendNotification);
        // Horizontal controls are lowered by 20 px, towards the middle of the taller knobs in the
        // same line.
        place (std::move (linear), { x, y + 20, 180, 24 }, "linear horizontal");
        x += 204;

        // The value equals the minimum, the edge case where the filled part of the track is at its
        // shortest.
        auto atStart = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        atStart->setRange (0.0, 1.0);
        atStart->setValue (0.0, juce::dontSendNotification);
        place (std::move (atStart), { x, y + 20, 120, 24 }, "at start (3 px fill)");
        x += 144;

        auto vertical = std::make_unique<juce::Slider> (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        vertical->setRange (0.0, 1.0);
        vertical->setValue (0.4, juce::dontSendNotification);
        place (std::move (vertical), { x, y, 30, 80 }, "vertical");
        x += 54;

        // The first argument is the component's name, left empty; the second is the text shown.
        auto label = std::make_unique<juce::Label> (juce::String(), "Plain label");
        place (std::move (label), { x, y + 20, 100, 24 }, "label");
        x += 124;

        auto ledLabel = std::make_unique<juce::Label> (juce::String(), "-3.5 dB");
        // The property marks this label for the look; apart from it, the label differs from the
        // plain one only in text, colour and a 2 px smaller height.
        ledLabel->getProperties().set (LookProperty::led, true);
        ledLabel->setColour (juce::Label::textColourId, Palette::ledLime);
        place (std::move (ledLabel), { x, y + 20, 100, 22 }, "led label 100");
        x += 124;

        auto combo = std::make_unique<juce::ComboBox>();
        // Ids count up from 1 in list order, so selecting id 2 below shows "4x4 Garage".
        combo->addItemList ({ "2-Step", "4x4 Garage", "Speed Garage" }, 1);
        combo->setSelectedId (2, juce::dontSendNotification);
        place (std::move (combo), { x, y + 20, 140, 26 }, "combo box");
        x += 164;

        // No id is selected, so the box shows the placeholder text instead of its one item.
        auto emptyCombo = std::make_unique<juce::ComboBox>();
        emptyCombo->addItemList ({ "One" }, 1);
        emptyCombo->setTextWhenNothingSelected ("Choose...");
        place (std::move (emptyCombo), { x, y + 20, 120, 26 }, "nothing selected");
    }
};
} // namespace

// Draws the sheet into an image, writes the image and prints the full path. The exit code is 2
// when no output path is given, 1 when the file can't be opened or written, and 0 on success.
int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: pindrel_contactsheet <out.png> [scale] [x y w h]\n";
        return 2;
    }

    // Declared before the sheet and the image, so the framework is shut down only after both are
    // gone.
    const juce::ScopedJuceInitialiser_GUI gui;
    testing_helpers::ignoreXErrors(); // the alert window starts on the desktop, which a bare X server refuses
    // A text that isn't a number becomes 0; the snapshot call below replaces 0 and negative values
    // with 1.
    const float scale = argc > 2 ? (float) juce::String (argv[2]).getDoubleValue() : 1.0f;

    // Lives outside the block so the pixels survive while the sheet, with its windows and fonts,
    // is torn down before the file is written.
    juce::Image image;
    {
        Sheet sheet;
        auto area = sheet.getLocalBounds();

        // Needs all four numbers, and a scale in front of them; with fewer the whole sheet is
        // drawn. The rectangle is cut to the sheet: 1400 2000 300 300 leaves 100 x 100, which at a
        // scale of 2 gives an image of 200 x 200 pixels.
        if (argc > 6)
            area = area.getIntersection ({ juce::String (argv[3]).getIntValue(), juce::String (argv[4]).getIntValue(),
                                           juce::String (argv[5]).getIntValue(), juce::String (argv[6]).getIntValue() });

        image = sheet.createComponentSnapshot (area, true, scale > 0.0f ? scale : 1.0f);
    }

    // A relative path is taken from the working directory; an absolute one is used as it stands.
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));
    // The output stream appends to a file that already exists, so without this the new image would
    // land behind the old one.
    out.deleteFile();
    juce::FileOutputStream stream (out);
    juce::PNGImageFormat png;

    // The order matters: nothing is written to a stream that failed to open.
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::cerr << "could not write " << out.getFullPathName() << "\n";
        return 1;
    }

    std::cout << out.getFullPathName() << "\n";
    return 0;
}
