#pragma once

// Shares of the three circuit styles in a continuous style value: 0 is pure
// FET, 1 pure OPTO, 2 pure TUBE, and values in between blend the two
// neighbouring styles. The shares always add up to 1.
struct StyleWeights
{
    float fet = 1.0f;
    float opto = 0.0f;
    float tube = 0.0f;
};

inline StyleWeights styleWeightsFor (float style) noexcept
{
    if (style <= 1.0f)
        return { 1.0f - style, style, 0.0f };

    return { 0.0f, 2.0f - style, style - 1.0f };
}
