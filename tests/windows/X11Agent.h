#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <string>

namespace quillmarsh::testing
{
// The X server under Wine, reached through the X display agent that runs this
// program (tests/windows/x11-agent): Wine shows this program's windows on that
// server, and the agent moves its pointer, presses its button and reads back its
// screen on request, over this program's standard output and input. Positions
// are the X screen's, which are Windows' screen coordinates under Wine. Every
// call blocks until the agent has done it; throws std::runtime_error when the
// agent refuses or is gone.
class X11Agent
{
public:
    // Whether this program runs under the agent.
    static bool isPresent();

    X11Agent();

    void moveTo (juce::Point<int> screenPosition);
    void pressButton();
    void releaseButton();

    // The innermost X window under a screen position, and where it lies.
    struct Window
    {
        unsigned long id = 0;
        juce::Rectangle<int> screenBounds;
    };

    std::optional<Window> windowAt (juce::Point<int> screenPosition);

    // What the X server's screen shows in a rectangle.
    juce::Image capture (juce::Rectangle<int> screenArea);

private:
    std::string request (const std::string& line);
    std::string readLine();
    void readExactly (char* destination, size_t size);

    void* input = nullptr;
    std::string received;
};
} // namespace quillmarsh::testing
