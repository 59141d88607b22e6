#pragma once

#include <juce_core/juce_core.h>

#include <unordered_map>

// One preset. A factory preset carries its parameter values (parameter ID to plain
// value in the parameter's own unit); a user preset is a file in the presets folder.
struct Preset
{
    juce::String name;
    std::unordered_map<juce::String, float> values;
    bool isUser = false;
    juce::File file;
};
