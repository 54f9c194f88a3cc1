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

// The pointer and keyboard of the display, driven through the XTEST extension as a user would
// (the events reach whichever window X gives them to). Works only when libXtst is installed and
// the display has the extension; `available` says whether it does.
class FakeInput
{
public:
    FakeInput()
    {
        x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        xtst = dlopen ("libXtst.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr || xtst == nullptr)
            return;
        open = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        close = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
        flush = reinterpret_cast<Flush> (dlsym (x11, "XSync"));
        keysym = reinterpret_cast<StringToKeysym> (dlsym (x11, "XStringToKeysym"));
        keycode = reinterpret_cast<KeysymToKeycode> (dlsym (x11, "XKeysymToKeycode"));
        query = reinterpret_cast<QueryExtension> (dlsym (xtst, "XTestQueryExtension"));
        motion = reinterpret_cast<FakeMotion> (dlsym (xtst, "XTestFakeMotionEvent"));
        button = reinterpret_cast<FakeButton> (dlsym (xtst, "XTestFakeButtonEvent"));
        key = reinterpret_cast<FakeKey> (dlsym (xtst, "XTestFakeKeyEvent"));
        if (open == nullptr || close == nullptr || flush == nullptr || keysym == nullptr || keycode == nullptr
            || query == nullptr || motion == nullptr || button == nullptr || key == nullptr)
            return;
        display = open (nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        available = display != nullptr && query (display, &event, &error, &major, &minor) != 0;
    }

    ~FakeInput()
    {
        if (display != nullptr)
            close (display);
        if (xtst != nullptr)
            dlclose (xtst);
        if (x11 != nullptr)
            dlclose (x11);
    }

    FakeInput (const FakeInput&) = delete;
    FakeInput& operator= (const FakeInput&) = delete;

    // A left click at the point of the screen (physical pixels).
    void click (int x, int y)
    {
        if (! available)
            return;
        motion (display, -1, x, y, 0);
        button (display, 1, 1, 0);
        button (display, 1, 0, 0);
        flush (display, 0);
    }

    // Presses and releases the key of the X key symbol name ("space", "q"), with Ctrl when asked.
    void press (const char* name, bool withCtrl = false)
    {
        if (! available)
            return;
        const auto code = keycode (display, keysym (name));
        const auto ctrl = keycode (display, keysym ("Control_L"));
        if (withCtrl)
            key (display, ctrl, 1, 0);
        key (display, code, 1, 0);
        key (display, code, 0, 0);
        if (withCtrl)
            key (display, ctrl, 0, 0);
        flush (display, 0);
    }

    bool available = false;

private:
    using Display = void;
    using OpenDisplay = Display* (*) (const char*);
    using CloseDisplay = int (*) (Display*);
    using Flush = int (*) (Display*, int);
    using StringToKeysym = unsigned long (*) (const char*);
    using KeysymToKeycode = unsigned char (*) (Display*, unsigned long);
    using QueryExtension = int (*) (Display*, int*, int*, int*, int*);
    using FakeMotion = int (*) (Display*, int, int, int, unsigned long);
    using FakeButton = int (*) (Display*, unsigned int, int, unsigned long);
    using FakeKey = int (*) (Display*, unsigned int, int, unsigned long);

    void* x11 = nullptr;
    void* xtst = nullptr;
    Display* display = nullptr;
    OpenDisplay open = nullptr;
    CloseDisplay close = nullptr;
    Flush flush = nullptr;
    StringToKeysym keysym = nullptr;
    KeysymToKeycode keycode = nullptr;
    QueryExtension query = nullptr;
    FakeMotion motion = nullptr;
    FakeButton button = nullptr;
    FakeKey key = nullptr;
};
} // namespace testing_helpers
