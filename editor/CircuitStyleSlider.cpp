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

// The slider as an accessibility client reads and sets it. JUCE's own slider
// interface sets a client's value as it comes; here it passes through
// snapValue first, as every value the user proposes does.
class StyleValueInterface : public juce::AccessibilityValueInterface
{
public:
    explicit StyleValueInterface (juce::Slider& sliderToWrap) : slider (sliderToWrap) {}

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return slider.getValue(); }

    void setValue (double newValue) override
    {
        // A change of the user's: the attachment opens and closes a gesture.
        const juce::Slider::ScopedDragNotification drag (slider);
        slider.setValue (slider.snapValue (newValue, juce::Slider::notDragging), juce::sendNotificationSync);
    }

    juce::String getCurrentValueAsString() const override { return slider.getTextFromValue (getCurrentValue()); }
    void setValueAsString (const juce::String& newValue) override { setValue (slider.getValueFromText (newValue)); }

    AccessibleValueRange getRange() const override
    {
        return { { slider.getMinimum(), slider.getMaximum() }, slider.getInterval() };
    }

private:
    juce::Slider& slider;
};

class StyleAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    explicit StyleAccessibilityHandler (juce::Slider& sliderToWrap)
        : juce::AccessibilityHandler (sliderToWrap, juce::AccessibilityRole::slider, juce::AccessibilityActions {},
                                      Interfaces { std::make_unique<StyleValueInterface> (sliderToWrap) }),
          slider (sliderToWrap)
    {
    }

    juce::String getHelp() const override { return slider.getTooltip(); }

private:
    juce::Slider& slider;
};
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

std::unique_ptr<juce::AccessibilityHandler> CircuitStyleSlider::createAccessibilityHandler()
{
    return std::make_unique<StyleAccessibilityHandler> (*this);
}
