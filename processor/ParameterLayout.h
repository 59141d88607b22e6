#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// One text per parameter, used alike as host parameter ID, "id" attribute in
// the state XML, attachment key and factory-preset key.
namespace ParameterIDs
{
inline const juce::String threshold { "threshold" };
inline const juce::String ratio { "ratio" };
inline const juce::String attack { "attack" };
inline const juce::String release { "release" };
inline const juce::String knee { "knee" };
inline const juce::String makeup { "makeup" };
inline const juce::String mix { "mix" };
inline const juce::String style { "style" };
inline const juce::String styleLock { "styleLock" };
inline const juce::String autoGain { "autoGain" };
inline const juce::String colorEnable { "colorEnable" };
inline const juce::String colorDrive { "colorDrive" };
inline const juce::String colorWarmth { "colorWarmth" };
inline const juce::String colorTone { "colorTone" };
inline const juce::String colorImpact { "colorImpact" };
inline const juce::String bandLow { "bandLow" };
inline const juce::String bandHigh { "bandHigh" };
inline const juce::String bypass { "bypass" };
inline const juce::String colorDelta { "colorDelta" };
inline const juce::String chartEnable { "chartEnable" };
} // namespace ParameterIDs

// The 20 host parameters, in the order the host lists them.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Text of a circuit-style value: "FET", "OPTO", "TUBE" or a blend such as
// "FET 75% / OPTO 25%". The maximum length is ignored: the text is never shortened.
juce::String styleValueToText (float value, int maximumStringLength);
