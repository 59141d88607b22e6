#pragma once

#include "processor/AnalysisFifo.h"
#include "processor/BandLimits.h"
#include "processor/CompressorCore.h"
#include "processor/ParameterLayout.h"
#include "processor/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class QuillmarshAudioProcessor : public juce::AudioProcessor
{
public:
    QuillmarshAudioProcessor();
    ~QuillmarshAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The band limits the next block applies to the parameters' current values,
    // by the signal path's own rule: what the window shows and switches, whether
    // or not the host is running audio.
    BandLimits currentBandLimits() const noexcept;

    juce::AudioProcessorValueTreeState apvts;
    PresetManager presetManager;
    CompressorCore compressor;

    AnalysisFifo inputFifo;
    AnalysisFifo outputFifo;
    AnalysisFifo deltaFifo;

    // Receives the coloration delta of each block.
    juce::AudioBuffer<float> deltaBuffer;

    // The parameters' plain values, read once per block. A null pointer (no
    // parameter of that ID) makes the block use a fixed fallback instead.
    using RawValue = std::atomic<float>*;
    RawValue thresholdParam, ratioParam, attackParam, releaseParam, kneeParam, makeupParam, mixParam,
        styleParam, styleLockParam, autoGainParam, colorEnableParam, colorDriveParam, colorWarmthParam,
        colorToneParam, colorImpactParam, bandLowParam, bandHighParam, bypassParam, colorDeltaParam,
        chartEnableParam;

private:
    CompressorCore::BlockSettings readBlockSettings() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmarshAudioProcessor)
};
