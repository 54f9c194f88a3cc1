#pragma once

// Reading the window's menus and catching what they would open, for tests.

#include "ui/editor/OpenExternal.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_helpers
{
// The first item of the menu or its sub-menus with this text.
inline const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();
    return nullptr;
}

// Keeps what the program would hand to the browser or mail program instead of opening it.
struct OpenSpy
{
    OpenSpy()
    {
        previous = pn::setOpenExternalHandler ([this] (const juce::String& target) {
            targets.add (target);
            return true;
        });
    }
    ~OpenSpy() { pn::setOpenExternalHandler (previous); }

    juce::StringArray targets;
    pn::OpenExternalHandler previous;
};
} // namespace testing_helpers
