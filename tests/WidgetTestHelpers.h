#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Shared by the widget tests: synthetic mouse events, menu walking and
// snapshots.
namespace widgettest
{
using Mods = juce::ModifierKeys;
constexpr int left = Mods::leftButtonModifier;
constexpr int right = Mods::rightButtonModifier;

// An event at pos on target, as if it came from source (target when null).
inline juce::MouseEvent mouse (juce::Component& target, juce::Point<float> pos, int mods = left, int clicks = 1,
                               juce::Point<float> downPos = {}, juce::Component* source = nullptr)
{
    const auto now = juce::Time::getCurrentTime();
    auto* from = source != nullptr ? source : &target;
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, Mods (mods), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             from, from, now, downPos, now, clicks, pos != downPos);
}

// The first child of type T that passes the test.
template <typename T>
T* findChild (juce::Component& parent, std::function<bool (T&)> test = nullptr)
{
    for (auto* c : parent.getChildren())
        if (auto* t = dynamic_cast<T*> (c))
            if (test == nullptr || test (*t))
                return t;
    return nullptr;
}

// The menu's items, top level only (submenus are items with subMenu set).
inline std::vector<const juce::PopupMenu::Item*> items (const juce::PopupMenu& menu)
{
    std::vector<const juce::PopupMenu::Item*> result;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        result.push_back (&it.getItem());
    return result;
}

// The item with this text, searched in submenus too; null when there is none.
inline const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();
    return nullptr;
}

// A light panel like the editor's, behind a widget in a snapshot.
struct Backdrop : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xffc8c9c4)); }
};

// Writes the component's snapshot as a PNG under /tmp.
inline bool writeSnapshot (juce::Component& c, const juce::String& name)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 2.0f);
    juce::File file ("/tmp/" + name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace widgettest
