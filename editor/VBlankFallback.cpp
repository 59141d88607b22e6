#include "editor/VBlankFallback.h"

VBlankFallback::VBlankFallback (juce::Component& windowToWatch)
    : window (windowToWatch), vBlank (&windowToWatch, [this] { ticksWithoutVBlank = 0; })
{
}

void VBlankFallback::timerTick()
{
    auto* peer = window.getPeer();

    if (peer != countedPeer)
    {
        countedPeer = peer;
        ticksWithoutVBlank = 0;
    }

    if (peer == nullptr)
        return;

    // The flush comes last: it can dispatch messages, and one of them may close
    // the window and delete its editor.
    if (ticksWithoutVBlank < ticksBeforeFlushing)
        ++ticksWithoutVBlank;
    else
        peer->performAnyPendingRepaintsNow();
}
