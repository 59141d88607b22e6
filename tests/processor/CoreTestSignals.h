#pragma once

// Test signals and block runners shared by the signal-path tests.

#include "CoreDriver.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <functional>

namespace quillmarsh::testing
{
constexpr double testSampleRate = 48000.0;

inline float dbToGain (double db) { return static_cast<float> (std::pow (10.0, db / 20.0)); }

// Alternates the sign every sample: the detector sees a constant level with
// no DC in the signal.
inline void fillSquare (juce::AudioBuffer<float>& buffer, int start, int length, float amplitude)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = start; i < start + length; ++i)
            buffer.setSample (ch, i, (i % 2 == 0) ? amplitude : -amplitude);
}

inline juce::AudioBuffer<float> whiteNoise (int channels, int samples, float amplitude, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));

    return buffer;
}

inline juce::AudioBuffer<float> sine (int channels, int samples, double frequency, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, amplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi
                                                                              * frequency * i / testSampleRate)));

    return buffer;
}

// Runs the whole buffer through the core in blocks, in place, the way the
// processor would; beforeBlock (given the block's start) may change settings.
inline void runInBlocks (CompressorCore& core, juce::AudioBuffer<float>& buffer, int blockSize,
                         const std::function<void (int)>& beforeBlock = {})
{
    juce::AudioBuffer<float> delta (buffer.getNumChannels(), blockSize);

    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const int length = std::min (blockSize, buffer.getNumSamples() - start);

        if (beforeBlock)
            beforeBlock (start);

        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        delta.setSize (buffer.getNumChannels(), length, false, false, true);
        delta.clear();
        core.process (block, &delta);
    }
}

inline double rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    double sum = 0.0;

    for (int i = start; i < start + length; ++i)
        sum += static_cast<double> (buffer.getSample (channel, i)) * buffer.getSample (channel, i);

    return std::sqrt (sum / length);
}
} // namespace quillmarsh::testing
