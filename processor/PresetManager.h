#pragma once

#include "processor/Preset.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The factory and user presets, the current preset, and the per-user files: the
// presets folder, the user default configuration and state files anywhere on disk.
// Message thread only.
class PresetManager
{
    juce::AudioProcessorValueTreeState& apvts;

public:
    explicit PresetManager (juce::AudioProcessorValueTreeState& parameterTree);

    // The per-user folder and its "Presets" folder, each created when missing.
    juce::File getUserDataFolder() const;
    juce::File getPresetsFolder() const;

    bool hasUserDefault() const;
    bool loadUserDefaultIfPresent();

    void scanUserPresets();

    bool loadStateFromFile (const juce::File& file);
    bool saveStateToFile (const juce::File& file);

    void buildFactoryPresets();
    void loadFactoryPreset (int index);

    // False, with nothing changed, when the index is outside the list or the
    // preset's file cannot be loaded.
    bool loadUserPreset (int index);
    bool saveUserPreset (const juce::String& name);

    juce::Array<Preset> factoryPresets;
    juce::Array<Preset> userPresets;

    juce::String currentPresetName;
    int currentPresetIndex = 0;
    bool currentPresetIsUser = false;

private:
    juce::File userDefaultFile() const;
    juce::File userPresetFileFor (const juce::String& trimmedName) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
