#pragma once

// The X keyboard between the plug-in's window and the host's. The framework's window takes the
// keyboard focus on every click, and takes the key events of the focus window's children while
// the pointer is over it: a host that keeps its shortcuts (its transport key, saving) to its own
// window would then not see them. The plug-in forms leave the keys to the host while no text field
// types: their window takes no key events (they go on to the host's windows around it), and a
// click hands the focus back. Message thread; nothing happens without an X display.
namespace pn::hostKeyboard
{
// Whether the native window (an X window id) takes key events, or leaves them to its parents.
void takeKeyEvents (void* nativeWindow, bool take);
bool takesKeyEvents (void* nativeWindow);

// Hands the keyboard focus, when the native window or one inside it holds it, to the host's
// top-level window around it: the first ancestor a window manager manages, else the outermost.
// Nothing happens to a window of its own on the desktop. True when it handed the focus over.
bool giveToHost (void* nativeWindow);
} // namespace pn::hostKeyboard
