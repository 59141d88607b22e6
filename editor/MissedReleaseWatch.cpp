#include "editor/MissedReleaseWatch.h"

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
    // Only a drag JUCE believes in costs a round trip to the X server.
    if (! anyMouseDrag() || juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
    {
        ticksWithMissedRelease = 0;
        return;
    }

    ++ticksWithMissedRelease;

    // A copy: a control's mouse-up may do anything, also to the list.
    const auto sources = juce::Desktop::getInstance().getMouseSources();

    // A drag whose control is gone has nothing a late release could still
    // tell it: it is finished at once, before the new window takes a press.
    for (const auto& source : sources)
        if (isMouseDrag (source)
            && (ticksWithMissedRelease >= ticksBeforeReleasing || source.getComponentUnderMouse() == nullptr))
            releaseDrag (source);
}

void MissedReleaseWatch::releaseDrag (const juce::MouseInputSource& source)
{
    // The release goes in through a window of ours, as the window system's own
    // would: JUCE then sends the mouse-up to the control that holds the drag.
    auto* dragged = source.getComponentUnderMouse();
    auto* peer = dragged != nullptr ? dragged->getPeer() : window.getPeer();

    if (peer == nullptr)
        return;

    // Where the pointer is now. When the dragged control is gone (its window
    // was deleted), the release lands outside every component instead, so that
    // no control gets a mouse-up it never had the press for.
    const auto positionInPeer = dragged != nullptr
                                    ? peer->globalToLocal (source.getRawScreenPosition())
                                    : juce::Point<float> (-1.0e6f, -1.0e6f);

    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, positionInPeer,
                            juce::ModifierKeys::currentModifiers.withoutMouseButtons(),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
}
