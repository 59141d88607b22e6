/*
 * Checks the single-writer, single-reader ring that carries audio to the spectrum display. For
 * each sample, push stores the average of all channels. It keeps one of the 8192 slots free, so at
 * most 8191 samples wait, and it drops whatever does not fit. The tests read and set ring,
 * readIndex, writeIndex and capacity directly, and readBlock plays the reader. The last test runs
 * writer and reader on two threads and checks that every sample arrives once and in order.
 */
#include "processor/AnalysisFifo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <thread>
#include <vector>

namespace
{
constexpr int readBlockSize = 2048;

// The reader's side of the ring, as the spectrum display drains it: whole
// blocks of 2048 only, readIndex published after the copy.
bool readBlock (AnalysisFifo& fifo, float* destination)
{
    // With fewer than 2048 samples waiting the ring is left untouched, so a partial block is never
    // consumed.
    if (fifo.getNumReadable() < readBlockSize)
        return false;

    const auto r = fifo.readIndex.load();
    const auto w = fifo.writeIndex.load();
    // Distance from read to write around the ring: r = 8000 and w = 99 give 99 - 8000 + 8192 =
    // 291.
    const auto readable = w >= r ? w - r : w - r + fifo.capacity;
    const auto n = std::min (readable, readBlockSize);
    // first is the run up to the end of the ring and second is the rest from slot 0; r = 7000 and
    // n = 2048 give 1192 and 856.
    const auto first = std::min (n, fifo.capacity - r);
    const auto second = std::max (n - first, 0);

    std::copy (fifo.ring.get() + r, fifo.ring.get() + r + first, destination);
    std::copy (fifo.ring.get(), fifo.ring.get() + second, destination + first);

    auto next = r + first + second;
    // Stored only after both copies, and wrapped back into 0..capacity-1: 7000 + 2048 = 9048
    // becomes 856.
    fifo.readIndex.store (next >= fifo.capacity ? next - fifo.capacity : next);
    return true;
}

// Every channel gets the same values start, start + 1, ..., so the stored average equals the ramp,
// and in an empty fifo slot i holds i + 1.
juce::AudioBuffer<float> ramp (int numChannels, int numSamples, float start = 1.0f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, start + static_cast<float> (i));

    return buffer;
}
} // namespace

TEST (AnalysisFifo, StartsEmptyAndZeroed)
{
    AnalysisFifo fifo;
    EXPECT_EQ (fifo.capacity, 8192);
    EXPECT_EQ (fifo.readIndex.load(), 0);
    EXPECT_EQ (fifo.writeIndex.load(), 0);
    EXPECT_TRUE (std::all_of (fifo.ring.get(), fifo.ring.get() + fifo.capacity, [] (float x) { return x == 0.0f; }));
}

TEST (AnalysisFifo, KeepsOneSlotFreeAndDropsWhatDoesNotFit)
{
    AnalysisFifo fifo;
    // Pushing 8192 samples into an empty ring stores only 8191 of them. The value 8191 ends up in
    // slot 8190, and the last slot stays zero.
    fifo.push (ramp (1, 8192), 8192);

    EXPECT_EQ (fifo.writeIndex.load(), 8191);
    EXPECT_EQ (fifo.getNumReadable(), 8191);
    EXPECT_EQ (fifo.ring[8190], 8191.0f);
    EXPECT_EQ (fifo.ring[8191], 0.0f);

    // Full: a further push changes nothing.
    fifo.push (ramp (1, 10, 100.0f), 10);
    EXPECT_EQ (fifo.writeIndex.load(), 8191);
    // Slot 0 still holds the first ramp value, so the dropped push overwrote nothing.
    EXPECT_EQ (fifo.ring[0], 1.0f);
}

TEST (AnalysisFifo, WrapsAroundTheEndOfTheRing)
{
    AnalysisFifo fifo;
    // Setting the indices by hand leaves 7900 samples waiting, with the writer 192 slots from the
    // end.
    fifo.readIndex.store (100);
    fifo.writeIndex.store (8000);

    fifo.push (ramp (1, 500), 500);

    // 291 free slots (one stays free): 192 at the end, 99 at the start.
    EXPECT_EQ (fifo.writeIndex.load(), 99);
    EXPECT_EQ (fifo.ring[8000], 1.0f);
    EXPECT_EQ (fifo.ring[8191], 192.0f);
    EXPECT_EQ (fifo.ring[0], 193.0f);
    EXPECT_EQ (fifo.ring[98], 291.0f);
    EXPECT_EQ (fifo.ring[99], 0.0f);
}

TEST (AnalysisFifo, StoresTheChannelAverage)
{
    struct Case { int channels; std::array<float, 2> values; float expected; };

    // Opposite values cancel to 0, 0.5 and 0.25 average to 0.375, and the mono case ignores its
    // second value.
    for (const auto& c : { Case { 2, { 1.0f, -1.0f }, 0.0f },
                           Case { 2, { 0.5f, 0.25f }, 0.375f },
                           Case { 1, { -0.7f, 0.0f }, -0.7f } })
    {
        AnalysisFifo fifo;
        juce::AudioBuffer<float> buffer (c.channels, 4);

        for (int ch = 0; ch < c.channels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), c.values[static_cast<size_t> (ch)], 4);

        fifo.push (buffer, 4);
        EXPECT_EQ (fifo.writeIndex.load(), 4);

        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ (fifo.ring[static_cast<size_t> (i)], c.expected);
    }
}

TEST (AnalysisFifo, ABufferWithoutChannelsPushesZerosAndEmptyPushesNothing)
{
    AnalysisFifo fifo;
    fifo.push (ramp (1, 3, 5.0f), 3);
    // A buffer with no channels but a count of 4 still moves writeIndex from 3 to 7 and stores
    // zeros.
    fifo.push (juce::AudioBuffer<float> (0, 0), 4);
    EXPECT_EQ (fifo.writeIndex.load(), 7);
    EXPECT_EQ (fifo.ring[3], 0.0f);

    // A count of zero or below stores nothing and leaves writeIndex alone.
    fifo.push (ramp (1, 3), 0);
    fifo.push (ramp (1, 3), -1);
    EXPECT_EQ (fifo.writeIndex.load(), 7);
}

TEST (AnalysisFifo, ReaderTakesOnlyWholeBlocks)
{
    struct Case { int available; int blocks; };

    for (const auto& c : { Case { 2047, 0 }, Case { 2048, 1 }, Case { 4095, 1 }, Case { 4096, 2 }, Case { 6143, 2 } })
    {
        AnalysisFifo fifo;
        fifo.push (ramp (1, c.available), c.available);

        std::vector<float> block (readBlockSize);
        int blocks = 0;

        while (readBlock (fifo, block.data()))
        {
            // Each block must start where the previous one stopped: at 1, 2049, 4097, and so on.
            EXPECT_EQ (block.front(), static_cast<float> (blocks * readBlockSize + 1));
            ++blocks;
        }

        EXPECT_EQ (blocks, c.blocks) << c.available << " samples available";
        EXPECT_EQ (fifo.getNumReadable(), c.available - c.blocks * readBlockSize);
    }
}

TEST (AnalysisFifo, ResetEmptiesAndZeroes)
{
    AnalysisFifo fifo;
    fifo.push (ramp (2, 5000), 5000);
    std::vector<float> block (readBlockSize);
    // Reading a block first makes readIndex non-zero, so reset has both indices to clear.
    ASSERT_TRUE (readBlock (fifo, block.data()));

    fifo.reset();

    EXPECT_EQ (fifo.readIndex.load(), 0);
    EXPECT_EQ (fifo.writeIndex.load(), 0);
    EXPECT_TRUE (std::all_of (fifo.ring.get(), fifo.ring.get() + fifo.capacity, [] (float x) { return x == 0.0f; }));
}

TEST (AnalysisFifo, ConcurrentReaderSeesEverySampleOnceAndInOrder)
{
    // The writer pushes a counting sequence in audio-sized blocks while the
    // reader drains whole blocks on another thread. The writer sends again what
    // the full ring dropped, so the reader must see exactly 1, 2, 3, ...: any
    // torn, duplicated or reordered slot breaks the count.
    AnalysisFifo fifo;
    constexpr int totalSamples = 2'000'000;
    constexpr int writerBlock = 480;

    std::atomic<bool> writerDone { false };
    std::vector<float> received;
    received.reserve (totalSamples);

    std::thread reader ([&]
    {
        std::vector<float> block (readBlockSize);

        for (;;)
        {
            // The flag is taken before draining, so the final drain runs after every push has
            // finished and no whole block is left behind.
            const bool finished = writerDone.load();

            while (readBlock (fifo, block.data()))
                received.insert (received.end(), block.begin(), block.end());

            if (finished)
                break;

            std::this_thread::yield();
        }
    });

    juce::AudioBuffer<float> buffer (1, writerBlock);
    float next = 1.0f; // exact in float up to 2^24

    for (int written = 0; written < totalSamples; written += writerBlock)
    {
        for (int i = 0; i < writerBlock; ++i)
            buffer.setSample (0, i, next++);

        const auto before = fifo.writeIndex.load();
        fifo.push (buffer, writerBlock);
        const auto after = fifo.writeIndex.load();
        // Counts how many of the 480 samples went in by how far writeIndex moved, wrapping the
        // same way the reader does.
        const auto stored = after >= before ? after - before : after - before + fifo.capacity;

        // Dropped samples are the tail of the block.
        next -= static_cast<float> (writerBlock - stored);

        if (stored < writerBlock)
            std::this_thread::yield();
    }

    writerDone.store (true);
    reader.join();

    // At least one block must have arrived; a remainder under 2048 left in the ring is never
    // checked.
    ASSERT_GE (received.size(), static_cast<size_t> (readBlockSize));

    for (size_t i = 0; i < received.size(); ++i)
        ASSERT_EQ (received[i], static_cast<float> (i + 1)) << "at " << i;
}
