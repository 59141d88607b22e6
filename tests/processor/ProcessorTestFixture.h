#pragma once

#include "TempHome.h"

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace quillmarsh::testing
{
// A processor in a private HOME, driven the way a host drives it.
class ProcessorTest : public ::testing::Test
{
protected:
    TempHome home;
    QuillmarshAudioProcessor processor;

    // Sets a parameter in its plain unit, as an automation write would.
    void setParameter (const juce::String& id, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float rawValue (const juce::String& id) const
    {
        return processor.apvts.getRawParameterValue (id)->load();
    }

    void prepare (double sampleRate = 48000.0, int blockSize = 512)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    // One block of a constant-amplitude square wave, same on every channel.
    void processSquare (int numSamples, float amplitude = 0.5f, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, (i / 24) % 2 == 0 ? amplitude : -amplitude);

        process (buffer);
    }
};
} // namespace quillmarsh::testing
