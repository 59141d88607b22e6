/*
 * While toggled on, each clearly nonzero wheel movement becomes one step; otherwise the base
 * component's default wheel handling runs.
 */
#include "RatioStepButton.h"

void RatioStepButton::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (getToggleState() && std::abs (wheel.deltaY) > 0.001f && onStep != nullptr)
    {
        onStep (wheel.deltaY > 0.0f ? 1 : -1);
        return;
    }

    juce::Component::mouseWheelMove (event, wheel);
}
