#include "ui/look/PindrelLookAndFeel.h"

#include "ui/look/DrawingKit.h"
#include "ui/look/Icons.h"
#include "ui/look/Palette.h"

namespace
{
using juce::Colour;
using juce::Rectangle;

const Colour black (0xff000000);
const Colour white (0xffffffff);

// Identifiers are pooled strings; make each key once.
struct Keys
{
    const juce::Identifier chrome { LookProperty::chrome }, bipolar { LookProperty::bipolar }, led { LookProperty::led },
        ledstrip { LookProperty::ledstrip }, lcdkey { LookProperty::lcdkey }, icon { LookProperty::icon },
        chevron { LookProperty::chevron }, lead { LookProperty::lead }, ledLevel { LookProperty::ledLevel },
        left { LookProperty::left }, fontSize { LookProperty::fontSize }, dim { LookProperty::dim },
        plain { LookProperty::plain };
};

const Keys& keys()
{
    static const Keys k;
    return k;
}

bool flag (const juce::Component& c, const juce::Identifier& key)
{
    return (bool) c.getProperties()[key];
}

bool isBarSlider (const juce::Component* c)
{
    auto* slider = dynamic_cast<const juce::Slider*> (c);
    return slider != nullptr && slider->isBar();
}

// The value box of a bar slider lies over the whole bar, so a single click there starts a drag
// and types nothing; a double click types a value. The wheel is the slider's, as is the reading
// for assistive tools.
class BarValueBox : public juce::Label
{
public:
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        if (isEditable() && isEnabled() && ! e.mods.isPopupMenu())
            showEditor();
    }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return createIgnoredAccessibilityHandler (*this);
    }
};

// A property set to false counts as absent, also where a text or a number is read.
bool isFalse (const juce::var& value)
{
    return value.isBool() && ! (bool) value;
}

juce::String text (const juce::Component& c, const juce::Identifier& key)
{
    const auto& value = c.getProperties()[key];
    return value.isBool() ? juce::String() : value.toString();
}

bool has (const juce::Component& c, const juce::Identifier& key)
{
    const auto* value = c.getProperties().getVarPointer (key);
    return value != nullptr && ! isFalse (*value);
}

Colour litReplacement (Colour c)
{
    return c == Palette::lime ? Palette::ledLime : c;
}

Rectangle<float> keyCapArea (int w, int h)
{
    return { 1.0f, 1.0f, (float) juce::jmax (w - 2, 0), (float) juce::jmax (juce::jmax (h - 2, 0) - 1, 0) };
}

Rectangle<float> halfInset (int w, int h)
{
    return { 0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0) };
}

void washRounded (juce::Graphics& g, Colour c, double alpha, int w, int h, float corner)
{
    if (alpha <= 0.0)
        return;

    g.setColour (withAlphaFraction (c, alpha));
    g.fillRoundedRectangle (Rectangle<float> ((float) w, (float) h), corner);
}
} // namespace

//==============================================================================
PindrelLookAndFeel::PindrelLookAndFeel()
{
    fontBank = acquireFontBank();

    setColourScheme ({ Palette::window, Palette::panel, Palette::menu, Colour (0xff0a0b0c), Palette::text, Palette::lime, black,
                       Palette::menu, Palette::text });

    const std::pair<int, juce::uint32> table[] = {
        { juce::ComboBox::backgroundColourId, 0xff0e1011 },
        { juce::ComboBox::outlineColourId, 0xff0a0b0c },
        { juce::ComboBox::textColourId, 0xffb9f542 },
        { juce::ComboBox::arrowColourId, 0xff6f777d },
        { juce::PopupMenu::backgroundColourId, 0xff2a2f33 },
        { juce::PopupMenu::textColourId, 0xffecedea },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x4cb8f53c },
        { juce::PopupMenu::highlightedTextColourId, 0xffecedea },
        { juce::TextButton::buttonColourId, 0xff2c3135 },
        { juce::TextButton::buttonOnColourId, 0xffb8f53c },
        { juce::TextButton::textColourOffId, 0xd9ecedea },
        { juce::TextButton::textColourOnId, 0xff000000 },
        { juce::Slider::rotarySliderFillColourId, 0xffb9f542 },
        { juce::Slider::rotarySliderOutlineColourId, 0xff0b0d0e },
        { juce::Slider::thumbColourId, 0xffecedea },
        { juce::Slider::trackColourId, 0xffb8f53c },
        { juce::Slider::backgroundColourId, 0xff23282c },
        { juce::Slider::textBoxTextColourId, 0xd9ecedea },
        { juce::Slider::textBoxOutlineColourId, 0x00000000 },
        { juce::Slider::textBoxBackgroundColourId, 0x00000000 },
        { juce::Label::textColourId, 0xffecedea },
        { juce::ToggleButton::textColourId, 0xff9aa1a6 },
        { juce::ToggleButton::tickColourId, 0xffb8f53c },
        { juce::ToggleButton::tickDisabledColourId, 0xff6f777d },
        { juce::TooltipWindow::backgroundColourId, 0xff2a2f33 },
        { juce::TooltipWindow::textColourId, 0xffecedea },
        { juce::TooltipWindow::outlineColourId, 0xff363c41 },
        { juce::AlertWindow::backgroundColourId, 0xff2a2f33 },
        { juce::AlertWindow::textColourId, 0xffecedea },
        { juce::AlertWindow::outlineColourId, 0xff363c41 },
        { juce::TextEditor::backgroundColourId, 0xff0e1011 },
        { juce::TextEditor::outlineColourId, 0xff0a0b0c },
        { juce::TextEditor::focusedOutlineColourId, 0x99b8f53c },
        { juce::TextEditor::textColourId, 0xffecedea },
        { juce::TextEditor::highlightColourId, 0x59b8f53c },
        { juce::TextEditor::highlightedTextColourId, 0xffecedea },
        { juce::CaretComponent::caretColourId, 0xffb8f53c },
        { juce::ResizableWindow::backgroundColourId, 0xff1b1e20 },
        { juce::DocumentWindow::textColourId, 0xff8b9298 },
        { juce::ListBox::backgroundColourId, 0xff0e1011 },
        { juce::ListBox::outlineColourId, 0xff0a0b0c },
        { juce::ListBox::textColourId, 0xffecedea },
        { juce::ScrollBar::thumbColourId, 0xff363c41 },
        { juce::ScrollBar::trackColourId, 0xff0e1011 },
        { juce::GroupComponent::outlineColourId, 0xff0a0b0c },
        { juce::GroupComponent::textColourId, 0xff8b9298 },
    };

    for (const auto& [id, argb] : table)
        setColour (id, Colour (argb));
}

PindrelLookAndFeel::~PindrelLookAndFeel()
{
    // Balances the acquire in the constructor. No typeface may be asked of this object afterwards.
    releaseFontBank (fontBank);
}

// Fonts that name no typeface of their own carry JUCE's sans-serif placeholder name; those get the
// bundled condensed bold, whatever style they ask for. Fonts with a real name take JUCE's normal
// lookup.
juce::Typeface::Ptr PindrelLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        return (*fontBank)->typefaces[FontBank::barlowCondensedBold];

    return juce::Font::getDefaultTypefaceForFont (font);
}

void setDefaultLookAndFeelAndFonts (juce::LookAndFeel* lookAndFeel)
{
    // The order matters. JUCE caches typefaces it has resolved through the default look, so the
    // cache is emptied after the switch; emptied before, it could fill again with the old look's
    // choices.
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);
    juce::Typeface::clearTypefaceCache();
}

//==============================================================================
bool PindrelLookAndFeel::keyFillColour (const juce::Button& button, Colour& colour)
{
    // A toggled key is lit whatever its colour: a bright "on" colour is kept, a dark one is
    // replaced by ledLime. The default lime has a perceived brightness of about 0.88, well above
    // the 0.45 limit.
    if (button.getToggleState())
    {
        const auto on = button.findColour (juce::TextButton::buttonOnColourId);
        colour = on.getPerceivedBrightness() > 0.45f ? litReplacement (on) : Palette::ledLime;
        return true;
    }

    const auto off = button.findColour (juce::TextButton::buttonColourId);

    // An untoggled key also counts as lit if its resting colour is bright. The default 0xff2c3135
    // scores about 0.19 and stays unlit. Brightness ignores alpha, hence the separate test: a
    // fully transparent white would otherwise pass.
    if (off.getAlpha() != 0 && off.getPerceivedBrightness() > 0.45f)
    {
        colour = litReplacement (off);
        return true;
    }

    // The colour argument is left untouched here, so callers may use it only after a true result.
    return false;
}

void PindrelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const Colour& backgroundColour,
                                               bool highlighted, bool down)
{
    juce::Graphics::ScopedSaveState state (g);
    const int w = button.getWidth(), h = button.getHeight();
    const auto& k = keys();

    if (flag (button, k.ledstrip))
    {
        drawInsetPanel (g, halfInset (w, h), 3.0f);

        if (highlighted)
        {
            g.setColour (Palette::ledLime.withAlpha ((juce::uint8) 0x0d));
            g.fillRoundedRectangle (Rectangle<float> ((float) w, (float) h), 3.0f);
        }
        return;
    }

    if (flag (button, k.lcdkey))
    {
        drawLcdScreen (g, halfInset (w, h), 3.0f);
        washRounded (g, white, down ? 0.1 : (highlighted ? 0.06 : 0.0), w, h, 3.0f);
        return;
    }

    Colour litColour;
    const bool lit = keyFillColour (button, litColour);

    if (lit || backgroundColour.getAlpha() != 0)
    {
        drawKeyCap (g, keyCapArea (w, h), lit, highlighted ? litColour.brighter (0.08f) : litColour,
                    highlighted && button.isEnabled(), down, 4.0f);
        return;
    }

    washRounded (g, Palette::text, down ? 0.08 : (highlighted ? 0.04 : 0.0), w, h, 4.0f);
}

juce::Font PindrelLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    const auto size = button.getProperties()[keys().fontSize];

    // An explicit size wins if it is above zero. A missing property, false, zero or text that
    // isn't a number falls through to the size worked out from the button.
    if (! size.isVoid() && (double) size > 0.0)
        return condensedFont ((float) (double) size).withExtraKerningFactor (0.06f);

    // Height follows the button up to a cap: 24 pixels high gives 10.8, while 30 would give 13.5
    // and is held to 12.5. Buttons narrower than 40 pixels use a fixed 10.
    const float height = button.getWidth() >= 40 ? juce::jmin (0.45f * (float) buttonHeight, 12.5f) : 10.0f;
    return condensedFont (height).withExtraKerningFactor (0.08f);
}

void PindrelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    juce::Graphics::ScopedSaveState state (g);
    const auto& k = keys();
    const int w = button.getWidth(), h = button.getHeight();
    const bool enabled = button.isEnabled();

    if (flag (button, k.lcdkey))
    {
        const auto caption = button.getButtonText().toUpperCase().replace (" - ", " " + middleDot + " ");
        g.setFont (monoFont (11.5f).withExtraKerningFactor (0.08f));
        g.setColour (withScaledAlpha (Palette::lcdInk, enabled ? 0.9 : 0.4));
        g.drawFittedText (caption, { 8, 0, juce::jmax (w - 16, 0), juce::jmax (h, 0) }, juce::Justification::centred, 1, 0.75f);
        return;
    }

    Colour litColour;
    const bool lit = keyFillColour (button, litColour);
    Colour colour;

    if (lit)
    {
        colour = Palette::lcdInk;
    }
    else
    {
        colour =
            button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
        const float brightness = colour.getPerceivedBrightness();

        if (colour.getSaturation() < 0.25f && brightness > 0.2f && brightness < 0.97f)
            colour = Palette::text.withAlpha ((juce::uint8) 0xe6);
    }

    if (! enabled)
        colour = withScaledAlpha (colour, 0.4);

    const float glow = lit ? 0.0f : 0.8f;
    const float yOff = down ? 1.0f : 0.0f;
    const float h1 = (float) juce::jmax (h - 1, 0);

    const auto iconName = text (button, k.icon);

    if (iconName.isNotEmpty())
    {
        if (glow > 0.0f)
            drawIcon (g, iconName, { -1.0f, yOff - 0.5f, (float) juce::jmax (w + 2, 0), juce::jmax (h1 + 2.0f, 0.0f) },
                      withScaledAlpha (colour, 0.25));

        drawIcon (g, iconName, { 0.0f, yOff, (float) w, h1 }, colour);
        return;
    }

    const auto font = getTextButtonFont (button, h);
    const auto caption = button.getButtonText();
    const float pad = w < 40 ? 2.0f : 8.0f;
    Rectangle<float> area (pad, yOff, juce::jmax ((float) w - 2.0f * pad, 0.0f), h1);

    if (flag (button, k.chevron))
    {
        const float cw = juce::jmin (area.getWidth(), 12.0f);
        drawIcon (g, "chevron", { area.getRight() - cw, yOff, cw, h1 }, withScaledAlpha (colour, 0.7));
        area.removeFromRight (cw);
    }

    g.setFont (font);
    const auto leadIcon = text (button, k.lead);
    const bool withLevel = has (button, k.ledLevel);

    if (leadIcon.isEmpty() && ! withLevel)
    {
        const auto justification = flag (button, k.left) ? juce::Justification::centredLeft : juce::Justification::centred;

        if (font.getStringWidthFloat (caption) <= area.getWidth())
        {
            drawGlowText (g, caption, area, justification, colour, glow);
        }
        else
        {
            g.setColour (colour);
            g.drawFittedText (caption, area.toNearestInt(), justification, 1, 0.8f);
        }
        return;
    }

    const float groupWidth =
        juce::jmin (font.getStringWidthFloat (caption) + (leadIcon.isNotEmpty() ? 22.0f : 0.0f) + (withLevel ? 12.0f : 0.0f),
                    area.getWidth());
    auto group = area.withSizeKeepingCentre (groupWidth, area.getHeight());

    if (withLevel)
    {
        const double level = button.getProperties()[k.ledLevel];
        const double b = level * 0.75 + 0.25;
        drawLed (g, { group.getX() + 3.0f, yOff + h1 / 2.0f }, 2.6f,
                 withAlphaFraction (lit ? Palette::lcdInk : Palette::ledLime, b));
        group.removeFromLeft (juce::jmin (12.0f, group.getWidth()));
    }

    if (leadIcon.isNotEmpty())
    {
        const auto iconColour = lit ? Palette::lcdInk : withScaledAlpha (Palette::ledLime, enabled ? 1.0 : 0.4);
        drawIcon (g, leadIcon, group.removeFromLeft (juce::jmin (16.0f, group.getWidth())), iconColour);
        group.removeFromLeft (juce::jmin (6.0f, group.getWidth()));
    }

    drawGlowText (g, caption, group, juce::Justification::centredLeft, colour, glow);
}

void PindrelLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    juce::Graphics::ScopedSaveState state (g);
    const auto& k = keys();
    const int w = button.getWidth(), h = button.getHeight();
    const bool on = button.getToggleState();
    const double factor = (! button.isEnabled() || flag (button, k.dim)) ? 0.45 : 1.0;

    Colour colour = on ? Palette::ledLime : Palette::text.withAlpha ((juce::uint8) 0xd1);
    if (highlighted)
        colour = colour.brighter (0.15f);
    colour = withScaledAlpha (colour, factor);

    g.setFont (condensedFont (h < 26 ? 10.0f : 11.0f).withExtraKerningFactor (0.08f));
    const auto caption = button.getButtonText();

    if (flag (button, k.plain))
    {
        const float tw = g.getCurrentFont().getStringWidthFloat (caption);
        drawGlowText (g, caption, { 0.0f, 0.0f, juce::jmax (tw + 2.0f, 0.0f), (float) h }, juce::Justification::centredLeft,
                      on ? colour : withScaledAlpha (Palette::textSecondary, factor), 0.6f);
        drawLed (g, { tw + 10.0f, (float) h / 2.0f }, 2.6f, on ? Palette::ledLime : Colour (0xff3a4146));
        return;
    }

    drawKeyCap (g, keyCapArea (w, h), false, Palette::ledLime, highlighted, down, 4.0f);

    const float yOff = down ? 1.0f : 0.0f;
    const float cy = (float) h / 2.0f + yOff;

    if (on)
    {
        drawLed (g, { 13.0f, cy }, 3.0f, Palette::ledLime);
    }
    else
    {
        g.setColour (Colour (0xff15181a));
        g.fillEllipse (10.0f, cy - 3.0f, 6.0f, 6.0f);
        g.setColour (black);
        g.drawEllipse (10.0f, cy - 3.0f, 6.0f, 6.0f, 0.8f);
    }

    const float inner = (float) juce::jmax (w - 20, 0);
    Rectangle<float> area (10.0f + (float) juce::jmin (w - 20, 12), 0.0f, inner - juce::jmin (inner, 12.0f), (float) h);

    const auto iconName = text (button, k.icon);

    if (iconName.isNotEmpty())
    {
        const auto iconColour = withScaledAlpha (on ? Palette::ledLime : Palette::text.withAlpha ((juce::uint8) 0xb2), factor);
        drawIcon (g, iconName, area.removeFromLeft (juce::jmin (18.0f, area.getWidth())), iconColour);
        area.removeFromLeft (juce::jmin (6.0f, area.getWidth()));
    }

    drawGlowText (g, caption, area, juce::Justification::centredLeft, colour, 0.8f);
}

void PindrelLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h, bool ticked,
                                      bool enabled, bool highlighted, bool)
{
    juce::Graphics::ScopedSaveState state (g);
    const float bx = x + (w - 13.0f) / 2.0f, by = y + (h - 13.0f) / 2.0f;

    g.setColour (Colour (0xff0e1011));
    g.fillRoundedRectangle (bx, by, 13.0f, 13.0f, 3.0f);

    g.setColour (highlighted ? Palette::textDim : Colour (0xff2a3034));
    g.drawRoundedRectangle (bx + 0.5f, by + 0.5f, 12.0f, 12.0f, 3.0f, 1.0f);

    if (ticked)
    {
        g.setColour (withScaledAlpha (Palette::lime, enabled ? 1.0 : 0.4));
        g.fillRoundedRectangle (bx + 3.0f, by + 3.0f, 7.0f, 7.0f, 1.5f);
    }
}

//==============================================================================
void PindrelLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    juce::Graphics::ScopedSaveState state (g);
    const Rectangle<float> well (0.5f, 1.0f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 2, 0));

    drawInsetPanel (g, well, 3.0f);

    if (box.isMouseOver (true) && ! well.isEmpty())
    {
        g.setColour (Palette::ledLime.withAlpha ((juce::uint8) 0x0f));
        g.fillRoundedRectangle (well, 3.0f);
    }
}

juce::Font PindrelLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return condensedFont (11.0f);
}

void PindrelLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // With no arrow to leave room for, the label takes the full box less one pixel on each side.
    label.setBounds (1, 1, juce::jmax (box.getWidth() - 2, 0), juce::jmax (box.getHeight() - 2, 0));
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centred);
}

//==============================================================================
juce::Font PindrelLookAndFeel::getLabelFont (juce::Label& label)
{
    const auto font = label.getFont();

    // A label still on the default sans-serif gets this font at a fixed 12, and its own height is
    // dropped. To keep a chosen size, a label needs a font with a named typeface.
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        return condensedFont (12.0f);

    return font;
}

void PindrelLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const bool ledLabel = flag (label, keys().led);
    const bool inCombo = dynamic_cast<juce::ComboBox*> (label.getParentComponent()) != nullptr;

    if ((! ledLabel && ! inCombo) || label.isBeingEdited())
    {
        LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    juce::Graphics::ScopedSaveState state (g);
    const float w = (float) label.getWidth(), h = (float) label.getHeight();
    const auto font = getLabelFont (label);
    const auto caption = label.getText();
    Rectangle<float> panel;

    if (ledLabel && isBarSlider (label.getParentComponent()))
    {
        panel = { 0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f) }; // the bar is its panel
    }
    else if (ledLabel)
    {
        const float tw = font.getStringWidthFloat (caption) + 14.0f;
        const float pw = juce::jlimit (juce::jmin (w, 40.0f), juce::jmax (w, 0.0f), tw);
        panel = { (w - pw) / 2.0f, 0.5f, pw, h - 1.0f };
        drawInsetPanel (g, panel, 2.5f);
    }

    auto colour = label.findColour (juce::Label::textColourId);
    if (! label.isEnabled())
        colour = withScaledAlpha (colour, 0.5);

    g.setFont (font);
    drawGlowText (g, caption, { 0.0f, 0.0f, w, h }, juce::Justification::centred, colour, 0.9f);

    if (ledLabel)
        drawGlassSheen (g, panel, 2.5f);
    else
        drawGlassSheen (g, { 0.0f, 0.0f, w, h }, 3.0f);
}

//==============================================================================
void PindrelLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                           juce::Slider& slider)
{
    if (style == juce::Slider::LinearBar)
    {
        drawValueBar (g, slider, sliderPos);
        return;
    }
    if (style != juce::Slider::LinearHorizontal)
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    juce::Graphics::ScopedSaveState state (g);
    const float fx = (float) x, cy = (float) y + (float) height / 2.0f, p = sliderPos;

    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.fillRoundedRectangle (fx, cy - 3.0f, (float) width, 6.0f, 3.0f);

    const float fill = juce::jmax (juce::jmax (p, fx + 3.0f) - fx, 0.0f);
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.fillRoundedRectangle (fx, cy - 3.0f, fill, 6.0f, 3.0f);

    g.setColour (black.withAlpha ((juce::uint8) 0x80));
    g.fillRoundedRectangle (p - 3.0f, cy - 6.0f, 6.0f, 14.0f, 2.0f);

    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillRoundedRectangle (p - 3.0f, cy - 7.0f, 6.0f, 14.0f, 2.0f);
}

// A horizontal bar slider, whole: an LED well across the slider, filled in the track colour up
// to the value; its value box draws the value over it.
void PindrelLookAndFeel::drawValueBar (juce::Graphics& g, juce::Slider& slider, float sliderPos)
{
    juce::Graphics::ScopedSaveState state (g);
    const auto well = slider.getLocalBounds().toFloat().reduced (0.5f);
    drawInsetPanel (g, well, 2.5f);

    const auto inside = well.reduced (1.5f);
    const float edge = juce::jlimit (inside.getX(), inside.getRight(), sliderPos);
    if (edge > inside.getX())
    {
        g.setColour (slider.findColour (juce::Slider::trackColourId));
        g.fillRoundedRectangle (inside.withRight (edge), 1.5f);
    }
}

void PindrelLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float startAngle, float endAngle, juce::Slider& slider)
{
    const float side = (float) juce::jmax (juce::jmin (width, height), 0);
    const Rectangle<float> square ((float) x + ((float) width - side) / 2.0f, (float) y + ((float) height - side) / 2.0f, side,
                                   side);

    drawKnob (g, square, sliderPos, startAngle, endAngle, flag (slider, keys().bipolar), flag (slider, keys().chrome),
              slider.isEnabled(), slider.findColour (juce::Slider::rotarySliderFillColourId));
}

juce::Label* PindrelLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    juce::Label* label = LookAndFeel_V4::createSliderTextBox (slider);
    if (slider.isBar())
    {
        // The framework's box with its settings, as one that waits for a double click.
        std::unique_ptr<juce::Label> made (label);
        label = new BarValueBox();
        label->setJustificationType (made->getJustificationType());
        label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);
        for (const int id : { juce::TextEditor::textColourId, juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                              juce::TextEditor::highlightColourId })
            label->setColour (id, made->findColour (id));
    }
    label->setFont (condensedFont (valueTextHeight).withExtraKerningFactor (0.04f));
    label->setColour (juce::Label::textColourId, Palette::ledLime);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->getProperties().set (keys().led, true);
    return label;
}

juce::Component* PindrelLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    if (auto* parent = options.getParentComponent())
        return parent;
    for (auto* c = options.getTargetComponent(); c != nullptr; c = c->getParentComponent())
        if (c->getProperties()[LookProperty::menuParent])
            return c;
    return nullptr;
}
