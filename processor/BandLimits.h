#pragma once

#include "processor/SignalMath.h"

// The band the compressor works on. The "bandLow" and "bandHigh" parameters are
// written independently (by the host, presets, the band buttons and the chart's
// markers), so they can cross: the signal path keeps the low limit at 20 Hz or
// above and the high limit at least 5 Hz above the low one. A low limit up to
// 22 Hz and a high limit from 19.8 kHz count as no limit at all.
//
// The window derives what it shows from the parameters by this same rule, so it
// shows the band the audio uses even while the host runs no audio.
struct BandLimits
{
    static constexpr float lowestHz = 20.0f;
    static constexpr float minimumWidthHz = 5.0f;
    static constexpr float lowOffUpToHz = 22.0f;
    static constexpr float highOffFromHz = 19800.0f;

    float lowHz = 20.0f;
    float highHz = 20000.0f;

    bool lowIsOn() const noexcept { return lowHz > lowOffUpToHz; }
    bool highIsOn() const noexcept { return highHz < highOffFromHz; }
    bool isActive() const noexcept { return lowIsOn() || highIsOn(); }
};

// The limits the signal path uses for the two parameters' plain values.
inline BandLimits effectiveBandLimits (float bandLowValue, float bandHighValue) noexcept
{
    const float low = atLeast (bandLowValue, BandLimits::lowestHz);
    return { low, atLeast (bandHighValue, low + BandLimits::minimumWidthHz) };
}
