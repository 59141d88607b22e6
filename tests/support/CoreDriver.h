#pragma once

// Drives a CompressorCore the way the processor does: prepareCore mirrors
// prepareToPlay, applySettings mirrors the per-block settings steps of
// processBlock (clamps, ballistic coefficients, auto gain, smoother targets,
// band limits and crossover cut-offs).

#include "processor/CompressorCore.h"

#include <algorithm>
#include <cmath>

namespace quillmarsh::testing
{
// Settings in the signal path's own units: mix, drive and warmth 0..1, tone
// -1..1, impact 0..3 (not percent).
struct CoreSettings
{
    float thresholdDb = -15.0f;
    float ratio = 4.0f;
    float attackMs = 10.0f;
    float releaseMs = 100.0f;
    float kneeDb = 3.0f;
    float makeupDb = 0.0f;
    float mix = 1.0f;
    float style = 0.0f;
    bool autoGain = false;
    bool colorEnable = true;
    float drive = 0.25f;
    float warmth = 0.5f;
    float tone = 0.0f;
    float impact = 1.0f;
    float bandLowHz = 20.0f;
    float bandHighHz = 20000.0f;
    bool bypass = false;
    bool colorDelta = false;
};

inline void prepareCore (CompressorCore& core, double sampleRate, int blockSize)
{
    core.sampleRate = sampleRate;

    core.makeupGain.reset (sampleRate, 0.020);
    core.mixSmoothed.reset (sampleRate, 0.020);
    core.styleSmoothed.reset (sampleRate, 0.030);
    core.driveSmoothed.reset (sampleRate, 0.020);
    core.warmthSmoothed.reset (sampleRate, 0.020);
    core.toneSmoothed.reset (sampleRate, 0.020);
    core.impactSmoothed.reset (sampleRate, 0.020);
    core.bypassAmount.reset (sampleRate, 0.015);
    core.deltaAmount.reset (sampleRate, 0.015);

    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (blockSize), 2 };
    core.lowSplitter.prepare (spec);
    core.highSplitter.prepare (spec);

    core.toneCoef = std::exp (-5026.5483f / static_cast<float> (sampleRate));
    core.reset();
}

inline float atLeast (float value, float floor) { return value > floor ? value : floor; }
inline float clamped (float value, float lower, float upper) { return value < lower ? lower : std::min (value, upper); }

inline void applySettings (CompressorCore& core, const CoreSettings& s)
{
    core.bypassEnabled = s.bypass;
    core.bypassAmount.setTargetValue (s.bypass ? 1.0f : 0.0f);

    core.thresholdDb = s.thresholdDb;
    core.compressionRatio = atLeast (s.ratio, 1.0f);
    core.kneeDb = atLeast (s.kneeDb, 0.0f);
    core.makeupDb = s.makeupDb;
    core.mixAmount = clamped (s.mix, 0.0f, 1.0f);
    core.autoGainEnabled = s.autoGain;

    core.attackMs = atLeast (s.attackMs, 0.1f);
    core.releaseMs = atLeast (s.releaseMs, 1.0f);
    const auto fs = static_cast<float> (core.sampleRate);
    const float a = core.attackMs * 0.001f;
    const float r = core.releaseMs * 0.001f;
    core.attackCoef = std::exp (-1.0f / (fs * a));
    core.releaseCoef = std::exp (-1.0f / (fs * r));
    core.slowReleaseCoef = std::exp (-1.0f / (fs * atLeast (r * 5.0f, 0.1f)));
    core.fastAttackCoef = std::exp (-1.0f / (fs * atLeast (a * 0.35f, 0.00005f)));

    core.updateAutoGain();
    core.makeupGain.setTargetValue (core.makeupGainTarget());
    core.mixSmoothed.setTargetValue (core.mixAmount);

    core.colorEnabled = s.colorEnable;
    core.colorDeltaEnabled = s.colorDelta;
    core.drive = clamped (s.drive, 0.0f, 1.0f);
    core.warmth = clamped (s.warmth, 0.0f, 1.0f);
    core.tone = clamped (s.tone, -1.0f, 1.0f);
    core.impact = clamped (s.impact, 0.0f, 3.0f);
    core.driveSmoothed.setTargetValue (core.drive);
    core.warmthSmoothed.setTargetValue (core.warmth);
    core.toneSmoothed.setTargetValue (core.tone);
    core.impactSmoothed.setTargetValue (core.impact);
    core.deltaAmount.setTargetValue (s.colorDelta ? 1.0f : 0.0f);

    const float lo = atLeast (s.bandLowHz, 20.0f);
    const float hi = atLeast (s.bandHighHz, lo + 5.0f);
    core.bandLowHz.store (lo);
    core.bandHighHz.store (hi);
    core.bandActive = lo > 22.0f || hi < 19800.0f;

    const auto top = static_cast<float> (core.sampleRate * 0.48);
    const float loCut = lo < 20.0f ? 20.0f : std::min (lo, top - 20.0f);
    const float hiCut = hi < loCut + 5.0f ? loCut + 5.0f : std::min (hi, top);
    core.lowSplitter.setCutoffFrequency (loCut);
    core.highSplitter.setCutoffFrequency (hiCut);

    core.circuitStyle = clamped (s.style, 0.0f, 2.0f);
    core.styleSmoothed.setTargetValue (core.circuitStyle);

    if (core.autoGainEnabled && std::abs (core.circuitStyle - core.lastStyle) > 0.005f)
    {
        core.updateAutoGain();
        core.makeupGain.setTargetValue (core.makeupGainTarget());
    }
}

// A core whose smoothers already sit at the given settings: the settings are
// applied before preparing, so the reset inside prepareCore snaps to them.
inline void setUpCore (CompressorCore& core, const CoreSettings& s, double sampleRate = 48000.0, int blockSize = 512)
{
    core.sampleRate = sampleRate;
    applySettings (core, s);
    prepareCore (core, sampleRate, blockSize);
}
} // namespace quillmarsh::testing
