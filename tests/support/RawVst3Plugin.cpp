/*
 * Hosts a VST3 bundle through its raw interfaces alone: RawVst3Module opens the shared library and
 * takes its factory, RawVst3Effect makes and initialises the first audio effect component the
 * factory will create and takes its audio processor, and RawVst3EditController makes the
 * controller that component names and links the two. Each constructor needs the object before it,
 * so the module must outlive the effect and the effect must outlive the controller. Each interface
 * pointer kept here holds a reference that its destructor releases, after undoing the state it
 * recorded.
 */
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
    // The architecture folder is fixed and the binary takes the bundle's own name:
    // "/x/Quillmarsh.vst3" gives "/x/Quillmarsh.vst3/Contents/x86_64-linux/Quillmarsh.so".
    return bundle.getChildFile ("Contents").getChildFile ("x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
}

template <typename Function>
Function symbolOf (void* handle, const char* name)
{
    // dlsym gives null for a missing symbol, and every caller tests for that before calling.
    return reinterpret_cast<Function> (dlsym (handle, name));
}

template <typename Interface>
Interface* queryInterfaceOf (Steinberg::FUnknown& object)
{
    void* result = nullptr;

    // A successful query adds a reference that the caller owns and must release, as the
    // destructors below do.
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

    // A missing entry point or a failing ModuleEntry closes the library without calling
    // ModuleExit.
    if (entry == nullptr || getFactory == nullptr || ! entry (handle))
    {
        dlclose (handle);
        throw std::runtime_error (binary.getFullPathName().toStdString() + " lacks or fails its VST3 entry points");
    }

    pluginFactory = getFactory();

    if (pluginFactory == nullptr)
    {
        // ModuleEntry has succeeded by this point, so ModuleExit is paired with it before the
        // library closes.
        if (const auto exit = symbolOf<ModuleExitFunction> (handle, "ModuleExit"))
            exit();

        dlclose (handle);
        throw std::runtime_error (binary.getFullPathName().toStdString() + " gives no plug-in factory");
    }
}

RawVst3Module::~RawVst3Module()
{
    // The factory is released before ModuleExit and dlclose, because its code lives in the library
    // being unloaded.
    pluginFactory->release();

    if (const auto exit = symbolOf<ModuleExitFunction> (handle, "ModuleExit"))
        exit();

    dlclose (handle);
}

RawVst3Effect::RawVst3Effect (RawVst3Module& module)
{
    auto& factory = module.factory();

    // The search stops at the first class in the audio effect category whose instance creation
    // succeeds; a matching class that fails to create is passed over.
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

    // It is initialised without a host context; on failure it is only released, since nothing
    // needs terminating.
    if (effectComponent->initialize (nullptr) != Steinberg::kResultOk)
    {
        effectComponent->release();
        throw std::runtime_error ("the audio effect component refuses to initialise");
    }

    audioProcessor = queryInterfaceOf<Steinberg::Vst::IAudioProcessor> (*effectComponent);

    // Without an audio processor, initialize is undone with terminate before the component is
    // released.
    if (audioProcessor == nullptr)
    {
        effectComponent->terminate();
        effectComponent->release();
        throw std::runtime_error ("the audio effect component has no audio processor");
    }
}

RawVst3Effect::~RawVst3Effect()
{
    // Teardown runs in reverse: processing off, then deactivation, then the processor reference,
    // terminate and the component.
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

    // Any result other than kResultOk gives -1, so a failed query can be told apart from a bus of
    // zero channels.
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
    // Only a setActive(true) that the component accepts sets the flag, so a refused activation
    // leaves the destructor skipping setActive(false); setProcessing below follows the same rule.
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

    // The channel count comes from the pointer count: two pointers make a two-channel bus.
    Steinberg::Vst::AudioBusBuffers input;
    input.numChannels = static_cast<Steinberg::int32> (inputPointers.size());
    input.channelBuffers32 = inputPointers.data();

    Steinberg::Vst::AudioBusBuffers output;
    output.numChannels = static_cast<Steinberg::int32> (outputPointers.size());
    output.channelBuffers32 = outputPointers.data();

    // No parameter changes, events or process context are filled in here, so the plug-in receives
    // audio alone.
    Steinberg::Vst::ProcessData data;
    data.processMode = Steinberg::Vst::kRealtime;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numSamples = numSamples;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;

    // The bus buffers point into the local copies, which stay valid only for the length of this
    // call.
    return audioProcessor->process (data);
}

RawVst3EditController::RawVst3EditController (RawVst3Module& module, RawVst3Effect& effect)
{
    Steinberg::TUID controllerClass {};

    if (effect.component().getControllerClassId (controllerClass) != Steinberg::kResultOk)
        throw std::runtime_error ("the audio effect component names no edit controller");

    void* created = nullptr;

    // A null instance is refused even when the factory reports success.
    if (module.factory().createInstance (controllerClass, Steinberg::Vst::IEditController::iid, &created) != Steinberg::kResultOk
        || created == nullptr)
        throw std::runtime_error ("the factory makes no edit controller");

    editController = static_cast<Steinberg::Vst::IEditController*> (created);

    // As with the component, a failed initialize only releases the controller.
    if (editController->initialize (nullptr) != Steinberg::kResultOk)
    {
        editController->release();
        throw std::runtime_error ("the edit controller refuses to initialise");
    }

    // Either query may give null; both points must exist for the connection, but each one obtained
    // is still released in the destructor.
    componentConnection = queryInterfaceOf<Steinberg::Vst::IConnectionPoint> (effect.component());
    controllerConnection = queryInterfaceOf<Steinberg::Vst::IConnectionPoint> (*editController);

    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        // Connected both ways, so messages can pass from component to controller and back.
        componentConnection->connect (controllerConnection);
        controllerConnection->connect (componentConnection);
    }
}

RawVst3EditController::~RawVst3EditController()
{
    // The link is broken in both directions before either reference is released.
    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        componentConnection->disconnect (controllerConnection);
        controllerConnection->disconnect (componentConnection);
    }

    if (componentConnection != nullptr)
        componentConnection->release();

    if (controllerConnection != nullptr)
        controllerConnection->release();

    // Any component handler is cleared before terminate, and the controller is released last.
    editController->setComponentHandler (nullptr);
    editController->terminate();
    editController->release();
}

Steinberg::Vst::ParamID RawVst3EditController::parameterIdOf (const juce::String& title)
{
    // A linear search in which the first parameter whose title matches exactly and
    // case-sensitively wins; an entry whose getParameterInfo fails is skipped.
    for (Steinberg::int32 i = 0; i < editController->getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info {};

        if (editController->getParameterInfo (i, info) == Steinberg::kResultOk
            && juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title))) == title)
            return info.id;
    }

    throw std::runtime_error ("the edit controller lists no parameter titled " + title.toStdString());
}
} // namespace quillmarsh::testing
