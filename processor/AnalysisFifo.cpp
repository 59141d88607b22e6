/*
 * Writer side of the ring: push averages every channel into one mono sample per frame, writes the
 * samples after writeIndex in up to two pieces around the wrap, then publishes the new index.
 */
#include "processor/AnalysisFifo.h"

#include <algorithm>

AnalysisFifo::AnalysisFifo()
    : ring (new float[static_cast<size_t> (capacity)] {})
{
}

int AnalysisFifo::getNumReadable() const noexcept
{
    const auto r = readIndex.load();
    const auto w = writeIndex.load();
    // Wrapped case, e.g. r = 8000, w = 100 gives 100 - 8000 + 8192 = 292 readable.
    return w >= r ? w - r : w - r + capacity;
}

void AnalysisFifo::push (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const auto numChannels = buffer.getNumChannels();
    const auto scale = numChannels > 0 ? 1.0f / static_cast<float> (numChannels) : 1.0f;

    const auto r = readIndex.load();
    const auto w = writeIndex.load();
    const auto freeSlots = r > w ? r - w : r - w + capacity;

    // One slot stays free so a full ring never shows equal indices; an empty ring takes at most
    // 8191.
    const auto count = std::min (numSamples, freeSlots - 1);
    const auto first = count > 0 ? std::min (count, capacity - w) : 0;
    const auto second = count > 0 ? std::max (count - first, 0) : 0;

    auto averageInto = [&] (float* dest, int sourceStart, int length)
    {
        for (int j = 0; j < length; ++j)
        {
            float sum = 0.0f;

            for (int ch = 0; ch < numChannels; ++ch)
                sum += buffer.getReadPointer (ch)[sourceStart + j];

            dest[j] = sum * scale;
        }
    };

    // Up to the end of the ring first, then the rest from slot 0.
    averageInto (ring.get() + w, 0, first);
    averageInto (ring.get(), first, second);

    auto next = w + first + second;

    if (next >= capacity)
        next -= capacity;

    // Stored after the samples are written, so the reader never copies unwritten slots.
    writeIndex.store (next);
}

void AnalysisFifo::reset() noexcept
{
    writeIndex.store (0);
    readIndex.store (0);
    std::fill (ring.get(), ring.get() + capacity, 0.0f);
}
