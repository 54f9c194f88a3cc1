#pragma once

// The X display as tests and the host check meet it. Outside a framework application (a console
// program, a test runner, a plug-in) the framework installs no X error handler, so Xlib's default
// one ends the process on any error: on a bare X server a window with its own title bar fails with
// BadAtom (the window-manager atoms do not exist), and a window that another client or the
// plug-in's own copy of the framework destroyed a moment ago fails with BadWindow.

#include <dlfcn.h>

#include <cstdlib>

namespace testing_helpers
{
// Whether a window manager runs on the display; tests that show framed windows skip without one
// (tools/with-window-manager.sh starts one for the suite).
inline bool windowManagerRunning()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return false;
    void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return false;

    using Display = void;
    using OpenDisplay = Display* (*) (const char*);
    using CloseDisplay = int (*) (Display*);
    using InternAtom = unsigned long (*) (Display*, const char*, int);
    auto open = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto close = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
    auto intern = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

    bool running = false;
    if (open != nullptr && close != nullptr && intern != nullptr)
        if (auto* display = open (nullptr))
        {
            // A compliant window manager creates this atom and keeps it on the root window.
            running = intern (display, "_NET_SUPPORTING_WM_CHECK", 1) != 0;
            close (display);
        }
    dlclose (x11);
    return running;
}

// Ignores X errors from here on, as hosts do: errors about windows that have just gone are
// harmless to a test. The framework loads the same Xlib and, outside an application, leaves the
// handler alone, so it may be called before or after the framework opens its display.
inline void ignoreXErrors()
{
    static const bool installed = [] {
        void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr)
            return false;
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler"));
        if (set == nullptr)
            return false;
        set ([] (void*, void*) { return 0; });
        return true; // the library stays loaded: the handler lives in the process's Xlib
    }();
    (void) installed;
}
} // namespace testing_helpers
