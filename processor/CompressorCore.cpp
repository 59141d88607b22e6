/*
 * Runs the compressor one block at a time. applyBlockSettings turns each block's settings into
 * clamped members, ballistic coefficients, smoother targets and crossover cut-offs, so it must
 * come before process in each block, and prepare before both. process wraps the host buffers and
 * pushes fixed-size chunks through runRound, a three-stage pipeline: a chunk enters and is split,
 * then is detected and enveloped, then is shaped and rendered. The per-chunk arrays are refilled
 * only when a smoothed value moves. The meters go out through relaxed atomics, and any non-finite
 * recursive state is cleared after each block.
 */
#include "processor/CompressorCore.h"

#include "processor/AutoGain.h"
#include "processor/BandLimits.h"
#include "processor/SignalMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Per-sample decay factor for a time constant, exp(-1 / (fs * t)); at 48000 Hz and 10 ms this is
// exp(-1/480), about 0.9979.
float onePoleCoefficient (float sampleRate, float seconds) noexcept
{
    return std::exp (-1.0f / (sampleRate * seconds));
}
} // namespace

// Converts dB to a linear factor with 10^(dB/20), so 3 dB of makeup plus 3 dB of auto gain gives
// about 1.995. Totals at or below -100 dB give exactly zero.
float CompressorCore::makeupGainTarget() const noexcept
{
    const float total = autoGainEnabled ? autoGainDb.load (std::memory_order_relaxed) + makeupDb : makeupDb;
    return total > -100.0f ? std::pow (10.0f, 0.05f * total) : 0.0f;
}

void CompressorCore::prepare (double newSampleRate, int maximumBlockSize)
{
    // The ramp lengths and coefficients below are all derived from this rate, so they are set
    // after it.
    sampleRate = newSampleRate;

    // Each smoother ramps linearly over the given seconds: 20 ms for most, 30 ms for style and 15
    // ms for the bypass and delta crossfades.
    makeupGain.reset (sampleRate, 0.020);
    mixSmoothed.reset (sampleRate, 0.020);
    styleSmoothed.reset (sampleRate, 0.030);
    driveSmoothed.reset (sampleRate, 0.020);
    warmthSmoothed.reset (sampleRate, 0.020);
    toneSmoothed.reset (sampleRate, 0.020);
    impactSmoothed.reset (sampleRate, 0.020);
    bypassAmount.reset (sampleRate, 0.015);
    deltaAmount.reset (sampleRate, 0.015);

    // The channel count is fixed at maxChannels, which matches the two-channel state arrays,
    // whatever the host's layout.
    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (maximumBlockSize), maxChannels };
    lowSplitter.prepare (spec);
    highSplitter.prepare (spec);

    // Settles the code path for this processor before the audio thread runs.
    signal_kernels::selectInstructionSet();

    // Pole of the tone tilt's one-pole low-pass at 800 Hz (2 pi x 800).
    toneCoef = std::exp (-5026.5483f / static_cast<float> (sampleRate));

    // Runs last, so the smoothers snap to the settings already held and the filters start from
    // zero at the new rate.
    reset();
}

void CompressorCore::applyBlockSettings (const BlockSettings& s) noexcept
{
    bypassEnabled = s.bypass;
    bypassAmount.setTargetValue (s.bypass ? 1.0f : 0.0f);

    thresholdDb = s.thresholdDb;
    // A ratio below 1 becomes 1 and a negative knee becomes 0, which keeps the static curve from
    // expanding.
    compressionRatio = atLeast (s.ratio, 1.0f);
    kneeDb = atLeast (s.kneeDb, 0.0f);
    makeupDb = s.makeupDb;
    mixAmount = clampTo (s.mix, 0.0f, 1.0f);
    autoGainEnabled = s.autoGain;

    // Floors of 0.1 ms and 1 ms keep the time constant above zero, so onePoleCoefficient never
    // divides by zero.
    attackMs = atLeast (s.attackMs, 0.1f);
    releaseMs = atLeast (s.releaseMs, 1.0f);
    const auto fs = static_cast<float> (sampleRate);
    const float attackSeconds = attackMs * 0.001f;
    const float releaseSeconds = releaseMs * 0.001f;
    attackCoef = onePoleCoefficient (fs, attackSeconds);
    releaseCoef = onePoleCoefficient (fs, releaseSeconds);
    // Slow release is five times the release with a 100 ms floor: a 100 ms release gives 500 ms,
    // and a 10 ms release gives 100 ms.
    slowReleaseCoef = onePoleCoefficient (fs, atLeast (releaseSeconds * 5.0f, 0.1f));
    // Fast attack is 0.35 times the attack with a 0.05 ms floor, so a 10 ms attack gives 3.5 ms.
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

    // circuitStyle changes only here, after the first auto-gain update, which is why the check
    // below compares it with lastStyle.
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
    const auto limits = effectiveBandLimits (low, high);
    const float lo = limits.lowHz;
    const float hi = limits.highHz;
    // Stored as atomics so that code outside the audio thread can read the band the signal path
    // uses.
    bandLowHz.store (lo, std::memory_order_relaxed);
    bandHighHz.store (hi, std::memory_order_relaxed);
    bandActive = limits.isActive();

    // The cut-offs are set every block, also while the band split is off.
    if (sampleRate > 0.0)
    {
        // Cut-offs stay below 48% of the sample rate. At 44100 Hz the top is 21168 Hz, so the low
        // cut stays at or below 21148 Hz. At 8000 Hz a 20000 Hz high limit becomes 3840 Hz.
        const auto top = static_cast<float> (sampleRate * 0.48);
        const float loCut = lo < 20.0f ? 20.0f : std::min (lo, top - 20.0f);
        // The high cut stays at least 5 Hz above the low cut even after the low cut is clamped
        // near the top.
        const float hiCut = hi < loCut + 5.0f ? loCut + 5.0f : std::min (hi, top);
        lowSplitter.setCutoffFrequency (loCut);
        highSplitter.setCutoffFrequency (hiCut);
    }
}

void CompressorCore::reset()
{
    // Zero dB of envelope means no gain reduction at the start.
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

    // Only the recursive filter states are cleared. The chunk arrays and held values keep their
    // contents, and SmoothedChunk::take compares against them on the next chunk.
    toneLowpass = {};
    dcBlocker = {};

    gainReductionDb.store (0.0f, std::memory_order_relaxed);
    inputPeak.store (0.0f, std::memory_order_relaxed);
    outputPeak.store (0.0f, std::memory_order_relaxed);

    lowSplitter.reset();
    highSplitter.reset();
}

void CompressorCore::updateAutoGain()
{
    if (! autoGainEnabled)
    {
        // Clearing lastAutoGainEnabled makes the next enabled call re-estimate, even if nothing
        // else moved.
        autoGainDb.store (0.0f, std::memory_order_relaxed);
        lastAutoGainEnabled = false;
        return;
    }

    // Each setting has its own tolerance. The -999 snapshots make the first estimate always run.
    const bool moved = std::abs (thresholdDb - lastThresholdDb) > 0.01f
                    || std::abs (compressionRatio - lastRatio) > 0.01f
                    || std::abs (kneeDb - lastKneeDb) > 0.01f
                    || std::abs (circuitStyle - lastStyle) > 0.005f
                    || std::abs (attackMs - lastAttackMs) > 0.05f
                    || std::abs (releaseMs - lastReleaseMs) > 0.5f
                    || ! lastAutoGainEnabled;

    if (! moved)
        return;

    // The snapshot is taken only when an estimate runs, so slow drifts still add up until they
    // pass the tolerance.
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

    // An empty block still clears the delta output, so it never carries stale samples.
    if (numChannels <= 0 || numSamples <= 0)
    {
        if (deltaBuffer != nullptr)
            deltaBuffer->clear();

        return;
    }

    BlockIo block;
    block.numChannels = numChannels;
    block.numSamples = numSamples;
    // Delta samples are limited to the delta buffer's own length, which may be shorter than the
    // main buffer.
    block.deltaSamples = deltaBuffer != nullptr ? std::min (numSamples, deltaBuffer->getNumSamples()) : 0;

    for (int c = 0; c < numChannels; ++c)
    {
        auto& channel = block.channels[static_cast<size_t> (c)];
        channel.audio = buffer.getWritePointer (c);

        // Channels that the delta buffer lacks keep a null delta pointer, and renderChunk then
        // writes no delta for them.
        if (block.deltaSamples > 0 && c < deltaBuffer->getNumChannels())
            channel.delta = deltaBuffer->getWritePointer (c);
    }

    const BandLimits band { bandLowHz.load (std::memory_order_relaxed), bandHighHz.load (std::memory_order_relaxed) };
    // Each side of the split runs only while the band is active and that side's limit is on; a low
    // limit of 22 Hz or less leaves the low splitter out.
    useLowSplit = bandActive && band.lowIsOn();
    useHighSplit = bandActive && band.highIsOn();

    BlockPeaks peaks;
    // Rounds up, so a block one sample longer than chunkSize gives two chunks, the second holding
    // one sample.
    const int numChunks = (numSamples + chunkSize - 1) / chunkSize;

    // Two extra rounds drain the pipeline. The last chunk enters in round numChunks - 1, detects
    // in numChunks and finishes in numChunks + 1, so no output is held back to the next block.
    for (int round = 0; round < numChunks + 2; ++round)
        runRound (block, round, numChunks, peaks);

    // The reduction meter fades with the bypass crossfade's current value and reads zero when
    // fully bypassed.
    gainReductionDb.store ((1.0f - bypassAmount.getCurrentValue()) * peaks.gainReduction, std::memory_order_relaxed);
    // Meters decay by 0.92 per block unless a new peak is higher: 1.0 falls to 0.92, then to
    // 0.8464.
    inputPeak.store (std::max (0.92f * inputPeak.load (std::memory_order_relaxed), peaks.input),
                     std::memory_order_relaxed);
    outputPeak.store (std::max (0.92f * outputPeak.load (std::memory_order_relaxed), peaks.output),
                      std::memory_order_relaxed);

    recoverFromNonFiniteState();
}

// When the smoother is still, the whole array is refilled only if the target differs from held. A
// NaN held never compares equal, so it always forces a refill. While ramping, numSamples values
// are consumed and held becomes NaN, so the next still chunk refills the full length.
bool CompressorCore::SmoothedChunk::take (Smoother& smoother, int numSamples) noexcept
{
    if (! smoother.isSmoothing())
    {
        const float target = smoother.getTargetValue();

        if (! (held == target))
        {
            std::fill_n (values.data(), chunkSize, target);
            held = target;
        }

        return true;
    }

    for (int i = 0; i < numSamples; ++i)
        values[i] = smoother.getNextValue();

    held = std::numeric_limits<float>::quiet_NaN();
    return false;
}

// styleHasTube tells the envelope whether any sample in the chunk has a tube weight.
void CompressorCore::takeStyle (int numSamples) noexcept
{
    // While the smoother holds still the arrays keep their value from chunk
    // to chunk (filled over their whole length), so they are only refilled
    // when the value moves.
    if (styleValues.take (styleSmoothed, numSamples))
    {
        if (! (heldStyle == styleValues.held))
        {
            const auto w = styleWeightsFor (styleValues.held);
            std::fill_n (weights.fet.data(), chunkSize, w.fet);
            std::fill_n (weights.opto.data(), chunkSize, w.opto);
            std::fill_n (weights.tube.data(), chunkSize, w.tube);
            heldStyle = styleValues.held;
            styleHasTube = w.tube != 0.0f;
        }

        return;
    }

    styleHasTube = false;

    // While style ramps, weights are worked out per sample, and styleHasTube is true if any sample
    // has a nonzero tube weight.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto w = styleWeightsFor (styleValues.values[i]);
        weights.fet[i] = w.fet;
        weights.opto[i] = w.opto;
        weights.tube[i] = w.tube;
        styleHasTube = styleHasTube || w.tube != 0.0f;
    }

    heldStyle = std::numeric_limits<float>::quiet_NaN();
}

void CompressorCore::takeColorSettings (int numSamples, bool deltaSteady) noexcept
{
    const bool driveSteady = driveValues.take (driveSmoothed, numSamples);
    const bool warmthSteady = warmthValues.take (warmthSmoothed, numSamples);
    const bool impactSteady = impactValues.take (impactSmoothed, numSamples);
    const bool colorSteady = driveSteady && warmthSteady && impactSteady;

    // Three powers per sample while drive, warmth or impact ramp; once
    // otherwise.
    if (colorSteady)
    {
        const std::array<float, 3> values { driveValues.held, warmthValues.held, impactValues.held };

        // A NaN in heldColor makes the comparison unequal, so the first still chunk after a ramp
        // always refills.
        if (values != heldColor)
        {
            const auto s = ColorationSettings::from (values[0], values[1], values[2]);
            auto& c = colorSettings;
            std::fill_n (c.driveGain.data(), chunkSize, s.driveGain);
            std::fill_n (c.normFet.data(), chunkSize, s.normFet);
            std::fill_n (c.normOpto.data(), chunkSize, s.normOpto);
            std::fill_n (c.normTube.data(), chunkSize, s.normTube);
            std::fill_n (c.amount.data(), chunkSize, s.amount);
            std::fill_n (c.fetWarm.data(), chunkSize, s.fetWarm);
            std::fill_n (c.optoWarm.data(), chunkSize, s.optoWarm);
            std::fill_n (c.tubeWarm.data(), chunkSize, s.tubeWarm);
            heldColor = values;
            heldDriven = s.driven;
        }
    }
    else
    {
        // The kernel fills every coloration array per sample. The loop further down reads its
        // active array as the per-sample driven flag.
        signal_kernels::colorationSettings (driveValues.values, warmthValues.values, impactValues.values, numSamples,
                                            colorSettings);
        heldColor.fill (std::numeric_limits<float>::quiet_NaN());
        // Forces the next still chunk to rewrite the whole active array, which this branch has
        // filled only partly.
        heldActive = -1;
    }

    // The stage runs where drive and impact are audible and coloration or
    // delta audition is on (or delta audition still fades).
    const bool switchedOn = colorEnabled || colorDeltaEnabled;

    // The uniform path needs still coloration settings, and either a switch that is on or a delta
    // fade that has finished. While the stage is off and delta is still fading, the per-sample
    // loop runs.
    if (colorSteady && (switchedOn || deltaSteady))
    {
        const bool on = heldDriven && (switchedOn || deltaValues.held > 0.0005f);

        if (heldActive != (on ? 1 : 0))
        {
            std::fill_n (colorSettings.active.data(), chunkSize, on ? 1.0f : 0.0f);
            heldActive = on ? 1 : 0;
        }

        anyColorActive = on;
        allColorActive = on;
        return;
    }

    anyColorActive = false;
    // Starts true so that the AND below ends true only if every sample is active.
    allColorActive = true;

    for (int i = 0; i < numSamples; ++i)
    {
        const bool driven = colorSteady ? heldDriven : colorSettings.active[i] != 0.0f;
        const bool on = driven && (switchedOn || deltaValues.values[i] > 0.0005f);
        colorSettings.active[i] = on ? 1.0f : 0.0f;
        anyColorActive = anyColorActive || on;
        allColorActive = allColorActive && on;
    }

    heldActive = -1;
}

const std::array<CompressorCore::ChunkArray, CompressorCore::maxChannels>&
    CompressorCore::bandOf (const SplitChunk& chunk) const noexcept
{
    // Without a band split the compressor works on the whole dry input; with one, it works on the
    // mid band only.
    return bandActive ? chunk.mid : chunk.dry;
}

void CompressorCore::runRound (const BlockIo& block, int round, int numChunks, BlockPeaks& peaks) noexcept
{
    using namespace signal_kernels;

    const int entering = round, detecting = round - 1, finishing = round - 2;
    const auto startOf = [] (int chunk) { return chunk * chunkSize; };
    const auto lengthOf = [&] (int chunk) { return std::min (chunkSize, block.numSamples - startOf (chunk)); };
    // Three slots suffice because at most chunks k, k-1 and k-2 are in flight. In round 4, chunks
    // 4, 3 and 2 use slots 1, 0 and 2.
    const auto chunkAt = [this] (int chunk) -> SplitChunk& { return splitChunks[static_cast<size_t> (chunk % 3)]; };

    // The finishing chunk: gain, makeup and shapers. This comes first, as it
    // still needs its own style, which the detecting chunk's replaces.
    ToneJob toneJob {};
    // shapeChunk also turns the dB values left in gains by the previous round's envelope into
    // linear gains, before this round's envelope job overwrites them.
    const bool finishes = finishing >= 0;
    const bool withTone = finishes
                       && shapeChunk (chunkAt (finishing), block.numChannels, lengthOf (finishing), toneJob);

    // The detecting chunk: stereo-linked detector and static curve.
    EnvelopeJob envelopeJob {};
    // The upper bound matters only in the last two rounds, where no chunk is left to detect.
    const bool detects = detecting >= 0 && detecting < numChunks;

    if (detects)
    {
        const int n = lengthOf (detecting);
        takeStyle (n);
        peaks.input = std::max (peaks.input,
                                detectLevels (bandOf (chunkAt (detecting)).data(), block.numChannels, n, levelDb));
        staticCurve (levelDb, weights, { thresholdDb, kneeDb, compressionRatio }, n, targetDb);

        // The envelope job writes through envelopeDb, so the envelope carries on from chunk to
        // chunk and from block to block.
        envelopeJob = { &targetDb, &weights, { attackCoef, fastAttackCoef, releaseCoef, slowReleaseCoef },
                        styleHasTube, n, &envelopeDb, &gains, &peaks.gainReduction };
    }

    // The entering chunk: its input, and its band split.
    SplitJob splitJob {};
    const bool enters = entering < numChunks;

    if (enters)
    {
        auto& chunk = chunkAt (entering);
        const int n = lengthOf (entering);

        for (int c = 0; c < block.numChannels; ++c)
            std::copy_n (block.channels[static_cast<size_t> (c)].audio + startOf (entering), static_cast<size_t> (n),
                         chunk.dry[static_cast<size_t> (c)].data());

        // A null splitter leaves that side of the split out.
        splitJob = { useLowSplit ? &lowSplitter : nullptr, useHighSplit ? &highSplitter : nullptr, block.numChannels,
                     n, chunk.dry.data(), chunk.low.data(), chunk.mid.data(), chunk.high.data(), &splitScratch };
    }

    // The three recursions run together, and each one that is absent is passed as null. The split
    // is skipped whenever the band is inactive, because bandOf then reads the dry copy.
    runRecursions (enters && bandActive ? &splitJob : nullptr, detects ? &envelopeJob : nullptr,
                   withTone ? &toneJob : nullptr);

    if (finishes)
    {
        if (withTone)
        {
            // The tone recursion worked on copies in toneStates, so its advanced states are
            // written back here for the next chunk.
            for (size_t k = 0; k < toneStates.size(); ++k)
            {
                toneLowpass[k] = toneStates[k].lowpass;
                dcBlocker[k] = { toneStates[k].prevInput, toneStates[k].prevOutput };
            }
        }

        renderChunk (chunkAt (finishing), block, startOf (finishing), lengthOf (finishing), withTone, peaks);
    }
}

// Takes the finishing chunk's smoother values, compresses it and applies the shapers. It returns
// false, with no tone job, when no sample is coloured.
bool CompressorCore::shapeChunk (const SplitChunk& chunk, int numChannels, int numSamples,
                                 signal_kernels::ToneJob& toneJob) noexcept
{
    using namespace signal_kernels;

    makeupValues.take (makeupGain, numSamples);
    mixValues.take (mixSmoothed, numSamples);
    toneValues.take (toneSmoothed, numSamples);
    const bool deltaSteady = deltaValues.take (deltaAmount, numSamples);
    bypassValues.take (bypassAmount, numSamples);
    takeColorSettings (numSamples, deltaSteady);

    // The envelope in dB becomes the gain.
    decibelsToGains (gains, numSamples);
    const auto& band = bandOf (chunk);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto k = static_cast<size_t> (c);
        compressAndShape (band[k], gains, makeupValues.values, colorSettings, weights, anyColorActive, numSamples,
                          compressed[k], shaped[k]);
    }

    // With no coloured sample the tone tilt and DC blocker are skipped, and their states stay
    // untouched.
    if (! anyColorActive)
        return false;

    // Slot 0 serves channel 0, slot 1 channel 1.
    for (size_t k = 0; k < toneStates.size(); ++k)
        toneStates[k] = { toneLowpass[k], dcBlocker[k].prevInput, dcBlocker[k].prevOutput };

    toneJob = { shaped.data(), compressed.data(), &colorSettings, &toneValues.values, toneCoef, numChannels,
                numSamples, allColorActive, toneStates.data(), colored.data() };
    return true;
}

void CompressorCore::renderChunk (SplitChunk& chunk, const BlockIo& block, int start, int numSamples, bool withColor,
                                  BlockPeaks& peaks) noexcept
{
    using namespace signal_kernels;

    const auto& band = bandOf (chunk);
    // Without coloration the output stage takes the compressed signal directly.
    const auto& afterColor = withColor ? colored : compressed;
    const OutputChunk outputSettings { &mixValues.values, &deltaValues.values, &bypassValues.values, bandActive };

    for (int c = 0; c < block.numChannels; ++c)
    {
        const auto k = static_cast<size_t> (c);
        const auto& channel = block.channels[k];
        // The delta buffer may end before this chunk does, so deltaCount counts only what it still
        // has. Zero or less means no delta is written.
        const int deltaCount = channel.delta != nullptr ? std::min (numSamples, block.deltaSamples - start) : 0;

        // The dry copy is read and overwritten sample by sample.
        peaks.output = renderOutput (chunk.dry[k], band[k], chunk.low[k], chunk.high[k], compressed[k], afterColor[k],
                                     outputSettings, numSamples, chunk.dry[k],
                                     deltaCount > 0 ? &deltaOut[k] : nullptr, peaks.output);

        // The rendered result in the dry copy goes back into the host buffer at the chunk's
        // offset.
        std::copy_n (chunk.dry[k].data(), static_cast<size_t> (numSamples), channel.audio + start);

        if (deltaCount > 0)
            std::copy_n (deltaOut[k].data(), static_cast<size_t> (deltaCount), channel.delta + start);
    }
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

    // A splitter with a non-finite state is reset entirely, and the band split starts again from
    // silence in the next block.
    if (! lowSplitter.hasFiniteState())
        lowSplitter.reset();

    if (! highSplitter.hasFiniteState())
        highSplitter.reset();
}
