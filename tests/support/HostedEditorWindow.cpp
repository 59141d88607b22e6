/*
 * Shows a hosted plug-in's editor in a top-level window and drives real pointer input at it
 * through input, checking each press against the X server's own window geometry. An editor point
 * becomes a screen point by adding the editor's offset, scaled to physical pixels, to the
 * top-level window's X rectangle. pressAt waits for the plug-in's embedded view and moves the
 * pointer. It refuses to press unless that view is the window under the pointer, and it records
 * where it pressed. dragTo continues from that point, so it must follow pressAt. Short
 * message-loop pauses between steps let each event reach the plug-in.
 */
#include "HostedEditorWindow.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <stdexcept>

namespace quillmarsh::testing
{
namespace
{
// A DAW's plug-in window: its own title bar (there is no window manager under
// Xvfb), closed by the host rather than by its close button.
class PluginWindow : public juce::DocumentWindow
{
public:
    explicit PluginWindow (const juce::String& name)
        : juce::DocumentWindow (name, juce::Colours::darkgrey, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (false);
    }

    void closeButtonPressed() override {}
};
} // namespace

HostedEditorWindow::HostedEditorWindow (juce::AudioPluginInstance& plugin, juce::Point<int> topLeft)
{
    hostedEditor = plugin.createEditorIfNeeded();

    if (hostedEditor == nullptr)
        throw std::runtime_error ("the hosted plug-in makes no editor");

    documentWindow = std::make_unique<PluginWindow> (plugin.getName());
    // The window takes ownership of the editor and sizes itself to it; the raw hostedEditor
    // pointer stays usable only while the window lives.
    documentWindow->setContentOwned (hostedEditor, true);
    documentWindow->setResizable (hostedEditor->isResizable(), false);
    documentWindow->setTopLeftPosition (topLeft);
    documentWindow->setVisible (true);
    documentWindow->toFront (false);
}

HostedEditorWindow::~HostedEditorWindow()
{
    // Deleting the window deletes its content, the host's editor, which tells
    // the plug-in to remove its view, as a DAW does when the user closes it.
    documentWindow.reset();
}

unsigned long HostedEditorWindow::hostEmbeddingWindow()
{
    // JUCE's VST3 hosting on Linux gives the plug-in an X window of an
    // XEmbedComponent to put its own window into.
    for (auto* child : hostedEditor->getChildren())
        if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (child))
            return embedding->getHostWindowID();

    // Returns 0 while the editor has no XEmbedComponent child.
    return 0;
}

unsigned long HostedEditorWindow::waitForPluginView (std::chrono::milliseconds timeout)
{
    unsigned long view = 0;

    // Polls until the embedding window has a viewable child and takes the last one listed as the
    // plug-in's view; on timeout, view stays 0.
    runMessageLoopUntil ([&]
                         {
                             const auto host = hostEmbeddingWindow();
                             const auto children = host != 0 ? input.viewableChildrenOf (host)
                                                             : std::vector<unsigned long>();
                             view = children.empty() ? 0 : children.back();
                             return view != 0;
                         },
                         timeout);

    // Let it paint once before anyone looks at it or clicks it.
    if (view != 0)
        runMessageLoopFor (std::chrono::milliseconds (50));

    return view;
}

std::optional<ScreenRect> HostedEditorWindow::pluginViewRect()
{
    const auto host = hostEmbeddingWindow();
    const auto children = host != 0 ? input.viewableChildrenOf (host) : std::vector<unsigned long>();

    if (children.empty())
        return std::nullopt;

    return input.screenRectOf (children.back());
}

unsigned long HostedEditorWindow::topLevelWindow()
{
    auto* peer = documentWindow->getPeer();
    // On Linux a peer's native handle is its X window id; the result is 0 while the window is not
    // on the desktop.
    return peer != nullptr ? reinterpret_cast<unsigned long> (peer->getNativeHandle()) : 0;
}

juce::Image HostedEditorWindow::screenshotOfPluginView()
{
    const auto rect = pluginViewRect();

    if (! rect.has_value())
        return {};

    const auto pixels = input.capture (*rect);

    if (pixels.empty())
        return {};

    // Each captured value is read as one ARGB pixel, row by row, so pixel (x, y) sits at y * width
    // + x.
    juce::Image image (juce::Image::ARGB, rect->width, rect->height, false);

    for (int y = 0; y < rect->height; ++y)
        for (int x = 0; x < rect->width; ++x)
            image.setPixelAt (x, y, juce::Colour (pixels[static_cast<size_t> (y * rect->width + x)]));

    return image;
}

juce::Point<int> HostedEditorWindow::screenPositionOf (juce::Point<int> editorPoint)
{
    // Through the X server rather than JUCE's idea of the window's position, which
    // a window manager could make stale.
    auto* peer = documentWindow->getPeer();

    if (peer == nullptr)
        throw std::runtime_error ("the plug-in window is not on the desktop");

    const auto topLevel = screenRectOf (peer);
    // Maps the editor point into the window's logical coordinates, then scales it to physical
    // pixels: at scale 1.5 a local point (100, 40) becomes (150, 60) before the window's screen
    // origin is added.
    const auto inWindow = documentWindow->getLocalPoint (hostedEditor, editorPoint.toFloat())
                          * static_cast<float> (peer->getPlatformScaleFactor());
    return { topLevel.x + juce::roundToInt (inWindow.x), topLevel.y + juce::roundToInt (inWindow.y) };
}

ScreenRect HostedEditorWindow::screenRectOf (juce::ComponentPeer* peer)
{
    const auto rect = input.screenRectOf (reinterpret_cast<unsigned long> (peer->getNativeHandle()));

    if (! rect.has_value())
        throw std::runtime_error ("the X server does not know the plug-in window");

    return *rect;
}

void HostedEditorWindow::clickAt (juce::Point<int> editorPoint, int clicks)
{
    // The first click goes through pressAt to aim and check the window; later ones press and
    // release in place, so clicks of 2 gives a double click.
    for (int click = 0; click < clicks; ++click)
    {
        if (click == 0)
        {
            pressAt (editorPoint);
        }
        else
        {
            input.pressButton (1);
            runMessageLoopFor (std::chrono::milliseconds (30));
        }

        input.releaseButton (1);
        runMessageLoopFor (std::chrono::milliseconds (30));
    }
}

void HostedEditorWindow::pressAt (juce::Point<int> editorPoint)
{
    const auto target = screenPositionOf (editorPoint);
    const auto view = waitForPluginView();

    if (view == 0)
        throw std::runtime_error ("the plug-in shows no window of its own");

    // The window is raised again before aiming, in case another window has come over it.
    documentWindow->toFront (false);
    input.moveTo (target.x, target.y);
    runMessageLoopFor (std::chrono::milliseconds (30));

    if (const auto under = input.windowAt (target.x, target.y); under != view)
        throw std::runtime_error ("the plug-in's window is not the one under the point clicked (window "
                                  + juce::String::toHexString (static_cast<juce::int64> (under)).toStdString()
                                  + " is)");

    input.pressButton (1);
    // Stored so that dragTo starts from the pressed point, which is why dragTo must follow a
    // press.
    pointerPosition = target;
    runMessageLoopFor (std::chrono::milliseconds (30));
}

void HostedEditorWindow::dragTo (juce::Point<int> editorPoint, int steps, std::chrono::milliseconds pause)
{
    const auto start = pointerPosition;
    // The target is converted once, so a window moved during the drag is not followed.
    const auto distance = screenPositionOf (editorPoint) - start;

    for (int step = 1; step <= steps; ++step)
    {
        // Moves in integer steps along the line: a distance of (100, -30) over 4 steps gives (25,
        // -7) first, since the division truncates, and the last step lands exactly on the target.
        pointerPosition = start + distance * step / steps;
        input.moveTo (pointerPosition.x, pointerPosition.y);
        runMessageLoopFor (pause);
    }
}
} // namespace quillmarsh::testing
