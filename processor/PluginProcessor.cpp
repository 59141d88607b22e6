#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "processor/ParameterState.h"

#include <algorithm>

namespace
{
constexpr double fallbackSampleRate = 44100.0;
constexpr int fallbackBlockSize = 512;

// The band limits of a plug-in without band parameters: the full range.
constexpr float missingBandLowHz = 20.0f;
constexpr float missingBandHighHz = 20000.0f;

float rawOr (const std::atomic<float>* raw, float fallback) noexcept
{
    return raw != nullptr ? raw->load (std::memory_order_relaxed) : fallback;
}

bool switchOr (const std::atomic<float>* raw, bool fallback) noexcept
{
    return raw != nullptr ? raw->load (std::memory_order_relaxed) > 0.5f : fallback;
}
} // namespace

QuillmarshAudioProcessor::QuillmarshAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "Parameters", createParameterLayout()),
      presetManager (apvts),
      thresholdParam (apvts.getRawParameterValue (ParameterIDs::threshold)),
      ratioParam (apvts.getRawParameterValue (ParameterIDs::ratio)),
      attackParam (apvts.getRawParameterValue (ParameterIDs::attack)),
      releaseParam (apvts.getRawParameterValue (ParameterIDs::release)),
      kneeParam (apvts.getRawParameterValue (ParameterIDs::knee)),
      makeupParam (apvts.getRawParameterValue (ParameterIDs::makeup)),
      mixParam (apvts.getRawParameterValue (ParameterIDs::mix)),
      styleParam (apvts.getRawParameterValue (ParameterIDs::style)),
      styleLockParam (apvts.getRawParameterValue (ParameterIDs::styleLock)),
      autoGainParam (apvts.getRawParameterValue (ParameterIDs::autoGain)),
      colorEnableParam (apvts.getRawParameterValue (ParameterIDs::colorEnable)),
      colorDriveParam (apvts.getRawParameterValue (ParameterIDs::colorDrive)),
      colorWarmthParam (apvts.getRawParameterValue (ParameterIDs::colorWarmth)),
      colorToneParam (apvts.getRawParameterValue (ParameterIDs::colorTone)),
      colorImpactParam (apvts.getRawParameterValue (ParameterIDs::colorImpact)),
      bandLowParam (apvts.getRawParameterValue (ParameterIDs::bandLow)),
      bandHighParam (apvts.getRawParameterValue (ParameterIDs::bandHigh)),
      bypassParam (apvts.getRawParameterValue (ParameterIDs::bypass)),
      colorDeltaParam (apvts.getRawParameterValue (ParameterIDs::colorDelta)),
      chartEnableParam (apvts.getRawParameterValue (ParameterIDs::chartEnable))
{
    presetManager.loadUserDefaultIfPresent();
}

QuillmarshAudioProcessor::~QuillmarshAudioProcessor() = default;

const juce::String QuillmarshAudioProcessor::getName() const
{
    return "Quillmarsh";
}

void QuillmarshAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The crossovers need some block size even when the host gives none; the
    // delta buffer takes the host's own and grows with the first block.
    compressor.prepare (sampleRate > 0.0 ? sampleRate : fallbackSampleRate,
                        samplesPerBlock > 0 ? samplesPerBlock : fallbackBlockSize);

    deltaBuffer.setSize (getTotalNumOutputChannels(), std::max (samplesPerBlock, 0));

    inputFifo.reset();
    outputFifo.reset();
    deltaFifo.reset();
}

void QuillmarshAudioProcessor::releaseResources()
{
    compressor.reset();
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

// Every parameter but "styleLock", converted to the signal path's units; a
// missing parameter takes its fixed fallback (a missing mix is the fraction 1
// itself). The core clamps what it is given.
CompressorCore::BlockSettings QuillmarshAudioProcessor::readBlockSettings() const noexcept
{
    CompressorCore::BlockSettings s;
    s.thresholdDb = rawOr (thresholdParam, -15.0f);
    s.ratio = rawOr (ratioParam, 4.0f);
    s.attackMs = rawOr (attackParam, 10.0f);
    s.releaseMs = rawOr (releaseParam, 100.0f);
    s.kneeDb = rawOr (kneeParam, 3.0f);
    s.makeupDb = rawOr (makeupParam, 0.0f);
    s.mix = mixParam != nullptr ? mixParam->load (std::memory_order_relaxed) * 0.01f : 1.0f;
    s.style = rawOr (styleParam, 0.0f);
    s.autoGain = switchOr (autoGainParam, false);
    s.colorEnable = switchOr (colorEnableParam, true);
    s.drive = rawOr (colorDriveParam, 25.0f) * 0.01f;
    s.warmth = rawOr (colorWarmthParam, 50.0f) * 0.01f;
    s.tone = rawOr (colorToneParam, 0.0f) * 0.02f;
    s.impact = rawOr (colorImpactParam, 100.0f) * 0.01f;
    s.bandLowHz = rawOr (bandLowParam, missingBandLowHz);
    s.bandHighHz = rawOr (bandHighParam, missingBandHighHz);
    s.bypass = switchOr (bypassParam, false);
    s.colorDelta = switchOr (colorDeltaParam, false);
    return s;
}

BandLimits QuillmarshAudioProcessor::currentBandLimits() const noexcept
{
    return effectiveBandLimits (rawOr (bandLowParam, missingBandLowHz), rawOr (bandHighParam, missingBandHighHz));
}

void QuillmarshAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();

    for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    const auto chartOn = switchOr (chartEnableParam, true);

    if (chartOn)
        inputFifo.push (buffer, numSamples);

    const auto settings = readBlockSettings();

    // Grows only for a block longer (or wider) than any before.
    deltaBuffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);
    deltaBuffer.clear();

    compressor.applyBlockSettings (settings);
    compressor.process (buffer, &deltaBuffer);

    if (chartOn)
    {
        outputFifo.push (buffer, numSamples);
        deltaFifo.push (deltaBuffer, numSamples);
    }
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

// The VST3 wrapper publishes the one program to hosts as a program list, and a
// list entry without a name is shown blank and fails the format's conformance
// checks. The name is fixed: presets are not programs here, and the host state
// stores no program.
const juce::String QuillmarshAudioProcessor::getProgramName (int index)
{
    return index == 0 ? "Default" : juce::String();
}

void QuillmarshAudioProcessor::changeProgramName (int, const juce::String&) {}

void QuillmarshAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void QuillmarshAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The framework's XML state block: magic, text length, UTF-8 text, 0.
    constexpr juce::uint32 xmlStateMagic = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8)
        return;

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != xmlStateMagic)
        return;

    const auto declaredLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (declaredLength <= 0)
        return;

    // Refused text changes nothing; the outcome is not reported to the host.
    restoreParameterState (apvts, juce::String::fromUTF8 (bytes + 8, std::min (declaredLength, sizeInBytes - 8)));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuillmarshAudioProcessor();
}
