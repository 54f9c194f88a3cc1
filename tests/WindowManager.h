#pragma once

// Whether a window manager runs on the display. The framework's X11 code needs the window-manager
// atoms once a window with its own title bar goes on the desktop; on a bare X server it fails with
// BadAtom and the process ends. Tests that show such windows skip without one
// (tools/run-tests.sh starts one for the suite).

#include <dlfcn.h>

#include <cstdlib>

namespace testing_helpers
{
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
} // namespace testing_helpers
