/*
 * Builds the 20 host parameters, in the order the host lists them, and the text shown for the
 * circuit-style value. Every ID goes through idOf and so carries the same version hint. makeFloat
 * pairs a stepped, skewed NormalisableRange with a unit label, and makeSwitch makes a plain
 * boolean. The style parameter is built directly because it shows styleValueToText instead of a
 * label.
 */
#include "processor/ParameterLayout.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

constexpr int parameterVersionHint = 1;

juce::ParameterID idOf (const juce::String& id)
{
    return { id, parameterVersionHint };
}

std::unique_ptr<juce::RangedAudioParameter> makeFloat (const juce::String& id, const juce::String& name,
                                                      float start, float end, float interval, float skew,
                                                      float defaultValue, const juce::String& label)
{
    return std::make_unique<juce::AudioParameterFloat> (idOf (id), name,
                                                        juce::NormalisableRange<float> (start, end, interval, skew),
                                                        defaultValue,
                                                        juce::AudioParameterFloatAttributes().withLabel (label));
}

std::unique_ptr<juce::RangedAudioParameter> makeSwitch (const juce::String& id, const juce::String& name,
                                                       bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (idOf (id), name, defaultValue);
}

// Whole percent, halves away from zero (not JUCE's round-half-to-even).
int roundPercent (float share)
{
    // Example: a share of 0.125 gives 12.5, which lround takes to 13, where half-to-even would
    // give 12.
    return static_cast<int> (std::lround (share * 100.0f));
}
} // namespace

juce::String styleValueToText (float value, int /*maximumStringLength*/)
{
    // Within 0.02 of 0, 1 or 2 the plain name is shown. The blend text below therefore only covers
    // 0.02 < v < 0.98 and 1.02 < v < 1.98, where each share is at least 2%.
    if (value <= 0.02f)
        return "FET";

    if (std::abs (value - 1.0f) <= 0.02f)
        return "OPTO";

    if (value >= 1.98f)
        return "TUBE";

    if (value < 1.0f)
    {
        // Example: 0.25 gives fet = round(75) = 75, shown as "FET 75% / OPTO 25%". The second
        // share is 100 minus the rounded first one, so the two always add to 100.
        const auto fet = roundPercent (1.0f - value);
        return "FET " + juce::String (fet) + "% / OPTO " + juce::String (100 - fet) + "%";
    }

    // Example: 1.5 gives opto = round(50) = 50, shown as "OPTO 50% / TUBE 50%".
    const auto opto = roundPercent (2.0f - value);
    return "OPTO " + juce::String (opto) + "% / TUBE " + juce::String (100 - opto) + "%";
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    namespace ID = ParameterIDs;

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    parameters.push_back (makeFloat (ID::threshold, "Threshold", -60.0f, 0.0f, 0.1f, 1.0f, -15.0f, "dB"));
    // A skew below 1 spreads the low end over more of the control, so ratios near 1:1 get finer
    // steps than those near 20:1.
    parameters.push_back (makeFloat (ID::ratio, "Ratio", 1.0f, 20.0f, 0.1f, 0.45f, 4.0f, ":1"));
    parameters.push_back (makeFloat (ID::attack, "Attack", 0.1f, 200.0f, 0.1f, 0.35f, 10.0f, "ms"));
    parameters.push_back (makeFloat (ID::release, "Release", 10.0f, 1200.0f, 1.0f, 0.4f, 100.0f, "ms"));
    parameters.push_back (makeFloat (ID::knee, "Knee", 0.0f, 20.0f, 0.1f, 1.0f, 3.0f, "dB"));
    parameters.push_back (makeFloat (ID::makeup, "Makeup", -12.0f, 24.0f, 0.1f, 1.0f, 0.0f, "dB"));
    parameters.push_back (makeFloat (ID::mix, "Mix", 0.0f, 100.0f, 0.5f, 1.0f, 100.0f, "%"));

    // Range 0 to 2 in steps of 0.001: 0 reads FET, 1 OPTO and 2 TUBE, with blends between.
    parameters.push_back (std::make_unique<juce::AudioParameterFloat> (
        idOf (ID::style), "Circuit Style", juce::NormalisableRange<float> (0.0f, 2.0f, 0.001f, 1.0f), 0.0f,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (styleValueToText)));

    parameters.push_back (makeSwitch (ID::styleLock, "Style Snap Lock", false));
    parameters.push_back (makeSwitch (ID::autoGain, "Auto Gain", false));
    parameters.push_back (makeSwitch (ID::colorEnable, "Color Enable", true));

    parameters.push_back (makeFloat (ID::colorDrive, "Color Drive", 0.0f, 100.0f, 0.5f, 1.0f, 25.0f, "%"));
    parameters.push_back (makeFloat (ID::colorWarmth, "Color Warmth", 0.0f, 100.0f, 0.5f, 1.0f, 50.0f, "%"));
    parameters.push_back (makeFloat (ID::colorTone, "Color Tone", -50.0f, 50.0f, 0.5f, 1.0f, 0.0f, ""));
    parameters.push_back (makeFloat (ID::colorImpact, "Color Impact", 0.0f, 200.0f, 1.0f, 1.0f, 100.0f, "%"));
    // Both limits share one 20 Hz to 20 kHz range, with skew 0.25 for finer low-frequency steps.
    // Nothing here keeps the low limit below the high one.
    parameters.push_back (makeFloat (ID::bandLow, "Band Low Limit", 20.0f, 20000.0f, 1.0f, 0.25f, 20.0f, "Hz"));
    parameters.push_back (makeFloat (ID::bandHigh, "Band High Limit", 20.0f, 20000.0f, 1.0f, 0.25f, 20000.0f, "Hz"));

    parameters.push_back (makeSwitch (ID::bypass, "Bypass", false));
    parameters.push_back (makeSwitch (ID::colorDelta, "Color Delta", false));
    parameters.push_back (makeSwitch (ID::chartEnable, "Chart Enable", true));

    return { parameters.begin(), parameters.end() };
}
