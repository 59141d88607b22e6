#pragma once

// Fills the processor's analysis feeds the way its audio thread does: stereo
// host blocks, each pushed whole into the ring, which stores the channel
// average and drops what does not fit.

#include "processor/AnalysisFifo.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>

namespace quillmarsh::testing
{
// A signal as a function of the sample's index in the stream.
using Signal = std::function<float (int)>;

inline Signal silence()
{
    return [] (int) { return 0.0f; };
}

// A sine of the given peak amplitude at a frequency in Hz.
inline Signal sine (double hz, double sampleRate, float amplitude = 1.0f)
{
    return [=] (int n)
    {
        return amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * n / sampleRate));
    };
}

// A sine exactly at the centre of a bin of a 2048-point transform.
inline Signal binCentreSine (double bin, float amplitude = 1.0f)
{
    return sine (bin, 2048.0, amplitude);
}

inline Signal sum (Signal a, Signal b)
{
    return [=] (int n) { return a (n) + b (n); };
}

// Pushes samples [start, start + count) of a signal as stereo blocks of up to
// blockLength samples, both channels carrying the signal (so the stored
// average is the signal itself). Returns the index after the last sample.
inline int pushSignal (AnalysisFifo& fifo, const Signal& signal, int count, int start = 0, int blockLength = 512)
{
    juce::AudioBuffer<float> block (2, blockLength);

    for (int done = 0; done < count;)
    {
        const auto length = std::min (blockLength, count - done);

        for (int i = 0; i < length; ++i)
        {
            const auto value = signal (start + done + i);
            block.setSample (0, i, value);
            block.setSample (1, i, value);
        }

        fifo.push (block, length);
        done += length;
    }

    return start + count;
}
} // namespace quillmarsh::testing
