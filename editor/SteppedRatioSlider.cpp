#include "SteppedRatioSlider.h"

#include "RatioSteps.h"

bool SteppedRatioSlider::stepsApply() const
{
    // The modifier state the framework saw with the last input event: snapValue
    // is called without the event, and asking the operating system instead could
    // disagree with the gesture that is being handled.
    return stepMode && ! juce::ModifierKeys::currentModifiers.isShiftDown();
}

double SteppedRatioSlider::snapValue (double attemptedValue, DragMode)
{
    if (! stepsApply())
        return attemptedValue;

    return ratioStepAt (nearestRatioStepIndex (attemptedValue));
}

void SteppedRatioSlider::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (! stepsApply() || std::abs (wheel.deltaY) <= 0.001f)
    {
        juce::Slider::mouseWheelMove (event, wheel);
        return;
    }

    // One notch is one step, however far the wheel says it turned. At either end
    // the event is still consumed, so the window behind does not scroll instead.
    const auto index = nearestRatioStepIndex (getValue());

    if (wheel.deltaY > 0.0f && index < lastRatioStepIndex)
        setValue (ratioStepAt (index + 1), juce::sendNotificationSync);
    else if (wheel.deltaY < 0.0f && index > 0)
        setValue (ratioStepAt (index - 1), juce::sendNotificationSync);
}
