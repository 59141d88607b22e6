#pragma once

#include "processor/SignalMath.h"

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
