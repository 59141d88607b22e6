#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillmarsh::testing
{
// A mouse event from the main mouse at `position` in `component`'s coordinates.
// Each event gets a new time stamp, since the framework's slider ignores a wheel
// event that carries the same time as the one before.
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                               juce::ModifierKeys modifiers = {},
                               juce::Point<float> mouseDownPosition = {});

juce::MouseWheelDetails wheelDelta (float deltaY, float deltaX = 0.0f);

// The window system records the modifier keys of every input event in the
// framework's last known modifier state before it delivers the event; this does
// the same for synthetic events and restores the previous state on leaving.
class ScopedModifiers
{
public:
    explicit ScopedModifiers (juce::ModifierKeys modifiers);
    ~ScopedModifiers();

    ScopedModifiers (const ScopedModifiers&) = delete;
    ScopedModifiers& operator= (const ScopedModifiers&) = delete;

private:
    juce::ModifierKeys previous;
};

// Turns the mouse wheel over `component` (at its centre) with the given keys held.
void turnWheel (juce::Component& component, float deltaY, juce::ModifierKeys modifiers = {}, float deltaX = 0.0f);

// A press, drags through `path` and a release with the left button, at
// positions in `component`'s coordinates.
void pressDragRelease (juce::Component& component, std::initializer_list<juce::Point<float>> path,
                       juce::ModifierKeys heldKeys = {});

// A parent that records the wheel events that reach it.
class WheelRecordingParent : public juce::Component
{
public:
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheelEventsReceived; }

    int wheelEventsReceived = 0;
};
} // namespace quillmarsh::testing
