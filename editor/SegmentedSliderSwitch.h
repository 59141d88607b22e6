#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A two-segment switch (HYBRID / SNAP): off selects the left segment, on the
// right one. Pressing or dragging picks the segment under the pointer, so
// dragging across the middle flips the state once per crossing; space and
// return flip it from the keyboard. Both notify like any change of the toggle
// state (listeners, onClick, an attachment) and then, as the user's own choice,
// onUserToggle. A thumb slides under the chosen segment:
// this class only paints it where `thumbPosition` says, and places it on the
// first paint; the editor's refresh timer glides it (glideThumbTowardsState).
class SegmentedSliderSwitch : public juce::Button
{
public:
    SegmentedSliderSwitch (const juce::String& leftSegmentText, const juce::String& rightSegmentText);
    ~SegmentedSliderSwitch() override = default;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Left edge of the thumb in the switch's coordinates; negative until placed.
    float thumbPosition = -1.0f;

    // Called after the user flipped the switch with the mouse or the keyboard,
    // once the change has been notified; never for a change the program (or
    // an attachment following its parameter) makes.
    std::function<void()> onUserToggle;

private:
    void selectSegmentAt (float x);
    void flipForUser (bool on);

    juce::String leftText;
    juce::String rightText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentedSliderSwitch)
};

// One animation tick of the thumb, for the editor's refresh timer: places a
// thumb that was never placed, glides a distant one 35 % of the way to its
// resting position and lands it exactly once it is within 0.4 px. Repaints the
// switch whenever the thumb moves, and returns whether it did. A switch with no
// inner area (2 px or less in either direction) keeps its thumb where it is.
bool glideThumbTowardsState (SegmentedSliderSwitch& modeSwitch);
