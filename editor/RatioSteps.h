#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace juce
{
class Slider;
}

class SteppedRatioSlider;

// The ratios the knob offers in step mode, from gentle to limiting.
inline constexpr std::array<double, 5> ratioSteps { 2.0, 4.0, 8.0, 12.0, 20.0 };
inline constexpr int lastRatioStepIndex = static_cast<int> (ratioSteps.size()) - 1;

// Index of the step closest to `value`. A later step wins only when it is
// strictly closer, so a value halfway between two steps belongs to the smaller
// one and a value that is not a number falls to the first step. The precision
// of `Value` decides the comparison: the knob compares in double, the STEP
// button's actions in float.
template <typename Value>
int nearestRatioStepIndex (Value value) noexcept
{
    int nearest = 0;
    auto nearestDistance = std::abs (value - static_cast<Value> (ratioSteps[0]));

    for (int i = 1; i <= lastRatioStepIndex; ++i)
    {
        const auto distance = std::abs (value - static_cast<Value> (ratioSteps[static_cast<std::size_t> (i)]));

        if (distance < nearestDistance)
        {
            nearest = i;
            nearestDistance = distance;
        }
    }

    return nearest;
}

inline double ratioStepAt (int index) noexcept
{
    return ratioSteps[static_cast<std::size_t> (index)];
}

// What the STEP button's wheel does (direction +1 or -1): moves the knob to the
// neighbouring step. A value between steps lands on its nearest step even when
// there is no neighbour left in that direction.
void stepRatio (juce::Slider& ratioKnob, int direction);

// What a click on the STEP button does with its new toggle state: switches the
// knob's step mode, and when it is now on, puts the knob onto its nearest step.
// Turning it off leaves the value where it is.
void applyRatioStepMode (SteppedRatioSlider& ratioKnob, bool stepModeOn);
