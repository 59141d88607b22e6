#include "editor/MissedReleaseWatch.h"

#if JUCE_WINDOWS
    #ifndef NOMINMAX
        #define NOMINMAX
    #endif
    #ifndef WIN32_LEAN_AND_MEAN
        #define WIN32_LEAN_AND_MEAN
    #endif
    #include <windows.h>
#endif

namespace
{
bool isMouseDrag (const juce::MouseInputSource& source)
{
    return source.isMouse() && source.isDragging();
}

bool anyMouseDrag()
{
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
        if (isMouseDrag (source))
            return true;

    return false;
}
} // namespace

MissedReleaseWatch::MissedReleaseWatch (juce::Component& windowToWatch) : window (windowToWatch)
{
}

void MissedReleaseWatch::timerTick()
{
    if (! anyMouseDrag())
    {
        ticksWithButtonsUp = 0;
        return;
    }

#if JUCE_LINUX || JUCE_BSD
    // Asking the X server costs a round trip: only while JUCE holds a drag.
    if (juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
        ticksWithButtonsUp = 0;
    else
        ++ticksWithButtonsUp;

    const auto buttonsLongUp = ticksWithButtonsUp >= ticksBeforeReleasing;
#else
    const auto buttonsLongUp = false;
#endif

    // A copy: a control's mouse-up may do anything, also to the list.
    const auto sources = juce::Desktop::getInstance().getMouseSources();

    for (const auto& source : sources)
        if (isMouseDrag (source) && (buttonsLongUp || releaseCannotArrive (source)))
            releaseDrag (source);
}

bool MissedReleaseWatch::releaseCannotArrive (const juce::MouseInputSource& source)
{
    auto* dragged = source.getComponentUnderMouse();

    // Gone with its window: nothing a late release could still tell it.
    if (dragged == nullptr)
        return true;

#if JUCE_WINDOWS
    // Hidden (itself or the host's window around it): the user can no longer
    // be dragging it.
    if (auto* peer = dragged->getPeer())
        return ! IsWindowVisible (static_cast<HWND> (peer->getNativeHandle()));
#endif

    return false;
}

void MissedReleaseWatch::releaseDrag (const juce::MouseInputSource& source)
{
    // The release goes in through a window of ours, as the window system's own
    // would: JUCE then sends the mouse-up to the control that holds the drag.
    auto* dragged = source.getComponentUnderMouse();
    auto* peer = dragged != nullptr ? dragged->getPeer() : window.getPeer();

    if (peer == nullptr)
        return;

    // Where the pointer is now. When the dragged control is gone, the release
    // lands outside every component instead, so that no control gets a
    // mouse-up it never had the press for.
    const auto positionInPeer = dragged != nullptr
                                    ? peer->globalToLocal (source.getRawScreenPosition())
                                    : juce::Point<float> (-1.0e6f, -1.0e6f);

    // JUCE's own record of the buttons would otherwise still hold the lost
    // press, and turn the next mouse move into a new one.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();

    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, positionInPeer,
                            juce::ModifierKeys::currentModifiers, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
}
