#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

// Keys a VST3 host hands the plug-in's view (IPlugView::onKeyDown and onKeyUp) instead of the
// window: the host keeps the keyboard focus and passes each key on, and the editor answers
// whether it used it, so the host acts on every key the editor does not use.
namespace pn
{
// The key in the framework's terms: `character` the key's character (0 for none), `virtualKey`
// the host's code for a key without one (backspace 1, tab 2, return 4, escape 6, space 7, end 9,
// home 10, the arrows 11-14 from left, page up and down 15 and 16, enter 19, delete 22, F1-F12
// 40-51), `modifiers` the host's bits (shift 1, alt 2, command 4 (Ctrl off a Mac), control 8).
// Ctrl stands for both command and control. An invalid KeyPress for anything else.
juce::KeyPress keyPressFromHostView (char16_t character, int16_t virtualKey, int16_t modifiers) noexcept;
} // namespace pn

// Called by the plug-in's VST3 view (the wrapper built by cmake/VST3ViewKeys.cmake) for each key
// the host passes on; true when the editor used it. A key-up counts as used when its key-down was.
bool pindrelViewKey (juce::AudioProcessorEditor& editor, bool keyDown, char16_t character, int16_t virtualKey,
                     int16_t modifiers);
