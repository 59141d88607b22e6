#include "X11Input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>

namespace quillmarsh::testing
{
struct X11Input::Connection
{
    Display* display = nullptr;
};

namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }
} // namespace

void keepGoingOnXErrors()
{
    XSetErrorHandler (ignoreXError);
}

X11Input::X11Input() : connection (std::make_unique<Connection>())
{
    keepGoingOnXErrors();
    connection->display = XOpenDisplay (nullptr);

    if (connection->display == nullptr)
        throw std::runtime_error ("no X display (is DISPLAY set?)");

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;

    if (! XTestQueryExtension (connection->display, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay (connection->display);
        throw std::runtime_error ("the X server has no XTEST extension");
    }
}

X11Input::~X11Input()
{
    XCloseDisplay (connection->display);
}

void X11Input::moveTo (int screenX, int screenY)
{
    XTestFakeMotionEvent (connection->display, -1, screenX, screenY, CurrentTime);
    XSync (connection->display, False);
}

void X11Input::pressButton (unsigned int button)
{
    XTestFakeButtonEvent (connection->display, button, True, CurrentTime);
    XSync (connection->display, False);
}

void X11Input::releaseButton (unsigned int button)
{
    XTestFakeButtonEvent (connection->display, button, False, CurrentTime);
    XSync (connection->display, False);
}

std::optional<ScreenRect> X11Input::screenRectOf (unsigned long window)
{
    auto* display = connection->display;
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return std::nullopt;

    int x = 0, y = 0;
    Window child = 0;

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

    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return viewable;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};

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

void X11Input::raise (unsigned long window)
{
    XRaiseWindow (connection->display, window);
    XSync (connection->display, False);
}
} // namespace quillmarsh::testing
