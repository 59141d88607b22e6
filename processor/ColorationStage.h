#pragma once

#include "processor/SignalMath.h"
#include "processor/StyleWeights.h"

#include <cmath>

// Per-channel memory of the coloration's DC blocker.
struct DcBlockerState
{
    float prevInput = 0.0f;
    float prevOutput = 0.0f;
};

// What one sample's drive, warmth and impact make of the three shapers. It
// depends on those three smoothed settings alone, so while they hold still the
// core works it out once and reuses it.
struct ColorationSettings
{
    float driveGain = 1.0f;
    float normFet = 1.0f;
    float normOpto = 1.0f;
    float normTube = 1.0f;
    float amount = 0.0f;
    float fetWarm = 0.0f;
    float optoWarm = 0.0f;
    float tubeWarm = 0.0f;

    // Drive and impact both audible; the stage does nothing without them.
    bool driven = false;

    static ColorationSettings from (float drive, float warmth, float impact) noexcept
    {
        ColorationSettings s;
        s.driven = drive > 0.0005f && impact > 0.0005f;

        if (! s.driven)
            return s;

        s.driveGain = (impact * 0.65f + 0.35f) * (drive * 6.0f) + 1.0f;

        // Dividing by slightly less than the drive gain lets the small-signal
        // level still rise with drive, a little differently per style.
        s.normFet = 1.0f / std::pow (s.driveGain, 0.72f);
        s.normOpto = 1.0f / std::pow (s.driveGain, 0.70f);
        s.normTube = 1.0f / std::pow (s.driveGain, 0.75f);

        s.amount = clampTo (drive * 1.35f, 0.0f, 1.0f) * impact;
        s.fetWarm = warmth * 0.22f;
        s.optoWarm = warmth * 0.18f;
        s.tubeWarm = warmth * 0.2f + 0.12f;
        return s;
    }
};

namespace coloration
{
// A shaper whose style share is exactly 0 adds a signed zero to the mix. The
// shaper's output is finite and has the sign of its argument (tanh and atan
// keep the sign and the scale factors are positive), so the transcendental
// call can be skipped without changing a single bit. A NaN argument still
// takes the full path.
template <typename Shape>
inline float weightedShaper (float argument, float weight, Shape&& shape) noexcept
{
    if (weight != 0.0f || argument != argument)
        return shape (argument) * weight;

    return std::copysign (0.0f, argument) * weight;
}

// The three style shapers, mixed by the style weights. Each sample on its
// own: no state.
inline float shape (float comp, const ColorationSettings& s, const StyleWeights& weights) noexcept
{
    const float d = comp * s.driveGain;

    // FET: symmetric soft clip, warmth adds a second-order push.
    const float fetTerm = weightedShaper (1.25f * (std::abs (d) * d * 0.4f * s.fetWarm + d), weights.fet,
                                          [&] (float x) { return std::tanh (x) * 0.95f * s.normFet; });

    // OPTO: gentle arc-tangent curve on a hard-limited input.
    const float a = clampTo (d, -3.0f, 3.0f);
    const float optoTerm = weightedShaper (1.25f * (a - std::abs (a) * a * s.optoWarm - a * a * a * 0.05f), weights.opto,
                                           [&] (float x) { return std::atan (x) * 0.9f * s.normOpto; });

    // TUBE: the square term makes it asymmetric (even harmonics).
    const float b = clampTo (d, -3.5f, 3.5f);
    const float tubeTerm = weightedShaper (1.05f * (b - b * b * s.tubeWarm - b * b * b * 0.06f), weights.tube,
                                           [&] (float x) { return std::tanh (x) * 1.05f * s.normTube; });

    return tubeTerm + (optoTerm + fetTerm);
}

// Tone tilt, DC blocker and the blend back towards the compressed sample,
// for the shaped sample y of one channel. tone is -1 (dark) .. 1 (bright).
inline float finish (float shaped, float comp, float amount, float tone, float toneCoef,
                     float& toneLowpass, DcBlockerState& dcBlocker) noexcept
{
    float y = shaped;

    // Tilt around an 800 Hz one-pole split; the low-pass always runs so that
    // moving the tone control never starts it from stale state.
    const float lp = (1.0f - toneCoef) * y + toneCoef * toneLowpass;
    toneLowpass = lp;
    const float hp = y - lp;

    if (tone > 0.001f)
        y = (lp * 0.5f + hp * 1.6f) * tone + (1.0f - tone) * y;
    else if (tone < -0.001f)
        y = (lp * 1.45f + hp * 0.55f) * (-tone) + (1.0f + tone) * y;

    const float z = y - dcBlocker.prevInput + dcBlocker.prevOutput * 0.9995f;
    dcBlocker.prevInput = y;
    dcBlocker.prevOutput = z;

    return comp + (z - comp) * amount;
}
} // namespace coloration
