// Hosts hand setStateInformation whatever bytes a project file holds; a
// damaged project must never hang or crash the host. Thousands of seeded
// mutations of real state blocks go through the processor, each under a
// time limit, and the processor must keep working with finite parameters.

#include "HangWatchdog.h"
#include "ProcessorTestFixture.h"
#include "StateMutator.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quillmarsh::testing;

namespace
{
constexpr int mutationsPerKind = 3000;
constexpr auto timeLimit = std::chrono::milliseconds (2000);

std::string stateText (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const char*> (block.getData());
    return std::string (bytes + 8, block.getSize() - 9);
}

// Wraps text in the framework's state block: magic, length, text, 0.
juce::MemoryBlock stateBlock (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.size()));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

class StateRestoreFuzzTest : public ProcessorTest
{
protected:
    HangWatchdog watchdog;

    void restore (const void* data, size_t size, const std::string& description)
    {
        watchdog.run (timeLimit, description, [&] { processor.setStateInformation (data, static_cast<int> (size)); });
    }

    void expectAllParametersFinite()
    {
        for (auto* parameter : processor.getParameters())
            ASSERT_TRUE (std::isfinite (parameter->getValue())) << parameter->getName (64);

        processSquare (64);

        for (const auto* peak : { &processor.compressor.outputPeak, &processor.compressor.inputPeak })
            ASSERT_TRUE (std::isfinite (peak->load()));
    }
};
} // namespace

TEST_F (StateRestoreFuzzTest, MutatedStateTextsNeverHangOrPoisonTheParameters)
{
    prepare (48000.0, 64);
    juce::MemoryBlock original;
    processor.getStateInformation (original);
    const auto text = stateText (original);

    StateMutator mutator (20261213);

    for (int i = 0; i < mutationsPerKind; ++i)
    {
        const auto mutated = mutator.mutate (text);
        const auto block = stateBlock (mutated);
        restore (block.getData(), block.getSize(), "state text " + printableBytes (mutated));

        if (i % 100 == 0)
            expectAllParametersFinite();
    }

    expectAllParametersFinite();
}

TEST_F (StateRestoreFuzzTest, MutatedWholeBlocksNeverHangOrCrash)
{
    prepare (48000.0, 64);
    juce::MemoryBlock original;
    processor.getStateInformation (original);
    const std::string bytes (static_cast<const char*> (original.getData()), original.getSize());

    // Mutating the whole block also hits the magic and the length field.
    StateMutator mutator (4242);

    for (int i = 0; i < mutationsPerKind; ++i)
    {
        const auto mutated = mutator.mutate (bytes);
        restore (mutated.data(), mutated.size(), "state block " + printableBytes (mutated));
    }

    expectAllParametersFinite();
}

TEST_F (StateRestoreFuzzTest, KnownHangingTextIsRefused)
{
    setParameter ("threshold", -33.0f);

    for (const auto* text : { "<?\?><S><?\?>>", "<?xml version=\"1.0\"?><Parameters><?\?><PARAM id=\"threshold\" value=\"-5\"/></Parameters>" })
    {
        const auto block = stateBlock (text);
        restore (block.getData(), block.getSize(), text);
        EXPECT_FLOAT_EQ (rawValue ("threshold"), -33.0f) << text;
    }
}
