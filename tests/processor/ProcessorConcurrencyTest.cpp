// The audio thread processes without pause while the message thread does what
// a host and the editor do at the same time: automation, state saves and
// restores, preset loads, meter polling and draining the analysis feeds.
// Run under ThreadSanitizer in CI; in the plain build it still checks that
// nothing crashes and the output stays finite.

#include "ProcessorTestFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using quillmarsh::testing::ProcessorTest;

TEST_F (ProcessorTest, ConcurrentAutomationStateAndPresetsDuringProcessing)
{
    prepare (48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> nonFinite { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (7);

        while (! stop.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        nonFinite = true;

            blocks.fetch_add (1);
        }
    });

    juce::Random random (11);
    const auto& parameters = processor.getParameters();
    std::vector<float> drained (2048);

    for (int round = 0; round < 300; ++round)
    {
        auto* parameter = parameters[random.nextInt (parameters.size())];
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (random.nextFloat());
        parameter->endChangeGesture();

        if (round % 10 == 0)
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        }

        if (round % 25 == 0)
            processor.presetManager.loadFactoryPreset (random.nextInt (9));

        // What the editor's timer reads.
        volatile float meters = processor.compressor.gainReductionDb.load() + processor.compressor.inputPeak.load()
                              + processor.compressor.outputPeak.load() + processor.compressor.autoGainDb.load()
                              + processor.compressor.bandLowHz.load() + processor.compressor.bandHighHz.load();
        (void) meters;

        for (auto* fifo : { &processor.inputFifo, &processor.outputFifo, &processor.deltaFifo })
        {
            const auto r = fifo->readIndex.load();
            const auto w = fifo->writeIndex.load();
            const auto readable = w >= r ? w - r : w - r + fifo->capacity;

            if (readable >= 2048)
            {
                for (int j = 0; j < 2048; ++j)
                    drained[static_cast<size_t> (j)] = fifo->ring[static_cast<size_t> ((r + j) % fifo->capacity)];

                fifo->readIndex.store ((r + 2048) % fifo->capacity);
            }
        }

        std::this_thread::sleep_for (std::chrono::microseconds (500));
    }

    stop = true;
    audio.join();

    EXPECT_GT (blocks.load(), 10);
    EXPECT_FALSE (nonFinite.load());
}
