#pragma once

#include <juce_core/juce_core.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wzero-as-null-pointer-constant", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <memory>
#include <vector>

namespace quillmarsh::testing
{
// A VST3 bundle's module loaded with nothing but the VST3 interfaces, as a host
// that is not built on JUCE loads it: dlopen, ModuleEntry, GetPluginFactory. For
// tests that must make exactly the calls a particular host makes, which JUCE's
// own hosting would not. Unloads the module (ModuleExit) when destroyed.
class RawVst3Module
{
public:
    // Throws std::runtime_error saying why when the module cannot be loaded.
    explicit RawVst3Module (const juce::File& bundle);
    ~RawVst3Module();

    RawVst3Module (const RawVst3Module&) = delete;
    RawVst3Module& operator= (const RawVst3Module&) = delete;

    Steinberg::IPluginFactory& factory() { return *pluginFactory; }

private:
    void* handle = nullptr;
    Steinberg::IPluginFactory* pluginFactory = nullptr;
};

// One instance of the module's first audio effect class: its component,
// initialised without a host context, and the component's audio processor.
// Terminated and released when destroyed (deactivated first if it is active).
class RawVst3Effect
{
public:
    // Throws std::runtime_error when the factory makes no such effect.
    explicit RawVst3Effect (RawVst3Module& module);
    ~RawVst3Effect();

    RawVst3Effect (const RawVst3Effect&) = delete;
    RawVst3Effect& operator= (const RawVst3Effect&) = delete;

    Steinberg::Vst::IComponent& component() { return *effectComponent; }
    Steinberg::Vst::IAudioProcessor& processor() { return *audioProcessor; }

    // The channel count getBusInfo gives for an audio bus (-1 when it fails).
    int busChannelCount (Steinberg::Vst::BusDirection direction, int busIndex = 0);

    // setupProcessing for real-time, 32-bit processing.
    Steinberg::tresult setupProcessing (double sampleRate, int maxBlockSize);

    // Remembers setActive and setProcessing, so that destruction can undo them.
    Steinberg::tresult setActive (bool shouldBeActive);
    Steinberg::tresult setProcessing (bool shouldProcess);

    // One process call with a single input bus and a single output bus of
    // 32-bit channels; each bus carries as many channels as pointers given,
    // whatever arrangement was agreed.
    Steinberg::tresult process (const std::vector<float*>& inputChannels,
                                const std::vector<float*>& outputChannels,
                                int numSamples);

private:
    Steinberg::Vst::IComponent* effectComponent = nullptr;
    Steinberg::Vst::IAudioProcessor* audioProcessor = nullptr;
    bool active = false, processing = false;
};

// The effect's edit controller, made by the module's factory from the class ID
// the component names, initialised without a host context and connected to the
// component both ways, as hosts that keep the two apart connect them.
// Disconnected, terminated and released when destroyed (before the effect).
class RawVst3EditController
{
public:
    // Throws std::runtime_error saying why when there is no such controller.
    RawVst3EditController (RawVst3Module& module, RawVst3Effect& effect);
    ~RawVst3EditController();

    RawVst3EditController (const RawVst3EditController&) = delete;
    RawVst3EditController& operator= (const RawVst3EditController&) = delete;

    Steinberg::Vst::IEditController& controller() { return *editController; }

    // The ID of the parameter a host lists under this title; throws
    // std::runtime_error when there is none.
    Steinberg::Vst::ParamID parameterIdOf (const juce::String& title);

private:
    Steinberg::Vst::IEditController* editController = nullptr;
    Steinberg::Vst::IConnectionPoint* componentConnection = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerConnection = nullptr;
};
} // namespace quillmarsh::testing
