#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <string>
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

    void parameterValueChanged (int, float normalised) override
    {
        values.push_back (normalised);
        order += 'v';
    }

    void parameterGestureChanged (int, bool starting) override
    {
        gestures.push_back (starting);
        order += starting ? '[' : ']';
    }

    void clear() { values.clear(); gestures.clear(); order.clear(); }
    std::size_t count() const { return values.size() + gestures.size(); }

    juce::AudioProcessorParameter& parameter;
    std::vector<float> values;
    std::vector<bool> gestures;
    // Both in the order told: "[" a gesture's beginning, "]" its end, "v" a
    // value; "[vvv]" is one gesture around three values.
    std::string order;
};
} // namespace quillmarsh::testing
