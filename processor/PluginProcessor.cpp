#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "processor/ParameterState.h"
#include "processor/SignalMath.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double fallbackSampleRate = 44100.0;
constexpr int fallbackBlockSize = 512;

// "At least x": keeps the value when it is greater than x, else takes x.
float atLeast (float value, float minimum) noexcept
{
    return value > minimum ? value : minimum;
}

float rawOr (const std::atomic<float>* raw, float fallback) noexcept
{
    return raw != nullptr ? raw->load (std::memory_order_relaxed) : fallback;
}

bool switchOr (const std::atomic<float>* raw, bool fallback) noexcept
{
    return raw != nullptr ? raw->load (std::memory_order_relaxed) > 0.5f : fallback;
}

float onePoleCoefficient (float sampleRate, float seconds) noexcept
{
    return std::exp (-1.0f / (sampleRate * seconds));
}
} // namespace

// Every parameter of one block, converted and clamped for the signal path.
struct QuillmarshAudioProcessor::BlockSettings
{
    float thresholdDb, ratio, attackMs, releaseMs, kneeDb, makeupDb, mix, style;
    bool autoGain, colorEnable;
    float drive, warmth, tone, impact, bandLow, bandHigh;
    bool bypass, colorDelta;
};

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
    const auto sr = sampleRate > 0.0 ? sampleRate : fallbackSampleRate;
    compressor.sampleRate = sr;

    compressor.makeupGain.reset (sr, 0.020);
    compressor.mixSmoothed.reset (sr, 0.020);
    compressor.styleSmoothed.reset (sr, 0.030);
    compressor.driveSmoothed.reset (sr, 0.020);
    compressor.warmthSmoothed.reset (sr, 0.020);
    compressor.toneSmoothed.reset (sr, 0.020);
    compressor.impactSmoothed.reset (sr, 0.020);
    compressor.bypassAmount.reset (sr, 0.015);
    compressor.deltaAmount.reset (sr, 0.015);

    const juce::dsp::ProcessSpec spec { sr,
                                        static_cast<juce::uint32> (samplesPerBlock > 0 ? samplesPerBlock : fallbackBlockSize),
                                        2 };
    compressor.lowSplitter.prepare (spec);
    compressor.highSplitter.prepare (spec);

    // Pole of the tone tilt's one-pole low-pass at 800 Hz (2 pi x 800).
    compressor.toneCoef = std::exp (-5026.5483f / static_cast<float> (sr));

    compressor.reset();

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

QuillmarshAudioProcessor::BlockSettings QuillmarshAudioProcessor::readBlockSettings() const noexcept
{
    BlockSettings s {};
    s.thresholdDb = rawOr (thresholdParam, -15.0f);
    s.ratio = atLeast (rawOr (ratioParam, 4.0f), 1.0f);
    s.attackMs = atLeast (rawOr (attackParam, 10.0f), 0.1f);
    s.releaseMs = atLeast (rawOr (releaseParam, 100.0f), 1.0f);
    s.kneeDb = atLeast (rawOr (kneeParam, 3.0f), 0.0f);
    s.makeupDb = rawOr (makeupParam, 0.0f);
    // A missing mix is the fraction 1 itself, not a percentage.
    s.mix = mixParam != nullptr ? clampTo (mixParam->load (std::memory_order_relaxed) * 0.01f, 0.0f, 1.0f) : 1.0f;
    s.style = clampTo (rawOr (styleParam, 0.0f), 0.0f, 2.0f);
    s.autoGain = switchOr (autoGainParam, false);
    s.colorEnable = switchOr (colorEnableParam, true);
    s.drive = clampTo (rawOr (colorDriveParam, 25.0f) * 0.01f, 0.0f, 1.0f);
    s.warmth = clampTo (rawOr (colorWarmthParam, 50.0f) * 0.01f, 0.0f, 1.0f);
    s.tone = clampTo (rawOr (colorToneParam, 0.0f) * 0.02f, -1.0f, 1.0f);
    s.impact = clampTo (rawOr (colorImpactParam, 100.0f) * 0.01f, 0.0f, 3.0f);
    s.bandLow = rawOr (bandLowParam, 20.0f);
    s.bandHigh = rawOr (bandHighParam, 20000.0f);
    s.bypass = switchOr (bypassParam, false);
    s.colorDelta = switchOr (colorDeltaParam, false);
    return s;
}

void QuillmarshAudioProcessor::updateMakeupTarget() noexcept
{
    compressor.makeupGain.setTargetValue (compressor.makeupGainTarget());
}

void QuillmarshAudioProcessor::applyBandLimits (float bandLow, float bandHigh) noexcept
{
    const auto lo = atLeast (bandLow, 20.0f);
    const auto hi = atLeast (bandHigh, lo + 5.0f);
    compressor.bandLowHz.store (lo, std::memory_order_relaxed);
    compressor.bandHighHz.store (hi, std::memory_order_relaxed);
    // A low limit up to 22 Hz and a high limit from 19800 Hz count as the full range.
    compressor.bandActive = lo > 22.0f || hi < 19800.0f;

    if (compressor.sampleRate > 0.0)
    {
        const auto top = static_cast<float> (compressor.sampleRate * 0.48);
        const auto loCut = lo < 20.0f ? 20.0f : std::min (lo, top - 20.0f);
        const auto hiCut = hi < loCut + 5.0f ? loCut + 5.0f : std::min (hi, top);
        compressor.lowSplitter.setCutoffFrequency (loCut);
        compressor.highSplitter.setCutoffFrequency (hiCut);
    }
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

    const auto s = readBlockSettings();

    // Grows only for a block longer (or wider) than any before.
    deltaBuffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);
    deltaBuffer.clear();

    auto& c = compressor;
    c.bypassEnabled = s.bypass;
    c.bypassAmount.setTargetValue (s.bypass ? 1.0f : 0.0f);

    c.thresholdDb = s.thresholdDb;
    c.compressionRatio = s.ratio;
    c.kneeDb = s.kneeDb;
    c.makeupDb = s.makeupDb;
    c.mixAmount = s.mix;
    c.autoGainEnabled = s.autoGain;

    c.attackMs = s.attackMs;
    c.releaseMs = s.releaseMs;
    const auto fs = static_cast<float> (c.sampleRate);
    const auto attackSeconds = c.attackMs * 0.001f;
    const auto releaseSeconds = c.releaseMs * 0.001f;
    c.attackCoef = onePoleCoefficient (fs, attackSeconds);
    c.releaseCoef = onePoleCoefficient (fs, releaseSeconds);
    c.slowReleaseCoef = onePoleCoefficient (fs, atLeast (releaseSeconds * 5.0f, 0.1f));
    c.fastAttackCoef = onePoleCoefficient (fs, atLeast (attackSeconds * 0.35f, 0.00005f));

    // Still sees the previous block's style; a style move is caught below.
    c.updateAutoGain();
    updateMakeupTarget();

    c.mixSmoothed.setTargetValue (c.mixAmount);

    c.colorEnabled = s.colorEnable;
    c.colorDeltaEnabled = s.colorDelta;
    c.drive = s.drive;
    c.warmth = s.warmth;
    c.tone = s.tone;
    c.impact = s.impact;
    c.driveSmoothed.setTargetValue (c.drive);
    c.warmthSmoothed.setTargetValue (c.warmth);
    c.toneSmoothed.setTargetValue (c.tone);
    c.impactSmoothed.setTargetValue (c.impact);
    c.deltaAmount.setTargetValue (s.colorDelta ? 1.0f : 0.0f);

    applyBandLimits (s.bandLow, s.bandHigh);

    c.circuitStyle = s.style;
    c.styleSmoothed.setTargetValue (c.circuitStyle);

    if (c.autoGainEnabled && std::abs (c.circuitStyle - c.lastStyle) > 0.005f)
    {
        c.updateAutoGain();
        updateMakeupTarget();
    }

    c.process (buffer, &deltaBuffer);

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
const juce::String QuillmarshAudioProcessor::getProgramName (int) { return {}; }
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
