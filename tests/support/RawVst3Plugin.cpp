#include "RawVst3Plugin.h"

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace quillmarsh::testing
{
namespace
{
using ModuleEntryFunction = bool (*) (void*);
using ModuleExitFunction = bool (*)();
using GetFactoryFunction = Steinberg::IPluginFactory* (*) ();

// <bundle>/Contents/x86_64-linux/<bundle name>.so
juce::File moduleBinaryOf (const juce::File& bundle)
{
    return bundle.getChildFile ("Contents").getChildFile ("x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
}

template <typename Function>
Function symbolOf (void* handle, const char* name)
{
    return reinterpret_cast<Function> (dlsym (handle, name));
}

template <typename Interface>
Interface* queryInterfaceOf (Steinberg::FUnknown& object)
{
    void* result = nullptr;

    if (object.queryInterface (Interface::iid, &result) != Steinberg::kResultOk)
        return nullptr;

    return static_cast<Interface*> (result);
}
} // namespace

RawVst3Module::RawVst3Module (const juce::File& bundle)
{
    const auto binary = moduleBinaryOf (bundle);

    // As Ardour and Steinberg's own hosting load a module.
    handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_LAZY | RTLD_LOCAL);

    if (handle == nullptr)
        throw std::runtime_error ("cannot load " + binary.getFullPathName().toStdString() + ": " + dlerror());

    const auto entry = symbolOf<ModuleEntryFunction> (handle, "ModuleEntry");
    const auto getFactory = symbolOf<GetFactoryFunction> (handle, "GetPluginFactory");

    if (entry == nullptr || getFactory == nullptr || ! entry (handle))
    {
        dlclose (handle);
        throw std::runtime_error (binary.getFullPathName().toStdString() + " lacks or fails its VST3 entry points");
    }

    pluginFactory = getFactory();

    if (pluginFactory == nullptr)
    {
        if (const auto exit = symbolOf<ModuleExitFunction> (handle, "ModuleExit"))
            exit();

        dlclose (handle);
        throw std::runtime_error (binary.getFullPathName().toStdString() + " gives no plug-in factory");
    }
}

RawVst3Module::~RawVst3Module()
{
    pluginFactory->release();

    if (const auto exit = symbolOf<ModuleExitFunction> (handle, "ModuleExit"))
        exit();

    dlclose (handle);
}

RawVst3Effect::RawVst3Effect (RawVst3Module& module)
{
    auto& factory = module.factory();

    for (Steinberg::int32 i = 0; i < factory.countClasses() && effectComponent == nullptr; ++i)
    {
        Steinberg::PClassInfo info {};

        if (factory.getClassInfo (i, &info) != Steinberg::kResultOk
            || std::strcmp (info.category, kVstAudioEffectClass) != 0)
            continue;

        void* created = nullptr;

        if (factory.createInstance (info.cid, Steinberg::Vst::IComponent::iid, &created) == Steinberg::kResultOk)
            effectComponent = static_cast<Steinberg::Vst::IComponent*> (created);
    }

    if (effectComponent == nullptr)
        throw std::runtime_error ("the factory makes no audio effect component");

    if (effectComponent->initialize (nullptr) != Steinberg::kResultOk)
    {
        effectComponent->release();
        throw std::runtime_error ("the audio effect component refuses to initialise");
    }

    audioProcessor = queryInterfaceOf<Steinberg::Vst::IAudioProcessor> (*effectComponent);

    if (audioProcessor == nullptr)
    {
        effectComponent->terminate();
        effectComponent->release();
        throw std::runtime_error ("the audio effect component has no audio processor");
    }
}

RawVst3Effect::~RawVst3Effect()
{
    if (processing)
        audioProcessor->setProcessing (false);

    if (active)
        effectComponent->setActive (false);

    audioProcessor->release();
    effectComponent->terminate();
    effectComponent->release();
}

int RawVst3Effect::busChannelCount (Steinberg::Vst::BusDirection direction, int busIndex)
{
    Steinberg::Vst::BusInfo info {};

    if (effectComponent->getBusInfo (Steinberg::Vst::kAudio, direction, busIndex, info) != Steinberg::kResultOk)
        return -1;

    return info.channelCount;
}

Steinberg::tresult RawVst3Effect::setupProcessing (double sampleRate, int maxBlockSize)
{
    Steinberg::Vst::ProcessSetup setup {};
    setup.processMode = Steinberg::Vst::kRealtime;
    setup.symbolicSampleSize = Steinberg::Vst::kSample32;
    setup.maxSamplesPerBlock = maxBlockSize;
    setup.sampleRate = sampleRate;
    return audioProcessor->setupProcessing (setup);
}

Steinberg::tresult RawVst3Effect::setActive (bool shouldBeActive)
{
    const auto result = effectComponent->setActive (shouldBeActive);
    active = shouldBeActive && result == Steinberg::kResultOk;
    return result;
}

Steinberg::tresult RawVst3Effect::setProcessing (bool shouldProcess)
{
    const auto result = audioProcessor->setProcessing (shouldProcess);
    processing = shouldProcess && result == Steinberg::kResultOk;
    return result;
}

Steinberg::tresult RawVst3Effect::process (const std::vector<float*>& inputChannels,
                                           const std::vector<float*>& outputChannels,
                                           int numSamples)
{
    // The process data's channel arrays are mutable in the interface.
    auto inputPointers = inputChannels;
    auto outputPointers = outputChannels;

    Steinberg::Vst::AudioBusBuffers input;
    input.numChannels = static_cast<Steinberg::int32> (inputPointers.size());
    input.channelBuffers32 = inputPointers.data();

    Steinberg::Vst::AudioBusBuffers output;
    output.numChannels = static_cast<Steinberg::int32> (outputPointers.size());
    output.channelBuffers32 = outputPointers.data();

    Steinberg::Vst::ProcessData data;
    data.processMode = Steinberg::Vst::kRealtime;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numSamples = numSamples;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;

    return audioProcessor->process (data);
}
} // namespace quillmarsh::testing
