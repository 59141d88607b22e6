/*
 * Checks the coloration stage of CompressorCore against an independent double-precision model of
 * one channel, and probes exactly when the stage runs. Every test starts from neutralCompressor,
 * so any change to the signal comes from shaping, tone tilt, DC blocking and the blend, not from
 * gain reduction. Cores are prepared with setUpCore and fed either in 512-sample blocks through
 * runInBlocks or in a single process call. Where process is given a delta buffer, the tests read
 * it to see whether coloration ran.
 */
#include "CoreTestSignals.h"

#include "processor/CompressorCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace quillmarsh::testing;

namespace
{
// Threshold 0 dB with the signals below peaking at -6 dB: no gain reduction
// and unity makeup, so the coloration sees the input itself.
CoreSettings neutralCompressor()
{
    CoreSettings s;
    s.thresholdDb = 0.0f;
    // A zero knee keeps the curve flat right up to 0 dB, so the -6 dB peaks meet no soft-knee
    // reduction either.
    s.kneeDb = 0.0f;
    return s;
}

// The coloration of one channel, written out independently in double precision.
// driveGain and amount are handed in as the numbers worked out by hand.
struct ColorationModel
{
    // driveGain and amount arrive precomputed per case; warmth, tone and style are the raw
    // settings widened from float.
    double driveGain, amount, warmth, tone, style;
    // One-pole lowpass coefficient for an 800 Hz corner at the test sample rate, used only by the
    // tone tilt.
    double toneCoef = std::exp (-2.0 * 3.14159265358979 * 800.0 / testSampleRate);
    // Filter state carried from sample to sample, so process must see the samples in order, one
    // model per channel, starting from zero like a freshly set-up core.
    double lowpass = 0.0, dcIn = 0.0, dcOut = 0.0;

    double process (double comp)
    {
        // Style runs from 0 to 2 and crossfades three shapers in two halves: below 1 FET fades
        // into OPTO, above 1 OPTO fades into TUBE. At style 1.5, fet is 0, opto 0.5 and tube 0.5,
        // and the three weights always sum to 1.
        const double fet = style <= 1.0 ? 1.0 - style : 0.0;
        const double opto = style <= 1.0 ? style : 2.0 - style;
        const double tube = style <= 1.0 ? 0.0 : style - 1.0;

        const double d = comp * driveGain;
        // Each shaper drives the sample, bends it with warmth-dependent even and odd terms and
        // saturates it with tanh or atan. It then divides by a power of driveGain, so more drive
        // adds saturation without raising the level in step. OPTO and TUBE clamp the driven sample
        // first, to ±3 and ±3.5.
        const double f = std::tanh (1.25 * (std::abs (d) * d * 0.4 * warmth * 0.22 + d)) * 0.95 / std::pow (driveGain, 0.72);
        const double a = std::clamp (d, -3.0, 3.0);
        const double o = std::atan (1.25 * (a - std::abs (a) * a * warmth * 0.18 - a * a * a * 0.05)) * 0.9 / std::pow (driveGain, 0.70);
        const double b = std::clamp (d, -3.5, 3.5);
        const double t = std::tanh (1.05 * (b - b * b * (warmth * 0.2 + 0.12) - b * b * b * 0.06)) * 1.05 / std::pow (driveGain, 0.75);
        double y = fet * f + opto * o + tube * t;

        // Splits the shaped sample into a low part and the remainder above the 800 Hz corner, both
        // needed by the tilt.
        lowpass = (1.0 - toneCoef) * y + toneCoef * lowpass;
        const double hp = y - lowpass;

        // Tone within ±0.001 leaves the sample untouched. Positive tone moves it toward 0.5 x low
        // plus 1.6 x high, and negative tone toward 1.45 x low plus 0.55 x high, each reached
        // fully at ±1. At tone -0.6 the result is 0.6 of the dark tilt plus 0.4 of the shaped
        // sample.
        if (tone > 0.001)
            y = tone * (0.5 * lowpass + 1.6 * hp) + (1.0 - tone) * y;
        else if (tone < -0.001)
            y = -tone * (1.45 * lowpass + 0.55 * hp) + (1.0 + tone) * y;

        // First-order DC blocker with its pole at 0.9995: for a constant y, z decays geometrically
        // toward 0.
        const double z = y - dcIn + 0.9995 * dcOut;
        dcIn = y;
        dcOut = z;
        // Blends from the compressed input toward the shaped signal; an amount above 1, such as
        // 2.0, goes past the shaped signal instead of stopping at it.
        return comp + amount * (z - comp);
    }
};
} // namespace

TEST (Coloration, ShapesTiltsAndBlendsAsDescribed)
{
    struct Case { const char* name; float style, drive, warmth, tone, impact; double driveGain, amount; };

    const Case cases[] = {
        // Defaults: (1 x 0.65 + 0.35) x 1.5 + 1 and 0.3375 x 1.
        { "defaults, FET",              0.0f, 0.25f, 0.5f, 0.0f,  1.0f, 2.5,   0.3375 },
        { "defaults, OPTO",             1.0f, 0.25f, 0.5f, 0.0f,  1.0f, 2.5,   0.3375 },
        { "defaults, TUBE",             2.0f, 0.25f, 0.5f, 0.0f,  1.0f, 2.5,   0.3375 },
        // Full drive and impact: 1.65 x 6 + 1, amount 1 x 2.
        { "full drive, FET/OPTO, bright", 0.5f, 1.0f, 1.0f, 0.7f, 2.0f, 10.9,  2.0 },
        { "OPTO/TUBE, dark, cold",      1.5f, 0.5f, 0.0f, -0.6f,  0.5f, 3.025, 0.3375 },
        { "TUBE, hot, bright",          2.0f, 0.9f, 0.9f, 1.0f,   1.2f, 7.102, 1.2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto settings = neutralCompressor();
        settings.style = c.style;
        settings.drive = c.drive;
        settings.warmth = c.warmth;
        settings.tone = c.tone;
        settings.impact = c.impact;
        CompressorCore core;
        setUpCore (core, settings);

        const auto input = whiteNoise (1, 4096, 0.5f, 3);
        // The core works on a copy, so the untouched input can still be fed to the model sample by
        // sample.
        juce::AudioBuffer<float> output (input);
        runInBlocks (core, output, 512);

        ColorationModel model { c.driveGain, c.amount, c.warmth, c.tone, c.style };
        double worst = 0.0;

        for (int i = 0; i < input.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (output.getSample (0, i) - model.process (input.getSample (0, i))));

        // Float processing against the double model may differ by at most 2e-5, about -94 dBFS, at
        // any sample.
        EXPECT_LT (worst, 2.0e-5);
    }
}

TEST (Coloration, ConstantInputSettlesAtOneMinusAmount)
{
    // The DC blocker removes the shaped signal's DC, so the blend ends at
    // comp + (0 - comp) x amount.
    struct Case { float drive, impact; double amount; };

    // Because the DC blocker drains the shaped signal, only the dry part remains. With amount
    // 0.3375, channel 0 at 0.1 settles at 0.1 x 0.6625 = 0.06625. With amount 2.0 the sign flips:
    // 0.1 ends at -0.1 and -0.2 at 0.2.
    for (const auto& c : { Case { 0.25f, 1.0f, 0.3375 }, Case { 1.0f, 2.0f, 2.0 }, Case { 0.5f, 0.5f, 0.3375 } })
    {
        auto settings = neutralCompressor();
        settings.drive = c.drive;
        settings.impact = c.impact;
        CompressorCore core;
        setUpCore (core, settings);

        // 72000 samples give the slow pole time to drain: 0.9995 raised to 72000 is far below the
        // 1e-5 tolerance.
        juce::AudioBuffer<float> dc (2, 72000);
        juce::FloatVectorOperations::fill (dc.getWritePointer (0), 0.1f, 72000);
        juce::FloatVectorOperations::fill (dc.getWritePointer (1), -0.2f, 72000);
        runInBlocks (core, dc, 512);

        EXPECT_NEAR (dc.getSample (0, 71999), 0.1 * (1.0 - c.amount), 1.0e-5) << "drive " << c.drive;
        EXPECT_NEAR (dc.getSample (1, 71999), -0.2 * (1.0 - c.amount), 1.0e-5) << "drive " << c.drive;
    }
}

TEST (Coloration, RunsOnlyWithDriveImpactAndASwitchOrAudition)
{
    struct Case { const char* name; float drive, impact; bool enable, delta; bool expectActive; };

    // A drive of 0.0005 still counts as no drive, and delta audition brings coloration in even
    // with colorEnable off.
    const Case cases[] = {
        { "drive 0",                      0.0f,  1.0f, true,  false, false },
        { "impact 0",                     0.25f, 0.0f, true,  false, false },
        { "switched off",                 0.25f, 1.0f, false, false, false },
        { "tiny drive",                   0.0005f, 1.0f, true, false, false },
        { "off, but delta audition on",   0.25f, 1.0f, false, true,  true },
        { "on",                           0.25f, 1.0f, true,  false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto settings = neutralCompressor();
        settings.drive = c.drive;
        settings.impact = c.impact;
        settings.colorEnable = c.enable;
        settings.colorDelta = c.delta;
        CompressorCore core;
        setUpCore (core, settings);

        auto audio = whiteNoise (2, 512, 0.5f, 8);
        const juce::AudioBuffer<float> input (audio);
        juce::AudioBuffer<float> delta (2, 512);
        delta.clear();
        // The delta buffer starts cleared, so any nonzero value in it was written by the core.
        core.process (audio, &delta);

        const float deltaPeak = std::max (delta.getMagnitude (0, 0, 512), delta.getMagnitude (1, 0, 512));

        if (c.expectActive)
        {
            EXPECT_GT (deltaPeak, 0.001f);
        }
        else
        {
            // Exact zero and bit-identical audio are required: an inactive stage must not even
            // round the signal.
            EXPECT_EQ (deltaPeak, 0.0f);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    ASSERT_EQ (audio.getSample (ch, i), input.getSample (ch, i));
        }
    }
}

TEST (Coloration, ToneTiltStartsJustBeyondATenthOfAPercent)
{
    // Each render uses a fresh core and the same noise, so the tone setting is the only difference
    // between renders.
    const auto render = [] (float tone)
    {
        auto settings = neutralCompressor();
        settings.drive = 0.5f;
        settings.tone = tone;
        CompressorCore core;
        setUpCore (core, settings);

        auto audio = whiteNoise (2, 1024, 0.5f, 6);
        runInBlocks (core, audio, 512);
        return audio;
    };

    const auto flat = render (0.0f);
    const auto sameAsFlat = [&] (const juce::AudioBuffer<float>& other)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < flat.getNumSamples(); ++i)
                if (other.getSample (ch, i) != flat.getSample (ch, i))
                    return false;
        return true;
    };

    // The core, like the model's strict comparisons, treats ±0.001 as no tilt and matches the flat
    // render bit for bit, while ±0.0011 already changes the output.
    EXPECT_TRUE (sameAsFlat (render (0.001f)));
    EXPECT_TRUE (sameAsFlat (render (-0.001f)));
    EXPECT_FALSE (sameAsFlat (render (0.0011f)));
    EXPECT_FALSE (sameAsFlat (render (-0.0011f)));
}

TEST (Coloration, DeltaAuditionIsScaledByTheMixOnlyAboveOnePercent)
{
    struct Case { float mix; float scale; };

    // A mix at or below 0.01 leaves the delta at full scale. Above that, the audio equals the
    // delta times the mix: at mix 0.5, each output sample is half its delta sample.
    for (const auto& c : { Case { 0.005f, 1.0f }, Case { 0.01f, 1.0f }, Case { 0.0101f, 0.0101f },
                           Case { 0.5f, 0.5f }, Case { 1.0f, 1.0f } })
    {
        SCOPED_TRACE (c.mix);
        auto settings = neutralCompressor();
        settings.drive = 0.6f;
        settings.mix = c.mix;
        settings.colorDelta = true;
        CompressorCore core;
        setUpCore (core, settings);

        auto audio = whiteNoise (2, 512, 0.5f, 12);
        juce::AudioBuffer<float> delta (2, 512);
        delta.clear();
        core.process (audio, &delta);

        // Makes sure the delta is not silent; otherwise the equality checks below would pass
        // trivially.
        ASSERT_GT (delta.getMagnitude (0, 0, 512), 0.001f);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (audio.getSample (ch, i), delta.getSample (ch, i) * c.scale);
    }
}
