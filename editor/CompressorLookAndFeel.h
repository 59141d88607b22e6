#pragma once

#include "editor/SmokePurpleLookAndFeel.h"

// The look of the window itself: its text buttons, told apart by component ID,
// and the circuit-style slider with its FET, OPTO and TUBE lamps. Knobs and the
// framework widgets' colours come from the base.
class CompressorLookAndFeel : public SmokePurpleLookAndFeel
{
public:
    // How brightly each circuit's lamp burns for a thumb at p on a slider running
    // from left to right: the style blend, FET at the left end, OPTO in the middle,
    // TUBE at the right end.
    struct LampWeights
    {
        float fet, opto, tube;
    };

    CompressorLookAndFeel() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    static LampWeights lampWeights (float p, float left, float right);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorLookAndFeel)
};
