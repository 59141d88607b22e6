// The nine factory presets: their stored values, what loading one does to the
// parameters, and what a host hears about it.

#include "ExpectedParameters.h"
#include "TempHome.h"

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace quillmarsh::testing;

namespace
{
// Expected names in factory-list order; index i here is column i of every row in presetTable and
// the argument given to loadFactoryPreset.
const std::array<const char*, 9> presetNames { "Default (Clean Studio)", "Opto Vocal Leveler", "Punchy Drum Bus",
                                               "Master Glue (Hybrid)", "Snare Smash & Crack", "Warm Tube Bass",
                                               "Acoustic Guitar Polish", "Brickwall Limiter", "Analog Saturator" };

// One row per key, one column per preset, as the presets were voiced (tone
// values above the parameter's range included).
struct Row
{
    // Parameter ID of the key, looked up in expectedParameters through parameterInfo.
    const char* id;
    // Stored values, one per preset in presetNames order; they are compared exactly with the
    // preset's map after a cast to float, so each must be the literal the preset holds.
    std::array<double, 9> stored;
};

// Nineteen keys, so a preset's map must have exactly this many entries; chartEnable is never one
// of them, which the tests check.
const std::array<Row, 19> presetTable { {
    { "threshold", { -18, -22, -16, -10, -20, -18, -15, -24, -12 } },
    { "ratio", { 4, 3, 4, 2, 8, 4, 3, 20, 2 } },
    { "attack", { 20, 35, 1.5, 30, 0.8, 15, 18, 0.2, 20 } },
    { "release", { 150, 280, 65, 200, 45, 180, 120, 35, 100 } },
    { "knee", { 3, 6, 2, 5, 1, 4, 4, 0, 3 } },
    { "makeup", { 0, 3, 4, 1.5, 6, 2, 2, 7, 0 } },
    { "mix", { 100, 100, 85, 100, 70, 100, 90, 100, 50 } },
    { "style", { 0, 1, 0, 1.5, 0, 2, 0.5, 0, 2 } },
    { "styleLock", { 1, 1, 1, 0, 1, 1, 0, 1, 1 } },
    { "autoGain", { 0, 1, 0, 1, 0, 1, 0, 1, 0 } },
    { "colorEnable", { 0, 1, 1, 1, 1, 1, 1, 0, 1 } },
    { "colorDrive", { 20, 35, 55, 25, 70, 65, 30, 10, 85 } },
    { "colorImpact", { 100, 90, 100, 80, 100, 100, 75, 100, 100 } },
    { "colorWarmth", { 0, 40, 25, 60, 15, 85, 30, 0, 75 } },
    { "colorTone", { 50, 65, 45, 52, 58, 35, 75, 50, 50 } },
    { "bandLow", { 20, 80, 40, 30, 100, 30, 70, 20, 20 } },
    { "bandHigh", { 20000, 20000, 20000, 18000, 20000, 8000, 20000, 20000, 20000 } },
    { "bypass", { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "colorDelta", { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
} };

// Linear search that dereferences the result unchecked, so every ID passed in must be present in
// expectedParameters.
const ExpectedParameter& parameterInfo (const std::string& id)
{
    return *std::find_if (expectedParameters.begin(), expectedParameters.end(),
                          [&] (const ExpectedParameter& p) { return id == p.id; });
}

// What a stored value becomes on its parameter: snapped to the grid, then clamped.
double applied (const ExpectedParameter& p, double stored)
{
    // Rounds to the nearest grid step from the range start, halves upward: with start 0, interval
    // 0.5 and stored 1.3, 1.3 / 0.5 + 0.5 = 3.1, floor 3, giving 1.5. The clamp then brings
    // colorTone's stored 65 down to 50, as the tone test expects.
    const double snapped = p.start + p.interval * std::floor ((stored - p.start) / p.interval + 0.5);
    return std::clamp (snapped, static_cast<double> (p.start), static_cast<double> (p.end));
}

// Tolerance scales with the span, so a 0 to 100 range allows 0.001; this absorbs float rounding
// through the normalised round trip.
double toleranceFor (const ExpectedParameter& p)
{
    return 1.0e-5 * (p.end - p.start);
}

// Records what a host is told, in order: gesture begin 'b', value change 'c',
// gesture end 'e', each with the parameter's index.
struct HostLog : juce::AudioProcessorListener
{
    // Appended in callback order, so the test can check how begin, change and end interleave.
    std::vector<std::pair<char, int>> events;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.emplace_back ('c', index); }
    // Processor-wide change notices are not recorded, so only per-parameter traffic is counted.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.emplace_back ('b', index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.emplace_back ('e', index); }
};

// home is declared before processor, so it is constructed first and destroyed last; presets binds
// to the processor's manager, which needs processor declared before it.
class FactoryPresetsTest : public ::testing::Test
{
protected:
    TempHome home;
    QuillmarshAudioProcessor processor;
    PresetManager& presets = processor.presetManager;

    // Reads the plain value from the raw atomic, the same value the audio thread would see.
    float value (const std::string& id) { return processor.apvts.getRawParameterValue (id)->load(); }

    void set (const std::string& id, double plain)
    {
        auto* parameter = processor.apvts.getParameter (id);
        // Goes through the normalised value and notifies the host, so these calls also reach any
        // attached HostLog; that is why the log is cleared before a load.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (plain)));
    }

    int indexOf (const std::string& id)
    {
        // Index in the processor's parameter list, the same index HostLog receives.
        return processor.apvts.getParameter (id)->getParameterIndex();
    }
};
} // namespace

TEST_F (FactoryPresetsTest, HoldsTheNinePresetsWithTheirStoredValues)
{
    ASSERT_EQ (presets.factoryPresets.size(), 9);

    for (size_t i = 0; i < presetNames.size(); ++i)
    {
        const auto& preset = presets.factoryPresets.getReference (static_cast<int> (i));
        SCOPED_TRACE (presetNames[i]);
        EXPECT_EQ (preset.name, presetNames[i]);
        EXPECT_FALSE (preset.isUser);
        // Factory presets have no backing file: the entry holds a default-constructed juce::File.
        EXPECT_EQ (preset.file, juce::File());
        ASSERT_EQ (preset.values.size(), presetTable.size());
        // Without a chartEnable key, loading a preset has no way to touch the chart switch.
        EXPECT_EQ (preset.values.count ("chartEnable"), 0u);

        for (const auto& row : presetTable)
        {
            const auto found = preset.values.find (row.id);
            ASSERT_NE (found, preset.values.end()) << row.id;
            EXPECT_EQ (found->second, static_cast<float> (row.stored[i])) << row.id;
        }
    }
}

TEST_F (FactoryPresetsTest, LoadingAPresetSetsExactlyItsValuesInOneGestureEach)
{
    HostLog host;
    processor.addListener (&host);

    for (int preset = 0; preset < 9; ++preset)
    {
        SCOPED_TRACE (presetNames[static_cast<size_t> (preset)]);

        // Start every parameter away from where the preset puts it, the chart off.
        for (const auto& row : presetTable)
        {
            const auto& p = parameterInfo (row.id);
            const auto target = applied (p, row.stored[static_cast<size_t> (preset)]);
            // Switches are flipped; a continuous parameter goes to 80 % of its span when the
            // target lies in the lower half, otherwise to 20 %, then snapped. With range 0 to 100
            // and target 30 the start value is 80.
            const auto away = p.isSwitch ? 1.0 - target : applied (p, p.start + (p.end - p.start) * (target < p.start + (p.end - p.start) * 0.5 ? 0.8 : 0.2));
            set (row.id, away);
            // Proves the load has to move every value, so a passing check below cannot come from
            // values left by the previous preset.
            ASSERT_GT (std::abs (value (row.id) - target), 10.0 * toleranceFor (p)) << row.id;
        }

        set ("chartEnable", 0.0);
        // Sentinel state the load must overwrite; isUser true and the name differ from every
        // factory preset, even when the index happens to match.
        presets.currentPresetName = "Before";
        presets.currentPresetIndex = 7;
        presets.currentPresetIsUser = true;
        // Drops the events from the set calls above so only the load's own notifications are
        // counted.
        host.events.clear();

        presets.loadFactoryPreset (preset);

        for (const auto& row : presetTable)
        {
            const auto& p = parameterInfo (row.id);
            EXPECT_NEAR (value (row.id), applied (p, row.stored[static_cast<size_t> (preset)]), toleranceFor (p)) << row.id;
        }

        EXPECT_EQ (value ("chartEnable"), 0.0f);
        EXPECT_EQ (presets.currentPresetName, presetNames[static_cast<size_t> (preset)]);
        EXPECT_EQ (presets.currentPresetIndex, preset);
        EXPECT_FALSE (presets.currentPresetIsUser);

        // Nineteen begin / change / end triples, one per parameter but the chart switch.
        ASSERT_EQ (host.events.size(), 3u * presetTable.size());
        std::set<int> touched;

        // Each triple must be begin, change, end for one index, so no two gestures overlap.
        for (size_t e = 0; e < host.events.size(); e += 3)
        {
            const auto index = host.events[e].second;
            EXPECT_EQ (host.events[e], std::make_pair ('b', index));
            EXPECT_EQ (host.events[e + 1], std::make_pair ('c', index));
            EXPECT_EQ (host.events[e + 2], std::make_pair ('e', index));
            touched.insert (index);
        }

        std::set<int> expected;

        for (const auto& row : presetTable)
            expected.insert (indexOf (row.id));

        // With the size check above, this means each table parameter is touched exactly once and
        // nothing else is.
        EXPECT_EQ (touched, expected);
        EXPECT_EQ (touched.count (indexOf ("chartEnable")), 0u);
    }

    processor.removeListener (&host);
}

TEST_F (FactoryPresetsTest, ToneValuesAboveTheRangeAreClampedAndBlendsUnlockTheStyle)
{
    // Stored tones above 50 all clamp to 50; only presets 2 and 5 store 45 and 35, which lie
    // inside the range.
    const std::array<float, 9> tone { 50, 50, 45, 50, 50, 35, 50, 50, 50 };

    for (int preset = 0; preset < 9; ++preset)
    {
        presets.loadFactoryPreset (preset);
        EXPECT_FLOAT_EQ (value ("colorTone"), tone[static_cast<size_t> (preset)]) << preset;
    }

    // Preset 3 stores a style between two pure styles together with styleLock off.
    presets.loadFactoryPreset (3);
    EXPECT_FLOAT_EQ (value ("style"), 1.5f);
    EXPECT_EQ (value ("styleLock"), 0.0f);
    EXPECT_EQ (presets.currentPresetName, "Master Glue (Hybrid)");
}

TEST_F (FactoryPresetsTest, AnIndexOutsideTheListChangesNothingAndTellsTheHostNothing)
{
    set ("threshold", -33.0);
    HostLog host;
    processor.addListener (&host);
    presets.currentPresetName = "Before";
    presets.currentPresetIndex = 4;
    presets.currentPresetIsUser = true;

    // -1 and 9 lie just outside the valid indices 0 to 8.
    presets.loadFactoryPreset (-1);
    presets.loadFactoryPreset (9);

    EXPECT_FLOAT_EQ (value ("threshold"), -33.0f);
    EXPECT_EQ (presets.currentPresetName, "Before");
    EXPECT_EQ (presets.currentPresetIndex, 4);
    EXPECT_TRUE (presets.currentPresetIsUser);
    // No gesture or change reaches the host for an out-of-range index.
    EXPECT_TRUE (host.events.empty());
    processor.removeListener (&host);
}
