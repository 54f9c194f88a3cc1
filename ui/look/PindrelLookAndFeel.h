#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/look/FontBank.h"

#include <memory>
#include <utility>

// Keys of the component properties by which the editor and the widgets ask
// for a particular drawing of a standard control. A missing key reads as
// false, 0 or the empty text.
namespace LookProperty
{
inline constexpr const char* chrome = "chrome";         // bool: rotary knob with a chrome cap
inline constexpr const char* bipolar = "bipolar";       // bool: value arc from the centre of the travel
inline constexpr const char* led = "led";               // bool: label drawn as an LED readout
inline constexpr const char* ledstrip = "ledstrip";     // bool: text button as an inset strip
inline constexpr const char* lcdkey = "lcdkey";         // bool: text button as a lit LCD face
inline constexpr const char* icon = "icon";             // icon name: the icon instead of the text
inline constexpr const char* chevron = "chevron";       // bool: a down chevron after the text
inline constexpr const char* lead = "lead";             // icon name: a 16 px icon before the text
inline constexpr const char* ledLevel = "ledLevel";     // number 0..1: an LED before the text
inline constexpr const char* left = "left";             // bool: text aligned left
inline constexpr const char* fontSize = "fontSize";     // number: text height for condensedFont
inline constexpr const char* dim = "dim";               // bool: toggle caption and icon dimmed
inline constexpr const char* plain = "plain";           // bool: toggle as text and LED only
inline constexpr const char* menuParent = "menuParent"; // bool: menus of the controls inside open in this component
} // namespace LookProperty

// The look of the whole window: the program's colour scheme and colour table,
// the embedded typefaces and the hardware drawing of the standard controls.
class PindrelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PindrelLookAndFeel();
    ~PindrelLookAndFeel() override;

    // Whether a text button is drawn as a lit key, and in which colour.
    static bool keyFillColour (const juce::Button& button, juce::Colour& colour);

    //==============================================================================
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted,
                               bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool enabled,
                      bool highlighted, bool down) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool buttonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float startAngle,
                           float endAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    //==============================================================================
    // Tooltips (PindrelLookAndFeelWindows.cpp)

    // The tooltip's text as shown: " · " and ". " and "; " break the line, and each line
    // and each part after ": " begins with a capital.
    static juce::String tooltipDisplayText (const juce::String& text);
    // That text laid out at most 320 wide, the layout shrunk to its lines.
    static juce::TextLayout layoutTooltipText (const juce::String& text);
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    //==============================================================================
    // Alert windows: no icon, the title in capitals, 50 px of margin and the first
    // button lit as the default key.
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message, const juce::String& button1,
                                          const juce::String& button2, const juce::String& button3,
                                          juce::MessageBoxIconType iconType, int numButtons,
                                          juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override { return 30; }
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    //==============================================================================
    // Popup menus
    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height, const juce::PopupMenu::Options&) override;
    void drawPopupMenuItemWithOptions (juce::Graphics&, const juce::Rectangle<int>& area, bool highlighted,
                                       const juce::PopupMenu::Item& item, const juce::PopupMenu::Options&) override;
    // "Title|Subtitle": the title in capitals, glowing, the subtitle after it in grey.
    void drawPopupMenuSectionHeaderWithOptions (juce::Graphics&, const juce::Rectangle<int>& area,
                                                const juce::String& sectionName, const juce::PopupMenu::Options&) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight, const juce::PopupMenu::Options&) override;
    int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) override { return 6; }
    // A menu without a parent of its own (a combo box's list, for one) opens
    // inside the nearest component around its target marked `menuParent`.
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;

    // The wear marks on a menu of that size: one per 16000 square pixels, at least 3.
    static int popupMenuWearMarkCount (int width, int height) noexcept;
    // A section name split at its first "|": the title in capitals and the subtitle.
    static std::pair<juce::String, juce::String> sectionHeaderParts (const juce::String& sectionName);

    //==============================================================================
    // Window title bar: the title centred in capitals; close and minimise are WindowButtons.
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int width, int height, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;

private:
    FontBankHolder fontBank;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PindrelLookAndFeel)
};

// Makes the given look-and-feel the framework's default (nullptr: the
// framework's own) and empties the framework's typeface cache, which keys
// faces by name: without that, text in the default font keeps the face it
// resolved to under the previous default.
void setDefaultLookAndFeelAndFonts (juce::LookAndFeel* lookAndFeel);

// Styles an alert window and every button and text field in it: the button reading
// mainButtonText becomes the lit lime key, every button reads in capitals, text fields
// take the program's indents and colours, the window its panel colour.
void styleAlertWindow (juce::AlertWindow& window, const juce::String& mainButtonText);

// A new alert window without an icon, its title in capitals, drawn with the given look.
// Add its fields and buttons, then style it with styleAlertWindow.
std::unique_ptr<juce::AlertWindow> createStyledAlertWindow (juce::LookAndFeel& lookAndFeel, const juce::String& title,
                                                            const juce::String& message,
                                                            juce::Component* associatedComponent);
