#include "DesktopEditorWindow.h"

#include <juce_gui_extra/juce_gui_extra.h>

#ifndef NOMINMAX
    #define NOMINMAX
#endif
#include <windows.h>

#include <stdexcept>

namespace quillmarsh::testing
{
namespace
{
// The host's window: as large as the editor inside it, whatever size the
// plug-in's view asks for.
class FramelessHostWindow : public juce::Component
{
public:
    void childBoundsChanged (juce::Component* child) override
    {
        if (child != nullptr)
            setSize (child->getWidth(), child->getHeight());
    }
};
} // namespace

DesktopEditorWindow::DesktopEditorWindow (juce::AudioPluginInstance& plugin, juce::Point<int> topLeft)
{
    hostedEditor.reset (plugin.createEditorIfNeeded());

    if (hostedEditor == nullptr)
        throw std::runtime_error ("the hosted plug-in makes no editor");

    hostWindow = std::make_unique<FramelessHostWindow>();
    hostWindow->setOpaque (true);
    hostWindow->addAndMakeVisible (*hostedEditor);
    hostWindow->setBounds (juce::Rectangle<int> (hostedEditor->getWidth(), hostedEditor->getHeight()) + topLeft);
    hostWindow->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    hostWindow->setVisible (true);
    hostWindow->toFront (true);
}

DesktopEditorWindow::~DesktopEditorWindow()
{
    // The host's editor goes first, which tells the plug-in to remove its view,
    // as a DAW does when the user closes the window.
    hostedEditor.reset();
    hostWindow.reset();
}

juce::Rectangle<int> DesktopEditorWindow::screenBounds() const
{
    return hostWindow->getScreenBounds();
}

// JUCE's VST3 hosting on Windows gives the plug-in a window of an HWNDComponent
// to put its own window into, as that window's child.
void* DesktopEditorWindow::pluginWindow() const
{
    for (auto* child : hostedEditor->getChildren())
        if (auto* embedding = dynamic_cast<juce::HWNDComponent*> (child))
            if (auto* parent = static_cast<HWND> (embedding->getHWND()))
                return GetWindow (parent, GW_CHILD);

    return nullptr;
}

bool DesktopEditorWindow::waitForPluginWindow (std::chrono::milliseconds timeout)
{
    const auto shown = runMessageLoopUntil ([this]
                                            {
                                                auto* window = static_cast<HWND> (pluginWindow());
                                                return window != nullptr && IsWindowVisible (window);
                                            },
                                            timeout);

    // Let it paint once before anyone looks at it or clicks it.
    if (shown)
        runMessageLoopFor (std::chrono::milliseconds (50));

    return shown;
}

juce::Rectangle<int> DesktopEditorWindow::pluginWindowClientArea() const
{
    auto* window = static_cast<HWND> (pluginWindow());
    RECT client {};

    if (window == nullptr || ! GetClientRect (window, &client))
        return {};

    return { client.right - client.left, client.bottom - client.top };
}

void DesktopEditorWindow::hide()
{
    ShowWindow (static_cast<HWND> (hostWindow->getWindowHandle()), SW_HIDE);
}

void DesktopEditorWindow::show()
{
    ShowWindow (static_cast<HWND> (hostWindow->getWindowHandle()), SW_SHOW);
}

bool DesktopEditorWindow::pluginWindowHasCapture() const
{
    auto* window = pluginWindow();
    return window != nullptr && GetCapture() == static_cast<HWND> (window);
}
} // namespace quillmarsh::testing
