#pragma once

#include "processor/LinkwitzRileySplitter.h"

// The signal path's whole-chunk passes, compiled once per instruction set
// (Highway: SSE4, AVX2/FMA, AVX-512, and a plain scalar fallback for the
// oldest x86-64 processors) and picked at run time for the processor the
// plug-in runs on. Every pass works on chunks of at most maxChunk samples in
// arrays of maxChunk floats: a pass may compute whole vectors past the
// chunk's end, into the arrays' spare room, and never reads or writes outside
// them. Nothing here allocates, locks or logs.
namespace signal_kernels
{
constexpr int maxChunk = 128;

// Float arrays of one chunk, aligned for the widest vectors.
struct alignas (64) ChunkArray
{
    float values[maxChunk];

    float* data() noexcept { return values; }
    const float* data() const noexcept { return values; }
    float& operator[] (int i) noexcept { return values[i]; }
    float operator[] (int i) const noexcept { return values[i]; }
};

// Picks the code path for this processor now, so that the first audio block
// does not have to. Safe to call more than once.
void selectInstructionSet();

// Name of the code path in use ("AVX2", "SSE4", ...), for benchmarks.
const char* instructionSetName();

// Work space of the band split: the two crossovers' lanes, interleaved.
struct alignas (64) SplitScratch
{
    static constexpr int lag = 4;

    // Both channels' samples in pairs, then zeros for the steps past the
    // chunk's end.
    float input[2 * (maxChunk + lag) + 4];

    // Per step, the four lanes' outputs; the high outputs `lag` steps on,
    // where the high lanes read the rest that the low lanes left.
    float lowOut[4 * (maxChunk + lag)];
    float highOut[4 * (maxChunk + 2 * lag)];
};
// The three-band split of one chunk: the low crossover splits the input into
// low and rest, the high crossover splits rest into band and high. Either
// crossover may be null (not in use): low is then 0 and rest the input, or
// band is rest and high 0. Both crossovers and both channels run as
// independent lanes. With one channel, the crossovers' second channel is
// left as it was.
struct SplitJob
{
    LinkwitzRileySplitter* lowSplitter;
    LinkwitzRileySplitter* highSplitter;
    int numChannels;
    int numSamples;
    const ChunkArray* input;
    ChunkArray* low;
    ChunkArray* band;
    ChunkArray* high;
    SplitScratch* scratch;
};

// Stereo-linked detector: levelDb = 20 log10 of the largest absolute sample
// over the channels, or -100 at or below 0.00001. Returns the chunk's largest
// finite detector value (0 when there is none).
float detectLevels (const ChunkArray* band, int numChannels, int numSamples, ChunkArray& levelDb) noexcept;

// Shares of the three circuit styles per sample.
struct StyleChunk
{
    ChunkArray fet, opto, tube;
};

struct CurveSettings
{
    float thresholdDb;
    float kneeDb;
    float ratio;
};

// The static curve: target gain reduction in dB (0 or negative) per sample.
void staticCurve (const ChunkArray& levelDb, const StyleChunk& style, const CurveSettings& curve, int numSamples,
                  ChunkArray& targetDb) noexcept;

struct BallisticsSettings
{
    float attackCoef;
    float fastAttackCoef;
    float releaseCoef;
    float slowReleaseCoef;
};

// The attack and release recursion of the gain-reduction envelope, from the
// target curve: writes the envelope per sample and updates envelopeDb, and
// raises deepest to the chunk's deepest finite reduction (a positive dB
// value). withTube may be false only when no sample of the chunk has a TUBE
// share.
struct EnvelopeJob
{
    const ChunkArray* targetDb;
    const StyleChunk* style;
    BallisticsSettings ballistics;
    bool withTube;
    int numSamples;
    float* envelopeDb;
    ChunkArray* envelopeOut;
    float* deepest;
};

// gain = 10^(0.05 x dB), in place.
void decibelsToGains (ChunkArray& values, int numSamples) noexcept;

// The coloration's settings per sample (see ColorationSettings).
struct ColorationChunk
{
    ChunkArray driveGain, normFet, normOpto, normTube, amount, fetWarm, optoWarm, tubeWarm;
    ChunkArray active; // 1 where the stage runs, 0 where colored = comp
};

// Settings for drive, warmth and impact per sample (while they ramp).
void colorationSettings (const ChunkArray& drive, const ChunkArray& warmth, const ChunkArray& impact,
                         int numSamples, ColorationChunk& out) noexcept;

// comp = band x gain x makeup, and the three shapers mixed by the style
// shares. A shaper whose share is 0 over the whole chunk is skipped.
void compressAndShape (const ChunkArray& band, const ChunkArray& gains, const ChunkArray& makeup,
                       const ColorationChunk& color, const StyleChunk& style, bool shape, int numSamples,
                       ChunkArray& comp, ChunkArray& shaped) noexcept;

// Recursive state of one channel's tone tilt and DC blocker.
struct ToneState
{
    float lowpass = 0.0f;
    float prevInput = 0.0f;
    float prevOutput = 0.0f;
};

// Tone tilt, DC blocker and the blend back towards comp, for one or two
// channels: colored per sample (comp where the stage is not active, which
// leaves the filter states alone).
struct ToneJob
{
    const ChunkArray* shaped;
    const ChunkArray* comp;
    const ColorationChunk* color;
    const ChunkArray* tone;
    float toneCoef;
    int numChannels;
    int numSamples;
    bool everySample; // the stage runs on every sample of the chunk
    ToneState* states;
    ChunkArray* colored;
};

// The recursions of the signal path: the band split, the envelope and the
// tone tilt with its DC blocker, each a chain from one sample to the next
// that keeps the processor waiting. Given jobs of different chunks (any of
// them may be null), they run side by side, sample by sample, so that the
// processor works on all three chains at once. A tone job whose chunk is not
// coloured on every sample runs on its own after the others.
void runRecursions (const SplitJob* split, const EnvelopeJob* envelope, const ToneJob* tone) noexcept;

// Per-sample settings of the output stage.
struct OutputChunk
{
    const ChunkArray* mix;
    const ChunkArray* delta;  // delta-audition crossfade
    const ChunkArray* bypass; // bypass crossfade
    bool addOuterBands;
};

// Dry/wet mix, outer bands, delta audition and bypass for one channel: writes
// out (may be the dry array) and, when deltaOut is not null, the coloration
// delta. Returns the larger of `peak` and the chunk's largest finite |out|.
float renderOutput (const ChunkArray& dry, const ChunkArray& band, const ChunkArray& low, const ChunkArray& high,
                    const ChunkArray& comp, const ChunkArray& colored, const OutputChunk& settings, int numSamples,
                    ChunkArray& out, ChunkArray* deltaOut, float peak) noexcept;
} // namespace signal_kernels
