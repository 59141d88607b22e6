#include "processor/SignalKernels.h"

#include <algorithm>
#include <cmath>

// SSSE3 alone (without SSE4) is rare enough that the scalar path serves it.
#ifndef HWY_DISABLED_TARGETS
 #define HWY_DISABLED_TARGETS (HWY_SSSE3)
#endif

// Highway compiles everything between HWY_BEFORE_NAMESPACE and
// HWY_AFTER_NAMESPACE once per instruction set, by including this file again.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "processor/SignalKernels.cpp"
#include <hwy/foreach_target.h> // must come before highway.h
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

HWY_BEFORE_NAMESPACE();

namespace signal_kernels
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

using Tag = hn::ScalableTag<float>;
using Vec = hn::Vec<Tag>;

// Mask of the lanes from i on that still belong to the chunk.
template <class D>
HWY_INLINE auto lanesInChunk (D d, int i, int numSamples)
{
    return hn::FirstN (d, static_cast<size_t> (numSamples - i));
}

// The largest finite lane of v among the chunk's lanes, against peak.
template <class D, class V>
HWY_INLINE V finitePeak (D d, V peak, V v, int i, int numSamples)
{
    const auto keep = hn::And (hn::IsFinite (v), lanesInChunk (d, i, numSamples));
    return hn::Max (peak, hn::IfThenElseZero (keep, v));
}

template <class D>
HWY_INLINE float largestLane (D d, hn::Vec<D> v)
{
    return hn::GetLane (hn::MaxOfLanes (d, v));
}

bool anyNonZero (const ChunkArray& values, int numSamples)
{
    const Tag d;
    const int lanes = static_cast<int> (hn::Lanes (d));
    auto found = hn::Zero (d);

    for (int i = 0; i < numSamples; i += lanes)
    {
        const auto v = hn::LoadU (d, values.data() + i);
        found = hn::Or (found, hn::IfThenElseZero (hn::And (v != hn::Zero (d), lanesInChunk (d, i, numSamples)),
                                                    hn::Set (d, 1.0f)));
    }

    return largestLane (d, found) != 0.0f;
}

//==============================================================================
// Band split

#if HWY_TARGET == HWY_SCALAR

// One sample of one crossover channel, in the order of JUCE's filter.
void crossoverSample (LinkwitzRileySplitter& f, size_t c, float x, float& low, float& high)
{
    const float yH = (x - (f.r2 + f.g) * f.s1[c] - f.s2[c]) * f.h;
    const float yB = f.g * yH + f.s1[c];
    f.s1[c] = f.g * yH + yB;
    const float yL = f.g * yB + f.s2[c];
    f.s2[c] = f.g * yB + yL;

    const float yH2 = (yL - (f.r2 + f.g) * f.s3[c] - f.s4[c]) * f.h;
    const float yB2 = f.g * yH2 + f.s3[c];
    f.s3[c] = f.g * yH2 + yB2;
    const float yL2 = f.g * yB2 + f.s4[c];
    f.s4[c] = f.g * yB2 + yL2;

    low = yL2;
    high = yL - f.r2 * yB + yH - yL2;
}

// The three-band split, channel by channel and sample by sample.
void splitPlain (const SplitJob& job)
{
    for (int c = 0; c < job.numChannels; ++c)
    {
        const auto k = static_cast<size_t> (c);

        for (int i = 0; i < job.numSamples; ++i)
        {
            const float x = job.input[c][i];
            float below = 0.0f, rest = x, inside, above = 0.0f;

            if (job.lowSplitter != nullptr)
                crossoverSample (*job.lowSplitter, k, x, below, rest);

            inside = rest;

            if (job.highSplitter != nullptr)
                crossoverSample (*job.highSplitter, k, rest, inside, above);

            job.low[c][i] = below;
            job.band[c][i] = inside;
            job.high[c][i] = above;
        }
    }
}

#else

// Four crossover channels side by side in one 128-bit vector.
using Tag4 = hn::Full128<float>;
using Vec4 = hn::Vec<Tag4>;

struct Coefficients4
{
    Vec4 g, twoG, h, kh, r2;
};

struct State4
{
    Vec4 s1, s2, s3, s4;
};

Vec4 load4 (float a, float b, float c, float d)
{
    alignas (16) const float values[4] = { a, b, c, d };
    return hn::Load (Tag4(), values);
}

Coefficients4 coefficientsFor (const LinkwitzRileySplitter& a, const LinkwitzRileySplitter& b)
{
    // yH = (x - (R2 + g) s1 - s2) h is taken as x h - (R2 + g) h s1 - h s2,
    // and s1 = g yH + yB (with yB = g yH + s1) as s1 + 2 g yH, and likewise
    // s2: the same sections, with fewer steps between one sample's state and
    // the next.
    const Tag4 d;
    const auto ka = (a.r2 + a.g) * a.h, kb = (b.r2 + b.g) * b.h;
    return { load4 (a.g, a.g, b.g, b.g), hn::Add (load4 (a.g, a.g, b.g, b.g), load4 (a.g, a.g, b.g, b.g)),
             load4 (a.h, a.h, b.h, b.h), load4 (ka, ka, kb, kb), hn::Set (d, a.r2) };
}

State4 stateOf (const LinkwitzRileySplitter& a, const LinkwitzRileySplitter& b)
{
    return { load4 (a.s1[0], a.s1[1], b.s1[0], b.s1[1]), load4 (a.s2[0], a.s2[1], b.s2[0], b.s2[1]),
             load4 (a.s3[0], a.s3[1], b.s3[0], b.s3[1]), load4 (a.s4[0], a.s4[1], b.s4[0], b.s4[1]) };
}

void storeState (const State4& s, LinkwitzRileySplitter& a, LinkwitzRileySplitter* b)
{
    alignas (16) float v[4][4];
    hn::Store (s.s1, Tag4(), v[0]);
    hn::Store (s.s2, Tag4(), v[1]);
    hn::Store (s.s3, Tag4(), v[2]);
    hn::Store (s.s4, Tag4(), v[3]);

    for (size_t c = 0; c < 2; ++c)
    {
        a.s1[c] = v[0][c];
        a.s2[c] = v[1][c];
        a.s3[c] = v[2][c];
        a.s4[c] = v[3][c];

        if (b != nullptr)
        {
            b->s1[c] = v[0][c + 2];
            b->s2[c] = v[1][c + 2];
            b->s3[c] = v[2][c + 2];
            b->s4[c] = v[3][c + 2];
        }
    }
}

// One sample through both sections of four crossover channels: the low and
// the high output.
HWY_INLINE void crossoverStep (const Coefficients4& k, Vec4 x, State4& s, Vec4& low, Vec4& high)
{
    const auto yH = hn::NegMulAdd (k.h, s.s2, hn::NegMulAdd (k.kh, s.s1, hn::Mul (x, k.h)));
    const auto yB = hn::MulAdd (k.g, yH, s.s1);
    s.s1 = hn::MulAdd (k.twoG, yH, s.s1);
    const auto yL = hn::MulAdd (k.g, yB, s.s2);
    s.s2 = hn::MulAdd (k.twoG, yB, s.s2);

    const auto yH2 = hn::NegMulAdd (k.h, s.s4, hn::NegMulAdd (k.kh, s.s3, hn::Mul (yL, k.h)));
    const auto yB2 = hn::MulAdd (k.g, yH2, s.s3);
    s.s3 = hn::MulAdd (k.twoG, yH2, s.s3);
    const auto yL2 = hn::MulAdd (k.g, yB2, s.s4);
    s.s4 = hn::MulAdd (k.twoG, yB2, s.s4);

    low = yL2;
    high = hn::Sub (hn::Add (hn::NegMulAdd (k.r2, yB, yL), yH), yL2);
}

HWY_INLINE void maskedCrossoverStep (const Coefficients4& k, Vec4 x, State4& s, Vec4& low, Vec4& high,
                                     hn::Mask<Tag4> active)
{
    State4 next = s;
    crossoverStep (k, x, next, low, high);
    s.s1 = hn::IfThenElse (active, next.s1, s.s1);
    s.s2 = hn::IfThenElse (active, next.s2, s.s2);
    s.s3 = hn::IfThenElse (active, next.s3, s.s3);
    s.s4 = hn::IfThenElse (active, next.s4, s.s4);
}

// The chunk's two channels interleaved (a mono chunk's channel twice), so
// that one load gives a lane pair, and a zero pair after them for the lanes
// that read one sample ahead.
void interleaveSplitInput (const SplitJob& job)
{
    const Tag d;
    const int lanes = static_cast<int> (hn::Lanes (d));
    const auto& first = job.input[0];
    const auto& second = job.numChannels > 1 ? job.input[1] : job.input[0];
    float* pairs = job.scratch->input;

    for (int i = 0; i < job.numSamples; i += lanes)
        hn::StoreInterleaved2 (hn::LoadU (d, first.data() + i), hn::LoadU (d, second.data() + i), d, pairs + 2 * i);

    std::fill (pairs + 2 * job.numSamples, pairs + 2 * (job.numSamples + SplitScratch::lag) + 4, 0.0f);
}

// The bands of one crossover lane pair, from outputs stored four lanes per
// step, for steps from `first` on.
void takeLanePair (const float* outputs, int first, int lanePair, const SplitJob& job, ChunkArray* bands)
{
    const Tag d;
    const int lanes = static_cast<int> (hn::Lanes (d));

    for (int i = 0; i < job.numSamples; i += lanes)
    {
        Vec v[4];
        hn::LoadInterleaved4 (d, outputs + 4 * (first + i), v[0], v[1], v[2], v[3]);

        for (int c = 0; c < job.numChannels; ++c)
            hn::StoreU (v[2 * lanePair + c], d, bands[c].data() + i);
    }
}

void clearBand (const SplitJob& job, ChunkArray* band)
{
    for (int c = 0; c < job.numChannels; ++c)
        std::fill_n (band[c].data(), job.numSamples, 0.0f);
}

// A mono chunk runs the crossovers' second channel too, on a copy of the
// first: its state is kept here and put back afterwards.
class MonoStateKeeper
{
public:
    explicit MonoStateKeeper (const SplitJob& j) : job (j)
    {
        if (job.numChannels > 1)
            return;

        size_t k = 0;

        for (const auto* f : { job.lowSplitter, job.highSplitter })
        {
            if (f != nullptr)
                kept[k] = { f->s1[1], f->s2[1], f->s3[1], f->s4[1] };

            ++k;
        }
    }

    void restore() const
    {
        if (job.numChannels > 1)
            return;

        size_t k = 0;

        for (auto* f : { job.lowSplitter, job.highSplitter })
        {
            if (f != nullptr)
            {
                f->s1[1] = kept[k][0];
                f->s2[1] = kept[k][1];
                f->s3[1] = kept[k][2];
                f->s4[1] = kept[k][3];
            }

            ++k;
        }
    }

private:
    const SplitJob& job;
    std::array<std::array<float, 4>, 2> kept {};
};

// Both crossovers. Lanes: low crossover left and right, high crossover left
// and right. The high lanes run `lag` samples behind the low ones, on the
// rest the low lanes left there, so that one sample's chain through both
// crossovers never holds up the next sample's state update. The high lanes
// wait for their first input and the low lanes stop at the chunk's end; in a
// chunk shorter than the lag there is a gap where neither runs.
class SplitTwoStream
{
public:
    static constexpr int lag = SplitScratch::lag;

    explicit SplitTwoStream (const SplitJob& job)
        : k (coefficientsFor (*job.lowSplitter, *job.highSplitter)),
          s (stateOf (*job.lowSplitter, *job.highSplitter)),
          active (hn::FirstN (Tag4(), 2)),
          input (job.scratch->input),
          lowOut (job.scratch->lowOut),
          highOut (job.scratch->highOut),
          n (job.numSamples)
    {
    }

    // Steps left in the current phase (low lanes only, all lanes, high lanes
    // only); 0 when done.
    int beginRun() noexcept
    {
        const Tag4 d;
        const int lowOnlyEnd = std::min (lag, n);

        if (t < lowOnlyEnd)
        {
            active = hn::FirstN (d, 2);
            return lowOnlyEnd - t;
        }

        if (t < n)
        {
            active = hn::FirstN (d, 4);
            return n - t;
        }

        t = std::max (t, lag);
        active = hn::Not (hn::FirstN (d, 2));
        return n + lag - t;
    }

    HWY_INLINE void step() noexcept
    {
        // The input pair and the rest the low lanes left `lag` steps ago (the
        // lanes that are not running may take anything).
        const Tag4 d;
        const auto fresh = hn::LoadU (d, input + 2 * t);
        const auto rest = hn::LoadU (d, highOut + 4 * t);
        Vec4 low, high;
        maskedCrossoverStep (k, hn::ConcatLowerLower (d, rest, fresh), s, low, high, active);
        hn::StoreU (low, d, lowOut + 4 * t);
        hn::StoreU (high, d, highOut + 4 * (t + lag));
        ++t;
    }

    // Stores the state and hands out the three bands.
    void finish (const SplitJob& job) const
    {
        storeState (s, *job.lowSplitter, job.highSplitter);
        takeLanePair (lowOut, 0, 0, job, job.low);
        takeLanePair (lowOut, lag, 1, job, job.band);
        takeLanePair (highOut, 2 * lag, 1, job, job.high);
    }

private:
    Coefficients4 k;
    State4 s;
    hn::Mask<Tag4> active;
    const float* input;
    float* lowOut;
    float* highOut;
    int n;
    int t = 0;
};

// One crossover: its two channels in the first two lanes (the other two
// follow along on the next sample and are thrown away).
class SplitOneStream
{
public:
    explicit SplitOneStream (const SplitJob& job)
        : filter (job.lowSplitter != nullptr ? job.lowSplitter : job.highSplitter),
          k (coefficientsFor (*filter, *filter)),
          s (stateOf (*filter, *filter)),
          input (job.scratch->input),
          lowOut (job.scratch->lowOut),
          highOut (job.scratch->highOut),
          n (job.numSamples)
    {
    }

    int beginRun() const noexcept { return n - t; }

    HWY_INLINE void step() noexcept
    {
        const Tag4 d;
        Vec4 low, high;
        crossoverStep (k, hn::LoadU (d, input + 2 * t), s, low, high);
        hn::StoreU (low, d, lowOut + 4 * t);
        hn::StoreU (high, d, highOut + 4 * t);
        ++t;
    }

    void finish (const SplitJob& job) const
    {
        storeState (s, *filter, nullptr);

        if (job.lowSplitter != nullptr)
        {
            takeLanePair (lowOut, 0, 0, job, job.low);
            takeLanePair (highOut, 0, 0, job, job.band);
            clearBand (job, job.high);
        }
        else
        {
            clearBand (job, job.low);
            takeLanePair (lowOut, 0, 0, job, job.band);
            takeLanePair (highOut, 0, 0, job, job.high);
        }
    }

private:
    LinkwitzRileySplitter* filter;
    Coefficients4 k;
    State4 s;
    const float* input;
    float* lowOut;
    float* highOut;
    int n;
    int t = 0;
};

#endif

//==============================================================================
// Detector and static curve

float DetectLevels (const ChunkArray* band, int numChannels, int numSamples, ChunkArray& levelDb)
{
    const Tag d;
    const int lanes = static_cast<int> (hn::Lanes (d));
    const auto floor = hn::Set (d, 0.00001f);
    auto peak = hn::Zero (d);

    for (int i = 0; i < numSamples; i += lanes)
    {
        // The running maximum of the plain loop, which passes over NaN.
        auto m = hn::Zero (d);

        for (int c = 0; c < numChannels; ++c)
        {
            const auto a = hn::Abs (hn::LoadU (d, band[c].data() + i));
            m = hn::IfThenElse (m < a, a, m);
        }

        peak = finitePeak (d, peak, m, i, numSamples);
        const auto db = hn::Mul (hn::Set (d, 20.0f), hn::Log10 (d, hn::Max (m, floor)));
        hn::StoreU (hn::IfThenElse (m > floor, db, hn::Set (d, -100.0f)), d, levelDb.data() + i);
    }

    return largestLane (d, peak);
}

void StaticCurve (const ChunkArray& levelDb, const StyleChunk& style, const CurveSettings& curve, int numSamples,
                  ChunkArray& targetDb)
{
    const Tag d;
    const int lanes = static_cast<int> (hn::Lanes (d));
    const auto threshold = hn::Set (d, curve.thresholdDb);
    const auto knee = hn::Set (d, curve.kneeDb);
    const auto ratio = hn::Set (d, curve.ratio);
    const auto zero = hn::Zero (d), one = hn::Set (d, 1.0f), half = hn::Set (d, 0.5f);

    for (int i = 0; i < numSamples; i += lanes)
    {
        const auto level = hn::LoadU (d, levelDb.data() + i);
        const auto fet = hn::LoadU (d, style.fet.data() + i);
        const auto opto = hn::LoadU (d, style.opto.data() + i);
        const auto tube = hn::LoadU (d, style.tube.data() + i);

        // OPTO softens the knee and TUBE most; TUBE also raises the ratio by
        // 0.25 for every dB of overshoot.
        const auto kneeWidth = hn::Mul (hn::MulAdd (tube, hn::Set (d, 1.5f),
                                                    hn::MulAdd (opto, hn::Set (d, 1.15f),
                                                                hn::Mul (fet, hn::Set (d, 0.75f)))),
                                        knee);
        const auto over = hn::Sub (level, threshold);
        const auto slope = hn::Sub (hn::Div (one, hn::MulAdd (hn::Mul (hn::Max (over, zero), tube),
                                                              hn::Set (d, 0.25f), ratio)),
                                    one);
        const auto full = hn::Mul (over, slope);

        const auto halfWidth = hn::Mul (kneeWidth, half);
        const auto intoKnee = hn::Add (over, halfWidth);
        const auto inKnee = hn::Div (hn::Mul (hn::Mul (intoKnee, intoKnee), slope), hn::Add (kneeWidth, kneeWidth));
        const auto soft = hn::IfThenElse (level <= hn::Sub (threshold, halfWidth), zero,
                                          hn::IfThenElse (level >= hn::Add (threshold, halfWidth), full, inKnee));
        const auto hard = hn::IfThenElseZero (level > threshold, full);

        hn::StoreU (hn::IfThenElse (kneeWidth > hn::Set (d, 0.001f), soft, hard), d, targetDb.data() + i);
    }
}

//==============================================================================
// Ballistics

// Everything of the envelope's recursion that does not depend on the
// envelope itself, worked out for the whole chunk: the attack coefficient,
// the OPTO release coefficient with and without the slow blend (times the
// share left by TUBE), the TUBE share, the envelope level below which the
// slow blend is off, and the (1 - coefficient) x target parts of the updates.
struct alignas (64) EnvelopePrepared
{
    ChunkArray attack, releaseFast, releaseSlow, tubeShare, optoEdge;
    ChunkArray attackPull, fastPull, slowPull;
};

void prepareEnvelope (const EnvelopeJob& job, EnvelopePrepared& p)
{
    // A release coefficient sits just below 1, so that one unit in its last
    // place changes 1 - coefficient, the speed of the release, by parts in
    // ten thousand: every coefficient is rounded exactly as the plain loop
    // rounds it (no fused multiply-adds here), and so is the envelope's own
    // update. Only the target curve may differ in its last bits.
    const Tag d;
    const int lanes = static_cast<int> (hn::Lanes (d));
    const auto& b = job.ballistics;
    const auto& style = *job.style;
    const auto one = hn::Set (d, 1.0f), zero = hn::Zero (d), ceiling = hn::Set (d, 0.99999f);
    const auto attack = hn::Set (d, b.attackCoef), fastAttack = hn::Set (d, b.fastAttackCoef);
    const auto release = hn::Set (d, b.releaseCoef);
    const auto slowBlend = hn::Set (d, b.slowReleaseCoef * 0.6f + b.releaseCoef * 0.4f);
    const auto shareFloor = hn::Set (d, 0.001f);

    for (int i = 0; i < job.numSamples; i += lanes)
    {
        const auto fet = hn::LoadU (d, style.fet.data() + i);
        const auto opto = hn::LoadU (d, style.opto.data() + i);
        const auto tube = hn::LoadU (d, style.tube.data() + i);
        const auto target = hn::LoadU (d, job.targetDb->data() + i);

        // FET grabs faster than the set attack time.
        const auto attackCoef = hn::Add (hn::Mul (hn::Sub (one, fet), attack), hn::Mul (fet, fastAttack));
        hn::StoreU (attackCoef, d, p.attack.data() + i);

        // The optical cell lets go slowly only at the very end of a release.
        const auto optoOn = opto > shareFloor;
        const auto optoRest = hn::Mul (hn::Sub (one, opto), release);
        auto fast = hn::IfThenElse (optoOn, hn::Add (optoRest, hn::Mul (release, opto)), release);
        auto slow = hn::IfThenElse (optoOn, hn::Add (optoRest, hn::Mul (slowBlend, opto)), release);

        // Deep reduction recovers more slowly under the TUBE share; its
        // depth-dependent part follows in the recursion.
        const auto tubeOn = tube > shareFloor;
        const auto otherShare = hn::Sub (one, tube);
        fast = hn::IfThenElse (tubeOn, hn::Mul (otherShare, fast), fast);
        slow = hn::IfThenElse (tubeOn, hn::Mul (otherShare, slow), slow);

        if (! job.withTube)
        {
            fast = hn::Min (hn::Max (fast, zero), ceiling);
            slow = hn::Min (hn::Max (slow, zero), ceiling);
        }

        hn::StoreU (fast, d, p.releaseFast.data() + i);
        hn::StoreU (slow, d, p.releaseSlow.data() + i);
        hn::StoreU (hn::Mul (hn::Sub (one, attackCoef), target), d, p.attackPull.data() + i);
        hn::StoreU (hn::Mul (hn::Sub (one, fast), target), d, p.fastPull.data() + i);
        hn::StoreU (hn::Mul (hn::Sub (one, slow), target), d, p.slowPull.data() + i);
        hn::StoreU (hn::IfThenElseZero (tubeOn, tube), d, p.tubeShare.data() + i);

        // e / (target - 0.001) > 0.5 holds when e < (target - 0.001) / 2, as
        // target - 0.001 is negative.
        hn::StoreU (hn::Mul (hn::Sub (target, shareFloor), hn::Set (d, 0.5f)), d, p.optoEdge.data() + i);
    }
}

// The recursion itself, one sample a step; the attack and the release
// update are both worked out and one is picked, as the choice between them
// on real signals is unpredictable.
template <bool withTube>
class EnvelopeStream
{
public:
    using D1 = hn::CappedTag<float, 1>;
    using Vec1 = hn::Vec<D1>;

    EnvelopeStream (const EnvelopeJob& job, const EnvelopePrepared& prepared)
        : p (&prepared),
          target (job.targetDb->data()),
          out (job.envelopeOut->data()),
          n (job.numSamples),
          e (hn::Set (D1(), *job.envelopeDb)),
          release (hn::Set (D1(), job.ballistics.releaseCoef))
    {
    }

    int beginRun() const noexcept { return n - i; }

    HWY_INLINE void step() noexcept
    {
        const D1 d1;
        const auto t = hn::LoadU (d1, target + i);
        const auto attacked = hn::Add (hn::LoadU (d1, p->attackPull.data() + i),
                                       hn::Mul (hn::LoadU (d1, p->attack.data() + i), e));
        Vec1 released;

        if constexpr (withTube)
        {
            // Under the TUBE share a reduction deeper than a fraction of a dB
            // drives the release coefficient into its ceiling, and there it
            // stays while the reduction lasts. The update with the ceiling
            // (its pull worked out from the target alone) is taken on a
            // branch that the processor predicts, so the next sample need not
            // wait for the long chain from the envelope to its coefficient;
            // that chain only decides the branch, and where it ends below the
            // ceiling the update is made from it as before. Both give the
            // same bits as the plain loop.
            const auto zero = hn::Zero (d1), one = hn::Set (d1, 1.0f), ceiling = hn::Set (d1, 0.99999f);
            const auto depth = hn::Min (hn::Max (hn::Mul (e, hn::Set (d1, -1.0f / 18.0f)), zero), one);
            const auto opto = hn::IfThenElse (e < hn::LoadU (d1, p->optoEdge.data() + i),
                                              hn::LoadU (d1, p->releaseFast.data() + i),
                                              hn::LoadU (d1, p->releaseSlow.data() + i));
            const auto tube = hn::Mul (hn::Mul (hn::Add (one, hn::Mul (hn::Set (d1, 0.02f), depth)), release),
                                       hn::LoadU (d1, p->tubeShare.data() + i));
            const auto letGoUnclamped = hn::Add (tube, opto);

            if (HWY_LIKELY (hn::AllTrue (d1, letGoUnclamped >= ceiling)))
            {
                released = hn::Add (hn::Mul (hn::Sub (one, ceiling), t), hn::Mul (ceiling, e));
            }
            else
            {
                const auto letGo = hn::Min (hn::Max (letGoUnclamped, zero), ceiling);
                released = hn::Add (hn::Mul (hn::Sub (one, letGo), t), hn::Mul (letGo, e));
            }
        }
        else
        {
            // No coefficient depends on the envelope but through the choice
            // between fast and slow, so both updates are worked out (their
            // (1 - coefficient) x target parts ahead of time) and one is
            // picked: the chain from one sample to the next is a multiply,
            // an add and two picks.
            const auto fast = hn::Add (hn::LoadU (d1, p->fastPull.data() + i),
                                       hn::Mul (hn::LoadU (d1, p->releaseFast.data() + i), e));
            const auto slow = hn::Add (hn::LoadU (d1, p->slowPull.data() + i),
                                       hn::Mul (hn::LoadU (d1, p->releaseSlow.data() + i), e));
            released = hn::IfThenElse (e < hn::LoadU (d1, p->optoEdge.data() + i), fast, slow);
        }

        e = hn::IfThenElse (e > t, attacked, released);
        hn::StoreU (e, d1, out + i);
        ++i;
    }

    float envelope() const noexcept { return hn::GetLane (e); }

private:
    const EnvelopePrepared* p;
    const float* target;
    float* out;
    int n;
    int i = 0;
    Vec1 e;
    Vec1 release;
};

void finishEnvelope (const EnvelopeJob& job, float envelope)
{
    *job.envelopeDb = envelope;

    const Tag d;
    const int lanes = static_cast<int> (hn::Lanes (d));
    auto peak = hn::Set (d, *job.deepest);

    for (int i = 0; i < job.numSamples; i += lanes)
        peak = finitePeak (d, peak, hn::Neg (hn::LoadU (d, job.envelopeOut->data() + i)), i, job.numSamples);

    *job.deepest = largestLane (d, peak);
}

void DecibelsToGains (ChunkArray& values, int numSamples)
{
    const Tag d;
    const int lanes = static_cast<int> (hn::Lanes (d));
    // 10^(0.05 x) = e^(0.05 ln 10 x)
    const auto scale = hn::Set (d, 0.115129254649702284f);

    for (int i = 0; i < numSamples; i += lanes)
        hn::StoreU (hn::Exp (d, hn::Mul (hn::LoadU (d, values.data() + i), scale)), d, values.data() + i);
}

//==============================================================================
// Coloration

void ColorationSettingsFor (const ChunkArray& drive, const ChunkArray& warmth, const ChunkArray& impact,
                            int numSamples, ColorationChunk& out)
{
    const Tag d;
    const int lanes = static_cast<int> (hn::Lanes (d));
    const auto one = hn::Set (d, 1.0f), zero = hn::Zero (d), audible = hn::Set (d, 0.0005f);

    for (int i = 0; i < numSamples; i += lanes)
    {
        const auto dr = hn::LoadU (d, drive.data() + i);
        const auto wa = hn::LoadU (d, warmth.data() + i);
        const auto im = hn::LoadU (d, impact.data() + i);
        const auto driven = hn::And (dr > audible, im > audible);

        const auto driveGain = hn::MulAdd (hn::MulAdd (im, hn::Set (d, 0.65f), hn::Set (d, 0.35f)),
                                           hn::Mul (dr, hn::Set (d, 6.0f)), one);
        // 1 / driveGain^p = e^(-p ln driveGain); driveGain is at least 1.
        const auto logGain = hn::Log (d, driveGain);
        const auto norm = [&] (float power) { return hn::Exp (d, hn::Mul (logGain, hn::Set (d, -power))); };

        hn::StoreU (hn::IfThenElse (driven, driveGain, one), d, out.driveGain.data() + i);
        hn::StoreU (hn::IfThenElse (driven, norm (0.72f), one), d, out.normFet.data() + i);
        hn::StoreU (hn::IfThenElse (driven, norm (0.70f), one), d, out.normOpto.data() + i);
        hn::StoreU (hn::IfThenElse (driven, norm (0.75f), one), d, out.normTube.data() + i);
        hn::StoreU (hn::IfThenElseZero (driven, hn::Mul (hn::Min (hn::Max (hn::Mul (dr, hn::Set (d, 1.35f)), zero), one),
                                                         im)),
                    d, out.amount.data() + i);
        hn::StoreU (hn::IfThenElseZero (driven, hn::Mul (wa, hn::Set (d, 0.22f))), d, out.fetWarm.data() + i);
        hn::StoreU (hn::IfThenElseZero (driven, hn::Mul (wa, hn::Set (d, 0.18f))), d, out.optoWarm.data() + i);
        hn::StoreU (hn::IfThenElseZero (driven, hn::MulAdd (wa, hn::Set (d, 0.2f), hn::Set (d, 0.12f))), d,
                    out.tubeWarm.data() + i);
        hn::StoreU (hn::IfThenElseZero (driven, one), d, out.active.data() + i);
    }
}

void CompressAndShape (const ChunkArray& band, const ChunkArray& gains, const ChunkArray& makeup,
                       const ColorationChunk& color, const StyleChunk& style, bool shape, int numSamples,
                       ChunkArray& comp, ChunkArray& shaped)
{
    const Tag d;
    const int lanes = static_cast<int> (hn::Lanes (d));

    for (int i = 0; i < numSamples; i += lanes)
        hn::StoreU (hn::Mul (hn::Mul (hn::LoadU (d, band.data() + i), hn::LoadU (d, gains.data() + i)),
                             hn::LoadU (d, makeup.data() + i)),
                    d, comp.data() + i);

    if (! shape)
        return;

    const bool withFet = anyNonZero (style.fet, numSamples);
    const bool withOpto = anyNonZero (style.opto, numSamples);
    const bool withTube = anyNonZero (style.tube, numSamples);

    for (int i = 0; i < numSamples; i += lanes)
    {
        const auto x = hn::Mul (hn::LoadU (d, comp.data() + i), hn::LoadU (d, color.driveGain.data() + i));
        auto y = hn::Zero (d);

        if (withFet)
        {
            // FET: symmetric soft clip; warmth adds a second-order push.
            const auto push = hn::Mul (hn::Mul (hn::Mul (hn::Abs (x), x), hn::Set (d, 0.4f)),
                                       hn::LoadU (d, color.fetWarm.data() + i));
            const auto f = hn::Mul (hn::Mul (hn::Tanh (d, hn::Mul (hn::Set (d, 1.25f), hn::Add (push, x))),
                                             hn::Set (d, 0.95f)),
                                    hn::LoadU (d, color.normFet.data() + i));
            y = hn::Mul (f, hn::LoadU (d, style.fet.data() + i));
        }

        if (withOpto)
        {
            // OPTO: gentle arc tangent on a hard-limited input.
            const auto a = hn::Min (hn::Max (x, hn::Set (d, -3.0f)), hn::Set (d, 3.0f));
            const auto cube = hn::Mul (hn::Mul (hn::Mul (a, a), a), hn::Set (d, 0.05f));
            const auto square = hn::Mul (hn::Mul (hn::Abs (a), a), hn::LoadU (d, color.optoWarm.data() + i));
            const auto o = hn::Mul (hn::Mul (hn::Atan (d, hn::Mul (hn::Set (d, 1.25f), hn::Sub (hn::Sub (a, square), cube))),
                                             hn::Set (d, 0.9f)),
                                    hn::LoadU (d, color.normOpto.data() + i));
            y = hn::MulAdd (o, hn::LoadU (d, style.opto.data() + i), y);
        }

        if (withTube)
        {
            // TUBE: the square term makes it asymmetric (even harmonics).
            const auto b = hn::Min (hn::Max (x, hn::Set (d, -3.5f)), hn::Set (d, 3.5f));
            const auto b2 = hn::Mul (b, b);
            const auto inner = hn::Sub (hn::Sub (b, hn::Mul (b2, hn::LoadU (d, color.tubeWarm.data() + i))),
                                        hn::Mul (hn::Mul (b2, b), hn::Set (d, 0.06f)));
            const auto t = hn::Mul (hn::Mul (hn::Tanh (d, hn::Mul (hn::Set (d, 1.05f), inner)), hn::Set (d, 1.05f)),
                                    hn::LoadU (d, color.normTube.data() + i));
            y = hn::MulAdd (t, hn::LoadU (d, style.tube.data() + i), y);
        }

        hn::StoreU (y, d, shaped.data() + i);
    }
}

// The tone tilt, DC blocker and blend sample by sample, for chunks where the
// stage does not run on every sample: plain per-sample recursions in the
// plain loop's order of operations (this file is compiled without
// contraction into fused multiply-adds), both channels in one pass so that
// their chains overlap; the branches follow settings that change slowly.
void finishColorationPerSample (const ToneJob& job)
{
    const float toneCoef = job.toneCoef;
    const float a = 1.0f - toneCoef;
    const auto& color = *job.color;

    for (int i = 0; i < job.numSamples; ++i)
    {
        if (color.active[i] == 0.0f)
        {
            for (int c = 0; c < job.numChannels; ++c)
                job.colored[c][i] = job.comp[c][i];

            continue;
        }

        const float tn = (*job.tone)[i];
        const float amount = color.amount[i];

        for (int c = 0; c < job.numChannels; ++c)
        {
            auto& s = job.states[c];
            float y = job.shaped[c][i];

            // Tilt around an 800 Hz one-pole split; the low-pass always runs.
            const float lp = a * y + toneCoef * s.lowpass;
            s.lowpass = lp;
            const float hp = y - lp;

            if (tn > 0.001f)
                y = (lp * 0.5f + hp * 1.6f) * tn + (1.0f - tn) * y;
            else if (tn < -0.001f)
                y = (lp * 1.45f + hp * 0.55f) * (-tn) + (1.0f + tn) * y;

            const float z = y - s.prevInput + s.prevOutput * 0.9995f;
            s.prevInput = y;
            s.prevOutput = z;

            const float comp = job.comp[c][i];
            job.colored[c][i] = comp + (z - comp) * amount;
        }
    }
}

#if HWY_TARGET != HWY_SCALAR

// When the stage runs on every sample of the chunk (and the processor's
// vectors have two lanes at least): both channels side by side as the two
// lanes of one vector, the low-pass, the tilt and the DC blocker of a sample
// in one step, so that the two recursions (low-pass and DC blocker) overlap;
// the same operations in the same order as the per-sample path above. The
// shaped samples come in pairs (a mono chunk runs the second lane on a copy
// of the first and keeps nothing of it), and the DC blocker's output goes
// back in their place.
void interleaveShaped (const ToneJob& job, float* pairs)
{
    const Tag d;
    const int lanes = static_cast<int> (hn::Lanes (d));
    const auto& first = job.shaped[0];
    const auto& second = job.numChannels > 1 ? job.shaped[1] : job.shaped[0];

    for (int i = 0; i < job.numSamples; i += lanes)
        hn::StoreInterleaved2 (hn::LoadU (d, first.data() + i), hn::LoadU (d, second.data() + i), d, pairs + 2 * i);
}

// The tilt's weights per sample, as the per-sample path picks them: where
// the tone is bright, (lp x 0.5 + hp x 1.6) x tn + (1 - tn) x y; where it is
// dark, (lp x 1.45 + hp x 0.55) x (-tn) + (1 + tn) x y; elsewhere y as it is
// (`keep`).
struct alignas (64) TiltWeights
{
    ChunkArray low, high, tilt, rest, keep;
};

// Works out the tilt's weights; false when no sample of the chunk is tilted.
bool prepareTilt (const ToneJob& job, TiltWeights& w)
{
    const Tag d;
    const int lanes = static_cast<int> (hn::Lanes (d));
    const auto one = hn::Set (d, 1.0f), bright = hn::Set (d, 0.001f), dark = hn::Set (d, -0.001f);
    auto tilted = hn::Zero (d);

    // Mostly the tone stands at 0 over the whole chunk.
    for (int i = 0; i < job.numSamples; i += lanes)
    {
        const auto tn = hn::LoadU (d, job.tone->data() + i);
        const auto tilts = hn::And (hn::Or (tn > bright, tn < dark), lanesInChunk (d, i, job.numSamples));
        tilted = hn::Or (tilted, hn::IfThenElseZero (tilts, one));
    }

    if (largestLane (d, tilted) == 0.0f)
        return false;

    for (int i = 0; i < job.numSamples; i += lanes)
    {
        const auto tn = hn::LoadU (d, job.tone->data() + i);
        const auto isBright = tn > bright;
        const auto keep = hn::Not (hn::Or (isBright, tn < dark));
        hn::StoreU (hn::IfThenElse (isBright, hn::Set (d, 0.5f), hn::Set (d, 1.45f)), d, w.low.data() + i);
        hn::StoreU (hn::IfThenElse (isBright, hn::Set (d, 1.6f), hn::Set (d, 0.55f)), d, w.high.data() + i);
        hn::StoreU (hn::IfThenElse (isBright, tn, hn::Neg (tn)), d, w.tilt.data() + i);
        hn::StoreU (hn::IfThenElse (isBright, hn::Sub (one, tn), hn::Add (one, tn)), d, w.rest.data() + i);
        hn::StoreU (hn::IfThenElseZero (keep, one), d, w.keep.data() + i);
    }

    return true;
}

template <bool withTilt>
class ToneStream
{
public:
    using D2 = hn::CappedTag<float, 2>;
    using Vec2 = hn::Vec<D2>;

    ToneStream (const ToneJob& job, float* samplePairs, const TiltWeights& tiltWeights)
        : pairs (samplePairs),
          w (&tiltWeights),
          n (job.numSamples),
          a (hn::Set (D2(), 1.0f - job.toneCoef)),
          pole (hn::Set (D2(), job.toneCoef))
    {
        const auto& other = job.states[job.numChannels > 1 ? 1 : 0];
        lowpass = pair (job.states[0].lowpass, other.lowpass);
        previousIn = pair (job.states[0].prevInput, other.prevInput);
        previousOut = pair (job.states[0].prevOutput, other.prevOutput);
    }

    int beginRun() const noexcept { return n - i; }

    HWY_INLINE void step() noexcept
    {
        const D2 d2;
        const auto y = hn::LoadU (d2, pairs + 2 * i);

        // Tilt around an 800 Hz one-pole split; the low-pass always runs.
        lowpass = hn::Add (hn::Mul (a, y), hn::Mul (pole, lowpass));
        auto tilted = y;

        if constexpr (withTilt)
        {
            const auto hp = hn::Sub (y, lowpass);
            const auto weighted = hn::Add (hn::Mul (hn::Add (hn::Mul (lowpass, hn::Set (d2, w->low[i])),
                                                             hn::Mul (hp, hn::Set (d2, w->high[i]))),
                                                    hn::Set (d2, w->tilt[i])),
                                           hn::Mul (hn::Set (d2, w->rest[i]), y));
            tilted = hn::IfThenElse (hn::Set (d2, w->keep[i]) > hn::Zero (d2), y, weighted);
        }

        // DC blocker: z = y - previous y + previous z x 0.9995.
        previousOut = hn::Add (hn::Sub (tilted, previousIn), hn::Mul (previousOut, hn::Set (d2, 0.9995f)));
        previousIn = tilted;
        hn::StoreU (previousOut, d2, pairs + 2 * i);
        ++i;
    }

    void storeState (const ToneJob& job) const
    {
        alignas (16) float values[3][2];
        hn::StoreU (lowpass, D2(), values[0]);
        hn::StoreU (previousIn, D2(), values[1]);
        hn::StoreU (previousOut, D2(), values[2]);

        for (int c = 0; c < job.numChannels; ++c)
            job.states[c] = { values[0][c], values[1][c], values[2][c] };
    }

private:
    static Vec2 pair (float first, float second)
    {
        alignas (16) const float values[2] = { first, second };
        return hn::LoadU (D2(), values);
    }

    float* pairs;
    const TiltWeights* w;
    int n;
    int i = 0;
    Vec2 a, pole, lowpass, previousIn, previousOut;
};

// Blend back towards the compressed signal, from the DC blocker's output
// pairs.
void blendColored (const ToneJob& job, const float* pairs)
{
    const Tag d;
    const int lanes = static_cast<int> (hn::Lanes (d));

    for (int i = 0; i < job.numSamples; i += lanes)
    {
        Vec z[2];
        hn::LoadInterleaved2 (d, pairs + 2 * i, z[0], z[1]);
        const auto amount = hn::LoadU (d, job.color->amount.data() + i);

        for (int c = 0; c < job.numChannels; ++c)
        {
            const auto x = hn::LoadU (d, job.comp[c].data() + i);
            hn::StoreU (hn::Add (x, hn::Mul (hn::Sub (z[c], x), amount)), d, job.colored[c].data() + i);
        }
    }
}

#endif

//==============================================================================
// The recursions side by side
//
// Each recursion is a stream of steps, one sample a step. A stream object is
// small (its arrays live elsewhere) and the loop steps copies of its own, so
// that the states stay in registers.

// Stands for a recursion that has no chunk to work on.
struct NoStream
{
    int beginRun() const noexcept { return 0; }
    void step() noexcept {}
};

template <class... Streams>
HWY_INLINE void stepTogether (int count, Streams&... streams)
{
    for (int k = 0; k < count; ++k)
        (streams.step(), ...);
}

// Steps every stream that has steps left in its current run side by side,
// for as many steps as the shortest of those runs, until none has any left.
template <class A, class B, class C>
HWY_INLINE void runSideBySide (A& aIn, B& bIn, C& cIn)
{
    A a = aIn;
    B b = bIn;
    C c = cIn;

    for (;;)
    {
        const int na = a.beginRun(), nb = b.beginRun(), nc = c.beginRun();
        int count = 0;

        for (const int left : { na, nb, nc })
            if (left > 0 && (count == 0 || left < count))
                count = left;

        if (count == 0)
            break;

        if (na > 0 && nb > 0 && nc > 0)
            stepTogether (count, a, b, c);
        else if (na > 0 && nb > 0)
            stepTogether (count, a, b);
        else if (na > 0 && nc > 0)
            stepTogether (count, a, c);
        else if (nb > 0 && nc > 0)
            stepTogether (count, b, c);
        else if (na > 0)
            stepTogether (count, a);
        else if (nb > 0)
            stepTogether (count, b);
        else
            stepTogether (count, c);
    }

    aIn = a;
    bIn = b;
    cIn = c;
}

template <class Split, class Envelope>
void runWithTone (Split& split, Envelope& envelope, const ToneJob* job)
{
#if HWY_TARGET != HWY_SCALAR
    if (job != nullptr && job->everySample)
    {
        alignas (64) float pairs[2 * maxChunk];
        TiltWeights tiltWeights;
        interleaveShaped (*job, pairs);

        if (prepareTilt (*job, tiltWeights))
        {
            ToneStream<true> tone (*job, pairs, tiltWeights);
            runSideBySide (split, envelope, tone);
            tone.storeState (*job);
        }
        else
        {
            ToneStream<false> tone (*job, pairs, tiltWeights);
            runSideBySide (split, envelope, tone);
            tone.storeState (*job);
        }

        blendColored (*job, pairs);
        return;
    }
#endif

    NoStream none;
    runSideBySide (split, envelope, none);

    if (job != nullptr)
        finishColorationPerSample (*job);
}

template <class Split>
void runWithEnvelope (Split& split, const EnvelopeJob* job, const ToneJob* tone)
{
    if (job == nullptr)
    {
        NoStream none;
        runWithTone (split, none, tone);
        return;
    }

    EnvelopePrepared prepared;
    prepareEnvelope (*job, prepared);

    if (job->withTube)
    {
        EnvelopeStream<true> envelope (*job, prepared);
        runWithTone (split, envelope, tone);
        finishEnvelope (*job, envelope.envelope());
    }
    else
    {
        EnvelopeStream<false> envelope (*job, prepared);
        runWithTone (split, envelope, tone);
        finishEnvelope (*job, envelope.envelope());
    }
}

void RunRecursions (const SplitJob* split, const EnvelopeJob* envelope, const ToneJob* tone)
{
    NoStream none;

#if HWY_TARGET == HWY_SCALAR
    if (split != nullptr)
        splitPlain (*split);

    runWithEnvelope (none, envelope, tone);
#else
    if (split == nullptr)
    {
        runWithEnvelope (none, envelope, tone);
        return;
    }

    const MonoStateKeeper monoState (*split);
    interleaveSplitInput (*split);

    if (split->lowSplitter != nullptr && split->highSplitter != nullptr)
    {
        SplitTwoStream stream (*split);
        runWithEnvelope (stream, envelope, tone);
        stream.finish (*split);
    }
    else
    {
        SplitOneStream stream (*split);
        runWithEnvelope (stream, envelope, tone);
        stream.finish (*split);
    }

    monoState.restore();
#endif
}

//==============================================================================
// Output

float RenderOutput (const ChunkArray& dry, const ChunkArray& band, const ChunkArray& low, const ChunkArray& high,
                    const ChunkArray& comp, const ChunkArray& colored, const OutputChunk& settings, int numSamples,
                    ChunkArray& out, ChunkArray* deltaOut, float peak)
{
    const Tag d;
    const int lanes = static_cast<int> (hn::Lanes (d));
    const auto one = hn::Set (d, 1.0f), fadeFloor = hn::Set (d, 0.0001f), mixFloor = hn::Set (d, 0.01f);
    auto peaks = hn::Set (d, peak);

    for (int i = 0; i < numSamples; i += lanes)
    {
        const auto inBand = hn::LoadU (d, band.data() + i);
        const auto compressed = hn::LoadU (d, comp.data() + i);
        const auto col = hn::LoadU (d, colored.data() + i);
        const auto mix = hn::LoadU (d, settings.mix->data() + i);
        const auto deltaMix = hn::LoadU (d, settings.delta->data() + i);
        const auto bypass = hn::LoadU (d, settings.bypass->data() + i);
        const auto input = hn::LoadU (d, dry.data() + i);

        // The mix blends the band before compression with the coloured
        // compressed band; the outer bands pass at unity.
        auto wet = hn::MulAdd (hn::Sub (col, inBand), mix, inBand);

        if (settings.addOuterBands)
            wet = hn::Add (hn::Add (wet, hn::LoadU (d, low.data() + i)), hn::LoadU (d, high.data() + i));

        const auto difference = hn::Sub (col, compressed);
        const auto auditioned = hn::IfThenElse (mix > mixFloor, hn::Mul (difference, mix), difference);
        const auto bypassing = bypass > fadeFloor;
        const auto keep = hn::Sub (one, bypass);

        if (deltaOut != nullptr)
            hn::StoreU (hn::IfThenElse (bypassing, hn::Mul (keep, difference), difference), d, deltaOut->data() + i);

        auto result = hn::IfThenElse (deltaMix > fadeFloor,
                                      hn::MulAdd (auditioned, deltaMix, hn::Mul (hn::Sub (one, deltaMix), wet)), wet);
        result = hn::IfThenElse (bypassing, hn::MulAdd (keep, result, hn::Mul (input, bypass)), result);

        hn::StoreU (result, d, out.data() + i);
        peaks = finitePeak (d, peaks, hn::Abs (result), i, numSamples);
    }

    return largestLane (d, peaks);
}
} // namespace HWY_NAMESPACE
} // namespace signal_kernels

HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace signal_kernels
{
HWY_EXPORT (DetectLevels);
HWY_EXPORT (StaticCurve);
HWY_EXPORT (DecibelsToGains);
HWY_EXPORT (ColorationSettingsFor);
HWY_EXPORT (CompressAndShape);
HWY_EXPORT (RunRecursions);
HWY_EXPORT (RenderOutput);

void selectInstructionSet()
{
    auto& chosen = hwy::GetChosenTarget();

    if (! chosen.IsInitialized())
        chosen.Update (hwy::SupportedTargets());
}

const char* instructionSetName()
{
    selectInstructionSet();

    // The best of the processor's instruction sets that this file was
    // compiled for.
    const auto compiled = static_cast<int64_t> (HWY_TARGETS);
    const auto usable = hwy::SupportedTargets() & compiled;
    return hwy::TargetName (usable & -usable);
}

float detectLevels (const ChunkArray* band, int numChannels, int numSamples, ChunkArray& levelDb) noexcept
{
    return HWY_DYNAMIC_DISPATCH (DetectLevels) (band, numChannels, numSamples, levelDb);
}

void staticCurve (const ChunkArray& levelDb, const StyleChunk& style, const CurveSettings& curve, int numSamples,
                  ChunkArray& targetDb) noexcept
{
    HWY_DYNAMIC_DISPATCH (StaticCurve) (levelDb, style, curve, numSamples, targetDb);
}

void decibelsToGains (ChunkArray& values, int numSamples) noexcept
{
    HWY_DYNAMIC_DISPATCH (DecibelsToGains) (values, numSamples);
}

void colorationSettings (const ChunkArray& drive, const ChunkArray& warmth, const ChunkArray& impact,
                         int numSamples, ColorationChunk& out) noexcept
{
    HWY_DYNAMIC_DISPATCH (ColorationSettingsFor) (drive, warmth, impact, numSamples, out);
}

void compressAndShape (const ChunkArray& band, const ChunkArray& gains, const ChunkArray& makeup,
                       const ColorationChunk& color, const StyleChunk& style, bool shape, int numSamples,
                       ChunkArray& comp, ChunkArray& shaped) noexcept
{
    HWY_DYNAMIC_DISPATCH (CompressAndShape) (band, gains, makeup, color, style, shape, numSamples, comp, shaped);
}

void runRecursions (const SplitJob* split, const EnvelopeJob* envelope, const ToneJob* tone) noexcept
{
    HWY_DYNAMIC_DISPATCH (RunRecursions) (split, envelope, tone);
}

float renderOutput (const ChunkArray& dry, const ChunkArray& band, const ChunkArray& low, const ChunkArray& high,
                    const ChunkArray& comp, const ChunkArray& colored, const OutputChunk& settings, int numSamples,
                    ChunkArray& out, ChunkArray* deltaOut, float peak) noexcept
{
    return HWY_DYNAMIC_DISPATCH (RenderOutput) (dry, band, low, high, comp, colored, settings, numSamples, out,
                                                deltaOut, peak);
}
} // namespace signal_kernels

#endif
