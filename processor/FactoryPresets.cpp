#include "processor/ParameterLayout.h"
#include "processor/PresetManager.h"

#include <array>

namespace
{
constexpr size_t valuesPerPreset = 19;

// Every parameter but "chartEnable": loading a factory preset leaves the chart as it is.
const std::array<const juce::String*, valuesPerPreset> presetKeys {
    &ParameterIDs::threshold,   &ParameterIDs::ratio,       &ParameterIDs::attack,     &ParameterIDs::release,
    &ParameterIDs::knee,        &ParameterIDs::makeup,      &ParameterIDs::mix,        &ParameterIDs::style,
    &ParameterIDs::styleLock,   &ParameterIDs::autoGain,    &ParameterIDs::colorEnable, &ParameterIDs::colorDrive,
    &ParameterIDs::colorImpact, &ParameterIDs::colorWarmth, &ParameterIDs::colorTone,  &ParameterIDs::bandLow,
    &ParameterIDs::bandHigh,    &ParameterIDs::bypass,      &ParameterIDs::colorDelta,
};

struct FactoryPreset
{
    const char* name;
    std::array<float, valuesPerPreset> values; // in the order of presetKeys
};

// Tone values above 50 are kept as they were voiced; loading clamps them to the
// parameter's range.
const std::array<FactoryPreset, 9> factoryTable { {
    //                           thr    ratio attack  rel   knee makeup mix   style lock auto  col  drive impact warm tone low   high     byp  delta
    { "Default (Clean Studio)", { -18.0f, 4.0f, 20.0f, 150.0f, 3.0f, 0.0f, 100.0f, 0.0f, 1.0f, 0.0f, 0.0f, 20.0f, 100.0f, 0.0f, 50.0f, 20.0f, 20000.0f, 0.0f, 0.0f } },
    { "Opto Vocal Leveler", { -22.0f, 3.0f, 35.0f, 280.0f, 6.0f, 3.0f, 100.0f, 1.0f, 1.0f, 1.0f, 1.0f, 35.0f, 90.0f, 40.0f, 65.0f, 80.0f, 20000.0f, 0.0f, 0.0f } },
    { "Punchy Drum Bus", { -16.0f, 4.0f, 1.5f, 65.0f, 2.0f, 4.0f, 85.0f, 0.0f, 1.0f, 0.0f, 1.0f, 55.0f, 100.0f, 25.0f, 45.0f, 40.0f, 20000.0f, 0.0f, 0.0f } },
    { "Master Glue (Hybrid)", { -10.0f, 2.0f, 30.0f, 200.0f, 5.0f, 1.5f, 100.0f, 1.5f, 0.0f, 1.0f, 1.0f, 25.0f, 80.0f, 60.0f, 52.0f, 30.0f, 18000.0f, 0.0f, 0.0f } },
    { "Snare Smash & Crack", { -20.0f, 8.0f, 0.8f, 45.0f, 1.0f, 6.0f, 70.0f, 0.0f, 1.0f, 0.0f, 1.0f, 70.0f, 100.0f, 15.0f, 58.0f, 100.0f, 20000.0f, 0.0f, 0.0f } },
    { "Warm Tube Bass", { -18.0f, 4.0f, 15.0f, 180.0f, 4.0f, 2.0f, 100.0f, 2.0f, 1.0f, 1.0f, 1.0f, 65.0f, 100.0f, 85.0f, 35.0f, 30.0f, 8000.0f, 0.0f, 0.0f } },
    { "Acoustic Guitar Polish", { -15.0f, 3.0f, 18.0f, 120.0f, 4.0f, 2.0f, 90.0f, 0.5f, 0.0f, 0.0f, 1.0f, 30.0f, 75.0f, 30.0f, 75.0f, 70.0f, 20000.0f, 0.0f, 0.0f } },
    { "Brickwall Limiter", { -24.0f, 20.0f, 0.2f, 35.0f, 0.0f, 7.0f, 100.0f, 0.0f, 1.0f, 1.0f, 0.0f, 10.0f, 100.0f, 0.0f, 50.0f, 20.0f, 20000.0f, 0.0f, 0.0f } },
    { "Analog Saturator", { -12.0f, 2.0f, 20.0f, 100.0f, 3.0f, 0.0f, 50.0f, 2.0f, 1.0f, 0.0f, 1.0f, 85.0f, 100.0f, 75.0f, 50.0f, 20.0f, 20000.0f, 0.0f, 0.0f } },
} };
} // namespace

void PresetManager::buildFactoryPresets()
{
    factoryPresets.clear();

    for (const auto& entry : factoryTable)
    {
        Preset preset;
        preset.name = entry.name;

        for (size_t i = 0; i < valuesPerPreset; ++i)
            preset.values.emplace (*presetKeys[i], entry.values[i]);

        factoryPresets.add (std::move (preset));
    }
}

void PresetManager::loadFactoryPreset (int index)
{
    if (! juce::isPositiveAndBelow (index, factoryPresets.size()))
        return;

    const auto& preset = factoryPresets.getReference (index);

    // One gesture per value, so that a host records each as its own change.
    for (const auto& [parameterId, value] : preset.values)
    {
        auto* parameter = apvts.getParameter (parameterId);

        if (parameter == nullptr)
            continue;

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
    }

    currentPresetName = preset.name;
    currentPresetIndex = index;
    currentPresetIsUser = false;
}
