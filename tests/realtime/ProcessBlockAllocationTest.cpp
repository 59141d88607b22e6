// Once prepared, the audio thread must not touch the heap: an allocation can
// wait on the allocator's lock and make the host miss its deadline. The one
// allowed exception is a block longer than any before, which grows the
// coloration delta buffer once.

#include "AllocationCounter.h"
#include "ProcessorTestFixture.h"

#include <gtest/gtest.h>

using quillmarsh::testing::AllocationCounter;
using quillmarsh::testing::ProcessorTest;

namespace
{
class ProcessBlockAllocationTest : public ProcessorTest
{
protected:
    std::size_t allocationsWhileProcessing (int numSamples, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        juce::Random random (numSamples);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);

        juce::MidiBuffer midi;
        AllocationCounter counter;
        processor.processBlock (buffer, midi);
        return counter.count();
    }
};
} // namespace

TEST_F (ProcessBlockAllocationTest, CounterSeesAllocations)
{
    // Published through a volatile pointer so the compiler cannot drop them.
    static void* volatile escape = nullptr;
    (void) escape;

    AllocationCounter counter;
    juce::HeapBlock<float> heapBlock (64);
    escape = heapBlock.get();
    auto vector = std::make_unique<std::vector<float>> (32);
    escape = vector->data();
    EXPECT_EQ (counter.count(), 3u); // HeapBlock, the vector object, its elements
}

TEST_F (ProcessBlockAllocationTest, PreparedBlocksAllocateNothingWhateverTheSettings)
{
    prepare (48000.0, 512);

    struct Setting { const char* id; float value; };
    const std::vector<std::vector<Setting>> scenes {
        {},
        { { "bandLow", 200.0f }, { "bandHigh", 2000.0f }, { "style", 1.5f }, { "colorDrive", 80.0f } },
        { { "autoGain", 1.0f }, { "style", 2.0f }, { "threshold", -40.0f } },
        { { "colorDelta", 1.0f }, { "mix", 30.0f }, { "colorTone", -40.0f } },
        { { "bypass", 1.0f }, { "chartEnable", 0.0f } },
        { { "colorEnable", 0.0f }, { "colorDelta", 0.0f }, { "bandLow", 20.0f }, { "bandHigh", 20000.0f } },
    };

    for (size_t scene = 0; scene < scenes.size(); ++scene)
    {
        for (const auto& setting : scenes[scene])
            setParameter (setting.id, setting.value);

        for (const auto length : { 512, 1, 100, 511, 0, 512 })
            EXPECT_EQ (allocationsWhileProcessing (length), 0u) << "scene " << scene << ", block of " << length;

        EXPECT_EQ (allocationsWhileProcessing (256, 1), 0u) << "scene " << scene << ", mono block";
    }
}

TEST_F (ProcessBlockAllocationTest, OnlyABlockLongerThanAnyBeforeAllocates)
{
    prepare (48000.0, 256);

    EXPECT_GT (allocationsWhileProcessing (1024), 0u) << "the delta buffer must grow";
    EXPECT_EQ (allocationsWhileProcessing (1024), 0u);
    EXPECT_EQ (allocationsWhileProcessing (300), 0u);
    EXPECT_EQ (allocationsWhileProcessing (1024), 0u) << "the larger allocation is kept";
}
