/*
 * Builds synthetic mouse and wheel events and delivers them straight to a component's handlers,
 * without going through the window system. Each event carries a strictly increasing time stamp.
 * While it is delivered, the framework's current modifier state is set to match the event's keys
 * and restored afterwards. The press–drag–release sequence is built from these event helpers and
 * ScopedModifiers.
 */
#include "SyntheticInput.h"

namespace quillmarsh::testing
{
namespace
{
juce::Time nextEventTime()
{
    // Set from the clock once; each call moves it at least one millisecond past the stamp before,
    // so two events in the same millisecond still get distinct times.
    static juce::int64 lastMillis = juce::Time::currentTimeMillis();
    lastMillis = juce::jmax (lastMillis + 1, juce::Time::currentTimeMillis());
    return juce::Time (lastMillis);
}
} // namespace

juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                               juce::ModifierKeys modifiers, juce::Point<float> mouseDownPosition)
{
    const auto time = nextEventTime();
    // The event and its mouse-down share one time stamp and a click count of 1; it counts as
    // dragged only when it lies away from the mouse-down position.
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             modifiers,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             time,
             mouseDownPosition,
             time,
             1,
             position != mouseDownPosition };
}

juce::MouseWheelDetails wheelDelta (float deltaY, float deltaX)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = deltaX;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}

ScopedModifiers::ScopedModifiers (juce::ModifierKeys modifiers)
    : previous (juce::ModifierKeys::currentModifiers)
{
    juce::ModifierKeys::currentModifiers = modifiers;
}

ScopedModifiers::~ScopedModifiers()
{
    juce::ModifierKeys::currentModifiers = previous;
}

void turnWheel (juce::Component& component, float deltaY, juce::ModifierKeys modifiers, float deltaX)
{
    // Held for the whole call, so the handler reads these keys as the current modifiers.
    const ScopedModifiers held (modifiers);
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    // The centre serves as both position and mouse-down position, so the wheel event never counts
    // as dragged.
    component.mouseWheelMove (mouseEventAt (component, centre, modifiers, centre), wheelDelta (deltaY, deltaX));
}

void pressDragRelease (juce::Component& component, std::initializer_list<juce::Point<float>> path,
                       juce::ModifierKeys heldKeys)
{
    jassert (path.size() > 0);
    const auto buttonDown = heldKeys.withFlags (juce::ModifierKeys::leftButtonModifier);
    const auto start = *path.begin();

    {
        const ScopedModifiers held (buttonDown);
        component.mouseDown (mouseEventAt (component, start, buttonDown, start));

        // Every drag event carries the press point as its mouse-down position; a single-point path
        // gives a press and a release with no drag.
        for (auto it = path.begin() + 1; it != path.end(); ++it)
            component.mouseDrag (mouseEventAt (component, *it, buttonDown, start));
    }

    // The inner scope has already restored the earlier state; the release then runs with only the
    // held keys, without the left button flag.
    const ScopedModifiers held (heldKeys);
    const auto end = *(path.end() - 1);
    component.mouseUp (mouseEventAt (component, end, heldKeys, start));
}
} // namespace quillmarsh::testing
