/*
 * Per sample, a style value becomes three weights that blend fet, opto and tube behaviour through
 * the whole chain. The middle band of every channel gives one linked peak level, and a soft-knee
 * curve turns that level into a target gain reduction in dB. When banding is on, two crossovers
 * split that band out first. A one-pole envelope kept in the core follows the target. Makeup, an
 * optional saturating colour stage with tone tilt and DC blocking, then mix, delta audition and
 * bypass shape each output sample in that order, and the core's meters are written once after the
 * last sample.
 */
#pragma once

// A deliberately plain sample-by-sample rendering of the compressor's signal
// path in single precision, written out in the most direct order with the C
// library's maths and JUCE's own LinkwitzRileyFilter, sharing no code with
// CompressorCore::process. It works on a CompressorCore's public state (all
// but the crossovers, which it keeps itself with the core's cut-offs), so a
// core driven by it and a core driven by process() can be compared sample by
// sample. It is also the naive baseline of the benchmark.

#include "processor/CompressorCore.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quillmarsh::testing
{
namespace reference
{
inline float clampTo (float v, float lo, float hi) { return v < lo ? lo : std::min (v, hi); }

// Shares of the three behaviours for one sample; for a style within 0..2, weightsOf keeps them
// non-negative and summing to one.
struct Weights { float fet, opto, tube; };

inline Weights weightsOf (float s)
{
    if (s <= 1.0f)
        return { 1.0f - s, s, 0.0f };
    return { 0.0f, 2.0f - s, s - 1.0f };
}
} // namespace reference

class ReferenceCompressor
{
public:
    // Drives the given core from its present state on; the crossovers start
    // cleared, as a freshly prepared core's do.
    explicit ReferenceCompressor (CompressorCore& coreToDrive) : core (coreToDrive)
    {
        // Two channels of filter state are prepared; processSample is called one sample at a time
        // below, whatever block size is given here.
        const juce::dsp::ProcessSpec spec { core.sampleRate, 512, 2 };
        lowSplitter.prepare (spec);
        highSplitter.prepare (spec);
    }

    void process (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>* deltaBuffer)
    {
        // The cut-offs are copied from the core on every call, so a change made to the core
        // between blocks reaches both sides at the same block boundary.
        lowSplitter.setCutoffFrequency (core.lowSplitter.getCutoffFrequency());
        highSplitter.setCutoffFrequency (core.highSplitter.getCutoffFrequency());
        run (buffer, deltaBuffer);
    }

    // Public so a test can inspect or reset this side's crossover state; only their cut-offs
    // follow the core's.
    juce::dsp::LinkwitzRileyFilter<float> lowSplitter;
    juce::dsp::LinkwitzRileyFilter<float> highSplitter;

private:
    void run (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>* deltaBuffer);

    CompressorCore& core;
};

inline void ReferenceCompressor::run (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>* deltaBuffer)
{
    using namespace reference;

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    // An empty buffer leaves the envelope, smoothers, filters and meters untouched; only the delta
    // output is cleared.
    if (numChannels == 0 || numSamples == 0)
    {
        if (deltaBuffer != nullptr)
            deltaBuffer->clear();
        return;
    }

    float blockGr = 0.0f, blockIn = 0.0f, blockOut = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float s = core.styleSmoothed.getNextValue();
        const auto w = weightsOf (s);

        std::array<float, 2> low {}, band {}, high {};
        float m = 0.0f;

        for (int c = 0; c < numChannels; ++c)
        {
            const auto k = static_cast<size_t> (c);
            const float x = buffer.getSample (c, i);

            // Without banding the whole signal is the band that gets compressed, and low and high
            // stay zero.
            if (! core.bandActive)
            {
                band[k] = x;
            }
            else
            {
                float rest;

                // A low cut-off at or below 22 Hz skips the low crossover instead of filtering,
                // and a high cut-off at or above 19800 Hz skips the high one; a skipped filter's
                // state does not advance.
                if (core.bandLowHz.load() > 22.0f)
                    lowSplitter.processSample (c, x, low[k], rest);
                else
                {
                    low[k] = 0.0f;
                    rest = x;
                }

                if (core.bandHighHz.load() < 19800.0f)
                    highSplitter.processSample (c, rest, band[k], high[k]);
                else
                {
                    band[k] = rest;
                    high[k] = 0.0f;
                }
            }

            // The detector is linked: the loudest channel's band sample sets one level for all
            // channels.
            m = std::max (m, std::abs (band[k]));
        }

        blockIn = std::max (blockIn, m);
        // Below 0.00001 the level is pinned at -100 dB instead of taking the log of zero.
        const float levelDb = m > 0.00001f ? 20.0f * std::log10 (m) : -100.0f;

        const float over = levelDb - core.thresholdDb;
        // The knee width scales with the style blend: at style 1 (pure opto) a knee setting of 6
        // dB gives 6.9 dB.
        const float kneeWidth = (w.opto * 1.15f + w.fet * 0.75f + w.tube * 1.5f) * core.kneeDb;
        // Slope is the negative dB of reduction per dB over threshold, and the tube share raises
        // the effective ratio the further the level goes over; with ratio 4 and no tube it is 1/4
        // - 1 = -0.75.
        const float slope = 1.0f / (std::max (over, 0.0f) * w.tube * 0.25f + core.compressionRatio) - 1.0f;
        float target;

        // Quadratic soft knee spanning threshold ± width/2. With threshold -20, width 6 and level
        // -18, over is 2, which lies inside the knee, so target = (2 + 3)^2 * -0.75 / 12 = -1.5625
        // dB, against -1.5 on the straight line.
        if (kneeWidth > 0.001f)
        {
            if (levelDb <= core.thresholdDb - kneeWidth / 2.0f)
                target = 0.0f;
            else if (levelDb >= core.thresholdDb + kneeWidth / 2.0f)
                target = over * slope;
            else
                target = (over + kneeWidth / 2.0f) * (over + kneeWidth / 2.0f) * slope / (2.0f * kneeWidth);
        }
        else
        {
            target = levelDb > core.thresholdDb ? over * slope : 0.0f;
        }

        const float e = core.envelopeDb;
        float coef;

        // Target and envelope are dB of reduction (zero or below), so an envelope above the target
        // needs more reduction and takes the attack path, moved toward the fast coefficient by the
        // fet share.
        if (e > target)
        {
            coef = (1.0f - w.fet) * core.attackCoef + w.fet * core.fastAttackCoef;
        }
        else
        {
            coef = core.releaseCoef;

            if (w.opto > 0.001f)
            {
                const float q = e / (target - 0.001f);
                const float optoCoef = q > 0.5f ? core.releaseCoef : core.slowReleaseCoef * 0.6f + core.releaseCoef * 0.4f;
                coef = (1.0f - w.opto) * core.releaseCoef + optoCoef * w.opto;
            }

            if (w.tube > 0.001f)
            {
                // Deeper reduction slows the tube share's release slightly: an envelope of -9 dB
                // gives depth 0.5 and a factor of 1.01, capped at 1.02 from -18 dB down.
                const float depth = clampTo (-e / 18.0f, 0.0f, 1.0f);
                coef = (1.0f + 0.02f * depth) * core.releaseCoef * w.tube + (1.0f - w.tube) * coef;
            }

            // Only the release coefficient is clamped below 1, so the envelope always keeps moving
            // toward the target; the attack blend is used as computed.
            coef = clampTo (coef, 0.0f, 0.99999f);
        }

        // One-pole step in dB, stored in the core so the next block continues from here whichever
        // path runs it.
        core.envelopeDb = (1.0f - coef) * target + coef * e;
        blockGr = std::max (blockGr, -core.envelopeDb);
        // dB to linear gain: -6 dB gives about 0.501.
        const float gain = std::pow (10.0f, 0.05f * core.envelopeDb);

        // All eight smoothers advance once per sample even when colouring is off, so their ramps
        // keep the same pace on every path.
        const float mk = core.makeupGain.getNextValue();
        const float mx = core.mixSmoothed.getNextValue();
        const float dr = core.driveSmoothed.getNextValue();
        const float wa = core.warmthSmoothed.getNextValue();
        const float tn = core.toneSmoothed.getNextValue();
        const float im = core.impactSmoothed.getNextValue();
        const float da = core.deltaAmount.getNextValue();
        const float bp = core.bypassAmount.getNextValue();

        // Colouring runs only when a colour or delta feature asks for it and drive and impact both
        // exceed a tiny floor; otherwise the tone and DC filter states stay as they were.
        const bool active = (core.colorEnabled || core.colorDeltaEnabled || da > 0.0005f) && dr > 0.0005f && im > 0.0005f;
        float driveGain = 0, normFet = 0, normOpto = 0, normTube = 0, amount = 0, fetWarm = 0, optoWarm = 0, tubeWarm = 0;

        if (active)
        {
            // Impact 1 and drive 0.5 give driveGain (0.65 + 0.35) * 3 + 1 = 4 and amount 0.675.
            driveGain = (im * 0.65f + 0.35f) * (dr * 6.0f) + 1.0f;
            normFet = 1.0f / std::pow (driveGain, 0.72f);
            normOpto = 1.0f / std::pow (driveGain, 0.70f);
            normTube = 1.0f / std::pow (driveGain, 0.75f);
            amount = clampTo (dr * 1.35f, 0.0f, 1.0f) * im;
            fetWarm = wa * 0.22f;
            optoWarm = wa * 0.18f;
            tubeWarm = wa * 0.2f + 0.12f;
        }

        for (int c = 0; c < numChannels; ++c)
        {
            const auto k = static_cast<size_t> (c);
            // Every channel after the first shares the second slot of the tone and DC filter
            // state.
            const size_t slot = c == 0 ? 0 : 1;
            const float dry = buffer.getSample (c, i);
            const float comp = band[k] * gain * mk;
            float colored = comp;

            if (active)
            {
                const float d = comp * driveGain;
                const float f = std::tanh (1.25f * (std::abs (d) * d * 0.4f * fetWarm + d)) * 0.95f * normFet;
                const float a = clampTo (d, -3.0f, 3.0f);
                const float o = std::atan (1.25f * (a - std::abs (a) * a * optoWarm - a * a * a * 0.05f)) * 0.9f * normOpto;
                const float b = clampTo (d, -3.5f, 3.5f);
                const float t = std::tanh (1.05f * (b - b * b * tubeWarm - b * b * b * 0.06f)) * 1.05f * normTube;
                float y = t * w.tube + (o * w.opto + f * w.fet);

                // One-pole low-pass per slot; the high part is whatever it removes, so lp + hp
                // equals y before the tilt.
                const float lp = (1.0f - core.toneCoef) * y + core.toneCoef * core.toneLowpass[slot];
                core.toneLowpass[slot] = lp;
                const float hp = y - lp;

                // Positive tone tilts toward highs and negative toward lows, each crossfaded in by
                // the tone's magnitude; within ±0.001 the signal passes unchanged.
                if (tn > 0.001f)
                    y = (lp * 0.5f + hp * 1.6f) * tn + (1.0f - tn) * y;
                else if (tn < -0.001f)
                    y = (lp * 1.45f + hp * 0.55f) * (-tn) + (1.0f + tn) * y;

                auto& dc = core.dcBlocker[slot];
                // One-pole DC blocker: differencing removes a constant offset from the coloured
                // signal, and the 0.9995 feedback sets how slowly it settles.
                const float z = y - dc.prevInput + dc.prevOutput * 0.9995f;
                dc.prevInput = y;
                dc.prevOutput = z;

                // amount crossfades from the clean compressed sample to the coloured one.
                colored = comp + (z - comp) * amount;
            }

            // Mix blends the uncompressed band with the processed one; the split-off low and high
            // bands are added back unprocessed afterwards.
            float wet = band[k] + (colored - band[k]) * mx;

            if (core.bandActive)
                wet = wet + low[k] + high[k];

            const float delta = colored - comp;
            // When auditioning, delta is scaled by the mix, except that a mix of 0.01 or less
            // leaves it at full scale.
            const float auditioned = mx > 0.01f ? delta * mx : delta;

            // The delta output ignores mix and delta amount but fades with bypass; a delta buffer
            // with fewer channels receives only its own.
            if (deltaBuffer != nullptr && c < deltaBuffer->getNumChannels())
                deltaBuffer->setSample (c, i, bp > 0.0001f ? (1.0f - bp) * delta : delta);

            float out = da > 0.0001f ? auditioned * da + (1.0f - da) * wet : wet;

            // Bypass crossfades against the dry input, which was read before this channel's sample
            // was overwritten.
            if (bp > 0.0001f)
                out = (1.0f - bp) * out + dry * bp;

            buffer.setSample (c, i, out);
            blockOut = std::max (blockOut, std::abs (out));
        }
    }

    // Meters are per block: gain reduction is the largest seen, scaled by the bypass level at the
    // block's end. Each peak falls by a factor of 0.92 per block unless a louder block holds it
    // up.
    core.gainReductionDb.store ((1.0f - core.bypassAmount.getCurrentValue()) * blockGr);
    core.inputPeak.store (std::max (0.92f * core.inputPeak.load(), blockIn));
    core.outputPeak.store (std::max (0.92f * core.outputPeak.load(), blockOut));
}
} // namespace quillmarsh::testing
