#include "editor/PluginEditor.h"

#include "processor/PluginProcessor.h"

QuillmarshAudioProcessorEditor::QuillmarshAudioProcessorEditor (QuillmarshAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p)
{
    setResizable (false, false);
    setSize (1060, 750);
}

QuillmarshAudioProcessorEditor::~QuillmarshAudioProcessorEditor() = default;

void QuillmarshAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff181818));
}
