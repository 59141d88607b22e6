#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The compressor's static transfer curve (output over input, -60 to 0 dB on
// both axes) for the current threshold, ratio and knee. A passive picture: the
// editor pushes the settings in, and mouse input goes to the window behind it.
// It shows the plain soft-knee curve, not the circuit styles' variations.
class CompressionCurveComponent : public juce::Component
{
public:
    CompressionCurveComponent();
    ~CompressionCurveComponent() override = default;

    // Takes over new settings and repaints, but only when one of them moved past
    // its tolerance (0.05 dB for threshold and knee, 0.02 for the ratio), since
    // the editor's timer calls this some 60 times a second. The ratio is kept at
    // 1 or more and the knee at 0 or more.
    void setParameters (float thresholdDb, float newRatio, float kneeDb);

    // The static gain computer: output level in dB for an input level in dB.
    static float computeCurveOutput (float inputDb, float thresholdDb, float ratio, float kneeDb);

    float getThreshold() const noexcept { return threshold; }
    float getRatio() const noexcept { return ratio; }
    float getKnee() const noexcept { return knee; }

    // The settings line at the top right, e.g. "4.0:1 | 3.0 dB".
    juce::String getSettingsText() const;

    void paint (juce::Graphics& g) override;

private:
    float threshold = -15.0f;
    float ratio = 4.0f;
    float knee = 3.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressionCurveComponent)
};
