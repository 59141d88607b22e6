#include "RatioSteps.h"

#include "SteppedRatioSlider.h"

// Both actions look at the knob's value in single precision, the parameter's own
// precision, so a value that the parameter stores as exactly 3 counts as 3.

void stepRatio (juce::Slider& ratioKnob, int direction)
{
    const auto current = static_cast<float> (ratioKnob.getValue());
    const auto target = juce::jlimit (0, lastRatioStepIndex, nearestRatioStepIndex (current) + direction);

    // No drag is signalled: the attachment passes the value on without a gesture.
    ratioKnob.setValue (ratioStepAt (target), juce::sendNotificationSync);
}

void applyRatioStepMode (SteppedRatioSlider& ratioKnob, bool stepModeOn)
{
    ratioKnob.stepMode = stepModeOn;

    if (stepModeOn)
    {
        const auto current = static_cast<float> (ratioKnob.getValue());
        ratioKnob.setValue (ratioStepAt (nearestRatioStepIndex (current)), juce::sendNotificationSync);
    }
}
