#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// JUCE follows a mouse drag from the button's press to its release. Some ways a
// window goes away while the button is held lose that release, and then the
// control keeps its drag, the change gesture the drag began stays open in the
// host (touch automation goes on writing), and the next press in the window is
// taken as the rest of the old drag instead of a click:
// - on X11, a window (or the host's window around it) unmapped while the button
//   is held, as hosts do when the user closes a plug-in window they only hide:
//   the X server ends the pointer grab and sends the release elsewhere;
// - a window deleted mid-drag: on X11 likewise, and on Windows JUCE unhooks its
//   window before destroying it, so the loss of the mouse capture goes unseen;
// - on Windows, a window hidden mid-drag where the release never comes back to
//   it (under Wine, whose X server ends the grab as above).
//
// The watch, ticked from the editor's timer (which runs while the window is
// hidden), finishes such a drag the way the release would have: the control
// under the drag gets its mouse-up at the pointer's position (a knob or a band
// marker keeps the value the drag left and ends its gesture), and JUCE's mouse
// is free again for the next press. A drag whose control has gone with its
// window, and on Windows a drag in a window that is no longer visible, is
// finished on the next tick; on X11 any other drag once the pointer's real
// buttons have been up for a few ticks.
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

    static bool releaseCannotArrive (const juce::MouseInputSource& source);
    void releaseDrag (const juce::MouseInputSource& source);

    juce::Component& window;
    int ticksWithButtonsUp = 0;
};
