/*
 * Tests CompressorCore's static curve, time constants, setting ramps, band split, recovery from
 * bad input, channel handling and metering. Most tests use plainCompressor with coloration off, so
 * the gain reduction can be read straight from output over input. Several tests pair a core with a
 * ReferenceCompressor wrapped around a second, identically set-up core. They require the block
 * pipeline's audio, delta audition and state to stay within outputTolerance of it across odd block
 * sizes, mid-run setting changes, a minute of noise and each Highway target this processor
 * supports. Settings change only between blocks, through applyBlockSettings, and meters are read
 * through gainReductionDb, inputPeak and outputPeak.
 */
#include "CoreTestSignals.h"
#include "ReferenceCompressor.h"

#include "processor/CompressorCore.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using namespace quillmarsh::testing;

namespace
{
// The sample counts below assume this is 48 kHz, for example 960 samples for 20 ms.
constexpr double fs = testSampleRate;

// A 1 ms attack and 50 ms release let level steps settle quickly; threshold, ratio, knee and style
// come from the caller.
CoreSettings plainCompressor (float thresholdDb, float ratio, float kneeDb, float style)
{
    CoreSettings s;
    s.thresholdDb = thresholdDb;
    s.ratio = ratio;
    s.kneeDb = kneeDb;
    s.style = style;
    s.attackMs = 1.0f;
    s.releaseMs = 50.0f;
    s.colorEnable = false; // leaves the compressed signal untouched
    return s;
}

// Gain reduction (positive dB) per sample, recovered from what the core did to
// a signal whose input level is known.
std::vector<double> gainReductionTrace (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)
{
    // Per sample, reduction = -20 log10(|out| / |in|), so an output at half the input reads about
    // 6.02 dB. Only channel 0 is read, and the input must be nonzero at every sample.
    std::vector<double> trace (static_cast<size_t> (input.getNumSamples()));

    for (int i = 0; i < input.getNumSamples(); ++i)
        trace[static_cast<size_t> (i)] = -20.0 * std::log10 (std::abs (static_cast<double> (output.getSample (0, i)))
                                                              / std::abs (static_cast<double> (input.getSample (0, i))));
    return trace;
}

// The largest absolute difference between two buffers of the same shape
// (infinite when the shapes differ or a value is not finite).
double largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Returning infinity makes any ASSERT_LE against a tolerance fail, instead of comparing
    // buffers of different shapes.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<double>::infinity();

    double largest = 0.0;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
    {
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const double difference = std::abs (static_cast<double> (a.getSample (ch, i)) - b.getSample (ch, i));
            // Once a non-finite difference appears the result stays infinite, because std::max
            // with infinity keeps infinity.
            largest = std::isfinite (difference) ? std::max (largest, difference) : std::numeric_limits<double>::infinity();
        }
    }

    return largest;
}

// Vector maths and the block pipeline may round differently from the plain
// single-precision loop, but never by more than this (-100 dBFS).
constexpr double outputTolerance = 1.0e-5;

// Used after a block carrying NaN or Inf, to confirm that nothing non-finite survived into later
// output.
bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;

    return true;
}
} // namespace

TEST (CompressorCore, ConstantLevelSettlesOnTheStaticCurve)
{
    // Threshold -20 dB. Each case: style, ratio, knee, level relative to the
    // threshold, and the reduction worked out by hand.
    struct Case { const char* name; float style; float ratio; float knee; double overDb; double expectedGrDb; };

    // With threshold -20 dB and ratio 4, 10 dB over gives 10 x (1 - 1/4) = 7.5 dB; TUBE raises the
    // ratio to 6.5, giving 8.46 dB. Inside a knee of width W the reduction is (over + W/2)^2 x (1
    // - 1/R) / (2W). At the FET centre that is 1.125^2 x 0.75 / 4.5 = 0.211 dB, and at the upper
    // edge it meets the straight line at 1.125 x 0.75 = 0.844 dB.
    const Case cases[] = {
        { "FET 10 dB over, ratio 4",            0.0f, 4.0f, 0.0f, 10.0,  10.0 * 0.75 },
        { "OPTO 10 dB over, ratio 4",           1.0f, 4.0f, 0.0f, 10.0,  10.0 * 0.75 },
        { "TUBE 10 dB over: ratio 4 + 2.5",     2.0f, 4.0f, 0.0f, 10.0,  10.0 * (1.0 - 1.0 / 6.5) },
        { "half TUBE: ratio 4 + 1.25",          1.5f, 4.0f, 0.0f, 10.0,  10.0 * (1.0 - 1.0 / 5.25) },
        { "FET below threshold",                0.0f, 4.0f, 0.0f, -0.5,  0.0 },
        // Knee 3 dB: FET 2.25 wide, OPTO 3.45, TUBE 4.5.
        { "FET lower knee edge",                0.0f, 4.0f, 3.0f, -1.125, 0.0 },
        { "FET knee centre",                    0.0f, 4.0f, 3.0f, 0.0,   1.125 * 1.125 * 0.75 / 4.5 },
        { "FET upper knee edge",                0.0f, 4.0f, 3.0f, 1.125, 1.125 * 0.75 },
        { "OPTO knee centre",                   1.0f, 4.0f, 3.0f, 0.0,   1.725 * 1.725 * 0.75 / 6.9 },
        { "OPTO upper knee edge",               1.0f, 4.0f, 3.0f, 1.725, 1.725 * 0.75 },
        { "TUBE lower knee edge",               2.0f, 4.0f, 3.0f, -2.25, 0.0 },
        { "TUBE knee centre",                   2.0f, 4.0f, 3.0f, 0.0,   2.25 * 2.25 * 0.75 / 9.0 },
        { "TUBE upper knee edge",               2.0f, 4.0f, 3.0f, 2.25,  2.25 * (1.0 - 1.0 / (4.0 + 2.25 * 0.25)) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CompressorCore core;
        setUpCore (core, plainCompressor (-20.0f, c.ratio, c.knee, c.style));

        // A square wave holds the detector at a fixed level, and 24000 samples leave the 1 ms
        // attack long finished.
        const float amplitude = dbToGain (-20.0 + c.overDb);
        juce::AudioBuffer<float> signal (2, 24000);
        fillSquare (signal, 0, signal.getNumSamples(), amplitude);
        runInBlocks (core, signal, 512);

        // Both the meter and the last output sample of channel 1 must agree with the reduction
        // worked out by hand.
        EXPECT_NEAR (core.gainReductionDb.load(), c.expectedGrDb, 0.002);
        EXPECT_NEAR (std::abs (signal.getSample (1, 23999)), amplitude * dbToGain (-c.expectedGrDb), 1.0e-5);
    }
}

TEST (CompressorCore, AttackAndReleaseTimeConstantsFollowTheStyle)
{
    // A step from 20 dB below to 20 dB above the threshold and back. The time
    // constant is the time to cover 1 - 1/e of the way.
    struct Case { const char* name; float style; float attackMs; float releaseMs; double attackTauMs; double releaseTauMs; };

    // For a FET share between 0 and 1, the per-sample coefficients of the set attack and of 0.35 x
    // attack are blended linearly. The blend is then turned back into milliseconds with tau =
    // -1000 / (fs x ln c). At 10 ms and share 0.5 this gives about 249 samples, or 5.19 ms, below
    // the 6.75 ms average of the two time constants.
    const auto blendedTau = [] (double attackMs, double fetShare)
    {
        const double slow = std::exp (-1.0 / (fs * attackMs * 0.001));
        const double fast = std::exp (-1.0 / (fs * attackMs * 0.35 * 0.001));
        return -1000.0 / (fs * std::log ((1.0 - fetShare) * slow + fetShare * fast));
    };

    const Case cases[] = {
        { "FET grabs at 0.35 x attack", 0.0f, 10.0f, 100.0f, 3.5, 100.0 },
        { "FET, slow settings",         0.0f, 50.0f, 400.0f, 17.5, 400.0 },
        { "OPTO uses the set attack",   1.0f, 10.0f, 100.0f, 10.0, 100.0 },
        { "half FET, half OPTO",        0.5f, 10.0f, 100.0f, blendedTau (10.0, 0.5), 100.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto settings = plainCompressor (-20.0f, 4.0f, 0.0f, c.style);
        settings.attackMs = c.attackMs;
        settings.releaseMs = c.releaseMs;
        CompressorCore core;
        setUpCore (core, settings);

        // 0.1 s of quiet, a 1 s step to 0 dBFS, then 2 s of quiet. -40 dBFS is 20 dB under the -20
        // dB threshold and 0 dBFS is 20 dB over it, giving 20 x 0.75 = 15 dB of reduction.
        const int stepUp = 4800, stepDown = 4800 + 48000, length = stepDown + 96000;
        juce::AudioBuffer<float> input (1, length);
        fillSquare (input, 0, stepUp, dbToGain (-40.0));
        fillSquare (input, stepUp, stepDown - stepUp, dbToGain (0.0));
        fillSquare (input, stepDown, length - stepDown, dbToGain (-40.0));

        juce::AudioBuffer<float> output (input);
        runInBlocks (core, output, 512);
        const auto gr = gainReductionTrace (input, output);

        const double settled = gr[static_cast<size_t> (stepDown - 1)];
        ASSERT_NEAR (settled, 15.0, 0.01);

        int attackSamples = 0;
        // Counts the samples before the reduction reaches 1 - 1/e (63.2 %) of the settled 15 dB,
        // that is 9.48 dB.
        while (gr[static_cast<size_t> (stepUp + attackSamples)] < settled * (1.0 - std::exp (-1.0)))
            ++attackSamples;

        int releaseSamples = 0;
        // Release counts samples until the reduction falls to 1/e of its settled value, 5.52 dB.
        while (gr[static_cast<size_t> (stepDown + releaseSamples)] > settled * std::exp (-1.0))
            ++releaseSamples;

        // The coefficients are single precision: near 1 they resolve a time
        // constant to about 0.1 %.
        const auto tolerance = [] (double tauSamples) { return std::max (1.5, tauSamples * 0.002); };
        // The +1 turns the count of samples still short of the mark into the sample on which it is
        // crossed. A 3.5 ms attack is 168 samples and gets the 1.5-sample floor as tolerance; a
        // 400 ms release is 19200 samples and gets 38.4.
        EXPECT_NEAR (attackSamples + 1, c.attackTauMs * fs / 1000.0, tolerance (c.attackTauMs * fs / 1000.0));
        EXPECT_NEAR (releaseSamples + 1, c.releaseTauMs * fs / 1000.0, tolerance (c.releaseTauMs * fs / 1000.0));
    }
}

TEST (CompressorCore, TubeReleaseCoefficientIsClampedBelowOne)
{
    // Release 1000 ms: deep reduction would push the TUBE coefficient to
    // 1.02 x exp(-1/48000) > 1, which is clamped to 0.99999 per sample.
    auto settings = plainCompressor (-40.0f, 20.0f, 0.0f, 2.0f);
    settings.releaseMs = 1000.0f;
    CompressorCore core;
    setUpCore (core, settings);

    // Half a second at 0 dBFS, 40 dB over the threshold, then 0.1 s at -60 dBFS, below it, where
    // only the release acts.
    const int drop = 24000, hold = 4800;
    juce::AudioBuffer<float> input (1, drop + hold);
    fillSquare (input, 0, drop, 1.0f);
    fillSquare (input, drop, hold, dbToGain (-60.0));

    juce::AudioBuffer<float> output (input);
    runInBlocks (core, output, 512);
    const auto gr = gainReductionTrace (input, output);

    const double before = gr[static_cast<size_t> (drop - 1)];
    // An effective ratio of 30 over 40 dB gives 40 x 29/30 = 38.67 dB of reduction before the
    // drop.
    ASSERT_NEAR (before, 40.0 * (1.0 - 1.0 / 30.0), 0.01);
    // With the coefficient pinned at 0.99999, the reduction shrinks by that factor each sample:
    // 0.99999^4800 ≈ 0.953 of its starting value.
    EXPECT_NEAR (gr[static_cast<size_t> (drop + hold - 1)] / before, std::pow (0.99999, hold), 2.0e-4);
}

TEST (CompressorCore, OptoReleaseSlowsOnlyWithinTheLastThousandthOfADecibel)
{
    auto settings = plainCompressor (-20.0f, 4.0f, 0.0f, 1.0f);
    settings.releaseMs = 10.0f;
    CompressorCore core;
    setUpCore (core, settings);

    juce::AudioBuffer<float> loud (1, 4800);
    fillSquare (loud, 0, 4800, 1.0f);
    runInBlocks (core, loud, 512);
    // envelopeDb holds the reduction as a negative number of dB here, and the release below moves
    // it toward 0.
    ASSERT_LT (core.envelopeDb, -10.0f);

    // A 10 ms release is 480 samples per time constant. The slow branch blends 60 % of a
    // 4800-sample (0.1 s) coefficient with 40 % of the normal one.
    const double release = std::exp (-1.0 / 480.0);
    const double slowBlend = 0.6 * std::exp (-1.0 / 4800.0) + 0.4 * release; // slow release floored at 0.1 s
    // One-sample blocks let the test read envelopeDb after every sample.
    juce::AudioBuffer<float> silence (1, 1);
    bool sawFast = false, sawSlow = false;

    // Runs until the slowed region is reached, at most one second of single samples.
    for (int i = 0; i < 48000 && ! sawSlow; ++i)
    {
        const double before = core.envelopeDb;
        silence.clear();
        core.process (silence, nullptr);
        // During an exponential release the envelope shrinks by the coefficient each sample, so
        // the ratio of successive values is the coefficient itself.
        const double ratio = core.envelopeDb / before;

        // Between -0.05 and -0.002 dB the release must use the plain coefficient, and above
        // -0.0004 dB the slowed blend; the span in between is left unchecked.
        if (before < -0.002 && before > -0.05)
        {
            EXPECT_NEAR (ratio, release, 1.0e-5);
            sawFast = true;
        }
        else if (before > -0.0004)
        {
            EXPECT_NEAR (ratio, slowBlend, 1.0e-4);
            sawSlow = true;
        }
    }

    EXPECT_TRUE (sawFast);
    EXPECT_TRUE (sawSlow);
}

TEST (CompressorCore, MixAtZeroGivesTheInputExactlyOnceTheRampEnds)
{
    auto settings = plainCompressor (-30.0f, 8.0f, 3.0f, 1.5f);
    settings.colorEnable = true;
    settings.drive = 0.6f;
    CompressorCore core;
    setUpCore (core, settings);

    const auto input = whiteNoise (2, 24000, 0.5f, 11);
    juce::AudioBuffer<float> output (input);
    // 10 x 512, so the change lands exactly between two of runInBlocks' blocks.
    const int change = 5120; // a block boundary
    const int rampLength = 960; // 20 ms

    // The callback runs before each block with its start sample, so settings change between blocks
    // as a host would change them.
    runInBlocks (core, output, 512, [&] (int start)
    {
        if (start == change)
        {
            settings.mix = 0.0f;
            core.applyBlockSettings (settings);
        }
    });

    bool differedDuringRamp = false;

    // Before the ramp's last sample, at least one output sample must still differ from the input.
    for (int i = change; i < change + rampLength - 1; ++i)
        differedDuringRamp |= output.getSample (0, i) != input.getSample (0, i);

    EXPECT_TRUE (differedDuringRamp);

    // From the ramp's last sample on, mix 0 must give the input bit for bit on both channels, not
    // merely within rounding.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = change + rampLength - 1; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

TEST (CompressorCore, BypassCrossfadesToTheInputAndFadesTheReductionMeter)
{
    auto settings = plainCompressor (-30.0f, 8.0f, 3.0f, 0.0f);
    settings.colorEnable = true;
    // Both cores get the same input; running stays active and supplies the meter value the
    // bypassed core is compared against.
    CompressorCore bypassed, running;
    setUpCore (bypassed, settings);
    setUpCore (running, settings);

    const auto input = whiteNoise (2, 512 + 360 + 512, 0.5f, 5);
    juce::AudioBuffer<float> a (input), b (input);
    juce::AudioBuffer<float> delta (2, 512);

    const auto runBlock = [&] (int start, int length)
    {
        // These buffers refer into a and b at the given offset, so processing writes its results
        // back in place.
        juce::AudioBuffer<float> blockA (a.getArrayOfWritePointers(), 2, start, length);
        juce::AudioBuffer<float> blockB (b.getArrayOfWritePointers(), 2, start, length);
        // Resizes the delta to the block length without reallocating, so it holds only this
        // block's delta.
        delta.setSize (2, length, false, false, true);
        bypassed.process (blockA, &delta);
        running.process (blockB, nullptr);
    };

    runBlock (0, 512);
    settings.bypass = true;
    bypassed.applyBlockSettings (settings);

    // Half of the 720-sample (15 ms) ramp.
    runBlock (512, 360);
    ASSERT_GT (running.gainReductionDb.load(), 3.0f);
    EXPECT_NEAR (bypassed.bypassAmount.getCurrentValue(), 0.5f, 1.0e-5);
    // After 360 of the 720 ramp samples, bypassAmount reads 0.5, and the bypassed meter shows half
    // the running core's reduction.
    EXPECT_NEAR (bypassed.gainReductionDb.load(), 0.5f * running.gainReductionDb.load(), 1.0e-4);

    // The ramp ends on this block's 360th sample; from there on the output is
    // the input, bit for bit, and so is nothing of the delta.
    runBlock (872, 512);
    bool differedDuringRamp = false;

    for (int i = 872; i < 872 + 359; ++i)
        differedDuringRamp |= a.getSample (0, i) != input.getSample (0, i);

    EXPECT_TRUE (differedDuringRamp);

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 872 + 359; i < input.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), input.getSample (ch, i));

        // The delta now holds only the third block; once the bypass ramp has ended, nothing
        // reaches it.
        for (int i = 359; i < 512; ++i)
            ASSERT_EQ (delta.getSample (ch, i), 0.0f);
    }

    // The compressor keeps working underneath; only its meter is faded.
    EXPECT_EQ (bypassed.gainReductionDb.load(), 0.0f);
    // The envelopes are exactly equal, so bypass changes what is heard and metered but not the
    // detector.
    EXPECT_EQ (bypassed.envelopeDb, running.envelopeDb);
    EXPECT_LT (bypassed.envelopeDb, -3.0f);
    EXPECT_EQ (bypassed.inputPeak.load(), running.inputPeak.load());
}

TEST (CompressorCore, BandLimitsCompressOnlyTheBandBetweenThem)
{
    struct Case { double frequency; bool compressed; };

    // 50 Hz and 10 kHz lie outside the 200–2000 Hz band, and 1 kHz lies inside it.
    for (const auto& c : { Case { 50.0, false }, Case { 1000.0, true }, Case { 10000.0, false } })
    {
        SCOPED_TRACE (c.frequency);
        auto settings = plainCompressor (-30.0f, 10.0f, 0.0f, 0.0f);
        settings.colorEnable = true;
        settings.bandLowHz = 200.0f;
        settings.bandHighHz = 2000.0f;
        CompressorCore core;
        setUpCore (core, settings);
        // The rest of the test relies on 200–2000 Hz having switched the band split on.
        ASSERT_TRUE (core.bandActive);

        const auto input = sine (2, 48000, c.frequency, 0.5f);
        juce::AudioBuffer<float> output (input);
        runInBlocks (core, output, 512);

        // The RMS ratio is taken over the second half second, samples 24000 onward, so attack and
        // filter settling are excluded.
        const double gainDb = 20.0 * std::log10 (rms (output, 0, 24000, 24000) / rms (input, 0, 24000, 24000));

        if (c.compressed)
        {
            // Peaks of -6 dB are 24 dB over: up to 21.6 dB of reduction. The
            // crossovers' skirts leak a little of the tone around the band.
            EXPECT_GT (core.gainReductionDb.load(), 20.0f);
            EXPECT_LT (gainDb, -12.0);
        }
        else
        {
            EXPECT_LT (core.gainReductionDb.load(), 0.01f);
            EXPECT_NEAR (gainDb, 0.0, 0.1);
        }
    }
}

TEST (CompressorCore, RecoversFromNonFiniteInputWithinOneBlock)
{
    // bad is the non-finite value written at sample 100 of the given channel; band chooses between
    // a 200–2000 Hz split and 20–20000 Hz.
    struct Case { const char* name; float bad; int channel; bool band; };
    const float inf = std::numeric_limits<float>::infinity();

    const Case cases[] = {
        { "NaN left, band split", std::numeric_limits<float>::quiet_NaN(), 0, true },
        { "+Inf right, band split", inf, 1, true },
        { "-Inf left, band split", -inf, 0, true },
        { "NaN right, full range", std::numeric_limits<float>::quiet_NaN(), 1, false },
        { "+Inf left, full range", inf, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CoreSettings settings;
        settings.style = 1.5f;
        settings.tone = 0.4f;
        settings.drive = 0.7f;
        settings.bandLowHz = c.band ? 200.0f : 20.0f;
        settings.bandHighHz = c.band ? 2000.0f : 20000.0f;
        CompressorCore core;
        setUpCore (core, settings);

        // A clean block comes first, so the filters and envelope are in a normal state when the
        // poisoned block arrives.
        auto first = whiteNoise (2, 512, 0.5f, 1);
        runInBlocks (core, first, 512);

        auto poisoned = whiteNoise (2, 512, 0.5f, 2);
        poisoned.setSample (c.channel, 100, c.bad);
        runInBlocks (core, poisoned, 512);

        auto after = whiteNoise (2, 512, 0.5f, 3);
        runInBlocks (core, after, 512);

        EXPECT_TRUE (allFinite (after));
        // The block after the poisoned one must still carry signal, so recovering by muting would
        // fail.
        EXPECT_GT (rms (after, 0, 0, 512), 0.01);
        EXPECT_TRUE (std::isfinite (core.gainReductionDb.load()));
        EXPECT_TRUE (std::isfinite (core.inputPeak.load()));
        EXPECT_TRUE (std::isfinite (core.outputPeak.load()));
    }
}

TEST (CompressorCore, ProcessesOnlyTheFirstTwoChannels)
{
    CoreSettings settings;
    settings.bandLowHz = 300.0f;
    settings.bandHighHz = 3000.0f;
    settings.drive = 0.5f;
    CompressorCore threeChannel, twoChannel;
    setUpCore (threeChannel, settings);
    setUpCore (twoChannel, settings);

    // Three channels of noise are run against a stereo copy of the first two; the third delta
    // channel is filled with 7 to show whether the core touches it.
    auto wide = whiteNoise (3, 512, 0.5f, 9);
    const juce::AudioBuffer<float> original (wide);
    juce::AudioBuffer<float> stereo (2, 512);
    stereo.copyFrom (0, 0, wide, 0, 0, 512);
    stereo.copyFrom (1, 0, wide, 1, 0, 512);

    juce::AudioBuffer<float> wideDelta (3, 512), stereoDelta (2, 512);
    wideDelta.clear();
    juce::FloatVectorOperations::fill (wideDelta.getWritePointer (2), 7.0f, 512);
    stereoDelta.clear();

    threeChannel.process (wide, &wideDelta);
    twoChannel.process (stereo, &stereoDelta);

    for (int ch = 0; ch < 2; ++ch)
    {
        // Bitwise equality, plus the equal meter below, shows the extra channel changes neither
        // the first two channels nor the detection.
        EXPECT_EQ (std::memcmp (wide.getReadPointer (ch), stereo.getReadPointer (ch), 512 * sizeof (float)), 0);
        EXPECT_EQ (std::memcmp (wideDelta.getReadPointer (ch), stereoDelta.getReadPointer (ch), 512 * sizeof (float)), 0);
    }

    // The third channel's audio passes through untouched, and its delta keeps the 7.
    EXPECT_EQ (std::memcmp (wide.getReadPointer (2), original.getReadPointer (2), 512 * sizeof (float)), 0);
    EXPECT_EQ (wideDelta.getSample (2, 0), 7.0f);
    EXPECT_EQ (threeChannel.gainReductionDb.load(), twoChannel.gainReductionDb.load());
}

TEST (CompressorCore, MetersHoldOnEmptyBlocksAndDecayOnSilence)
{
    CompressorCore core;
    setUpCore (core, CoreSettings {});

    auto loud = whiteNoise (2, 512, 0.8f, 4);
    runInBlocks (core, loud, 512);
    const float in = core.inputPeak.load(), out = core.outputPeak.load(), gr = core.gainReductionDb.load();
    ASSERT_GT (gr, 1.0f);

    // A zero-length block with a 16-sample delta buffer: the meters must keep their values, while
    // sample 3 of the delta, set to 1, must come back as 0.
    juce::AudioBuffer<float> empty (2, 0);
    juce::AudioBuffer<float> delta (2, 16);
    delta.setSample (0, 3, 1.0f);
    core.process (empty, &delta);

    EXPECT_EQ (core.inputPeak.load(), in);
    EXPECT_EQ (core.outputPeak.load(), out);
    EXPECT_EQ (core.gainReductionDb.load(), gr);
    EXPECT_EQ (delta.getSample (0, 3), 0.0f);

    juce::AudioBuffer<float> silence (2, 256);
    silence.clear();
    core.process (silence, nullptr);

    // One silent block of 256 samples scales both peak meters by exactly 0.92 instead of dropping
    // them to zero.
    EXPECT_FLOAT_EQ (core.inputPeak.load(), 0.92f * in);
    EXPECT_FLOAT_EQ (core.outputPeak.load(), 0.92f * out);
}

TEST (CompressorCore, BlockPipelineStaysWithinRoundingOfThePlainSampleLoop)
{
    // Settings change between blocks so that every smoother ramps while the
    // blocks are cut at odd lengths; the style passes through pure OPTO.
    struct Case { const char* name; int channels; CoreSettings start; CoreSettings later; };

    // Turns on the band split, coloration with warmth and tone, impact, partial mix and makeup, so
    // every stage is exercised.
    CoreSettings everything;
    everything.style = 1.5f;
    everything.bandLowHz = 200.0f;
    everything.bandHighHz = 2000.0f;
    everything.drive = 0.6f;
    everything.warmth = 0.8f;
    everything.tone = 0.4f;
    everything.impact = 1.5f;
    everything.mix = 0.7f;
    everything.makeupDb = 3.0f;

    // Drops impact to 0 and mix to 0.005, turns the tone dark, and switches on delta audition and
    // auto gain, so the blocks after the change ramp each of these.
    CoreSettings moved = everything;
    moved.style = 0.0f;
    moved.drive = 0.95f;
    moved.impact = 0.0f;
    moved.tone = -0.8f;
    moved.mix = 0.005f;
    moved.colorDelta = true;
    moved.autoGain = true;
    moved.kneeDb = 0.0f;

    // Each variant keeps only one band edge inside the audio range; highOnly also brings in
    // bypass.
    CoreSettings lowOnly = everything;
    lowOnly.bandHighHz = 20000.0f;
    lowOnly.style = 1.0f;
    CoreSettings highOnly = everything;
    highOnly.bandLowHz = 20.0f;
    highOnly.style = 2.0f;
    highOnly.bypass = true;

    // Coloration is off but delta audition is on; the later settings turn the audition off, so the
    // delta fades out.
    CoreSettings deltaOnly;
    deltaOnly.colorEnable = false;
    deltaOnly.colorDelta = true;
    deltaOnly.style = 0.8f;
    CoreSettings deltaOff = deltaOnly;
    deltaOff.colorDelta = false;
    deltaOff.style = 1.2f;

    // TUBE with reductions of a fraction of a dB, where the release
    // coefficient under the TUBE share stays below its ceiling, then moves in
    // and out of it.
    CoreSettings shallowTube;
    // A -1 dB threshold and ratio 1.05 keep the reduction to a fraction of a dB.
    shallowTube.style = 2.0f;
    shallowTube.thresholdDb = -1.0f;
    shallowTube.ratio = 1.05f;
    shallowTube.kneeDb = 0.0f;
    CoreSettings shallowTubeSlower = shallowTube;
    shallowTubeSlower.thresholdDb = -2.0f;
    shallowTubeSlower.ratio = 1.1f;
    shallowTubeSlower.releaseMs = 400.0f;
    shallowTubeSlower.style = 1.7f;

    const Case cases[] = {
        { "defaults", 2, CoreSettings {}, CoreSettings {} },
        { "TUBE, reduction of a fraction of a dB", 2, shallowTube, shallowTubeSlower },
        { "every stage, then moved", 2, everything, moved },
        { "moved back to every stage", 2, moved, everything },
        { "low split only, into high split with bypass", 2, lowOnly, highOnly },
        { "mono", 1, everything, lowOnly },
        { "delta audition alone, fading out", 2, deltaOnly, deltaOff },
    };

    // Cycled by block % 8, these include a one-sample block, an empty block and odd lengths such
    // as 7 and 129. Blocks 0 to 5 cover 2206 samples.
    const int blockSizes[] = { 512, 1, 129, 1500, 0, 64, 7, 700 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ScopedNoDenormals noDenormals;
        CompressorCore fast, plain;
        setUpCore (fast, c.start);
        setUpCore (plain, c.start);
        // The reference runs the plain core through the plain sample loop, while fast uses the
        // block pipeline; both cores start from the same settings.
        ReferenceCompressor reference (plain);
        double largest = 0.0;

        // Noise whose level swells and drops to silence.
        auto input = whiteNoise (c.channels, 24000, 1.0f, 21);
        // The gain 0.5 + 0.45 sin(0.0007 i) swings between 0.05 and 0.95, and samples 17001 to
        // 18999 are zeroed so the release and meters run on true silence.
        for (int i = 0; i < input.getNumSamples(); ++i)
            for (int ch = 0; ch < c.channels; ++ch)
                input.setSample (ch, i, input.getSample (ch, i) * (i > 17000 && i < 19000 ? 0.0f : static_cast<float> (0.5 + 0.45 * std::sin (i * 0.0007))));

        int start = 0;

        for (int block = 0; start < input.getNumSamples(); ++block)
        {
            // Clamps the last block to what remains; a zero entry yields an empty block that both
            // paths must handle.
            const int length = std::min (blockSizes[block % 8], input.getNumSamples() - start);

            // Both cores change settings at the start of block 6, sample 2206, so the smoothers
            // ramp across the following odd-sized blocks.
            if (block == 6)
            {
                fast.applyBlockSettings (c.later);
                plain.applyBlockSettings (c.later);
            }

            // a views the input in place; b is a separate copy, so the reference works on
            // identical samples.
            juce::AudioBuffer<float> a (input.getArrayOfWritePointers(), c.channels, start, length);
            juce::AudioBuffer<float> b (c.channels, length);
            b.makeCopyOf (a, true);
            juce::AudioBuffer<float> deltaA (c.channels, length), deltaB (c.channels, length);
            deltaA.clear();
            deltaB.clear();

            fast.process (a, &deltaA);
            reference.process (b, &deltaB);

            const double output = largestDifference (a, b), delta = largestDifference (deltaA, deltaB);
            ASSERT_LE (output, outputTolerance) << "block " << block << " at " << start;
            ASSERT_LE (delta, outputTolerance) << "block " << block;
            largest = std::max ({ largest, output, delta });

            // The envelope in dB and the meters round along with the signal.
            ASSERT_NEAR (fast.envelopeDb, plain.envelopeDb, 1.0e-3) << "block " << block;
            ASSERT_NEAR (fast.gainReductionDb.load(), plain.gainReductionDb.load(), 1.0e-3);
            ASSERT_NEAR (fast.inputPeak.load(), plain.inputPeak.load(), outputTolerance);
            ASSERT_NEAR (fast.outputPeak.load(), plain.outputPeak.load(), outputTolerance);
            start += length;
        }

        // After the run, the tone lowpass and DC blocker state of both channels must also match,
        // so later output cannot drift apart.
        for (size_t k = 0; k < 2; ++k)
        {
            EXPECT_NEAR (fast.toneLowpass[k], plain.toneLowpass[k], outputTolerance);
            EXPECT_NEAR (fast.dcBlocker[k].prevOutput, plain.dcBlocker[k].prevOutput, outputTolerance);
        }

        // Prints each case's worst difference for inspection; it does not affect the result.
        std::printf ("[ largest difference ] %-46s %.3g\n", c.name, largest);
    }
}

// 60 s of noise at -6 dBFS through every circuit style, with and without the
// band split, the coloration and delta audition, against the plain loop.
struct MinuteCase
{
    // Also used as the instance name, so it contains only letters, digits and underscores.
    const char* name;
    float style;
    // band selects a 200–2000 Hz split; delta also lowers the mix to 0.6, so the delta's mix
    // scaling is exercised.
    bool band;
    bool color;
    bool delta;
};

class PipelineOnAMinuteOfNoise : public ::testing::TestWithParam<MinuteCase>
{
};

TEST_P (PipelineOnAMinuteOfNoise, StaysWithinRoundingOfThePlainSampleLoop)
{
    const auto& c = GetParam();
    juce::ScopedNoDenormals noDenormals;

    CoreSettings settings;
    settings.thresholdDb = -30.0f;
    settings.style = c.style;
    settings.colorEnable = c.color;
    settings.colorDelta = c.delta;
    settings.mix = c.delta ? 0.6f : 1.0f;

    if (c.band)
    {
        settings.bandLowHz = 200.0f;
        settings.bandHighHz = 2000.0f;
    }

    CompressorCore fast, plain;
    setUpCore (fast, settings);
    setUpCore (plain, settings);
    ReferenceCompressor reference (plain);

    constexpr int blockSize = 512;
    constexpr int seconds = 60;
    juce::Random random (60);
    juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize), deltaA (2, blockSize), deltaB (2, blockSize);
    double largest = 0.0;

    // 60 s at 48 kHz in 512-sample blocks is 5625 blocks, each freshly filled with uniform noise
    // in ±0.5 from a fixed seed.
    for (int block = 0; block < seconds * static_cast<int> (fs) / blockSize; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                a.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

        b.makeCopyOf (a, true);
        deltaA.clear();
        deltaB.clear();
        fast.process (a, &deltaA);
        reference.process (b, &deltaB);

        // largest is a running maximum, so the assertion fails at the first block whose output or
        // delta strays past the tolerance.
        largest = std::max ({ largest, largestDifference (a, b), largestDifference (deltaA, deltaB) });
        ASSERT_LE (largest, outputTolerance) << "block " << block;
    }

    std::printf ("[ largest difference ] %-46s %.3g\n", c.name, largest);
}

// Twelve cases spanning pure and mixed styles with different stages on; the lambda names each
// instance after its name field.
INSTANTIATE_TEST_SUITE_P (
    EveryStyleAndStage, PipelineOnAMinuteOfNoise,
    ::testing::Values (MinuteCase { "FET_everything", 0.0f, true, true, false },
                       MinuteCase { "FET_plain", 0.0f, false, false, false },
                       MinuteCase { "FET_OPTO_color_delta", 0.5f, false, true, true },
                       MinuteCase { "FET_OPTO_band", 0.5f, true, false, false },
                       MinuteCase { "OPTO_everything_delta", 1.0f, true, true, true },
                       MinuteCase { "OPTO_plain", 1.0f, false, false, false },
                       MinuteCase { "OPTO_TUBE_everything", 1.5f, true, true, false },
                       MinuteCase { "OPTO_TUBE_plain", 1.5f, false, false, false },
                       MinuteCase { "OPTO_TUBE_delta_alone", 1.5f, false, false, true },
                       MinuteCase { "TUBE_band_color", 2.0f, true, true, false },
                       MinuteCase { "TUBE_delta_band", 2.0f, true, false, true },
                       MinuteCase { "TUBE_plain", 2.0f, false, false, false }),
    [] (const ::testing::TestParamInfo<MinuteCase>& param) { return std::string (param.param.name); });

// Every instruction set the plug-in carries code for (as far as this
// processor has it), including the scalar path of processors without SSE4,
// against the plain loop: every stage on, then the plain compressor.
TEST (CompressorCore, EveryInstructionSetStaysWithinRoundingOfThePlainSampleLoop)
{
    // Targets compiled in and supported by this processor; the others are skipped.
    const auto available = hwy::SupportedTargets();

    for (const auto target : { static_cast<int64_t> (HWY_AVX3), static_cast<int64_t> (HWY_AVX2),
                               static_cast<int64_t> (HWY_SSE4), static_cast<int64_t> (HWY_SCALAR) })
    {
        if ((available & target) == 0)
            continue;

        // Restricts Highway's dispatch to one target, and Update makes the chosen-target table
        // pick it up, so fast runs that code path.
        hwy::SetSupportedTargetsForTest (target);
        hwy::GetChosenTarget().Update (hwy::SupportedTargets());
        SCOPED_TRACE (hwy::TargetName (target));
        juce::ScopedNoDenormals noDenormals;

        for (const bool everything : { true, false })
        {
            CoreSettings settings;
            settings.thresholdDb = -30.0f;
            settings.style = everything ? 1.5f : 0.0f;
            settings.colorEnable = everything;

            if (everything)
            {
                settings.bandLowHz = 200.0f;
                settings.bandHighHz = 2000.0f;
            }

            CompressorCore fast, plain;
            setUpCore (fast, settings);
            setUpCore (plain, settings);
            ReferenceCompressor reference (plain);

            // One second of noise in 300-sample blocks is exactly 160 blocks, so no block is
            // short.
            auto a = whiteNoise (2, 48000, 0.5f, 77);
            auto b = a;
            juce::AudioBuffer<float> deltaA (2, 300), deltaB (2, 300);

            for (int start = 0; start < a.getNumSamples(); start += 300)
            {
                juce::AudioBuffer<float> blockA (a.getArrayOfWritePointers(), 2, start, 300);
                juce::AudioBuffer<float> blockB (b.getArrayOfWritePointers(), 2, start, 300);
                deltaA.clear();
                deltaB.clear();
                fast.process (blockA, &deltaA);
                reference.process (blockB, &deltaB);
                // The delta is compared per block because deltaA and deltaB are reused; the audio
                // is compared once, at the end.
                ASSERT_LE (largestDifference (deltaA, deltaB), outputTolerance);
            }

            const double largest = largestDifference (a, b);
            EXPECT_LE (largest, outputTolerance) << (everything ? "every stage" : "plain");
            std::printf ("[ largest difference ] %-10s %-36s %.3g\n", hwy::TargetName (target),
                         everything ? "every stage on" : "coloration off, band inactive", largest);
        }
    }

    // Passing 0 ends the override, so later tests dispatch to the best available target again.
    hwy::SetSupportedTargetsForTest (0);
    hwy::GetChosenTarget().Update (hwy::SupportedTargets());
}
