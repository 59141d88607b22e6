#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The RATIO knob. In step mode every value a user gesture proposes (drag, typed
// text, the framework's own wheel handling) lands on the nearest ratio step, and
// each wheel notch moves one step. Holding Shift bypasses both, so the knob can
// still be set to any ratio. Values set by the program, the attachment or host
// automation are never snapped.
class SteppedRatioSlider : public juce::Slider
{
public:
    SteppedRatioSlider() = default;
    ~SteppedRatioSlider() override = default;

    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    double snapValue (double attemptedValue, DragMode dragMode) override;

    // Written by the STEP button's click, read by the editor's refresh timer.
    bool stepMode = true;

private:
    bool stepsApply() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SteppedRatioSlider)
};
