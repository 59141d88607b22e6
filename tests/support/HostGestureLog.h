#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace quillmarsh::testing
{
// Counts the change gestures a host is told of, per parameter index, for as
// long as it lives. Message thread only.
class HostGestureLog : public juce::AudioProcessorParameter::Listener
{
public:
    explicit HostGestureLog (juce::AudioProcessor& host) : parameters (host.getParameters())
    {
        for (auto* parameter : parameters)
            parameter->addListener (this);
    }

    ~HostGestureLog() override
    {
        for (auto* parameter : parameters)
            parameter->removeListener (this);
    }

    HostGestureLog (const HostGestureLog&) = delete;
    HostGestureLog& operator= (const HostGestureLog&) = delete;

    void parameterValueChanged (int, float) override {}

    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override
    {
        ++(gestureIsStarting ? begun : ended)[parameterIndex];
    }

    // Whether every gesture begun has ended.
    bool allEnded() const
    {
        for (const auto& [index, count] : begun)
            if (ended.count (index) == 0 || ended.at (index) != count)
                return false;

        return true;
    }

    const juce::Array<juce::AudioProcessorParameter*> parameters;
    std::map<int, int> begun, ended;
};
} // namespace quillmarsh::testing
