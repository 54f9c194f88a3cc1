// Through the framework's own X11 functions (it loads Xlib itself), on the framework's display.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/editor/HostKeyboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
using Symbols = juce::X11Symbols;

// Xlib's default handler ends the process on any error, and a plug-in's framework installs none:
// an error of these calls (a host window that went away meanwhile) is ignored instead.
class IgnoredXErrors
{
public:
    explicit IgnoredXErrors (::Display* d)
        : display (d),
          previous (Symbols::getInstance()->xSetErrorHandler (ignore))
    {
    }
    ~IgnoredXErrors()
    {
        // Xlib buffers requests and reports their errors later. The sync brings in each error from
        // this scope while ignore is still installed; restoring first would hand a late one to the
        // previous handler.
        Symbols::getInstance()->xSync (display, False);
        Symbols::getInstance()->xSetErrorHandler (previous);
    }
    JUCE_DECLARE_NON_COPYABLE (IgnoredXErrors)

private:
    // Xlib disregards the returned value; what matters is that the handler returns at all.
    static int ignore (::Display*, XErrorEvent*) { return 0; }
    ::Display* display;
    XErrorHandler previous;
};

::Display* frameworkDisplay()
{
    // Asks without creating, so a process with no window system yet gets null here, and the public
    // functions below return early on it.
    if (auto* system = juce::XWindowSystem::getInstanceWithoutCreating())
        return system->getDisplay();
    return nullptr;
}

// The window's parent, or 0 at the root (or on an error).
::Window parentOf (::Display* display, ::Window window)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (Symbols::getInstance()->xQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;
    // Xlib allocates the child list even though only the parent is wanted, and the caller has to
    // free it.
    if (children != nullptr)
        Symbols::getInstance()->xFree (children);
    // The root counts as no parent, so walks up the tree end at 0 just below it.
    return parent == root ? 0 : parent;
}

// A window counts as inside itself. Each step up asks the server again, and the limit of 64 ends
// the walk whatever it answers.
bool isInside (::Display* display, ::Window window, ::Window ancestor)
{
    for (int depth = 0; window != 0 && depth < 64; ++depth, window = parentOf (display, window))
        if (window == ancestor)
            return true;
    return false;
}

// Whether a window manager manages the window (it is a top-level window of some client).
bool isManaged (::Display* display, ::Window window)
{
    // True asks only for an existing atom: None means no client has ever named WM_STATE, so no
    // window can carry it.
    const auto wmState = Symbols::getInstance()->xInternAtom (display, "WM_STATE", True);
    if (wmState == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // The call also succeeds for a window without the property and then leaves type at None, so
    // both tests are needed.
    const bool found = Symbols::getInstance()->xGetWindowProperty (display, window, wmState, 0, 2, False, AnyPropertyType, &type,
                                                                    &format, &items, &after, &data)
                           == Success
                       && type != None;
    if (data != nullptr)
        Symbols::getInstance()->xFree (data);
    return found;
}

// The host's top-level window around ours: the first managed ancestor, else the outermost one.
::Window hostTopLevel (::Display* display, ::Window ours)
{
    ::Window outermost = 0;
    ::Window window = parentOf (display, ours);
    // With ours in A, A in B and B on the root, none managed, outermost becomes A, then B, and B
    // is returned. If ours sits directly on the root, the loop never runs and the result is 0.
    for (int depth = 0; window != 0 && depth < 64; ++depth, window = parentOf (display, window))
    {
        if (isManaged (display, window))
            return window;
        outermost = window;
    }
    return outermost;
}
} // namespace

namespace pn::hostKeyboard
{
void takeKeyEvents (void* nativeWindow, bool take)
{
    auto* display = frameworkDisplay();
    if (display == nullptr || nativeWindow == nullptr)
        return;
    // Declared before the error guard, so destroyed after it: the guard's final sync and handler
    // swap still happen under the lock.
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const IgnoredXErrors ignored (display);
    const auto window = (::Window) (juce::pointer_sized_uint) nativeWindow;
    XWindowAttributes attributes {};
    if (Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes) == 0)
        return;
    constexpr long keys = KeyPressMask | KeyReleaseMask;
    // Selecting input replaces this client's whole mask for the window, so the new one is built
    // from the current one and only the two key bits change.
    const long mask = take ? (attributes.your_event_mask | keys) : (attributes.your_event_mask & ~keys);
    if (mask != attributes.your_event_mask)
        Symbols::getInstance()->xSelectInput (display, window, mask);
}

bool takesKeyEvents (void* nativeWindow)
{
    auto* display = frameworkDisplay();
    if (display == nullptr || nativeWindow == nullptr)
        return false;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const IgnoredXErrors ignored (display);
    XWindowAttributes attributes {};
    // Testing the press bit is enough for takeKeyEvents, which sets and clears both key bits
    // together.
    return Symbols::getInstance()->xGetWindowAttributes (display, (::Window) (juce::pointer_sized_uint) nativeWindow, &attributes)
               != 0
           && (attributes.your_event_mask & KeyPressMask) != 0;
}

bool giveToHost (void* nativeWindow)
{
    auto* display = frameworkDisplay();
    if (display == nullptr || nativeWindow == nullptr)
        return false;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const IgnoredXErrors ignored (display);
    const auto ours = (::Window) (juce::pointer_sized_uint) nativeWindow;
    ::Window focus = 0;
    int revert = 0;
    Symbols::getInstance()->xGetInputFocus (display, &focus, &revert);
    // None and PointerRoot are special values, not windows, so they are ruled out before isInside
    // queries the tree. A managed window of ours is a top-level of its own, with no host to hand
    // the focus to.
    if (focus == None || focus == PointerRoot || ! isInside (display, focus, ours) || isManaged (display, ours))
        return false;
    const auto host = hostTopLevel (display, ours);
    XWindowAttributes attributes {};
    // X refuses focus to a window that is not viewable, and the guard would swallow that error, so
    // the state is checked beforehand.
    if (host == 0 || Symbols::getInstance()->xGetWindowAttributes (display, host, &attributes) == 0
        || attributes.map_state != IsViewable)
        return false;
    Symbols::getInstance()->xSetInputFocus (display, host, RevertToParent, CurrentTime);
    return true;
}
} // namespace pn::hostKeyboard
