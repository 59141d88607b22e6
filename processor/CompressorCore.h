#pragma once

#include "processor/ColorationStage.h"
#include "processor/LinkwitzRileySplitter.h"
#include "processor/SignalKernels.h"
#include "processor/StyleWeights.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <limits>

// The plug-in's signal path: optional three-band split, stereo-linked
// detector, style-dependent static curve and ballistics, makeup, coloration,
// dry/wet mix, delta audition and bypass crossfade, plus the meter values.
//
// The processor owns one, prepares it with prepare(), hands it each block's
// settings with applyBlockSettings() and then calls process(). Per-channel
// state exists for two channels.
class CompressorCore
{
public:
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    static constexpr int maxChannels = 2;

    // One block's settings in the signal path's units (mix, drive and warmth
    // 0..1, tone -1..1, impact 0..3, style 0..2); applyBlockSettings clamps
    // them. The defaults are the parameters' defaults.
    struct BlockSettings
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

    CompressorCore() = default;

    // Sets the sample rate, the smoothers' ramp lengths, the crossovers (two
    // channels, blocks up to maximumBlockSize) and the tone pole, then reset().
    void prepare (double newSampleRate, int maximumBlockSize);

    // Takes one block's settings: clamps them, works out the ballistic
    // coefficients, keeps the auto-gain estimate current, sets the smoothers'
    // targets, the band limits and the crossover cut-offs.
    void applyBlockSettings (const BlockSettings& settings) noexcept;

    // Clears the envelope and filter states and the meters, and snaps every
    // smoother to the current settings. The auto-gain amount and its snapshot
    // survive.
    void reset();

    // Processes the buffer in place. Only its first two channels are touched.
    // When given, deltaBuffer receives the coloration delta (faded by the
    // bypass) for the channels and samples it has.
    void process (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>* deltaBuffer);

    // Re-estimates autoGainDb when a setting it depends on has moved past its
    // tolerance since the last estimate; zeroes it when auto gain is off.
    void updateAutoGain();

    // Linear makeup factor for the current makeup and auto-gain settings.
    float makeupGainTarget() const noexcept;

    double sampleRate = 44100.0;

    float thresholdDb = -15.0f;
    float compressionRatio = 4.0f;
    float kneeDb = 3.0f;
    float makeupDb = 0.0f;
    float mixAmount = 1.0f;
    float circuitStyle = 0.0f;

    bool autoGainEnabled = false;
    std::atomic<float> autoGainDb { 0.0f };
    float lastThresholdDb = -999.0f;
    float lastRatio = -999.0f;
    float lastKneeDb = -999.0f;
    float lastStyle = -999.0f;
    float lastAttackMs = -999.0f;
    float lastReleaseMs = -999.0f;
    bool lastAutoGainEnabled = false;

    float attackMs = 10.0f;
    float releaseMs = 100.0f;
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;
    float fastAttackCoef = 0.0f;
    float slowReleaseCoef = 0.0f;
    float envelopeDb = 0.0f;

    Smoother makeupGain;
    Smoother mixSmoothed;
    Smoother styleSmoothed;

    bool bypassEnabled = false;
    Smoother bypassAmount;

    bool colorEnabled = true;
    bool colorDeltaEnabled = false;
    float drive = 0.25f;
    float warmth = 0.5f;
    float tone = 0.0f;
    float impact = 1.0f;
    Smoother driveSmoothed;
    Smoother warmthSmoothed;
    Smoother toneSmoothed;
    Smoother impactSmoothed;
    Smoother deltaAmount;

    float toneCoef = 0.0f;
    std::array<float, 2> toneLowpass {};
    std::array<DcBlockerState, 2> dcBlocker {};

    std::atomic<float> gainReductionDb { 0.0f };
    std::atomic<float> inputPeak { 0.0f };
    std::atomic<float> outputPeak { 0.0f };

    LinkwitzRileySplitter lowSplitter;
    LinkwitzRileySplitter highSplitter;
    std::atomic<float> bandLowHz { 20.0f };
    std::atomic<float> bandHighHz { 20000.0f };
    bool bandActive = false;

private:
    // The block is worked through in chunks, each chunk in three rounds that
    // overlap with its neighbours': in round k, chunk k enters (its band
    // split), chunk k - 1 runs its detector, static curve and envelope, and
    // chunk k - 2 its gain, coloration and output. Within a stage, vector
    // passes work on the whole chunk; the three recursions of a round (band
    // split, envelope, tone tilt with DC blocker), each a chain from one
    // sample to the next, run side by side (see SignalKernels.h). Every
    // round of a block's chunks falls within that block: nothing is delayed.
    static constexpr int chunkSize = signal_kernels::maxChunk;
    using ChunkArray = signal_kernels::ChunkArray;

    struct BlockPeaks
    {
        float gainReduction = 0.0f;
        float input = 0.0f;
        float output = 0.0f;
    };

    struct ChannelIo
    {
        float* audio = nullptr;
        float* delta = nullptr;
    };

    struct BlockIo
    {
        std::array<ChannelIo, maxChannels> channels;
        int numChannels = 0;
        int numSamples = 0;
        int deltaSamples = 0;
    };

    // What a chunk keeps from its band split to its output: its input (the
    // dry signal) and the three bands.
    struct SplitChunk
    {
        std::array<ChunkArray, maxChannels> dry, low, mid, high;
    };

    void runRound (const BlockIo& block, int round, int numChunks, BlockPeaks& peaks) noexcept;
    bool shapeChunk (const SplitChunk& chunk, int numChannels, int numSamples,
                     signal_kernels::ToneJob& toneJob) noexcept;
    void renderChunk (SplitChunk& chunk, const BlockIo& block, int start, int numSamples, bool withColor,
                      BlockPeaks& peaks) noexcept;
    const std::array<ChunkArray, maxChannels>& bandOf (const SplitChunk& chunk) const noexcept;
    void takeStyle (int numSamples) noexcept;
    void takeColorSettings (int numSamples, bool deltaSteady) noexcept;
    void recoverFromNonFiniteState() noexcept;
    void applyBandLimits (float low, float high) noexcept;

    // One smoother's values over a chunk. While the smoother stands still
    // its value fills the whole array, which keeps it from chunk to chunk:
    // `held` says which value that is (NaN: none).
    struct SmoothedChunk
    {
        ChunkArray values {};
        float held = std::numeric_limits<float>::quiet_NaN();

        // The smoother's next values; true when it was not ramping, so that
        // every value is its target.
        bool take (Smoother& smoother, int numSamples) noexcept;
    };

    // Smoother values of the chunks at hand: the style of the detecting
    // chunk (still there when that chunk is shaped in the next round), the
    // others of the finishing chunk.
    SmoothedChunk styleValues, makeupValues, mixValues, driveValues, warmthValues, toneValues, impactValues,
        deltaValues, bypassValues;

    signal_kernels::StyleChunk weights {};
    signal_kernels::ColorationChunk colorSettings {};
    bool anyColorActive = false;
    bool allColorActive = false;
    bool styleHasTube = false;

    // What the style and coloration arrays hold over their whole length while
    // their smoothers stand still (NaN or -1: nothing uniform).
    float heldStyle = std::numeric_limits<float>::quiet_NaN();
    std::array<float, 3> heldColor { std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f };
    bool heldDriven = false;
    int heldActive = -1;

    // The chunks in flight, by chunk index modulo 3.
    std::array<SplitChunk, 3> splitChunks {};

    // Per channel: the stages after the compressor.
    std::array<ChunkArray, maxChannels> compressed {}, shaped {}, colored {}, deltaOut {};

    ChunkArray levelDb {}, targetDb {}, gains {};
    signal_kernels::SplitScratch splitScratch {};
    std::array<signal_kernels::ToneState, maxChannels> toneStates {};

    bool useLowSplit = false;
    bool useHighSplit = false;
};
