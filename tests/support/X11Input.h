#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quillmarsh::testing
{
// A window's rectangle on the screen (root window coordinates, physical pixels).
struct ScreenRect
{
    int x = 0, y = 0, width = 0, height = 0;

    bool contains (int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// Replaces Xlib's default error handler, which ends the process, with one that
// ignores the error, for the rest of the process. A DAW does the same: a plug-in
// (or JUCE itself, under a bare X server without a window manager) may make a
// request that fails, and the host must keep going. JUCE installs such a handler
// only in its own stand-alone applications, which a test program is not.
void keepGoingOnXErrors();

// The mouse as a user moves it: pointer motion and button presses made by the X
// server itself (the XTEST extension), so they reach whichever window lies under
// the pointer, as a real click would, also a window that another copy of a GUI
// toolkit inside a plug-in made. Also answers what the X server knows about
// windows. Uses a connection of its own to $DISPLAY. Any thread, one at a time.
class X11Input
{
public:
    // Throws std::runtime_error when there is no display or it lacks XTEST.
    // Calls keepGoingOnXErrors().
    X11Input();
    ~X11Input();

    X11Input (const X11Input&) = delete;
    X11Input& operator= (const X11Input&) = delete;

    void moveTo (int screenX, int screenY);
    void pressButton (unsigned int button = 1);
    void releaseButton (unsigned int button = 1);

    // A key pressed and released, by its X keysym (XK_Escape, XK_Return, XK_a...),
    // delivered to whichever window has the keyboard focus.
    void tapKey (unsigned long keysym);

    // The screen's root window, the parent of every top-level window.
    unsigned long rootWindow();

    // Where a window lies on the screen, or nothing for an unknown window.
    std::optional<ScreenRect> screenRectOf (unsigned long window);

    // The mapped (viewable) windows directly inside a window, bottom to top.
    std::vector<unsigned long> viewableChildrenOf (unsigned long window);

    // The innermost viewable window under a screen position, the one a click there
    // reaches (0 when none but the root).
    unsigned long windowAt (int screenX, int screenY);

    // What the screen shows in a rectangle, as the X server has it: opaque ARGB
    // pixels, row by row (empty when the rectangle is not on the screen).
    std::vector<std::uint32_t> capture (const ScreenRect& area);

    // Unmaps or maps a window as its own client would (GTK hides a window by
    // unmapping it): a window manager withdraws it, or takes it back.
    void unmapWindow (unsigned long window);
    void mapWindow (unsigned long window);

    // Whether the pointer's buttons are down, as the X server has them.
    bool anyButtonDown();

    // The X server's time stamp of the latest press made through pressButton:
    // the time the X server gave the event, which a window manager passes on
    // (WM_TAKE_FOCUS) and a host answers with. Waits for the X server to report
    // it; 0 when it does not (an X server without version 2.1 of the input
    // extension).
    unsigned long lastPressTime();

    // The window that has the X input focus (0 when none: PointerRoot or None).
    unsigned long inputFocus();

    // Whether a window is the given one or lies inside it.
    bool isWithin (unsigned long window, unsigned long ancestor);

    // Gives a window the X input focus with a time stamp, as a client answering
    // WM_TAKE_FOCUS does; the X server ignores it when an earlier focus change
    // had a later time.
    void setInputFocus (unsigned long window, unsigned long time);

    // Whether a window manager that follows the desktop conventions (EWMH)
    // manages the screen.
    bool windowManagerIsRunning();

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
} // namespace quillmarsh::testing
