#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The STEP toggle above the RATIO knob. While it is on, turning the mouse wheel
// over it steps the ratio through `onStep` (+1 up, -1 down), Shift or not; while
// it is off, wheel events travel on to the window behind it. Its look comes from
// the look-and-feel (component ID "ratioStep").
class RatioStepButton : public juce::TextButton
{
public:
    RatioStepButton() = default;
    ~RatioStepButton() override = default;

    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    std::function<void (int direction)> onStep;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RatioStepButton)
};
