#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// JUCE 7 on Windows holds a window's repaint requests until the display's
// refresh signal (IDXGIOutput::WaitForVBlank) arrives, and only then hands them
// to the system. Where that signal never comes (Wine does not implement the
// call) the window would show its first frame and never change again. This
// watches the window's refresh signal from the editor's timer: once several
// ticks have gone by without one while the window is on the screen, each tick
// paints whatever repaints the window holds, through its peer.
//
// Where the signal arrives it resets the count long before it gets there, so
// nothing is flushed and the window paints exactly as JUCE paints it.
class VBlankFallback
{
public:
    explicit VBlankFallback (juce::Component& window);

    // Call at the end of every timer tick, after the tick's repaint requests.
    void timerTick();

private:
    // About 130 ms of 16 ms ticks: a refresh signal of 30 Hz or more, or a busy
    // message thread that delays ticks and signals alike, never gets there.
    static constexpr int ticksBeforeFlushing = 8;

    juce::Component& window;
    juce::VBlankAttachment vBlank;
    // The peer the ticks were counted on: a new one starts the count afresh.
    const juce::ComponentPeer* countedPeer = nullptr;
    int ticksWithoutVBlank = 0;
};
