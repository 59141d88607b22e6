#pragma once

// What the plug-in promises about its 20 parameters, written out independently
// of the code that builds them, in the order a host must list them.

#include <array>

namespace quillmarsh::testing
{
struct ExpectedParameter
{
    const char* id;
    const char* name;
    bool isSwitch;
    float start, end, interval, skew;
    float defaultValue;
    const char* label;
    const char* defaultText; // what a host shows for the default value
};

inline constexpr std::array<ExpectedParameter, 20> expectedParameters { {
    { "threshold", "Threshold", false, -60.0f, 0.0f, 0.1f, 1.0f, -15.0f, "dB", "-15.0" },
    { "ratio", "Ratio", false, 1.0f, 20.0f, 0.1f, 0.45f, 4.0f, ":1", "4.0" },
    { "attack", "Attack", false, 0.1f, 200.0f, 0.1f, 0.35f, 10.0f, "ms", "10.0" },
    { "release", "Release", false, 10.0f, 1200.0f, 1.0f, 0.4f, 100.0f, "ms", "100" },
    { "knee", "Knee", false, 0.0f, 20.0f, 0.1f, 1.0f, 3.0f, "dB", "3.0" },
    { "makeup", "Makeup", false, -12.0f, 24.0f, 0.1f, 1.0f, 0.0f, "dB", "0.0" },
    { "mix", "Mix", false, 0.0f, 100.0f, 0.5f, 1.0f, 100.0f, "%", "100.0" },
    { "style", "Circuit Style", false, 0.0f, 2.0f, 0.001f, 1.0f, 0.0f, "", "FET" },
    { "styleLock", "Style Snap Lock", true, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", "Off" },
    { "autoGain", "Auto Gain", true, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", "Off" },
    { "colorEnable", "Color Enable", true, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "", "On" },
    { "colorDrive", "Color Drive", false, 0.0f, 100.0f, 0.5f, 1.0f, 25.0f, "%", "25.0" },
    { "colorWarmth", "Color Warmth", false, 0.0f, 100.0f, 0.5f, 1.0f, 50.0f, "%", "50.0" },
    { "colorTone", "Color Tone", false, -50.0f, 50.0f, 0.5f, 1.0f, 0.0f, "", "0.0" },
    { "colorImpact", "Color Impact", false, 0.0f, 200.0f, 1.0f, 1.0f, 100.0f, "%", "100" },
    { "bandLow", "Band Low Limit", false, 20.0f, 20000.0f, 1.0f, 0.25f, 20.0f, "Hz", "20" },
    { "bandHigh", "Band High Limit", false, 20.0f, 20000.0f, 1.0f, 0.25f, 20000.0f, "Hz", "20000" },
    { "bypass", "Bypass", true, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", "Off" },
    { "colorDelta", "Color Delta", true, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", "Off" },
    { "chartEnable", "Chart Enable", true, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "", "On" },
} };

// A value away from the default for every parameter, in table order: what a
// state round trip must carry over.
struct Setting
{
    const char* id;
    float plainValue;
};

inline constexpr std::array<Setting, 20> nonDefaultSettings { {
    { "threshold", -32.5f }, { "ratio", 7.3f }, { "attack", 3.2f }, { "release", 450.0f },
    { "knee", 7.5f }, { "makeup", 4.4f }, { "mix", 62.5f }, { "style", 1.337f },
    { "styleLock", 1.0f }, { "autoGain", 1.0f }, { "colorEnable", 0.0f }, { "colorDrive", 71.5f },
    { "colorWarmth", 12.0f }, { "colorTone", -23.5f }, { "colorImpact", 155.0f }, { "bandLow", 180.0f },
    { "bandHigh", 7200.0f }, { "bypass", 1.0f }, { "colorDelta", 1.0f }, { "chartEnable", 0.0f },
} };

// The circuit-style texts a host shows, value by value.
struct StyleText
{
    float value;
    const char* text;
};

inline constexpr std::array<StyleText, 13> expectedStyleTexts { {
    { 0.0f, "FET" },
    { 0.02f, "FET" },
    { 0.25f, "FET 75% / OPTO 25%" },
    { 0.5f, "FET 50% / OPTO 50%" },
    { 0.97f, "FET 3% / OPTO 97%" },
    { 0.98f, "OPTO" },
    { 1.0f, "OPTO" },
    { 1.02f, "OPTO" },
    { 1.25f, "OPTO 75% / TUBE 25%" },
    { 1.5f, "OPTO 50% / TUBE 50%" },
    { 1.9f, "OPTO 10% / TUBE 90%" },
    { 1.98f, "TUBE" },
    { 2.0f, "TUBE" },
} };
} // namespace quillmarsh::testing
