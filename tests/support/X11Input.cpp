/*
 * Wraps one Xlib connection behind a private struct. The constructor opens the display, requires
 * XTEST and, where XInput 2.1 or later exists, subscribes to raw button presses on the root
 * window. Pointer and key input are injected through XTEST, and each request is followed by XSync
 * so it has reached the X server before the call returns. pressButton counts every press it makes,
 * and lastPressTime drains the event queue until it has seen as many raw presses. The other
 * methods are one-shot queries on the window tree, screen contents, focus and pointer.
 */
#include "X11Input.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace quillmarsh::testing
{
// Defined here so the header needs no Xlib types.
struct X11Input::Connection
{
    Display* display = nullptr;
    // The X Input extension's major opcode, for its raw press events (0 without it).
    int inputExtension = 0;
    // Presses made through pressButton, and the raw presses reported (by any
    // client, so they can outnumber ours).
    int pressesMade = 0, pressesSeen = 0;
    // Server time of the latest raw press read, kept across calls.
    unsigned long lastPressTime = 0;
};

namespace
{
// Returning instead of exiting lets the caller of a failed request carry on with whatever Xlib
// gave it.
int ignoreXError (Display*, XErrorEvent*) { return 0; }
} // namespace

void keepGoingOnXErrors()
{
    XSetErrorHandler (ignoreXError);
}

X11Input::X11Input() : connection (std::make_unique<Connection>())
{
    // Installed before the display opens, so errors on this connection already go through it.
    keepGoingOnXErrors();
    connection->display = XOpenDisplay (nullptr);

    if (connection->display == nullptr)
        throw std::runtime_error ("no X display (is DISPLAY set?)");

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;

    if (! XTestQueryExtension (connection->display, &eventBase, &errorBase, &major, &minor))
    {
        // The destructor does not run when the constructor throws, so the display is closed here.
        XCloseDisplay (connection->display);
        throw std::runtime_error ("the X server has no XTEST extension");
    }

    // Raw button presses, which the X server reports to every client that asks, with
    // the event's time, also while another client (the window manager) grabs the
    // pointer. From version 2.1 of the extension on.
    int opcode = 0, event = 0, error = 0, inputMajor = 2, inputMinor = 2;

    // XIQueryVersion sends the version this client supports (2.2) and returns the server's in the
    // same variables, which must then be at least 2.1.
    if (XQueryExtension (connection->display, "XInputExtension", &opcode, &event, &error)
        && XIQueryVersion (connection->display, &inputMajor, &inputMinor) == Success
        && (inputMajor > 2 || (inputMajor == 2 && inputMinor >= 1)))
    {
        // A mask with only the raw press bit set, selected on the root window for all master
        // devices.
        unsigned char bits[XIMaskLen (XI_LASTEVENT)] = {};
        XISetMask (bits, XI_RawButtonPress);
        XIEventMask mask { XIAllMasterDevices, static_cast<int> (sizeof (bits)), bits };
        XISelectEvents (connection->display, DefaultRootWindow (connection->display), &mask, 1);
        // Synced so the selection is in effect before any press can be made.
        XSync (connection->display, False);
        // Stays 0 when the extension or version check fails, which makes lastPressTime return 0 at
        // once.
        connection->inputExtension = opcode;
    }
}

X11Input::~X11Input()
{
    XCloseDisplay (connection->display);
}

void X11Input::moveTo (int screenX, int screenY)
{
    // Screen -1 means the current screen, and CurrentTime lets the X server stamp the event.
    XTestFakeMotionEvent (connection->display, -1, screenX, screenY, CurrentTime);
    XSync (connection->display, False);
}

void X11Input::pressButton (unsigned int button)
{
    XTestFakeButtonEvent (connection->display, button, True, CurrentTime);
    XSync (connection->display, False);
    // Counted for lastPressTime, which waits for one raw event per press made.
    ++connection->pressesMade;
}

unsigned long X11Input::lastPressTime()
{
    auto* display = connection->display;

    if (connection->inputExtension == 0)
        return 0;

    // The raw events of the presses made so far; they may come some time after
    // the press (the window manager may hold the pointer for a moment).
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    // Waits at most 10 seconds in all; events of any other kind read here are discarded.
    while (connection->pressesSeen < connection->pressesMade && std::chrono::steady_clock::now() < giveUpAt)
    {
        // XSync flushes the request queue and collects whatever the server has sent, so XPending
        // counts it.
        XSync (display, False);

        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);

            if (event.type == GenericEvent && event.xcookie.extension == connection->inputExtension
                && event.xcookie.evtype == XI_RawButtonPress && XGetEventData (display, &event.xcookie))
            {
                connection->lastPressTime = static_cast<const XIRawEvent*> (event.xcookie.data)->time;
                ++connection->pressesSeen;
                XFreeEventData (display, &event.xcookie);
            }
        }

        if (connection->pressesSeen < connection->pressesMade)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // Returns 0 when the wait timed out, even if an earlier press's time is stored.
    return connection->pressesSeen >= connection->pressesMade ? connection->lastPressTime : 0;
}

unsigned long X11Input::inputFocus()
{
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus (connection->display, &focus, &revertTo);
    // PointerRoot becomes 0 and None is already 0, so both read as no focus window.
    return focus == PointerRoot ? 0 : focus;
}

bool X11Input::isWithin (unsigned long window, unsigned long ancestor)
{
    auto* display = connection->display;
    const auto root = DefaultRootWindow (display);

    // Walks up the parents until it finds the ancestor, reaches the root or a query fails; passing
    // the root itself as the ancestor therefore returns false.
    for (Window current = window; current != 0 && current != root;)
    {
        if (current == ancestor)
            return true;

        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, current, &rootReturn, &parent, &children, &count) == 0)
            return false;

        if (children != nullptr)
            XFree (children);

        current = parent;
    }

    return false;
}

void X11Input::setInputFocus (unsigned long window, unsigned long time)
{
    // With RevertToParent, the focus moves to the parent if this window becomes unviewable.
    XSetInputFocus (connection->display, window, RevertToParent, time);
    XSync (connection->display, False);
}

void X11Input::releaseButton (unsigned int button)
{
    XTestFakeButtonEvent (connection->display, button, False, CurrentTime);
    XSync (connection->display, False);
}

void X11Input::tapKey (unsigned long keysym)
{
    const auto keycode = XKeysymToKeycode (connection->display, static_cast<KeySym> (keysym));
    // Press and release are each synced, so the release follows the press at the server.
    XTestFakeKeyEvent (connection->display, keycode, True, CurrentTime);
    XSync (connection->display, False);
    XTestFakeKeyEvent (connection->display, keycode, False, CurrentTime);
    XSync (connection->display, False);
}

unsigned long X11Input::rootWindow()
{
    return DefaultRootWindow (connection->display);
}

std::optional<ScreenRect> X11Input::screenRectOf (unsigned long window)
{
    auto* display = connection->display;
    XWindowAttributes attributes {};

    // A window that no longer exists fails the query, with the error ignored, and gives nothing.
    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return std::nullopt;

    int x = 0, y = 0;
    Window child = 0;

    // Translating the origin into root coordinates adds in every parent's offset, which the
    // attributes' x and y, relative to the parent, leave out.
    if (! XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child))
        return std::nullopt;

    return ScreenRect { x, y, attributes.width, attributes.height };
}

std::vector<unsigned long> X11Input::viewableChildrenOf (unsigned long window)
{
    auto* display = connection->display;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<unsigned long> viewable;

    // A failed query returns the empty list; on success XQueryTree lists children bottom to top,
    // and this order is kept.
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return viewable;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};

        // Children whose attributes cannot be read are skipped.
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            viewable.push_back (children[i]);
    }

    if (children != nullptr)
        XFree (children);

    return viewable;
}

unsigned long X11Input::windowAt (int screenX, int screenY)
{
    auto* display = connection->display;
    // XTranslateCoordinates names the child under a point: descend until there is none.
    Window current = DefaultRootWindow (display);
    Window found = 0;
    int x = screenX, y = screenY;

    for (;;)
    {
        Window child = 0;
        int childX = 0, childY = 0;

        // Translating within the same window reports the child under the point, or 0 when there is
        // none; the point is then translated into that child's coordinates and the descent goes
        // on.
        if (! XTranslateCoordinates (display, current, current, x, y, &childX, &childY, &child) || child == 0)
            return found;

        int inChildX = 0, inChildY = 0;
        Window ignoredChild = 0;
        XTranslateCoordinates (display, current, child, x, y, &inChildX, &inChildY, &ignoredChild);
        current = child;
        found = child;
        x = inChildX;
        y = inChildY;
    }
}

namespace
{
// One colour channel of a pixel, by its mask in the image's visual, as 0..255.
std::uint32_t channel (unsigned long pixel, unsigned long mask)
{
    // A zero mask means the visual lacks the channel, which then reads 0.
    if (mask == 0)
        return 0;

    int shift = 0;

    // Shifts to the mask's lowest set bit, so maximum becomes the channel's largest value. For
    // mask 0xf800, shift is 11 and maximum 31, and a value of 16 becomes (16 * 255 + 15) / 31 =
    // 132; an 8-bit channel keeps its value.
    while (((mask >> shift) & 1u) == 0)
        ++shift;

    const auto maximum = mask >> shift;
    const auto value = (pixel & mask) >> shift;
    return static_cast<std::uint32_t> ((value * 255u + maximum / 2u) / maximum);
}
} // namespace

std::vector<std::uint32_t> X11Input::capture (const ScreenRect& area)
{
    auto* display = connection->display;
    std::vector<std::uint32_t> pixels;

    // Non-positive sizes return empty without asking the server.
    if (area.width <= 0 || area.height <= 0)
        return pixels;

    // Read from the root window, so the pixels are what the screen shows there, whichever windows
    // cover it.
    auto* image = XGetImage (display, DefaultRootWindow (display), area.x, area.y,
                             static_cast<unsigned int> (area.width), static_cast<unsigned int> (area.height),
                             AllPlanes, ZPixmap);

    // A rectangle that reaches off the screen makes XGetImage fail and gives empty pixels.
    if (image == nullptr)
        return pixels;

    pixels.reserve (static_cast<size_t> (area.width) * static_cast<size_t> (area.height));

    for (int y = 0; y < area.height; ++y)
    {
        for (int x = 0; x < area.width; ++x)
        {
            const auto pixel = XGetPixel (image, x, y);
            // Packed as 0xAARRGGBB with alpha forced to opaque.
            pixels.push_back (0xff000000u | (channel (pixel, image->red_mask) << 16)
                              | (channel (pixel, image->green_mask) << 8) | channel (pixel, image->blue_mask));
        }
    }

    XDestroyImage (image);
    return pixels;
}

void X11Input::unmapWindow (unsigned long window)
{
    XUnmapWindow (connection->display, window);
    XSync (connection->display, False);
}

void X11Input::mapWindow (unsigned long window)
{
    XMapWindow (connection->display, window);
    XSync (connection->display, False);
}

bool X11Input::anyButtonDown()
{
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;

    // XQueryPointer fails when the pointer is on another screen, which reads as no button down.
    if (! XQueryPointer (connection->display, DefaultRootWindow (connection->display), &root, &child, &rootX, &rootY,
                         &x, &y, &mask))
        return false;

    // Buttons 1 to 5 count, wheel buttons 4 and 5 included.
    return (mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask)) != 0;
}

bool X11Input::windowManagerIsRunning()
{
    auto* display = connection->display;
    // The manager names a window of its own on the root window, and again on
    // that window, for as long as it runs.
    const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);

    if (check == None)
        return false;

    const auto windowProperty = [&] (Window window) -> Window
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        Window value = 0;

        // Reads one 32-bit item of type WINDOW; Xlib hands format-32 data back as longs, which
        // matches Window's size.
        if (XGetWindowProperty (display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &remaining,
                                &data) == Success
            && type == XA_WINDOW && format == 32 && count == 1 && data != nullptr)
            value = *reinterpret_cast<Window*> (data);

        if (data != nullptr)
            XFree (data);

        return value;
    };

    const auto managerWindow = windowProperty (DefaultRootWindow (display));
    // The root must name a window, and that window must name itself; a root property left naming
    // another window fails the second read.
    return managerWindow != 0 && windowProperty (managerWindow) == managerWindow;
}
} // namespace quillmarsh::testing
