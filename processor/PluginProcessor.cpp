#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"

QuillmarshAudioProcessor::QuillmarshAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "Parameters", createParameterLayout()),
      presetManager (apvts)
{
    presetManager.loadUserDefaultIfPresent();
}

QuillmarshAudioProcessor::~QuillmarshAudioProcessor() = default;

const juce::String QuillmarshAudioProcessor::getName() const
{
    return "Quillmarsh";
}

void QuillmarshAudioProcessor::prepareToPlay (double, int)
{
    inputFifo.reset();
    outputFifo.reset();
    deltaFifo.reset();
}

void QuillmarshAudioProcessor::releaseResources()
{
    inputFifo.reset();
    outputFifo.reset();
    deltaFifo.reset();
}

// The signal path keeps per-channel state for two channels, so only mono and
// stereo are offered, with the output matching the input.
bool QuillmarshAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& in = layouts.getMainInputChannelSet();
    const auto& out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return in == out;
}

void QuillmarshAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

double QuillmarshAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool QuillmarshAudioProcessor::acceptsMidi() const { return false; }
bool QuillmarshAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorParameter* QuillmarshAudioProcessor::getBypassParameter() const
{
    return apvts.getParameter (ParameterIDs::bypass);
}

juce::AudioProcessorEditor* QuillmarshAudioProcessor::createEditor()
{
    return new QuillmarshAudioProcessorEditor (*this);
}

bool QuillmarshAudioProcessor::hasEditor() const { return true; }

int QuillmarshAudioProcessor::getNumPrograms() { return 1; }
int QuillmarshAudioProcessor::getCurrentProgram() { return 0; }
void QuillmarshAudioProcessor::setCurrentProgram (int) {}
const juce::String QuillmarshAudioProcessor::getProgramName (int) { return {}; }
void QuillmarshAudioProcessor::changeProgramName (int, const juce::String&) {}

void QuillmarshAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void QuillmarshAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (apvts.state.getType()))
            apvts.replaceState (juce::ValueTree::fromXml (*xml));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuillmarshAudioProcessor();
}
