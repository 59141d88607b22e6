#pragma once

#include "MessageLoop.h"
#include "X11Input.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <functional>
#include <memory>

namespace quillmarsh::testing
{
// A hosted plug-in's editor in a top-level window on the X display, opened the
// way a DAW opens it: the host's editor for the plug-in's view
// (createEditorIfNeeded), owned by a DocumentWindow that goes on the desktop and
// shows. The plug-in puts a window of its own inside the host's window; clicks
// go to that one. Destroying this closes the window and so destroys the editor.
// Message thread only; needs an X display.
class HostedEditorWindow
{
public:
    // Throws std::runtime_error when the plug-in makes no editor.
    explicit HostedEditorWindow (juce::AudioPluginInstance& plugin, juce::Point<int> topLeft = { 120, 90 });
    ~HostedEditorWindow();

    HostedEditorWindow (const HostedEditorWindow&) = delete;
    HostedEditorWindow& operator= (const HostedEditorWindow&) = delete;

    // The host's component for the plug-in's view.
    juce::AudioProcessorEditor& editor() { return *hostedEditor; }
    juce::DocumentWindow& window() { return *documentWindow; }

    // Runs the message loop until the plug-in's own window shows inside the
    // host's window and returns its X window ID, or 0 when it does not in time.
    unsigned long waitForPluginView (std::chrono::milliseconds timeout = std::chrono::seconds (5));

    // The plug-in's own window on the screen, as the X server has it (nothing
    // while it is not viewable).
    std::optional<ScreenRect> pluginViewRect();

    // The host's top-level X window, the one a window manager manages (0 when
    // it is not on the desktop).
    unsigned long topLevelWindow();

    // What the screen shows of the plug-in's own window (an empty image when it
    // does not show).
    juce::Image screenshotOfPluginView();

    // Where a point of the host's editor component lies on the screen.
    juce::Point<int> screenPositionOf (juce::Point<int> editorPoint);

    // Clicks the left button at a point of the editor as a user does: the pointer
    // moves there, then the button goes down and up (twice for a double-click),
    // each as an X event through the X server, with the message loop running in
    // between. Throws std::runtime_error when the plug-in's window is not the one
    // under that point (another window covering it would get the click).
    void clickAt (juce::Point<int> editorPoint, int clicks = 1);

    // The first half of a drag: the pointer moves to a point of the editor and
    // the left button goes down there and stays down. Throws as clickAt does.
    void pressAt (juce::Point<int> editorPoint);

    // With the button held (pressAt): the pointer moves on to a point of the
    // editor in equal steps, one X motion event each, with the message loop
    // running for `pause` after each. The button stays down.
    void dragTo (juce::Point<int> editorPoint, int steps,
                 std::chrono::milliseconds pause = std::chrono::milliseconds (30));

    X11Input& x11() { return input; }

private:
    unsigned long hostEmbeddingWindow();
    ScreenRect screenRectOf (juce::ComponentPeer* peer);

    X11Input input;
    // Where pressAt and dragTo left the pointer, on the screen.
    juce::Point<int> pointerPosition;
    juce::AudioProcessorEditor* hostedEditor = nullptr;
    std::unique_ptr<juce::DocumentWindow> documentWindow;
};
} // namespace quillmarsh::testing
