#pragma once

#include "MessageLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <functional>
#include <memory>

namespace quillmarsh::testing
{
// A hosted plug-in's editor in a top-level window on the Windows desktop, opened
// the way a DAW opens it: the host's editor for the plug-in's view
// (createEditorIfNeeded) inside a window of the host's, which goes on the desktop
// and shows. The host's window has no frame or title bar, so its client area is
// the editor's. The plug-in puts a window of its own (a child window) inside
// the host's. Destroying this closes the window and so destroys the editor.
// Message thread only.
class DesktopEditorWindow
{
public:
    // Throws std::runtime_error when the plug-in makes no editor.
    DesktopEditorWindow (juce::AudioPluginInstance& plugin, juce::Point<int> topLeft);
    ~DesktopEditorWindow();

    DesktopEditorWindow (const DesktopEditorWindow&) = delete;
    DesktopEditorWindow& operator= (const DesktopEditorWindow&) = delete;

    // The host's component for the plug-in's view.
    juce::AudioProcessorEditor& editor() { return *hostedEditor; }

    // Where the host's window lies on the screen.
    juce::Rectangle<int> screenBounds() const;

    // Runs the message loop until the plug-in's own window shows inside the
    // host's; says whether it did in time.
    bool waitForPluginWindow (std::chrono::milliseconds timeout = std::chrono::seconds (10));

    // The size of the plug-in's own window's client area, as Windows has it
    // (empty while it shows none).
    juce::Rectangle<int> pluginWindowClientArea() const;

    // Hides and shows the host's window as Windows DAWs hide a plug-in's window
    // and bring it back: ShowWindow on the top-level window, the editor and the
    // plug-in's view staying as they are.
    void hide();
    void show();

    // Whether the plug-in's own window holds Windows' mouse capture.
    bool pluginWindowHasCapture() const;

private:
    void* pluginWindow() const;

    std::unique_ptr<juce::Component> hostWindow;
    std::unique_ptr<juce::AudioProcessorEditor> hostedEditor;
};
} // namespace quillmarsh::testing
