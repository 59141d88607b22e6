/*
 * Drives the audio processor through the shared test fixture and checks what reaches its
 * compressor, delta buffer and analysis feeds. Each test prepares the processor, sets parameters
 * by ID, runs one or more square-wave blocks, then reads the compressor's fields and the three
 * FIFOs directly. Parameter values are only expected to reach the compressor once a block has been
 * processed, so the order prepare, set, process, inspect matters in every test.
 * expectedCoefficient supplies the reference one-pole coefficient that the timing checks compare
 * against.
 */
#include "ProcessorTestFixture.h"

#include <cmath>

using quillmarsh::testing::ProcessorTest;

namespace
{
// One-pole coefficient exp(-1 / (rate x seconds)), computed in double and then narrowed to float
// so it matches the compressor's float fields; for example, 48 kHz and 0.0025 s give exp(-1/120),
// about 0.99170.
float expectedCoefficient (double sampleRate, float seconds)
{
    return static_cast<float> (std::exp (-1.0 / (sampleRate * static_cast<double> (seconds))));
}
} // namespace

// Checks the fixed answers a host reads: no MIDI in or out, no tail or latency, a single program
// named Default, float-only processing and an editor.
TEST_F (ProcessorTest, AnswersTheHostsQuestions)
{
    EXPECT_EQ (processor.getName(), "Quillmarsh");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());

    // The bypass parameter is cast so that its ID can be read, which ties the host-facing bypass
    // to the same "bypass" entry the other tests set by ID. A failed cast stops the test before
    // the ID is used.
    auto* bypass = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getBypassParameter());
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getParameterID(), "bypass");
}

TEST_F (ProcessorTest, OffersOnlyMonoAndStereoWithMatchingInputAndOutput)
{
    using Set = juce::AudioChannelSet;
    // Each case pairs one input bus with one output bus. Only identical mono or stereo pairs are
    // expected to be accepted, so mixed widths and wider matching layouts such as 5.1 and quad
    // must be refused.
    struct Case { Set in, out; bool supported; };

    for (const auto& c : { Case { Set::stereo(), Set::stereo(), true }, Case { Set::mono(), Set::mono(), true },
                           Case { Set::mono(), Set::stereo(), false }, Case { Set::stereo(), Set::mono(), false },
                           Case { Set::create5point1(), Set::create5point1(), false },
                           Case { Set::quadraphonic(), Set::quadraphonic(), false } })
    {
        // A fresh layout is built for each case, so buses from earlier cases never accumulate.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // The streamed bus descriptions name the failing pair in the test output.
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST_F (ProcessorTest, PrepareFallsBackToDefaultsForMissingRateAndBlockSize)
{
    // A zero rate and a zero block size must fall back to 44.1 kHz. The delta buffer keeps its two
    // channels but stays empty until the first block arrives.
    processor.prepareToPlay (0.0, 0);

    EXPECT_EQ (processor.compressor.sampleRate, 44100.0);
    // The tone coefficient is exp(-2 pi x 800 / 44100), about 0.892, which shows that the fallback
    // rate is used for derived values too.
    EXPECT_FLOAT_EQ (processor.compressor.toneCoef, static_cast<float> (std::exp (-2.0 * juce::MathConstants<double>::pi * 800.0 / 44100.0)));
    EXPECT_EQ (processor.deltaBuffer.getNumSamples(), 0);
    EXPECT_EQ (processor.deltaBuffer.getNumChannels(), 2);

    // The first block sizes the delta buffer and runs normally.
    processSquare (300);
    EXPECT_EQ (processor.deltaBuffer.getNumSamples(), 300);
    // A positive output peak shows that the 300-sample block ran through the compressor rather
    // than being skipped.
    EXPECT_GT (processor.compressor.outputPeak.load(), 0.0f);
}

TEST_F (ProcessorTest, ABlockOfNoSamplesChangesNothingVisible)
{
    prepare();
    processSquare (512, 0.8f);

    // Meters and the feed position are captured after a real block, so any change made by the
    // empty block shows up below.
    const auto gr = processor.compressor.gainReductionDb.load();
    const auto in = processor.compressor.inputPeak.load();
    const auto out = processor.compressor.outputPeak.load();
    const auto written = processor.inputFifo.writeIndex.load();

    // Two channels with zero samples: such a block must not touch the meters or advance the feeds.
    juce::AudioBuffer<float> empty (2, 0);
    process (empty);

    EXPECT_EQ (processor.compressor.gainReductionDb.load(), gr);
    EXPECT_EQ (processor.compressor.inputPeak.load(), in);
    EXPECT_EQ (processor.compressor.outputPeak.load(), out);
    EXPECT_EQ (processor.inputFifo.writeIndex.load(), written);
    // The output feed is compared with the input feed's index because both received the same 512
    // samples from the earlier block.
    EXPECT_EQ (processor.outputFifo.writeIndex.load(), written);
}

// Sets every mapped parameter away from its default and checks the conversions after one block.
// Percentages become fractions (mix 40 gives 0.4, drive 80 gives 0.8, tone -25 gives -0.5, impact
// 150 gives 1.5), and times in milliseconds become coefficients.
TEST_F (ProcessorTest, ConvertsEveryParameterIntoTheSignalPath)
{
    prepare (48000.0, 256);

    setParameter ("threshold", -31.5f);
    setParameter ("ratio", 6.0f);
    setParameter ("attack", 2.5f);
    setParameter ("release", 400.0f);
    setParameter ("knee", 0.0f);
    setParameter ("makeup", 6.0f);
    setParameter ("mix", 40.0f);
    setParameter ("style", 1.25f);
    setParameter ("colorEnable", 0.0f);
    setParameter ("colorDrive", 80.0f);
    setParameter ("colorWarmth", 10.0f);
    setParameter ("colorTone", -25.0f);
    setParameter ("colorImpact", 150.0f);
    setParameter ("bypass", 1.0f);
    setParameter ("colorDelta", 1.0f);
    processSquare (256);

    const auto& c = processor.compressor;
    EXPECT_FLOAT_EQ (c.thresholdDb, -31.5f);
    EXPECT_FLOAT_EQ (c.compressionRatio, 6.0f);
    EXPECT_FLOAT_EQ (c.attackMs, 2.5f);
    EXPECT_FLOAT_EQ (c.releaseMs, 400.0f);
    EXPECT_EQ (c.kneeDb, 0.0f);
    EXPECT_FLOAT_EQ (c.makeupDb, 6.0f);
    EXPECT_FLOAT_EQ (c.mixAmount, 0.4f);
    EXPECT_FLOAT_EQ (c.circuitStyle, 1.25f);
    EXPECT_FALSE (c.colorEnabled);
    EXPECT_FLOAT_EQ (c.drive, 0.8f);
    EXPECT_FLOAT_EQ (c.warmth, 0.1f);
    EXPECT_FLOAT_EQ (c.tone, -0.5f);
    EXPECT_FLOAT_EQ (c.impact, 1.5f);
    EXPECT_TRUE (c.bypassEnabled);
    EXPECT_TRUE (c.colorDeltaEnabled);

    // At 48 kHz, a 2.5 ms attack is 120 samples, giving exp(-1/120), and a 400 ms release gives
    // exp(-1/19200).
    EXPECT_NEAR (c.attackCoef, expectedCoefficient (48000.0, 0.0025f), 1.0e-6);
    EXPECT_NEAR (c.releaseCoef, expectedCoefficient (48000.0, 0.4f), 1.0e-6);
    // The slow release is expected at 5 x the release (400 ms gives 2 s) and the fast attack at
    // 0.35 x the attack (2.5 ms gives 0.875 ms).
    EXPECT_NEAR (c.slowReleaseCoef, expectedCoefficient (48000.0, 2.0f), 1.0e-6);
    EXPECT_NEAR (c.fastAttackCoef, expectedCoefficient (48000.0, 0.000875f), 1.0e-6);

    // The smoothers are heading for the new values.
    EXPECT_FLOAT_EQ (c.makeupGain.getTargetValue(), std::pow (10.0f, 0.3f));
    // The 6 dB makeup targets 10^(6/20) = 10^0.3, about 1.995. The mix, style and tone smoothers
    // target the converted values, not the raw percentages.
    EXPECT_FLOAT_EQ (c.mixSmoothed.getTargetValue(), 0.4f);
    EXPECT_FLOAT_EQ (c.styleSmoothed.getTargetValue(), 1.25f);
    EXPECT_FLOAT_EQ (c.toneSmoothed.getTargetValue(), -0.5f);
    // The switches also go through smoothers, and their target is exactly 1 when they are on.
    EXPECT_EQ (c.bypassAmount.getTargetValue(), 1.0f);
    EXPECT_EQ (c.deltaAmount.getTargetValue(), 1.0f);
}

TEST_F (ProcessorTest, ShortTimesUseTheFloorsOfTheDerivedCoefficients)
{
    // 0.1 ms attack: the FET share's 0.035 ms would be under 0.05 ms, so 0.05 ms
    // is used; 10 ms release: 50 ms slow release is under 0.1 s, so 0.1 s is used.
    prepare (48000.0, 128);
    setParameter ("attack", 0.1f);
    setParameter ("release", 10.0f);
    processSquare (128);

    // 0.05 ms at 48 kHz is 2.4 samples, so the floored fast attack is exp(-1/2.4), about 0.659.
    EXPECT_NEAR (processor.compressor.fastAttackCoef, expectedCoefficient (48000.0, 0.00005f), 1.0e-6);
    // The floored slow release is 0.1 s, or 4800 samples, giving exp(-1/4800).
    EXPECT_NEAR (processor.compressor.slowReleaseCoef, expectedCoefficient (48000.0, 0.1f), 1.0e-6);
}

TEST_F (ProcessorTest, MissingParametersFallBackToFixedValues)
{
    prepare (48000.0, 128);

    // Move every parameter away from its default, then make the processor
    // blind to all of them.
    setParameter ("threshold", -40.0f);
    setParameter ("ratio", 10.0f);
    setParameter ("mix", 20.0f);
    setParameter ("style", 2.0f);
    setParameter ("autoGain", 1.0f);
    setParameter ("colorEnable", 0.0f);
    setParameter ("bandLow", 500.0f);
    setParameter ("bypass", 1.0f);
    setParameter ("chartEnable", 0.0f);

    // Nulling the cached parameter pointers means the next block must use fixed fallbacks instead
    // of reading the parameters.
    for (auto* raw : { &processor.thresholdParam, &processor.ratioParam, &processor.attackParam,
                       &processor.releaseParam, &processor.kneeParam, &processor.makeupParam, &processor.mixParam,
                       &processor.styleParam, &processor.styleLockParam, &processor.autoGainParam,
                       &processor.colorEnableParam, &processor.colorDriveParam, &processor.colorWarmthParam,
                       &processor.colorToneParam, &processor.colorImpactParam, &processor.bandLowParam,
                       &processor.bandHighParam, &processor.bypassParam, &processor.colorDeltaParam,
                       &processor.chartEnableParam })
        *raw = nullptr;

    processSquare (128);

    const auto& c = processor.compressor;
    // Every fallback differs from the value set above, so each check proves that the nulled
    // pointer was not read.
    EXPECT_EQ (c.thresholdDb, -15.0f);
    EXPECT_EQ (c.compressionRatio, 4.0f);
    EXPECT_EQ (c.attackMs, 10.0f);
    EXPECT_EQ (c.releaseMs, 100.0f);
    EXPECT_EQ (c.kneeDb, 3.0f);
    EXPECT_EQ (c.makeupDb, 0.0f);
    EXPECT_EQ (c.mixAmount, 1.0f);
    EXPECT_EQ (c.circuitStyle, 0.0f);
    EXPECT_FALSE (c.autoGainEnabled);
    EXPECT_TRUE (c.colorEnabled);
    EXPECT_FLOAT_EQ (c.drive, 0.25f);
    EXPECT_FLOAT_EQ (c.warmth, 0.5f);
    EXPECT_EQ (c.tone, 0.0f);
    EXPECT_FLOAT_EQ (c.impact, 1.0f);
    EXPECT_EQ (c.bandLowHz.load(), 20.0f);
    EXPECT_EQ (c.bandHighHz.load(), 20000.0f);
    // The fallback band of 20 Hz to 20 kHz is the full range and counts as inactive.
    EXPECT_FALSE (c.bandActive);
    EXPECT_FALSE (c.bypassEnabled);
    EXPECT_FALSE (c.colorDeltaEnabled);
    // With the chart switch unreadable the feeds still fill, so a missing switch behaves as on.
    EXPECT_EQ (processor.inputFifo.writeIndex.load(), 128) << "the chart counts as on";
}

TEST_F (ProcessorTest, BandLimitsAreOrderedAndMappedToTheCrossovers)
{
    // Each case gives the rate, the raw low and high settings, the limits expected from them,
    // whether the band is active, and the two crossover cut-offs.
    struct Case { double sampleRate; float low, high; float lowHz, highHz; bool active; float lowCut, highCut; };

    for (const auto& c : {
             // A low setting above the high one keeps the low and pushes the high to low + 5 Hz
             // (1000 and 500 give 1000 and 1005). 22 Hz to 19.8 kHz still counts as full range,
             // while 23 Hz or 19 799 Hz makes the band active. At 32 kHz the high cut clamps to
             // 0.48 x 32000 = 15360 and the low cut to 20 Hz below it, 15340.
             Case { 48000.0, 1000.0f, 500.0f, 1000.0f, 1005.0f, true, 1000.0f, 1005.0f },
             Case { 48000.0, 22.0f, 19800.0f, 22.0f, 19800.0f, false, 22.0f, 19800.0f },
             Case { 48000.0, 23.0f, 19800.0f, 23.0f, 19800.0f, true, 23.0f, 19800.0f },
             Case { 48000.0, 20.0f, 19799.0f, 20.0f, 19799.0f, true, 20.0f, 19799.0f },
             Case { 48000.0, 200.0f, 2000.0f, 200.0f, 2000.0f, true, 200.0f, 2000.0f },
             // The cut-offs stay below 0.48 x the sample rate; at 32 kHz the
             // full-range high limit is not used, so the clamp is harmless.
             Case { 32000.0, 20.0f, 20000.0f, 20.0f, 20000.0f, false, 20.0f, 15360.0f },
             Case { 32000.0, 18000.0f, 20000.0f, 18000.0f, 20000.0f, true, 15340.0f, 15360.0f },
         })
    {
        SCOPED_TRACE (juce::String (c.low) + " / " + juce::String (c.high) + " at " + juce::String (c.sampleRate));
        prepare (c.sampleRate, 64);
        setParameter ("bandLow", c.low);
        setParameter ("bandHigh", c.high);

        // What the window shows: the same limits, before any block has used them.
        const auto derived = processor.currentBandLimits();
        EXPECT_EQ (derived.lowHz, c.lowHz);
        EXPECT_EQ (derived.highHz, c.highHz);
        EXPECT_EQ (derived.isActive(), c.active);

        // Only after a block do the compressor's limits and splitters change. The splitters get
        // the clamped cut-offs, while bandLowHz and bandHighHz keep the unclamped limits.
        processSquare (64);

        EXPECT_EQ (processor.compressor.bandLowHz.load(), c.lowHz);
        EXPECT_EQ (processor.compressor.bandHighHz.load(), c.highHz);
        EXPECT_EQ (processor.compressor.bandActive, c.active);
        EXPECT_FLOAT_EQ (processor.compressor.lowSplitter.getCutoffFrequency(), c.lowCut);
        EXPECT_FLOAT_EQ (processor.compressor.highSplitter.getCutoffFrequency(), c.highCut);
    }
}

TEST_F (ProcessorTest, ChartSwitchGatesTheThreeAnalysisFeeds)
{
    // The first block runs with the chart on, filling each feed with 256 samples.
    prepare (48000.0, 256);
    processSquare (256);

    for (auto* fifo : { &processor.inputFifo, &processor.outputFifo, &processor.deltaFifo })
        EXPECT_EQ (fifo->writeIndex.load(), 256);

    // With the chart off, two more blocks must add nothing: the write index stays at 256, and the
    // read index stays 0 because no reader runs here.
    setParameter ("chartEnable", 0.0f);
    processSquare (256);
    processSquare (256);

    for (auto* fifo : { &processor.inputFifo, &processor.outputFifo, &processor.deltaFifo })
    {
        EXPECT_EQ (fifo->writeIndex.load(), 256) << "nothing is added while the chart is off";
        EXPECT_EQ (fifo->readIndex.load(), 0);
    }

    // ring[0] still holds the first sample written while the chart was on.
    EXPECT_EQ (processor.inputFifo.ring[0], 0.5f) << "what was there stays for the reader";
}

TEST_F (ProcessorTest, InputFeedSeesTheInputAndOutputFeedTheResult)
{
    prepare (48000.0, 64);
    setParameter ("threshold", -40.0f);
    setParameter ("colorEnable", 0.0f);

    // 100 blocks of 64 samples, 6400 samples or about 133 ms at 48 kHz, let the envelope settle
    // into compression at the -40 dB threshold.
    for (int i = 0; i < 100; ++i)
        processSquare (64, 0.5f);

    // writeIndex is one past the newest sample. Adding capacity before the modulo keeps the result
    // non-negative when writeIndex is 0.
    const auto last = (processor.inputFifo.writeIndex.load() + processor.inputFifo.capacity - 1) % processor.inputFifo.capacity;
    EXPECT_EQ (std::abs (processor.inputFifo.ring[static_cast<size_t> (last)]), 0.5f);
    // The same slot in the output feed holds the processed version of that sample, so the
    // comparison is of one sample before and after compression.
    EXPECT_LT (std::abs (processor.outputFifo.ring[static_cast<size_t> (last)]), 0.2f) << "compressed";
}

TEST_F (ProcessorTest, DeltaBufferGrowsOnlyForLongerBlocks)
{
    prepare (48000.0, 256);
    EXPECT_EQ (processor.deltaBuffer.getNumSamples(), 256);

    processSquare (1024);
    EXPECT_EQ (processor.deltaBuffer.getNumSamples(), 1024);

    // After a shorter block the buffer is expected to follow the block's length while keeping two
    // channels.
    processSquare (100);
    EXPECT_EQ (processor.deltaBuffer.getNumSamples(), 100);
    EXPECT_EQ (processor.deltaBuffer.getNumChannels(), 2);

    // A one-channel block is expected to leave the delta buffer with one channel.
    processSquare (100, 0.5f, 1);
    EXPECT_EQ (processor.deltaBuffer.getNumChannels(), 1);
}

TEST_F (ProcessorTest, AutoGainReestimatesWhenTheStyleMovesPastItsTolerance)
{
    prepare (48000.0, 128);
    setParameter ("autoGain", 1.0f);
    setParameter ("style", 1.0f);
    processSquare (128);
    // Two blocks let lastStyle settle at 1.0 and leave a positive gain estimate to compare
    // against.
    processSquare (128);

    auto& c = processor.compressor;
    ASSERT_FLOAT_EQ (c.lastStyle, 1.0f);
    const auto estimateAtOpto = c.autoGainDb.load();
    EXPECT_GT (estimateAtOpto, 0.0f);

    // A 0.004 change is inside the tolerance, so neither lastStyle nor the estimate moves; the
    // later 0.4 change is outside it.
    setParameter ("style", 1.004f);
    processSquare (128);
    EXPECT_FLOAT_EQ (c.lastStyle, 1.0f) << "0.004 is inside the tolerance";
    EXPECT_EQ (c.autoGainDb.load(), estimateAtOpto);

    setParameter ("style", 1.4f);
    processSquare (128);
    EXPECT_FLOAT_EQ (c.lastStyle, 1.4f) << "re-estimated in the same block";
    EXPECT_NE (c.autoGainDb.load(), estimateAtOpto);
    // The makeup target is the estimate converted from dB, 10^(dB/20).
    EXPECT_FLOAT_EQ (c.makeupGain.getTargetValue(), std::pow (10.0f, 0.05f * c.autoGainDb.load()));

    // Turning auto gain off zeroes the estimate and returns the makeup target to unity.
    setParameter ("autoGain", 0.0f);
    processSquare (128);
    EXPECT_EQ (c.autoGainDb.load(), 0.0f);
    EXPECT_FLOAT_EQ (c.makeupGain.getTargetValue(), 1.0f);
}

TEST_F (ProcessorTest, ReleaseResetsTheSignalPathAndTheFeeds)
{
    prepare (48000.0, 256);
    setParameter ("threshold", -40.0f);

    // Twenty blocks at 0.9 amplitude against a -40 dB threshold push gain reduction above 1 dB, so
    // the zero checks after release are meaningful.
    for (int i = 0; i < 20; ++i)
        processSquare (256, 0.9f);

    ASSERT_GT (processor.compressor.gainReductionDb.load(), 1.0f);

    // Release is expected to clear the envelope, the meters and the write positions of all three
    // feeds.
    processor.releaseResources();

    EXPECT_EQ (processor.compressor.envelopeDb, 0.0f);
    EXPECT_EQ (processor.compressor.gainReductionDb.load(), 0.0f);
    EXPECT_EQ (processor.compressor.inputPeak.load(), 0.0f);
    EXPECT_EQ (processor.inputFifo.writeIndex.load(), 0);
    EXPECT_EQ (processor.outputFifo.writeIndex.load(), 0);
    EXPECT_EQ (processor.deltaFifo.writeIndex.load(), 0);
}
