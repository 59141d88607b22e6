// The host's save and restore: the framework's XML state block, and which
// blocks a restore accepts.

#include "ExpectedParameters.h"
#include "ForeignState.h"
#include "ProcessorTestFixture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace quillmarsh::testing;

namespace
{
// The magic every block in this file opens with unless a test passes another; the wrong-magic case
// below differs from it only in its lowest hex digit.
constexpr juce::uint32 stateMagic = 0x21324356;

// Builds a state block by hand so a test can declare any length or magic: a 4-byte magic, a 4-byte
// declared length, the text, then one 0 byte; a 100-byte text gives a 109-byte block.
juce::MemoryBlock stateBlock (const std::string& text, int declaredLength, juce::uint32 magic = stateMagic)
{
    juce::MemoryOutputStream out;
    out.writeInt (static_cast<int> (magic));
    out.writeInt (declaredLength);
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The matching form: the declared length is the text's size, not counting the trailing 0.
juce::MemoryBlock stateBlock (const std::string& text)
{
    return stateBlock (text, static_cast<int> (text.size()));
}

// Sets threshold to the given text and ratio to 8, so ratio shows whether the rest of a block
// applied when the threshold value or the root tag is bad.
std::string stateWithThreshold (const std::string& rootTag, const std::string& value)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + rootTag + "><PARAM id=\"threshold\" value=\"" + value
           + "\"/><PARAM id=\"ratio\" value=\"8\"/></" + rootTag + ">";
}

class ProcessorStateTest : public ProcessorTest
{
protected:
    void restore (const juce::MemoryBlock& block)
    {
        // The whole block goes in, trailing 0 included, just as a host would pass the bytes it
        // saved.
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    // A new instance (with a per-user folder of its own) restored from the block
    // takes every parameter's value from this one.
    void expectRestoresEveryParameterInANewInstance (const juce::MemoryBlock& block)
    {
        TempHome otherHome;
        QuillmarshAudioProcessor second;
        second.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        // Raw plain values are compared exactly, so any drift through the 0-to-1 conversion on
        // save or restore fails.
        for (const auto& expected : expectedParameters)
            EXPECT_EQ (second.apvts.getRawParameterValue (expected.id)->load(), rawValue (expected.id)) << expected.id;
    }
};
} // namespace

TEST_F (ProcessorStateTest, SavesTheParameterTreeInTheFrameworksStateBlock)
{
    // A value off the default lets the last check tell a saved value from a default one.
    setParameter ("threshold", -21.5f);

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());

    // Nine bytes are the header plus the trailing 0, so a larger block holds at least one byte of
    // text.
    ASSERT_GT (block.getSize(), 9u);
    // The first four bytes are stateMagic stored lowest byte first.
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length field counts only the text: the block size minus 8 header bytes and the final 0.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), static_cast<juce::uint32> (block.getSize() - 9));
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes + 8)));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters>")) << text;
    // Neither a carriage return nor a newline may appear anywhere in the text.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // Exactly 20 child elements; the loop below then checks that each expected id has one, as a
    // PARAM with a value.
    EXPECT_EQ (xml->getNumChildElements(), 20);

    for (const auto& expected : expectedParameters)
    {
        const auto* element = xml->getChildByAttribute ("id", expected.id);
        ASSERT_NE (element, nullptr) << expected.id;
        EXPECT_EQ (element->getTagName(), "PARAM");
        EXPECT_TRUE (element->hasAttribute ("value"));
    }

    EXPECT_FLOAT_EQ (static_cast<float> (xml->getChildByAttribute ("id", "threshold")->getDoubleAttribute ("value")), -21.5f);
}

TEST_F (ProcessorStateTest, RoundTripRestoresEveryParameterExactly)
{
    // Moving every setting off its default means a restore that falls back to defaults cannot
    // pass.
    for (const auto& setting : nonDefaultSettings)
        setParameter (setting.id, setting.plainValue);

    juce::MemoryBlock block;
    processor.getStateInformation (block);

    expectRestoresEveryParameterInANewInstance (block);
}

TEST_F (ProcessorStateTest, AcceptsOnlyWellFormedBlocksWithTheParametersRoot)
{
    struct Case { const char* what; juce::MemoryBlock block; bool accepted; };

    const auto good = stateWithThreshold ("Parameters", "-42");
    // Text and length are correct here, so the magic alone decides the outcome.
    auto wrongMagic = stateBlock (good, static_cast<int> (good.size()), 0x21324357);

    // Root-tag matching ignores case but not spelling, and a declared length past the data is
    // clipped; a length of 0, a negative one, or 20 (which ends the text mid-XML) is refused.
    const std::vector<Case> cases {
        { "a valid block", stateBlock (good), true },
        { "the root tag in capitals", stateBlock (stateWithThreshold ("PARAMETERS", "-42")), true },
        { "the root tag in small letters", stateBlock (stateWithThreshold ("parameters", "-42")), true },
        { "a length beyond the data (clipped)", stateBlock (good, static_cast<int> (good.size()) + 5000), true },
        { "another root tag", stateBlock (stateWithThreshold ("Params", "-42")), false },
        { "a wrong magic", wrongMagic, false },
        { "a length of 0", stateBlock (good, 0), false },
        { "a negative length", stateBlock (good, -5), false },
        { "text that is not XML", stateBlock ("threshold=-42"), false },
        { "a length that cuts the text", stateBlock (good, 20), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Reset before each case: a refused block must leave threshold at -15 and ratio at 4, an
        // accepted one gives -42 and 8, and a half-applied one fails either check.
        setParameter ("threshold", -15.0f);
        setParameter ("ratio", 4.0f);

        restore (c.block);

        EXPECT_EQ (rawValue ("threshold"), c.accepted ? -42.0f : -15.0f);
        EXPECT_EQ (rawValue ("ratio"), c.accepted ? 8.0f : 4.0f);
    }
}

TEST_F (ProcessorStateTest, ShortBlocksChangeNothing)
{
    setParameter ("threshold", -27.0f);
    const auto block = stateBlock (stateWithThreshold ("Parameters", "-42"));

    // Sizes 0 to 8 run from no data up to a header with no text after it; none may change the
    // value.
    for (int size = 0; size <= 8; ++size)
    {
        processor.setStateInformation (block.getData(), size);
        EXPECT_EQ (rawValue ("threshold"), -27.0f) << size << " bytes";
    }
}

TEST_F (ProcessorStateTest, NonFiniteValuesAndMissingParametersKeepTheCurrentValue)
{
    // "1e39" is beyond the float range, so like the others it cannot become a finite float.
    for (const auto* value : { "nan", "NaN", "inf", "-inf", "1e39" })
    {
        SCOPED_TRACE (value);
        setParameter ("threshold", -27.0f);
        setParameter ("mix", 55.0f);
        restore (stateBlock (stateWithThreshold ("Parameters", value)));

        EXPECT_EQ (rawValue ("threshold"), -27.0f);
        EXPECT_EQ (rawValue ("ratio"), 8.0f) << "the rest of the block still applies";
        EXPECT_EQ (rawValue ("mix"), 55.0f) << "a parameter the block lacks keeps its value";
    }

    // The signal path never sees a non-finite setting.
    prepare (48000.0, 64);
    // After one block, the compressor must hold the last finite threshold, -27, and report a
    // finite output peak.
    processSquare (64);
    EXPECT_EQ (processor.compressor.thresholdDb, -27.0f);
    EXPECT_TRUE (std::isfinite (processor.compressor.outputPeak.load()));
}

// A state from another program or version: its known values apply, a parameter
// it lacks keeps its value, and nothing else it holds stays in the plug-in, so
// the next state the host saves is as small as ever.
TEST_F (ProcessorStateTest, KeepsOnlyTheParametersOfAForeignState)
{
    setParameter ("mix", 55.0f);
    juce::MemoryBlock before;
    processor.getStateInformation (before);

    const auto foreign = foreignStateText (2 * 1024 * 1024);
    // Checks the generated text really is close to 2 MiB, within 100 bytes.
    ASSERT_GT (foreign.size(), 2u * 1024 * 1024 - 100);
    restore (stateBlock (foreign));

    EXPECT_EQ (rawValue ("threshold"), foreignThreshold);
    EXPECT_EQ (rawValue ("ratio"), foreignRatio);
    EXPECT_EQ (rawValue ("mix"), 55.0f);

    juce::MemoryBlock after;
    processor.getStateInformation (after);
    // Under 2048 bytes and within 16 bytes of the state before, so none of the 2 MiB of foreign
    // content was kept.
    EXPECT_LT (after.getSize(), 2048u);
    EXPECT_NEAR (static_cast<double> (after.getSize()), static_cast<double> (before.getSize()), 16.0);

    // Skips the 8-byte header; the string ends at the block's trailing 0.
    const juce::String text (juce::CharPointer_UTF8 (static_cast<const char*> (after.getData()) + 8));
    EXPECT_TRUE (holdsOnlyTheParameters (text)) << text;

    // And it restores into another instance as any state does.
    expectRestoresEveryParameterInANewInstance (after);
}

// The elements apply in the order the state gives them, as the host's editor
// sees them arrive; of two elements for one parameter the last one counts.
TEST_F (ProcessorStateTest, AppliesTheKnownElementsInTheirOrder)
{
    // Records the index of each parameter in the order its change is reported; gesture
    // notifications are ignored.
    struct Recorder : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int index, float) override { order.push_back (index); }
        void parameterGestureChanged (int, bool) override {}
        std::vector<int> order;
    } recorder;

    for (auto* p : processor.getParameters())
        p->addListener (&recorder);

    // No XML declaration, an unknown element between the known ones, and two threshold elements,
    // -20 then -30.
    restore (stateBlock ("<Parameters><PARAM id=\"styleLock\" value=\"1\"/><Unknown/><PARAM id=\"style\" "
                         "value=\"0.5\"/><PARAM id=\"threshold\" value=\"-20\"/><PARAM id=\"threshold\" "
                         "value=\"-30\"/></Parameters>"));

    for (auto* p : processor.getParameters())
        p->removeListener (&recorder);

    // Maps an id to the index the listener receives.
    const auto index = [this] (const char* id) { return processor.apvts.getParameter (id)->getParameterIndex(); };
    // Three reports in block order: the unknown element gives none, and the two threshold elements
    // give a single one.
    EXPECT_EQ (recorder.order, (std::vector<int> { index ("styleLock"), index ("style"), index ("threshold") }));
    EXPECT_EQ (rawValue ("threshold"), -30.0f);
    EXPECT_EQ (rawValue ("style"), 0.5f);
}
