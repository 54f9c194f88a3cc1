/*
 * Turns a key event described by the host's character, key code and modifier bits into a
 * juce::KeyPress and offers it to the editor. A known key code decides the key; otherwise the
 * character does.
 */
#include "ui/editor/ViewKeys.h"

#include "ui/editor/PindrelEditor.h"

namespace pn
{
juce::KeyPress keyPressFromHostView (char16_t character, int16_t virtualKey, int16_t modifiers) noexcept
{
    using Key = juce::KeyPress;
    int code = 0;
    switch (virtualKey)
    {
        case 1: code = Key::backspaceKey; break;
        case 2: code = Key::tabKey; break;
        // Return and keypad enter become one key, so the editor cannot tell them apart.
        case 4:
        case 19: code = Key::returnKey; break;
        case 6: code = Key::escapeKey; break;
        case 7: code = Key::spaceKey; break;
        case 9: code = Key::endKey; break;
        case 10: code = Key::homeKey; break;
        case 11: code = Key::leftKey; break;
        case 12: code = Key::upKey; break;
        case 13: code = Key::rightKey; break;
        case 14: code = Key::downKey; break;
        case 15: code = Key::pageUpKey; break;
        case 16: code = Key::pageDownKey; break;
        case 22: code = Key::deleteKey; break;
        default:
            // Relies on the framework numbering F1 to F12 consecutively: 51 gives F1Key + 11,
            // which is F12.
            if (virtualKey >= 40 && virtualKey <= 51)
                code = Key::F1Key + (virtualKey - 40);
            break;
    }

    juce::juce_wchar text = 0;
    if (code == 0)
    {
        // A control character 3 becomes 'c' with no text. Character 0, other control characters
        // and half of a surrogate pair give an invalid key.
        auto c = (juce::juce_wchar) character;
        // With Ctrl held a host may pass the control character of a letter.
        if (c >= 1 && c <= 26)
            c = (juce::juce_wchar) ('a' + c - 1);
        else if (c < 32 || c == 127 || (c >= 0xd800 && c <= 0xdfff))
            return {};
        else
            text = c;
        // 'a' and 'A' share the code 65; the text keeps the case.
        code = (int) juce::CharacterFunctions::toUpperCase (c);
    }
    else if (code == Key::spaceKey)
    {
        text = ' ';
    }

    int flags = 0;
    if ((modifiers & 1) != 0)
        flags |= juce::ModifierKeys::shiftModifier;
    if ((modifiers & 2) != 0)
        flags |= juce::ModifierKeys::altModifier;
    if ((modifiers & (4 | 8)) != 0)
        flags |= juce::ModifierKeys::ctrlModifier;
    // With Ctrl held the text is dropped, so a shortcut does not also type its letter.
    return { code, juce::ModifierKeys (flags), (flags & juce::ModifierKeys::ctrlModifier) != 0 ? 0 : text };
}
} // namespace pn

bool pindrelViewKey (juce::AudioProcessorEditor& editor, bool keyDown, char16_t character, int16_t virtualKey,
                     int16_t modifiers)
{
    // An editor of another type leaves the key to the host.
    auto* pindrel = dynamic_cast<PindrelEditor*> (&editor);
    return pindrel != nullptr && pindrel->hostKey (pn::keyPressFromHostView (character, virtualKey, modifiers), keyDown);
}
