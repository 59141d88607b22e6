#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

// One Linkwitz-Riley crossover (-24 dB/octave: two cascaded second-order
// TPT sections) for up to two channels, with the coefficients and the state
// layout of JUCE's dsp::LinkwitzRileyFilter. The recursion itself runs in
// signal_kernels::runRecursions, which steps both of the core's crossovers and
// both channels side by side; this class only holds what it needs.
class LinkwitzRileySplitter
{
public:
    static constexpr int maxChannels = 2;

    LinkwitzRileySplitter() { update(); }

    // Takes the sample rate (the block size and channel count are fixed by
    // the state layout) and clears the state.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Recomputes the coefficients for the prepared sample rate.
    void setCutoffFrequency (float newCutoffHz);
    float getCutoffFrequency() const noexcept { return cutoffHz; }

    void reset() noexcept;

    // False once a non-finite sample has reached the state: every later
    // output would be non-finite too.
    bool hasFiniteState() const noexcept;

    // Coefficients, computed exactly as JUCE's filter computes them.
    float g = 0.0f;
    float r2 = 0.0f;
    float h = 0.0f;

    // Per channel: s1 and s2 of the first section, s3 and s4 of the second.
    std::array<float, maxChannels> s1 {}, s2 {}, s3 {}, s4 {};

private:
    void update() noexcept;

    double sampleRate = 44100.0;
    float cutoffHz = 2000.0f;
};
