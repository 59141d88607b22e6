/*
 * Checks the automatic makeup amount in two ways. estimateAutoGainDb is compared with
 * expectedEstimate, a double-precision restatement of the same curve. CompressorCore is driven
 * through setUpCore, applyBlockSettings and updateAutoGain to check when it re-estimates. The core
 * compares each setting against a snapshot taken at its last estimate, such as lastThresholdDb,
 * and re-estimates only once a setting has drifted past its tolerance. Switching auto gain off
 * zeroes the amount and its makeup share, and reset keeps the amount.
 */
#include "CoreDriver.h"

#include "processor/AutoGain.h"
#include "processor/CompressorCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace quillmarsh::testing;

namespace
{
// The estimate in double precision: the static curve averaged over -40..0 dB
// with a bell weight around -16 dB, then the ballistics corrections.
double expectedEstimate (double thr, double ratio, double knee, double style, double att, double rel)
{
    // style runs from 0 to 2 and blends neighbouring characters: 0.3 gives fet 0.7 and opto 0.3,
    // and 1.5 gives opto 0.5 and tube 0.5.
    const double fet = style <= 1.0 ? 1.0 - style : 0.0;
    const double opto = style <= 1.0 ? style : 2.0 - style;
    const double tube = style <= 1.0 ? 0.0 : style - 1.0;
    // The knee width depends on the character: FET at knee 3 gives 2.25 dB.
    const double width = (opto * 1.15 + fet * 0.75 + tube * 1.5) * knee;

    double weightSum = 0.0, reduction = 0.0;

    for (int level = -40; level <= 0; ++level)
    {
        // A bell peaking at -16 dB with an 8 dB spread: at -40 dB the weight is exp(-4.5), about
        // 0.011.
        const double u = (level + 16) / 8.0;
        const double w = std::exp (-0.5 * u * u);
        const double over = level - thr;
        // The reduction slope is 1/ratio - 1, so -0.75 at ratio 4. The tube share raises the
        // effective ratio by 0.25 for each dB of overshoot.
        const double slope = 1.0 / (std::max (over, 0.0) * tube * 0.25 + ratio) - 1.0;
        double gr = 0.0;

        if (width > 0.001)
        {
            // Above the knee the full slope applies. Inside it a quadratic runs from zero at the
            // lower edge and meets the straight line at the upper edge.
            if (level >= thr + width / 2)
                gr = over * slope;
            else if (level > thr - width / 2)
                gr = std::pow (over + width / 2, 2.0) * slope / (2.0 * width);
        }
        else if (level > thr)
        {
            gr = over * slope;
        }

        weightSum += w;
        reduction -= w * gr;
    }

    const double average = reduction / weightSum;
    // The attack and release times scale the average: 10 ms attack gives 1 - 10/28 × 0.22 ≈ 0.921,
    // and 100 ms release gives 100/220 × 0.15 + 0.85 ≈ 0.918.
    double result = (1.0 - att / (att + 18.0) * 0.22) * average * (rel / (rel + 120.0) * 0.15 + 0.85);

    // The opto share adds up to 1.2 dB more, but only when the average exceeds 1 dB.
    if (opto > 0.001 && average > 1.0)
        result += std::min (average * 0.08, 1.2) * opto;

    return std::clamp (result, 0.0, 36.0);
}

CoreSettings autoGainOn()
{
    CoreSettings s;
    s.autoGain = true;
    return s;
}
} // namespace

TEST (AutoGain, EstimateAveragesTheStaticCurve)
{
    // about: the expected amount rounded to the digits given, so within half a
    // unit of its last digit.
    struct Case { const char* name; float thr, ratio, knee, style, att, rel; double about, roundedTo; };

    // Threshold 0 with ratio 1 gives a zero slope, so nothing is reduced. A 1000 ms release lifts
    // the deep case past 36 dB, where the clamp holds it.
    const Case cases[] = {
        { "defaults, FET",                  -15.0f, 4.0f, 3.0f, 0.0f, 10.0f, 100.0f, 1.53, 0.005 },
        { "defaults, OPTO",                 -15.0f, 4.0f, 3.0f, 1.0f, 10.0f, 100.0f, 1.69, 0.005 },
        { "defaults, TUBE",                 -15.0f, 4.0f, 3.0f, 2.0f, 10.0f, 100.0f, 1.72, 0.005 },
        { "threshold 0, ratio 1",             0.0f, 1.0f, 3.0f, 0.0f, 10.0f, 100.0f, 0.0, 0.0 },
        { "deep, just under the clamp",     -60.0f, 20.0f, 0.0f, 0.0f, 0.1f, 10.0f, 35.7, 0.05 },
        { "deeper, clamped at 36",          -60.0f, 20.0f, 0.0f, 0.0f, 0.1f, 1000.0f, 36.0, 0.0 },
        { "OPTO/TUBE blend, soft knee",     -25.0f, 6.0f, 12.0f, 1.5f, 30.0f, 400.0f, NAN, 0.0 },
        { "FET/OPTO blend, slow",           -30.0f, 2.5f, 6.0f, 0.3f, 80.0f, 900.0f, NAN, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const float estimate = estimateAutoGainDb (c.thr, c.ratio, c.knee, c.style, c.att, c.rel);

        // The float result must agree with the double restatement within 0.0001 dB; the NAN cases
        // are checked only this way.
        EXPECT_NEAR (estimate, expectedEstimate (c.thr, c.ratio, c.knee, c.style, c.att, c.rel), 1.0e-4);

        if (! std::isnan (c.about))
        {
            EXPECT_NEAR (estimate, c.about, c.roundedTo);
        }
    }
}

TEST (AutoGain, ReEstimatesOnlyWhenASettingMovesPastItsTolerance)
{
    struct Case { const char* name; std::function<void (CoreSettings&, float)> move; float below, beyond; };

    // below and beyond bracket each tolerance; for threshold they are moves of 0.005 and 0.02 dB.
    const Case cases[] = {
        { "threshold", [] (CoreSettings& s, float d) { s.thresholdDb += d; }, 0.005f, 0.02f },
        { "ratio",     [] (CoreSettings& s, float d) { s.ratio += d; },       0.005f, 0.02f },
        { "knee",      [] (CoreSettings& s, float d) { s.kneeDb += d; },      0.005f, 0.02f },
        { "style",     [] (CoreSettings& s, float d) { s.style += d; },       0.004f, 0.006f },
        { "attack",    [] (CoreSettings& s, float d) { s.attackMs += d; },    0.04f,  0.06f },
        { "release",   [] (CoreSettings& s, float d) { s.releaseMs += d; },   0.4f,   0.6f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto settings = autoGainOn();
        settings.style = 0.5f;
        CompressorCore core;
        setUpCore (core, settings);

        const float first = core.autoGainDb.load();
        ASSERT_EQ (first, estimateAutoGainDb (-15.0f, 4.0f, 3.0f, 0.5f, 10.0f, 100.0f));

        // Poison the stored amount: only a new estimate would overwrite it.
        auto nudged = settings;
        c.move (nudged, c.below);
        core.autoGainDb.store (-1.0f);
        core.applyBlockSettings (nudged);
        EXPECT_EQ (core.autoGainDb.load(), -1.0f);

        // moved starts again from the original settings. The nudge did not re-estimate, so the
        // comparison is still against the first snapshot.
        auto moved = settings;
        c.move (moved, c.beyond);
        core.applyBlockSettings (moved);
        EXPECT_EQ (core.autoGainDb.load(), estimateAutoGainDb (moved.thresholdDb, moved.ratio, moved.kneeDb,
                                                               moved.style, moved.attackMs, moved.releaseMs));
    }
}

TEST (AutoGain, SmallStepsAddUpAgainstTheLastEstimate)
{
    auto settings = autoGainOn();
    CompressorCore core;
    setUpCore (core, settings);

    for (int step = 1; step <= 3; ++step)
    {
        // Each step of 0.004 dB is under the tolerance. After two steps the drift is 0.008 and the
        // snapshot stays at -15. After three it is 0.012, so the core re-estimates and takes the
        // new threshold.
        settings.thresholdDb -= 0.004f;
        core.thresholdDb = settings.thresholdDb;
        core.updateAutoGain();

        EXPECT_EQ (core.lastThresholdDb, step < 3 ? -15.0f : settings.thresholdDb) << "step " << step;
    }
}

TEST (AutoGain, SwitchingOffZeroesAndSwitchingOnEstimatesAfresh)
{
    auto settings = autoGainOn();
    settings.thresholdDb = -30.0f;
    CompressorCore core;
    setUpCore (core, settings);
    const float estimate = core.autoGainDb.load();
    ASSERT_GT (estimate, 3.0f);

    settings.autoGain = false;
    settings.thresholdDb = -40.0f;
    core.applyBlockSettings (settings);
    // Switching off zeroes the amount even though the threshold moved to -40.
    EXPECT_EQ (core.autoGainDb.load(), 0.0f);
    EXPECT_FALSE (core.lastAutoGainEnabled);
    EXPECT_EQ (core.lastThresholdDb, -30.0f); // the snapshot stays

    // The makeup target no longer carries the amount.
    EXPECT_FLOAT_EQ (core.makeupGain.getTargetValue(), 1.0f);

    settings.autoGain = true;
    settings.thresholdDb = -30.0f;
    core.applyBlockSettings (settings);
    // Back at -30 the amount equals the first estimate exactly, because the inputs are the same.
    EXPECT_EQ (core.autoGainDb.load(), estimate);
    EXPECT_TRUE (core.lastAutoGainEnabled);
    // The makeup target carries the amount converted from dB to gain, 10^(0.05 × estimate).
    EXPECT_FLOAT_EQ (core.makeupGain.getTargetValue(), std::pow (10.0f, 0.05f * estimate));
}

TEST (AutoGain, ResetKeepsTheAmountAndStartsTheMakeupWithIt)
{
    auto settings = autoGainOn();
    settings.makeupDb = 2.0f;
    CompressorCore core;
    setUpCore (core, settings);
    const float amount = core.autoGainDb.load();
    ASSERT_GT (amount, 1.0f);

    core.reset();

    // reset leaves both the amount and its threshold snapshot unchanged.
    EXPECT_EQ (core.autoGainDb.load(), amount);
    EXPECT_EQ (core.lastThresholdDb, -15.0f);
    EXPECT_FALSE (core.makeupGain.isSmoothing());
    // The makeup starts at its full value without smoothing: the auto amount plus the 2 dB makeup,
    // as a linear gain.
    EXPECT_NEAR (core.makeupGain.getCurrentValue(), std::pow (10.0, (amount + 2.0) / 20.0), 1.0e-5);
}
