#include "processor/AutoGain.h"

#include "processor/SignalMath.h"
#include "processor/StaticCurve.h"
#include "processor/StyleWeights.h"

#include <algorithm>
#include <cmath>

float estimateAutoGainDb (float thresholdDb, float ratio, float kneeDb, float style, float attackMs, float releaseMs)
{
    const auto weights = styleWeightsFor (style);
    const float kneeWidth = kneeWidthFor (weights, kneeDb);

    float weightSum = 0.0f;
    float reduction = 0.0f;

    for (int level = -40; level <= 0; ++level)
    {
        const float levelDb = static_cast<float> (level);
        const float u = (levelDb + 16.0f) * 0.125f;
        const float weight = std::exp (-0.5f * (u * u));

        weightSum += weight;
        reduction -= weight * staticCurveDb (levelDb, thresholdDb, ratio, kneeWidth, weights.tube);
    }

    const float average = weightSum > 0.0f ? reduction / weightSum : 0.0f;

    // A slow attack lets transients through (less average reduction); a slow
    // release holds the reduction longer (more).
    float result = (1.0f - attackMs / (attackMs + 18.0f) * 0.22f) * average
                 * (releaseMs / (releaseMs + 120.0f) * 0.15f + 0.85f);

    // The optical cell's programme-dependent hold asks for a little more.
    if (weights.opto > 0.001f && average > 1.0f)
        result = std::min (average * 0.08f, 1.2f) * weights.opto + result;

    return clampTo (result, 0.0f, 36.0f);
}
