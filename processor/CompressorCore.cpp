#include "processor/CompressorCore.h"

#include "processor/AutoGain.h"
#include "processor/SignalMath.h"
#include "processor/StaticCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Fills values with the smoother's next numSamples values. Returns true when
// the smoother was not ramping, so every value is its target.
bool takeNextValues (CompressorCore::Smoother& smoother, float* values, int numSamples) noexcept
{
    if (! smoother.isSmoothing())
    {
        std::fill (values, values + numSamples, smoother.getTargetValue());
        return true;
    }

    for (int i = 0; i < numSamples; ++i)
        values[i] = smoother.getNextValue();

    return false;
}

// The running maximum of the meters. A non-finite value is left out so that
// one bad input sample cannot pin a meter (which decays multiplicatively) at
// infinity for good; for finite values this is the plain maximum.
inline void takePeak (float& peak, float value) noexcept
{
    if (peak < value && value <= std::numeric_limits<float>::max())
        peak = value;
}

float onePoleCoefficient (float sampleRate, float seconds) noexcept
{
    return std::exp (-1.0f / (sampleRate * seconds));
}

inline float decibelsToGainFactor (float decibels) noexcept
{
    // pow (10, +-0) is exactly 1, so the call is skipped when there is no
    // gain reduction at all.
    return decibels == 0.0f ? 1.0f : std::pow (10.0f, 0.05f * decibels);
}
} // namespace

float CompressorCore::makeupGainTarget() const noexcept
{
    const float total = autoGainEnabled ? autoGainDb.load (std::memory_order_relaxed) + makeupDb : makeupDb;
    return total > -100.0f ? std::pow (10.0f, 0.05f * total) : 0.0f;
}

void CompressorCore::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;

    makeupGain.reset (sampleRate, 0.020);
    mixSmoothed.reset (sampleRate, 0.020);
    styleSmoothed.reset (sampleRate, 0.030);
    driveSmoothed.reset (sampleRate, 0.020);
    warmthSmoothed.reset (sampleRate, 0.020);
    toneSmoothed.reset (sampleRate, 0.020);
    impactSmoothed.reset (sampleRate, 0.020);
    bypassAmount.reset (sampleRate, 0.015);
    deltaAmount.reset (sampleRate, 0.015);

    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (maximumBlockSize), maxChannels };
    lowSplitter.prepare (spec);
    highSplitter.prepare (spec);

    // Pole of the tone tilt's one-pole low-pass at 800 Hz (2 pi x 800).
    toneCoef = std::exp (-5026.5483f / static_cast<float> (sampleRate));

    reset();
}

void CompressorCore::applyBlockSettings (const BlockSettings& s) noexcept
{
    bypassEnabled = s.bypass;
    bypassAmount.setTargetValue (s.bypass ? 1.0f : 0.0f);

    thresholdDb = s.thresholdDb;
    compressionRatio = atLeast (s.ratio, 1.0f);
    kneeDb = atLeast (s.kneeDb, 0.0f);
    makeupDb = s.makeupDb;
    mixAmount = clampTo (s.mix, 0.0f, 1.0f);
    autoGainEnabled = s.autoGain;

    attackMs = atLeast (s.attackMs, 0.1f);
    releaseMs = atLeast (s.releaseMs, 1.0f);
    const auto fs = static_cast<float> (sampleRate);
    const float attackSeconds = attackMs * 0.001f;
    const float releaseSeconds = releaseMs * 0.001f;
    attackCoef = onePoleCoefficient (fs, attackSeconds);
    releaseCoef = onePoleCoefficient (fs, releaseSeconds);
    slowReleaseCoef = onePoleCoefficient (fs, atLeast (releaseSeconds * 5.0f, 0.1f));
    fastAttackCoef = onePoleCoefficient (fs, atLeast (attackSeconds * 0.35f, 0.00005f));

    // Still sees the previous block's style; a style move is caught below.
    updateAutoGain();
    makeupGain.setTargetValue (makeupGainTarget());
    mixSmoothed.setTargetValue (mixAmount);

    colorEnabled = s.colorEnable;
    colorDeltaEnabled = s.colorDelta;
    drive = clampTo (s.drive, 0.0f, 1.0f);
    warmth = clampTo (s.warmth, 0.0f, 1.0f);
    tone = clampTo (s.tone, -1.0f, 1.0f);
    impact = clampTo (s.impact, 0.0f, 3.0f);
    driveSmoothed.setTargetValue (drive);
    warmthSmoothed.setTargetValue (warmth);
    toneSmoothed.setTargetValue (tone);
    impactSmoothed.setTargetValue (impact);
    deltaAmount.setTargetValue (s.colorDelta ? 1.0f : 0.0f);

    applyBandLimits (s.bandLowHz, s.bandHighHz);

    circuitStyle = clampTo (s.style, 0.0f, 2.0f);
    styleSmoothed.setTargetValue (circuitStyle);

    if (autoGainEnabled && std::abs (circuitStyle - lastStyle) > 0.005f)
    {
        updateAutoGain();
        makeupGain.setTargetValue (makeupGainTarget());
    }
}

void CompressorCore::applyBandLimits (float low, float high) noexcept
{
    const float lo = atLeast (low, 20.0f);
    const float hi = atLeast (high, lo + 5.0f);
    bandLowHz.store (lo, std::memory_order_relaxed);
    bandHighHz.store (hi, std::memory_order_relaxed);
    // A low limit up to 22 Hz and a high limit from 19800 Hz count as the full range.
    bandActive = lo > 22.0f || hi < 19800.0f;

    // The cut-offs are set every block, also while the band split is off.
    if (sampleRate > 0.0)
    {
        const auto top = static_cast<float> (sampleRate * 0.48);
        const float loCut = lo < 20.0f ? 20.0f : std::min (lo, top - 20.0f);
        const float hiCut = hi < loCut + 5.0f ? loCut + 5.0f : std::min (hi, top);
        lowSplitter.setCutoffFrequency (loCut);
        highSplitter.setCutoffFrequency (hiCut);
    }
}

void CompressorCore::reset()
{
    envelopeDb = 0.0f;

    makeupGain.setCurrentAndTargetValue (makeupGainTarget());
    mixSmoothed.setCurrentAndTargetValue (mixAmount);
    styleSmoothed.setCurrentAndTargetValue (circuitStyle);
    driveSmoothed.setCurrentAndTargetValue (drive);
    warmthSmoothed.setCurrentAndTargetValue (warmth);
    toneSmoothed.setCurrentAndTargetValue (tone);
    impactSmoothed.setCurrentAndTargetValue (impact);
    bypassAmount.setCurrentAndTargetValue (bypassEnabled ? 1.0f : 0.0f);
    deltaAmount.setCurrentAndTargetValue (colorDeltaEnabled ? 1.0f : 0.0f);

    toneLowpass = {};
    dcBlocker = {};

    gainReductionDb.store (0.0f, std::memory_order_relaxed);
    inputPeak.store (0.0f, std::memory_order_relaxed);
    outputPeak.store (0.0f, std::memory_order_relaxed);

    lowSplitter.reset();
    highSplitter.reset();
    lowSplitterSuspect = false;
    highSplitterSuspect = false;
}

void CompressorCore::updateAutoGain()
{
    if (! autoGainEnabled)
    {
        autoGainDb.store (0.0f, std::memory_order_relaxed);
        lastAutoGainEnabled = false;
        return;
    }

    const bool moved = std::abs (thresholdDb - lastThresholdDb) > 0.01f
                    || std::abs (compressionRatio - lastRatio) > 0.01f
                    || std::abs (kneeDb - lastKneeDb) > 0.01f
                    || std::abs (circuitStyle - lastStyle) > 0.005f
                    || std::abs (attackMs - lastAttackMs) > 0.05f
                    || std::abs (releaseMs - lastReleaseMs) > 0.5f
                    || ! lastAutoGainEnabled;

    if (! moved)
        return;

    autoGainDb.store (estimateAutoGainDb (thresholdDb, compressionRatio, kneeDb, circuitStyle, attackMs, releaseMs),
                      std::memory_order_relaxed);

    lastThresholdDb = thresholdDb;
    lastRatio = compressionRatio;
    lastKneeDb = kneeDb;
    lastStyle = circuitStyle;
    lastAttackMs = attackMs;
    lastReleaseMs = releaseMs;
    lastAutoGainEnabled = true;
}

void CompressorCore::process (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>* deltaBuffer)
{
    const int numSamples = buffer.getNumSamples();

    // The crossovers and the coloration hold state for two channels; any
    // further channel is left as it came in rather than indexed past them.
    const int numChannels = std::min (buffer.getNumChannels(), maxChannels);

    if (numChannels <= 0 || numSamples <= 0)
    {
        if (deltaBuffer != nullptr)
            deltaBuffer->clear();

        return;
    }

    const int deltaSamples = deltaBuffer != nullptr ? std::min (numSamples, deltaBuffer->getNumSamples()) : 0;
    std::array<ChannelIo, maxChannels> io {};

    for (int c = 0; c < numChannels; ++c)
    {
        io[static_cast<size_t> (c)].audio = buffer.getWritePointer (c);

        if (deltaSamples > 0 && c < deltaBuffer->getNumChannels())
            io[static_cast<size_t> (c)].delta = deltaBuffer->getWritePointer (c);
    }

    useLowSplit = bandActive && bandLowHz.load (std::memory_order_relaxed) > 22.0f;
    useHighSplit = bandActive && bandHighHz.load (std::memory_order_relaxed) < 19800.0f;

    BlockPeaks peaks;

    for (int start = 0; start < numSamples; start += chunkSize)
        processChunk (io, numChannels, start, std::min (chunkSize, numSamples - start), deltaSamples, peaks);

    gainReductionDb.store ((1.0f - bypassAmount.getCurrentValue()) * peaks.gainReduction, std::memory_order_relaxed);
    inputPeak.store (std::max (0.92f * inputPeak.load (std::memory_order_relaxed), peaks.input),
                     std::memory_order_relaxed);
    outputPeak.store (std::max (0.92f * outputPeak.load (std::memory_order_relaxed), peaks.output),
                      std::memory_order_relaxed);

    recoverFromNonFiniteState();
}

void CompressorCore::processChunk (const std::array<ChannelIo, maxChannels>& io, int numChannels, int start,
                                   int numSamples, int deltaSamples, BlockPeaks& peaks) noexcept
{
    const bool styleSteady = takeNextValues (styleSmoothed, styleValues.data(), numSamples);
    takeNextValues (makeupGain, makeupValues.data(), numSamples);
    takeNextValues (mixSmoothed, mixValues.data(), numSamples);
    const bool driveSteady = takeNextValues (driveSmoothed, driveValues.data(), numSamples);
    const bool warmthSteady = takeNextValues (warmthSmoothed, warmthValues.data(), numSamples);
    takeNextValues (toneSmoothed, toneValues.data(), numSamples);
    const bool impactSteady = takeNextValues (impactSmoothed, impactValues.data(), numSamples);
    takeNextValues (deltaAmount, deltaValues.data(), numSamples);
    takeNextValues (bypassAmount, bypassValues.data(), numSamples);

    weightsStride = styleSteady ? 0 : 1;

    for (int i = 0; i < (styleSteady ? 1 : numSamples); ++i)
        weights[static_cast<size_t> (i)] = styleWeightsFor (styleValues[static_cast<size_t> (i)]);

    // Three powers per sample while drive, warmth or impact ramp; once per
    // chunk otherwise.
    const bool colorSteady = driveSteady && warmthSteady && impactSteady;
    colorSettingsStride = colorSteady ? 0 : 1;

    for (int i = 0; i < (colorSteady ? 1 : numSamples); ++i)
    {
        const auto k = static_cast<size_t> (i);
        colorSettings[k] = ColorationSettings::from (driveValues[k], warmthValues[k], impactValues[k]);
    }

    splitBands (io, numChannels, start, numSamples);
    computeGains (numChannels, numSamples, peaks);

    for (int c = 0; c < numChannels; ++c)
        renderChannel (io[static_cast<size_t> (c)], c, start, numSamples, deltaSamples, peaks);
}

void CompressorCore::splitBands (const std::array<ChannelIo, maxChannels>& io, int numChannels, int start,
                                 int numSamples) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        const auto k = static_cast<size_t> (c);
        const float* input = io[k].audio + start;

        if (! bandActive)
        {
            bandSignal[k] = input;
            continue;
        }

        auto& low = lowBand[k];
        auto& mid = midBand[k];
        auto& high = highBand[k];

        float rest = 0.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto j = static_cast<size_t> (i);
            float below = 0.0f;
            rest = input[i];

            if (useLowSplit)
                lowSplitter.processSample (c, input[i], below, rest);

            float inside = rest;
            float above = 0.0f;

            if (useHighSplit)
                highSplitter.processSample (c, rest, inside, above);

            low[j] = below;
            mid[j] = inside;
            high[j] = above;
        }

        bandSignal[k] = mid.data();

        // A non-finite sample leaves the crossover state non-finite, and then
        // every later output is too; the last outputs show it.
        const auto last = static_cast<size_t> (numSamples - 1);

        if (useLowSplit && ! (std::isfinite (low[last]) && std::isfinite (rest)))
            lowSplitterSuspect = true;

        if (useHighSplit && ! (std::isfinite (mid[last]) && std::isfinite (high[last])))
            highSplitterSuspect = true;
    }
}

void CompressorCore::computeGains (int numChannels, int numSamples, BlockPeaks& peaks) noexcept
{
    // Without a TUBE share the slope is 1 / ratio - 1 at every finite level
    // (the overshoot term is an exact zero), so its division can wait for a
    // style change. An infinite level still goes the long way.
    const bool noTubeShare = weightsStride == 0 && weights[0].tube == 0.0f;
    const float fixedSlope = curveSlope (0.0f, compressionRatio, 0.0f);
    const float ratio = compressionRatio;

    float inputPeakValue = peaks.input;

    // Stereo-linked peak detector and static curve.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto j = static_cast<size_t> (i);
        float detector = 0.0f;

        for (int c = 0; c < numChannels; ++c)
            detector = std::max (detector, std::abs (bandSignal[static_cast<size_t> (c)][i]));

        takePeak (inputPeakValue, detector);

        const float levelDb = detector > 0.00001f ? 20.0f * std::log10 (detector) : -100.0f;
        const auto& w = weights[j * static_cast<size_t> (weightsStride)];
        const float kneeWidth = kneeWidthFor (w, kneeDb);

        targetDb[j] = noTubeShare
                          ? staticCurveDb (levelDb, thresholdDb, kneeWidth, [=] (float over)
                                           { return over <= std::numeric_limits<float>::max() ? fixedSlope
                                                                                              : curveSlope (over, ratio, 0.0f); })
                          : staticCurveDb (levelDb, thresholdDb, ratio, kneeWidth, w.tube);
    }

    peaks.input = inputPeakValue;

    // Ballistics: the one truly recursive stage, kept free of other work.
    // Both coefficients are worked out and one is picked: on noise the
    // attack/release decision is unpredictable, and a pick costs less than a
    // mispredicted jump.
    const float attackBase = attackCoef, fastAttack = fastAttackCoef;
    const float release = releaseCoef, slowRelease = slowReleaseCoef;
    const auto weightsStep = static_cast<size_t> (weightsStride);
    float envelope = envelopeDb;
    float deepestReduction = peaks.gainReduction;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto j = static_cast<size_t> (i);
        const auto& w = weights[j * weightsStep];
        const float target = targetDb[j];

        // FET grabs faster than the set attack time.
        const float attack = (1.0f - w.fet) * attackBase + w.fet * fastAttack;

        float letGo = release;

        if (w.opto > 0.001f)
        {
            // The optical cell lets go slowly only at the very end of a release.
            const float q = envelope / (target - 0.001f);
            const float optoCoef = q > 0.5f ? release : slowRelease * 0.6f + release * 0.4f;
            letGo = (1.0f - w.opto) * release + optoCoef * w.opto;
        }

        if (w.tube > 0.001f)
        {
            // Deep reduction recovers more slowly.
            const float depth = clampTo (-envelope / 18.0f, 0.0f, 1.0f);
            letGo = (1.0f + 0.02f * depth) * release * w.tube + (1.0f - w.tube) * letGo;
        }

        letGo = clampTo (letGo, 0.0f, 0.99999f);

        const float coef = envelope > target ? attack : letGo;
        envelope = (1.0f - coef) * target + coef * envelope;
        targetDb[j] = envelope;
        takePeak (deepestReduction, -envelope);
    }

    peaks.gainReduction = deepestReduction;
    envelopeDb = envelope;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto j = static_cast<size_t> (i);
        gains[j] = decibelsToGainFactor (targetDb[j]);
    }
}

void CompressorCore::renderChannel (const ChannelIo& io, int channel, int start, int numSamples, int deltaSamples,
                                    BlockPeaks& peaks) noexcept
{
    const auto k = static_cast<size_t> (channel);
    const float* band = bandSignal[k];
    const float* low = lowBand[k].data();
    const float* high = highBand[k].data();
    float* audio = io.audio + start;
    float* delta = io.delta != nullptr ? io.delta + start : nullptr;
    const int deltaCount = delta != nullptr ? std::min (numSamples, deltaSamples - start) : 0;

    const bool colorSwitchedOn = colorEnabled || colorDeltaEnabled;
    const auto weightsStep = static_cast<size_t> (weightsStride);
    const auto settingsStep = static_cast<size_t> (colorSettingsStride);

    // First the compressed signal and the stateless shapers, whose library
    // calls would otherwise interrupt the recursive filters below.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto j = static_cast<size_t> (i);
        const auto& settings = colorSettings[j * settingsStep];
        const float comp = band[i] * gains[j] * makeupValues[j];

        compressed[j] = comp;
        colorActive[j] = (colorSwitchedOn || deltaValues[j] > 0.0005f) && settings.driven;

        if (colorActive[j])
            shaped[j] = coloration::shape (comp, settings, weights[j * weightsStep]);
    }

    float lowpassState = toneLowpass[k];
    DcBlockerState dcState = dcBlocker[k];
    float outputPeakValue = peaks.output;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto j = static_cast<size_t> (i);
        const float dry = audio[i];
        const float inBand = band[i];
        const float comp = compressed[j];
        const float mix = mixValues[j];
        const float deltaMix = deltaValues[j];
        const float bypass = bypassValues[j];

        const float colored = colorActive[j]
                                  ? coloration::finish (shaped[j], comp, colorSettings[j * settingsStep].amount,
                                                        toneValues[j], toneCoef, lowpassState, dcState)
                                  : comp;

        float wet = inBand + (colored - inBand) * mix;

        if (bandActive)
            wet = wet + low[i] + high[i];

        const float difference = colored - comp;
        const float auditioned = mix > 0.01f ? difference * mix : difference;

        if (i < deltaCount)
            delta[i] = bypass > 0.0001f ? (1.0f - bypass) * difference : difference;

        float out = deltaMix > 0.0001f ? auditioned * deltaMix + (1.0f - deltaMix) * wet : wet;

        if (bypass > 0.0001f)
            out = (1.0f - bypass) * out + dry * bypass;

        audio[i] = out;
        takePeak (outputPeakValue, std::abs (out));
    }

    toneLowpass[k] = lowpassState;
    dcBlocker[k] = dcState;
    peaks.output = outputPeakValue;
}

void CompressorCore::recoverFromNonFiniteState() noexcept
{
    // A NaN or infinity from upstream would otherwise stay in these recursive
    // states and silence every later block. Finite input leaves all of this
    // untouched.
    if (! std::isfinite (envelopeDb))
        envelopeDb = 0.0f;

    for (size_t k = 0; k < toneLowpass.size(); ++k)
    {
        if (! std::isfinite (toneLowpass[k]))
            toneLowpass[k] = 0.0f;

        if (! (std::isfinite (dcBlocker[k].prevInput) && std::isfinite (dcBlocker[k].prevOutput)))
            dcBlocker[k] = {};
    }

    if (lowSplitterSuspect)
        lowSplitter.reset();

    if (highSplitterSuspect)
        highSplitter.reset();

    lowSplitterSuspect = false;
    highSplitterSuspect = false;
}
