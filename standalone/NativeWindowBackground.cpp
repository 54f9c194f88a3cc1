// The framework's X declarations are needed for its display connection: this file includes its
// header first, with them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "standalone/NativeWindowBackground.h"

#include <dlfcn.h>

namespace pn
{
void setNativeWindowBackground (juce::ComponentPeer& peer, juce::Colour colour)
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    const auto window = (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle());
    if (system == nullptr || system->getDisplay() == nullptr || window == 0)
        return;

    // The framework loads Xlib at run time and has no entry for these two: they are looked up in
    // the copy it loaded (never loading another).
    static const auto functions = [] {
        struct
        {
            int (*changeAttributes) (::Display*, ::Window, unsigned long, XSetWindowAttributes*) = nullptr;
            int (*getAttributes) (::Display*, ::Window, XWindowAttributes*) = nullptr;
        } found;
        if (void* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD))
        {
            found.changeAttributes = reinterpret_cast<decltype (found.changeAttributes)> (::dlsym (x11, "XChangeWindowAttributes"));
            found.getAttributes = reinterpret_cast<decltype (found.getAttributes)> (::dlsym (x11, "XGetWindowAttributes"));
        }
        return found;
    }();
    if (functions.changeAttributes == nullptr || functions.getAttributes == nullptr)
        return;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* display = system->getDisplay();
    XWindowAttributes attributes{};
    if (functions.getAttributes (display, window, &attributes) == 0 || attributes.visual == nullptr)
        return;

    // The pixel of an opaque colour in the window's true-colour visual.
    const auto place = [] (juce::uint8 component, unsigned long mask) {
        if (mask == 0)
            return 0ul;
        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        const auto maximum = mask >> shift;
        return (((unsigned long) component * maximum + 127) / 255) << shift;
    };
    auto pixel = place (colour.getRed(), attributes.visual->red_mask) | place (colour.getGreen(), attributes.visual->green_mask)
                 | place (colour.getBlue(), attributes.visual->blue_mask);
    if (attributes.depth == 32)
        pixel |= 0xff000000ul;

    // The picture is kept where it was while the window grows (the server would otherwise clear
    // all of it to the background at every step of a drag); only the added strips are filled.
    XSetWindowAttributes changes{};
    changes.background_pixel = pixel;
    changes.bit_gravity = NorthWestGravity;
    functions.changeAttributes (display, window, CWBackPixel | CWBitGravity, &changes);
}
} // namespace pn
