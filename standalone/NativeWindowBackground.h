#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace pn
{
// Gives the peer's X window the colour as its background. The framework makes its windows with
// none, so an area the window manager adds while the window grows shows what lay behind it (white
// under a window manager's frame) until the next paint; with a background the server fills it.
void setNativeWindowBackground (juce::ComponentPeer& peer, juce::Colour colour);
} // namespace pn
