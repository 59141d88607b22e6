/*
 * Checks that the processor exposes its parameters exactly as the shared expectedParameters table
 * describes them: order, IDs, names, labels, class, ranges, defaults and default text, plus raw
 * values starting at those defaults. It also checks styleValueToText against expectedStyleTexts,
 * its rounding of halves and its disregard of the host's length limit, and how the style parameter
 * turns text back into a value. Fixture tests build a fresh processor inside a TempHome, which is
 * declared first so it outlives the processor; the StyleText tests call the free function
 * directly.
 */
#include "ExpectedParameters.h"
#include "TempHome.h"

#include "processor/ParameterLayout.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

using quillmarsh::testing::expectedParameters;
using quillmarsh::testing::expectedStyleTexts;

namespace
{
class ParameterLayoutTest : public ::testing::Test
{
protected:
    quillmarsh::testing::TempHome home;
    QuillmarshAudioProcessor processor;
};
} // namespace

TEST_F (ParameterLayoutTest, ProcessorListsTheTwentyParametersInTableOrder)
{
    const auto& parameters = processor.getParameters();
    // Checking the count first keeps the indexing below in range.
    ASSERT_EQ (parameters.size(), static_cast<int> (expectedParameters.size()));

    for (size_t i = 0; i < expectedParameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.id);

        // getParameters yields base pointers; a null cast here would mean the parameter has no ID.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[static_cast<int> (i)]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), expected.id);
        EXPECT_EQ (withId->getVersionHint(), 1);
        // A length limit of 100 keeps the name from being cut before comparison.
        EXPECT_EQ (withId->getName (100), expected.name);
        EXPECT_EQ (withId->getLabel(), expected.label);
        EXPECT_TRUE (withId->isAutomatable());
        EXPECT_FALSE (withId->isMetaParameter());
        EXPECT_FALSE (withId->isOrientationInverted());
        EXPECT_EQ (withId->getCategory(), juce::AudioProcessorParameter::genericParameter);

        if (expected.isSwitch)
        {
            // For a bool parameter the normalised default is 0 or 1, equal to its plain value, so
            // it is compared directly.
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (withId), nullptr);
            EXPECT_EQ (withId->getDefaultValue(), expected.defaultValue);
            continue;
        }

        ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (withId), nullptr);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (withId);
        const auto& range = ranged->getNormalisableRange();
        // Exact equality holds because the table and the layout use the same literals.
        EXPECT_EQ (range.start, expected.start);
        EXPECT_EQ (range.end, expected.end);
        EXPECT_EQ (range.interval, expected.interval);
        EXPECT_EQ (range.skew, expected.skew);
        EXPECT_FALSE (range.symmetricSkew);
        // Both the default and the current value are converted back to plain units, so a fresh
        // processor must still sit at its default.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), expected.defaultValue);
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getValue()), expected.defaultValue);
        EXPECT_EQ (ranged->getText (ranged->getDefaultValue(), 1024), expected.defaultText);
    }
}

TEST_F (ParameterLayoutTest, RawValuesStartAtTheDefaults)
{
    for (const auto& expected : expectedParameters)
    {
        SCOPED_TRACE (expected.id);
        auto* raw = processor.apvts.getRawParameterValue (expected.id);
        ASSERT_NE (raw, nullptr);
        EXPECT_FLOAT_EQ (raw->load(), expected.defaultValue);
    }
}

TEST (StyleText, NamesPureStylesAndBlends)
{
    for (const auto& entry : expectedStyleTexts)
    {
        SCOPED_TRACE (entry.value);
        // 1024 is long enough that no limit could apply.
        EXPECT_EQ (styleValueToText (entry.value, 1024), entry.text);
        // A host's short display length never shortens the text.
        EXPECT_EQ (styleValueToText (entry.value, 3), entry.text);
        EXPECT_EQ (styleValueToText (entry.value, 0), entry.text);
    }
}

TEST (StyleText, RoundsHalvesAwayFromZero)
{
    // 62.5 % and 12.5 % are exact in single precision; rounding halves to even
    // would give 62 and 12.
    EXPECT_EQ (styleValueToText (0.375f, 1024), "FET 63% / OPTO 37%");
    // The expectations show the first-named share rounded and the second taking the rest of 100:
    // at 1.875 OPTO's 12.5 becomes 13 and TUBE gets 87, so the pair always sums to 100.
    EXPECT_EQ (styleValueToText (1.875f, 1024), "OPTO 13% / TUBE 87%");
    EXPECT_EQ (styleValueToText (0.125f, 1024), "FET 88% / OPTO 12%");
}

TEST_F (ParameterLayoutTest, StyleParameterShowsItsTextAndParsesPlainNumbers)
{
    auto* style = processor.apvts.getParameter (ParameterIDs::style);
    ASSERT_NE (style, nullptr);

    // A limit of 2 still yields the full text.
    EXPECT_EQ (style->getText (style->convertTo0to1 (0.25f), 2), "FET 75% / OPTO 25%");
    // Plain numbers parse to the same plain value, 0.3 here.
    EXPECT_FLOAT_EQ (style->convertFrom0to1 (style->getValueForText ("0.3")), 0.3f);
    // No text-to-value function is set, so a style name is not understood.
    EXPECT_NE (style->convertFrom0to1 (style->getValueForText ("OPTO")), 1.0f);
}
