// The display drains the feeds on the message thread while the audio thread
// keeps pushing into them. Run under ThreadSanitizer too: a reader that handed
// slots back before copying them, or read slots before they were published,
// shows up there as a race, and here as a corrupted spectrum.

#include "SpectrumTestFixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using namespace quillmarsh::testing;
using Feed = SpectrumVisualizer::Feed;

// Writes a continuous sine at the centre of bin 46 into a feed in host blocks,
// as the audio thread would. Samples that do not fit are dropped by the ring;
// the writer continues the sine from the samples that were stored, so whatever
// the reader gets is an unbroken sine.
class SineWriter
{
public:
    explicit SineWriter (AnalysisFifo& fifoToFill) : fifo (fifoToFill) {}

    void pushBlock (juce::AudioBuffer<float>& buffer)
    {
        const auto length = buffer.getNumSamples();

        for (int i = 0; i < length; ++i)
        {
            const auto value = static_cast<float> (
                std::sin (juce::MathConstants<double>::twoPi * 46.0 * static_cast<double> ((stored + i) % 2048) / 2048.0));
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);
        }

        const auto before = fifo.writeIndex.load();
        fifo.push (buffer, length);
        const auto after = fifo.writeIndex.load();
        stored += (after - before + fifo.capacity) % fifo.capacity;
    }

    long long stored = 0;

private:
    AnalysisFifo& fifo;
};

// Runs the writer on its own thread while `tick` runs on this (the message)
// thread, until `tick` returns false (or a minute has passed, so that a stuck
// reader fails instead of hanging). The writer pushes a 480-sample host block
// into each feed every 0.2 ms, some 50 times faster than real time at 48 kHz,
// so the rings keep filling up and overflowing while they are drained.
template <typename Tick>
void whileWriting (SineWriter& in, SineWriter& out, SineWriter& del, Tick&& tick)
{
    std::atomic<bool> stop { false };

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> buffer (2, 480);

        while (! stop.load())
        {
            // Input before processing, output and delta after, as in a block.
            in.pushBlock (buffer);
            out.pushBlock (buffer);
            del.pushBlock (buffer);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::minutes (1);

    while (tick() && std::chrono::steady_clock::now() < giveUpAt)
        std::this_thread::sleep_for (std::chrono::microseconds (100));

    stop = true;
    audioThread.join();
}

TEST_F (SpectrumTest, ConcurrentDrainingSeesOnlyIntactBlocks)
{
    countRepaints();
    int badBlocks = 0;
    SineWriter in (inputFifo), out (outputFifo), del (deltaFifo);

    whileWriting (in, out, del, [&]
    {
        spectrum.drainAnalysisFifos();

        // A held spectrum rises at once: a torn or half-written block would
        // put broadband energy far from the tone right after this drain.
        for (const auto feed : { Feed::input, Feed::output, Feed::delta })
            if (held (feed)[300] > -70.0f || held (feed)[900] > -70.0f)
                ++badBlocks;

        return repaints < 60; // drains that analysed at least one block
    });

    spectrum.drainAnalysisFifos();

    EXPECT_GE (repaints, 60);
    EXPECT_EQ (badBlocks, 0);

    for (const auto feed : { Feed::input, Feed::output, Feed::delta })
        EXPECT_NEAR (held (feed)[46], 0.0f, 0.1f);
}

TEST_F (SpectrumTest, ConcurrentDiscardsWhileTheWriterContinues)
{
    int ticks = 0;
    bool chartOn = true;
    SineWriter in (inputFifo), out (outputFifo), del (deltaFifo);

    whileWriting (in, out, del, [&]
    {
        spectrum.drainAnalysisFifos();

        // The user flips the chart now and then: switching off discards
        // blocks from the same rings the writer is filling.
        if (++ticks % 10 == 0)
        {
            chartOn = ! chartOn;
            spectrum.setChartEnabled (chartOn);
        }

        return ticks < 200;
    });

    ASSERT_EQ (ticks, 200);

    spectrum.setChartEnabled (false);
    spectrum.setChartEnabled (true);

    for (auto* fifo : { &inputFifo, &outputFifo, &deltaFifo })
        EXPECT_LT (fifo->getNumReadable(), SpectrumVisualizer::blockSize);

    // What follows the discarded blocks is still the writer's unbroken sine.
    juce::AudioBuffer<float> buffer (2, SpectrumVisualizer::blockSize);
    in.pushBlock (buffer);
    out.pushBlock (buffer);
    del.pushBlock (buffer);
    spectrum.drainAnalysisFifos();

    for (const auto feed : { Feed::input, Feed::output, Feed::delta })
    {
        EXPECT_GT (held (feed)[46], -3.0f);
        EXPECT_LT (held (feed)[300], -70.0f);
    }

}
} // namespace
