#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace quillmarsh::testing
{
// The change gestures a host is told of, per parameter index, for as long as
// this lives. A knob's drag begins one on its parameter and the release ends
// it. Message thread only.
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

    int begunOn (const juce::AudioProcessorParameter& p) const { return count (begun, p); }

    // Whether every gesture begun has ended.
    bool allEnded() const { return openGestures().isEmpty(); }

    // The names of the parameters with a gesture begun and not ended, or
    // nothing when every gesture has ended.
    juce::String openGestures() const
    {
        juce::StringArray names;

        for (auto* parameter : parameters)
            if (count (begun, *parameter) != count (ended, *parameter))
                names.add (parameter->getName (64) + " (" + juce::String (count (begun, *parameter)) + " begun, "
                           + juce::String (count (ended, *parameter)) + " ended)");

        return names.joinIntoString (", ");
    }

    const juce::Array<juce::AudioProcessorParameter*> parameters;
    std::map<int, int> begun, ended;

private:
    static int count (const std::map<int, int>& counts, const juce::AudioProcessorParameter& p)
    {
        const auto found = counts.find (p.getParameterIndex());
        return found != counts.end() ? found->second : 0;
    }
};
} // namespace quillmarsh::testing
