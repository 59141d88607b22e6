#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QuillmarshAudioProcessor;

// The plug-in window: fixed at 1060 x 750.
class QuillmarshAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit QuillmarshAudioProcessorEditor (QuillmarshAudioProcessor&);
    ~QuillmarshAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

private:
    QuillmarshAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmarshAudioProcessorEditor)
};
