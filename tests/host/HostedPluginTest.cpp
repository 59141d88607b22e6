// What a DAW sees when it loads the built Quillmarsh.vst3 through its VST3 host.

#include "ExpectedParameters.h"
#include "ForeignState.h"
#include "HostedPlugin.h"
#include "TempHome.h"

#include <gtest/gtest.h>

using namespace quillmarsh::testing;

namespace
{
// Checks what a host sees of the built plug-in through JUCE's VST3 hosting: its description and
// buses, its parameters and their texts, its saved state and its processing. Each test gets a
// fresh fixture, so a new TempHome and a newly loaded instance. ComponentState unpacks a saved
// host state down to the plug-in's own state block, reads that block's text, and packs a copy of
// the state with other text in the block, keeping the wrapper's data that follows it.
class HostedPluginTest : public ::testing::Test
{
protected:
    TempHome home;
    // Declared after home, so it is loaded once home exists and is destroyed before home is.
    std::unique_ptr<HostedPlugin> plugin = HostedPlugin::load();
};

// A host state of JUCE's VST3 hosting holds the component's state in base64:
// the plug-in's own state block (magic, text length, text, a zero) followed by
// private data of JUCE's VST3 wrapper.
struct ComponentState
{
    std::unique_ptr<juce::XmlElement> hostState;
    juce::MemoryBlock bytes;
    // Length of the plug-in's block: 4 bytes of magic, 4 bytes of text length, the text and a zero
    // byte, so 9 plus the text length; it stays 0 when the bytes cannot hold a length.
    size_t ownBlockSize = 0;

    explicit ComponentState (const juce::MemoryBlock& saved)
        : hostState (juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize())))
    {
        // A state that is not JUCE's XML, or has no IComponent child, leaves bytes empty and so
        // ownBlockSize at 0.
        if (hostState != nullptr)
            if (const auto* component = hostState->getChildByName ("IComponent"))
                bytes.fromBase64Encoding (component->getAllSubText());

        // The length is read from offsets 4 to 7, so more than 8 bytes are needed; a length of 100
        // gives 109.
        if (bytes.getSize() > 8)
            ownBlockSize = 9 + juce::ByteOrder::littleEndianInt (bytes.begin() + 4);
    }

    std::string pluginStateText() const
    {
        // Empty when the text is empty (size 9) or the block claims more bytes than there are;
        // otherwise the text runs from offset 8 and leaves out the closing zero.
        return ownBlockSize > 9 && ownBlockSize <= bytes.getSize() ? std::string (bytes.begin() + 8, ownBlockSize - 9)
                                                                  : std::string();
    }

    // The host state with the plug-in's state text replaced.
    juce::MemoryBlock withPluginStateText (const std::string& text) const
    {
        juce::MemoryOutputStream component;
        // MemoryOutputStream writes ints little-endian, the order the constructor reads the length
        // back in.
        component.writeInt (0x21324356);
        component.writeInt (static_cast<int> (text.size()));
        component.write (text.data(), text.size());
        component.writeByte (0);
        // The bytes after the old block go over unchanged, so only the text and its length differ.
        component.write (bytes.begin() + ownBlockSize, bytes.getSize() - ownBlockSize);

        // Edits a copy, so this object's hostState can still be read or edited again.
        juce::XmlElement replaced (*hostState);
        auto* element = replaced.getChildByName ("IComponent");
        element->deleteAllTextElements();
        element->addTextElement (component.getMemoryBlock().toBase64Encoding());

        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (replaced, result);
        return result;
    }
};
} // namespace

TEST_F (HostedPluginTest, IdentifiesItselfAsAStereoEffect)
{
    const auto& description = plugin->description();
    EXPECT_EQ (description.name, "Quillmarsh");
    EXPECT_EQ (description.manufacturerName, "Kestrune");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.category, "Fx");
    EXPECT_FALSE (description.isInstrument);

    auto& instance = plugin->instance();
    EXPECT_EQ (instance.getName(), "Quillmarsh");
    EXPECT_FALSE (instance.acceptsMidi());
    EXPECT_FALSE (instance.producesMidi());
    EXPECT_EQ (instance.getLatencySamples(), 0);

    ASSERT_EQ (instance.getBusCount (true), 1);
    ASSERT_EQ (instance.getBusCount (false), 1);
    EXPECT_EQ (instance.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (instance.getMainBusNumOutputChannels(), 2);
}

TEST_F (HostedPluginTest, ShowsTheTwentyParametersInOrderWithTheirDefaults)
{
    const auto& parameters = plugin->instance().getParameters();
    // Same count and, below, the same order as expectedParameters.
    ASSERT_EQ (parameters.size(), static_cast<int> (expectedParameters.size()));

    for (size_t i = 0; i < expectedParameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.id);
        auto* p = parameters[static_cast<int> (i)];

        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), vst3ParameterIdFor (expected.id));
        EXPECT_EQ (p->getName (128), expected.name);
        EXPECT_EQ (p->getLabel(), expected.label);
        EXPECT_EQ (p->getText (p->getDefaultValue(), 128), expected.defaultText);
        // A freshly loaded instance must also stand at its default.
        EXPECT_EQ (p->getText (p->getValue(), 128), expected.defaultText);
        EXPECT_TRUE (p->isAutomatable());
    }
}

TEST_F (HostedPluginTest, ShowsCircuitStyleTextsAndTakesTypedNumbers)
{
    for (const auto& entry : expectedStyleTexts)
    {
        // On the parameter's 0.001 grid, 0.02 and 1.02 become 0.001f x 20 and
        // 0.001f x 1020, a hair above the inclusive limits of the pure styles;
        // the unit tests cover those limits.
        if (entry.value == 0.02f || entry.value == 1.02f)
            continue;

        SCOPED_TRACE (entry.value);
        plugin->setPlain ("style", entry.value);
        EXPECT_EQ (plugin->getText ("style"), juce::String (entry.text));
    }

    plugin->setPlain ("threshold", -20.0f);
    // Typed numbers come back as text: one decimal for the threshold, none for the band frequency.
    EXPECT_EQ (plugin->getText ("threshold"), "-20.0");
    plugin->setPlain ("bandHigh", 1234.0f);
    EXPECT_EQ (plugin->getText ("bandHigh"), "1234");
}

TEST_F (HostedPluginTest, StateRoundTripsBetweenTwoInstances)
{
    const auto& settings = nonDefaultSettings;

    for (const auto& [id, value] : settings)
        plugin->setPlain (id, value);

    plugin->runSilence (plugin->getBlockSize());
    const auto state = plugin->saveState();

    auto second = HostedPlugin::load();
    // Loading a new instance compares the state against values set through the parameters, not
    // against an instance that already holds them.
    second->restoreState (state);

    for (size_t i = 0; i < settings.size(); ++i)
    {
        const auto* id = settings[i].id;
        SCOPED_TRACE (id);
        EXPECT_EQ (second->getNormalised (id), plugin->getNormalised (id));
        EXPECT_EQ (second->getText (id), plugin->getText (id));
        // Pairs settings[i] with expectedParameters[i], so nonDefaultSettings must list its ids in
        // that order.
        EXPECT_NE (second->getText (id), expectedParameters[i].defaultText);
    }
}

// A project saved by another program or version: the plug-in takes its known
// values and keeps nothing else, so the host state saved next is as small as
// the one before.
TEST_F (HostedPluginTest, AForeignStateLeavesOnlyTheParametersInTheNextState)
{
    plugin->setPlain ("mix", 55.0f);
    plugin->runSilence (plugin->getBlockSize());
    const ComponentState own (plugin->saveState());
    ASSERT_TRUE (holdsOnlyTheParameters (own.pluginStateText()));

    // A 2 MiB foreign text; the state saved next must come back within 16 bytes of own's text size
    // and under 8 KiB in all.
    plugin->restoreState (own.withPluginStateText (foreignStateText (2 * 1024 * 1024)));
    EXPECT_EQ (plugin->getText ("threshold"), "-42.0");
    EXPECT_EQ (plugin->getText ("ratio"), "8.0");
    // Mix was set before the restore and still reads 55.0 after it.
    EXPECT_EQ (plugin->getText ("mix"), "55.0");

    const auto saved = plugin->saveState();
    const ComponentState after (saved);
    EXPECT_TRUE (holdsOnlyTheParameters (after.pluginStateText()));
    EXPECT_NEAR (static_cast<double> (after.pluginStateText().size()),
                 static_cast<double> (own.pluginStateText().size()), 16.0);
    EXPECT_LT (saved.getSize(), 8192u);
}

TEST_F (HostedPluginTest, ProcessesStereoBlocks)
{
    juce::AudioBuffer<float> buffer (2, 4096);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        buffer.setSample (0, i, 0.25f * std::sin (0.05f * static_cast<float> (i)));
        // The right channel is the left one inverted, so the two channels differ.
        buffer.setSample (1, i, -0.25f * std::sin (0.05f * static_cast<float> (i)));
    }

    plugin->process (buffer);

    // Only checks that every sample is finite, not what the processing did.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
}
