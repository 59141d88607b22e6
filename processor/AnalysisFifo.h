#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

// Lock-free single-producer/single-consumer ring that carries a mono copy of an
// audio stream from the audio thread to the editor.
//
// Writer (audio thread): push(). Reader (message thread): works on the fields
// directly. It loads readIndex and writeIndex, copies whole blocks out of ring,
// and only then stores the advanced readIndex, which hands the slots back.
// Equal indices mean empty; one slot always stays free.
class AnalysisFifo
{
public:
    AnalysisFifo();

    // Stores the channel average of the first numSamples samples; what does not
    // fit is dropped (unread samples are never overwritten). Never allocates.
    void push (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    // Empties the ring and zeroes it. Only while the audio thread is not pushing.
    void reset() noexcept;

    int getNumReadable() const noexcept;

    const int capacity = 8192;
    std::atomic<int> readIndex { 0 };
    std::atomic<int> writeIndex { 0 };
    const std::unique_ptr<float[]> ring;

private:
    JUCE_DECLARE_NON_COPYABLE (AnalysisFifo)
};
