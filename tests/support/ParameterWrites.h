#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <vector>

namespace quillmarsh::testing
{
// The values (normalised) and gestures the host is told of for one parameter,
// while this lives. Message thread only.
struct ParameterWrites : juce::AudioProcessorParameter::Listener
{
    explicit ParameterWrites (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ParameterWrites() override { parameter.removeListener (this); }

    ParameterWrites (const ParameterWrites&) = delete;
    ParameterWrites& operator= (const ParameterWrites&) = delete;

    void parameterValueChanged (int, float normalised) override { values.push_back (normalised); }
    void parameterGestureChanged (int, bool starting) override { gestures.push_back (starting); }
    void clear() { values.clear(); gestures.clear(); }
    std::size_t count() const { return values.size() + gestures.size(); }

    juce::AudioProcessorParameter& parameter;
    std::vector<float> values;
    std::vector<bool> gestures;
};
} // namespace quillmarsh::testing
