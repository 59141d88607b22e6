#include "CircuitStyleSlider.h"

#include <cmath>

namespace
{
constexpr double lowestStyle = 0.0;
constexpr double highestStyle = 2.0;
// The style parameter's own step: the values the slider holds in either mode.
constexpr double styleStep = 0.001;
constexpr double wholeCircuitInterval = 1.0;

double onStyleStep (double start, double end, double value)
{
    return juce::jlimit (start, end, start + styleStep * std::floor ((value - start) / styleStep + 0.5));
}
} // namespace

void CircuitStyleSlider::setWholeCircuitsOnly (bool wholeOnly)
{
    wholeCircuitsOnly = wholeOnly;

    if (! wholeOnly)
    {
        setRange (lowestStyle, highestStyle, styleStep);
        return;
    }

    // The interval tells the look-and-feel (and whoever asks) that the user picks
    // whole circuits; the values the slider accepts keep the parameter's step, so
    // that a blend coming from the parameter is not redrawn as a whole circuit.
    using Remap = juce::NormalisableRange<double>::ValueRemapFunction;
    juce::NormalisableRange<double> range (lowestStyle, highestStyle, Remap(), Remap(), Remap (onStyleStep));
    range.interval = wholeCircuitInterval;
    setNormalisableRange (range);
}

double CircuitStyleSlider::snapValue (double attemptedValue, DragMode)
{
    return wholeCircuitsOnly ? std::round (attemptedValue) : attemptedValue;
}
