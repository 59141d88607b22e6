#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// JUCE follows a mouse drag from the button's press to its release. On X11,
// when the window (or the host's window around it) is unmapped while the button
// is held, as hosts do when the user closes a plug-in window that they only
// hide, the X server ends the pointer grab and sends the release to some other
// window. JUCE never hears of it: the control keeps its drag, the change
// gesture the drag began stays open in the host (touch automation goes on
// writing), and the next press in the window is taken as the rest of the old
// drag instead of a click. The same happens when the host deletes the window
// mid-drag: the drag stays open in JUCE and swallows the first press of the next
// window.
//
// The watch, ticked from the editor's timer (which runs while the window is
// hidden), compares JUCE's idea of the buttons with the pointer's real ones.
// Once JUCE has held a drag with every real button up for a few ticks, it
// finishes the drag as the release would have: the control under the drag gets
// its mouse-up at the pointer's position (a knob keeps the value the drag left
// and ends its gesture), and JUCE's mouse is free again for the next press. A
// drag whose control has gone with its window is finished on the first tick.
class MissedReleaseWatch
{
public:
    // The editor: a drag whose control is gone is finished through its window.
    explicit MissedReleaseWatch (juce::Component& window);

    // Call on every timer tick.
    void timerTick();

private:
    // The disagreement must last this many ticks (about 50 ms), so that a
    // release that is only waiting in the event queue is never pre-empted.
    static constexpr int ticksBeforeReleasing = 3;

    void releaseDrag (const juce::MouseInputSource& source);

    juce::Component& window;
    int ticksWithMissedRelease = 0;
};
