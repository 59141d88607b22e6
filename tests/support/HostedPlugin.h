#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace quillmarsh::testing
{
// The built Quillmarsh.vst3 bundle: $QUILLMARSH_VST3 when set, else the one this
// build tree produced.
juce::File builtBundle();

// The VST3 parameter ID under which a host stores a parameter's automation and
// values: JUCE derives it from the parameter's ID text.
juce::String vst3ParameterIdFor (const juce::String& parameterId);

// A program list as a VST3 host reads it from the plug-in's unit information.
struct HostedProgramList
{
    juce::String name;
    juce::StringArray programNames;
};

// One instance of a VST3 plug-in, loaded through JUCE's VST3 hosting as a DAW
// would, with helpers for what tests do with it. Message thread only.
class HostedPlugin
{
public:
    // Loads the first plug-in class of the bundle and prepares it; throws
    // std::runtime_error saying why when that is impossible.
    static std::unique_ptr<HostedPlugin> load (const juce::File& bundle = builtBundle(),
                                               double sampleRate = 48000.0, int blockSize = 512);

    juce::AudioPluginInstance& instance() { return *plugin; }
    const juce::PluginDescription& description() const { return pluginDescription; }

    // The parameter with the plug-in's own ID text ("threshold"), or null.
    juce::AudioProcessorParameter* parameter (const juce::String& parameterId) const;

    // Sets a parameter in its plain unit (-20 for -20 dB) through the plug-in's
    // own text-to-value conversion, as a host does when a user types a value,
    // inside one change gesture. The value reaches the audio side with the next block.
    void setPlain (const juce::String& parameterId, float plainValue);
    void setNormalised (const juce::String& parameterId, float normalisedValue);
    float getNormalised (const juce::String& parameterId) const;

    // The text the plug-in shows for its current value (without the unit label).
    juce::String getText (const juce::String& parameterId) const;

    // Prepares for playback with the given layout (stereo in and out by default).
    bool prepare (double sampleRate, int blockSize, int numChannels = 2);

    // Runs the buffer through the plug-in in place, in blocks of at most the
    // prepared block size.
    void process (juce::AudioBuffer<float>& buffer);

    // Runs numSamples of silence.
    void runSilence (int numSamples);

    // The program lists that the plug-in publishes through the VST3 interfaces
    // themselves (JUCE's hosting shows programs only behind a program-change
    // parameter, which a plug-in with a single program has none of).
    std::vector<HostedProgramList> programLists() const;

    juce::MemoryBlock saveState();
    void restoreState (const juce::MemoryBlock& state);

    double getSampleRate() const { return preparedSampleRate; }
    int getBlockSize() const { return preparedBlockSize; }

    ~HostedPlugin();

private:
    HostedPlugin() = default;

    juce::PluginDescription pluginDescription;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;
    bool prepared = false;
};
} // namespace quillmarsh::testing
