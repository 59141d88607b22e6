/*
 * Holds one Linkwitz-Riley crossover's coefficients and two-channel state for an external kernel.
 * prepare stores the sample rate, recomputes the coefficients and clears the state.
 * setCutoffFrequency recomputes them against the stored rate, which is 44100 Hz until prepare is
 * called.
 */
#include "processor/LinkwitzRileySplitter.h"

#include <cmath>

void LinkwitzRileySplitter::prepare (const juce::dsp::ProcessSpec& spec)
{
    jassert (spec.sampleRate > 0.0);
    sampleRate = spec.sampleRate;
    update();
    reset();
}

void LinkwitzRileySplitter::setCutoffFrequency (float newCutoffHz)
{
    jassert (juce::isPositiveAndBelow (newCutoffHz, static_cast<float> (sampleRate * 0.5)));
    cutoffHz = newCutoffHz;
    update();
}

void LinkwitzRileySplitter::reset() noexcept
{
    s1 = {};
    s2 = {};
    s3 = {};
    s4 = {};
}

bool LinkwitzRileySplitter::hasFiniteState() const noexcept
{
    for (size_t c = 0; c < static_cast<size_t> (maxChannels); ++c)
        if (! (std::isfinite (s1[c]) && std::isfinite (s2[c]) && std::isfinite (s3[c]) && std::isfinite (s4[c])))
            return false;

    return true;
}

void LinkwitzRileySplitter::update() noexcept
{
    // The same mixed float/double arithmetic as JUCE's filter, so that the
    // coefficients agree to the bit.
    g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate));
    r2 = static_cast<float> (std::sqrt (2.0));
    // Example: 2000 Hz at 44100 Hz gives g = tan(0.1425) ≈ 0.1435, so h = 1 / (1 + 0.2029 +
    // 0.0206) ≈ 0.817.
    h = static_cast<float> (1.0 / (1.0 + r2 * g + g * g));
}
