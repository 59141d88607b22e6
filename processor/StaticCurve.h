#pragma once

#include "processor/StyleWeights.h"

#include <algorithm>

// The compressor's static curve, shared by the gain computer and the
// auto-gain estimate so that both always agree.

// OPTO softens the knee and TUBE softens it most; FET keeps it tight.
inline float kneeWidthFor (const StyleWeights& weights, float kneeDb) noexcept
{
    return (weights.opto * 1.15f + weights.fet * 0.75f + weights.tube * 1.5f) * kneeDb;
}

// Slope of the curve above the threshold (0 down to -1). The TUBE share
// raises the effective ratio by 0.25 for every dB of overshoot.
inline float curveSlope (float overDb, float ratio, float tube) noexcept
{
    return 1.0f / (std::max (overDb, 0.0f) * tube * 0.25f + ratio) - 1.0f;
}

// Target gain reduction in dB (0 or negative) for a detector level. slopeFor
// gives the slope for an overshoot; it is only asked above the knee's start.
template <typename SlopeFor>
inline float staticCurveDb (float levelDb, float thresholdDb, float kneeWidth, SlopeFor&& slopeFor) noexcept
{
    const float over = levelDb - thresholdDb;

    if (kneeWidth > 0.001f)
    {
        const float half = kneeWidth * 0.5f;

        if (levelDb <= thresholdDb - half)
            return 0.0f;

        if (levelDb >= thresholdDb + half)
            return over * slopeFor (over);

        const float intoKnee = over + half;
        return intoKnee * intoKnee * slopeFor (over) / (2.0f * kneeWidth);
    }

    return levelDb > thresholdDb ? over * slopeFor (over) : 0.0f;
}

inline float staticCurveDb (float levelDb, float thresholdDb, float ratio, float kneeWidth, float tube) noexcept
{
    return staticCurveDb (levelDb, thresholdDb, kneeWidth, [=] (float over) { return curveSlope (over, ratio, tube); });
}
