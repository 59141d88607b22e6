#include "HostedPlugin.h"

#include "MessageLoop.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wzero-as-null-pointer-constant")
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <algorithm>
#include <stdexcept>

namespace quillmarsh::testing
{
namespace
{
// Sees the host take a restart of the plug-in's: JUCE's hosting ends each one
// by telling its listeners that the processor changed.
struct RestartWatch : juce::AudioProcessorListener
{
    explicit RestartWatch (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~RestartWatch() override { processor.removeListener (this); }

    RestartWatch (const RestartWatch&) = delete;
    RestartWatch& operator= (const RestartWatch&) = delete;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { taken = true; }

    juce::AudioProcessor& processor;
    bool taken = false;
};

// After the host hands the plug-in's controller a component state (at load, the
// component's own; on a restore, the restored one), the plug-in tells the host
// that the parameter values changed, from its message loop, and the host then
// reads them all again: that restart reaches the host only through the host's
// message loop. A DAW's runs all the time, so it is over long before the user
// does anything; a test's runs only when the test runs it. So the message loop
// runs here until the host has taken the restart, and no test sees the host
// re-read every value in the middle of what it watches. (The time limit is for
// a plug-in that sends none.)
void letTheHostTakeThePendingRestart (juce::AudioPluginInstance& plugin)
{
    RestartWatch watch (plugin);
    runMessageLoopUntil ([&] { return watch.taken; }, std::chrono::seconds (2));
}
} // namespace

juce::File builtBundle()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("QUILLMARSH_VST3", {});

    if (fromEnvironment.isNotEmpty())
        return juce::File (fromEnvironment);

    // <bundle>/Contents/<architecture>/Quillmarsh.so
    return juce::File (QUILLMARSH_BUILT_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

juce::String vst3ParameterIdFor (const juce::String& parameterId)
{
    // JUCE hashes the ID text and clears the top bit (some hosts reject negative IDs).
    const auto hash = static_cast<juce::uint32> (parameterId.hashCode()) & 0x7fffffffu;
    return juce::String (hash);
}

std::unique_ptr<HostedPlugin> HostedPlugin::load (const juce::File& bundle, double sampleRate, int blockSize)
{
    if (! bundle.exists())
        throw std::runtime_error ("no plug-in bundle at " + bundle.getFullPathName().toStdString());

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
        throw std::runtime_error ("the VST3 host finds no plug-in class in " + bundle.getFullPathName().toStdString());

    std::unique_ptr<HostedPlugin> hosted (new HostedPlugin());
    hosted->pluginDescription = *found.getFirst();

    juce::String error;
    hosted->plugin = format.createInstanceFromDescription (hosted->pluginDescription, sampleRate, blockSize, error);

    if (hosted->plugin == nullptr)
        throw std::runtime_error ("the VST3 host cannot create the plug-in: " + error.toStdString());

    letTheHostTakeThePendingRestart (*hosted->plugin);

    if (! hosted->prepare (sampleRate, blockSize))
        throw std::runtime_error ("the plug-in refuses a stereo layout");

    return hosted;
}

HostedPlugin::~HostedPlugin()
{
    if (plugin != nullptr && prepared)
        plugin->releaseResources();
}

juce::AudioProcessorParameter* HostedPlugin::parameter (const juce::String& parameterId) const
{
    const auto wanted = vst3ParameterIdFor (parameterId);

    for (auto* p : plugin->getParameters())
        if (auto* hostedParameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (hostedParameter->getParameterID() == wanted)
                return p;

    return nullptr;
}

static juce::AudioProcessorParameter& require (juce::AudioProcessorParameter* p, const juce::String& id)
{
    if (p == nullptr)
        throw std::runtime_error ("the host sees no parameter " + id.toStdString());

    return *p;
}

void HostedPlugin::setNormalised (const juce::String& parameterId, float normalisedValue)
{
    auto& p = require (parameter (parameterId), parameterId);
    p.beginChangeGesture();
    p.setValueNotifyingHost (normalisedValue);
    p.endChangeGesture();
}

void HostedPlugin::setPlain (const juce::String& parameterId, float plainValue)
{
    auto& p = require (parameter (parameterId), parameterId);
    setNormalised (parameterId, p.getValueForText (juce::String (plainValue, 6)));
}

float HostedPlugin::getNormalised (const juce::String& parameterId) const
{
    return require (parameter (parameterId), parameterId).getValue();
}

juce::String HostedPlugin::getText (const juce::String& parameterId) const
{
    auto& p = require (parameter (parameterId), parameterId);
    return p.getText (p.getValue(), 1024);
}

bool HostedPlugin::prepare (double sampleRate, int blockSize, int numChannels)
{
    if (prepared)
        plugin->releaseResources();

    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    if (! plugin->setBusesLayout (layout))
        return false;

    plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);
    preparedSampleRate = sampleRate;
    preparedBlockSize = blockSize;
    prepared = true;
    return true;
}

void HostedPlugin::process (juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    const auto total = buffer.getNumSamples();

    for (int start = 0; start < total; start += preparedBlockSize)
    {
        const auto length = std::min (preparedBlockSize, total - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        plugin->processBlock (block, midi);
    }
}

void HostedPlugin::runSilence (int numSamples)
{
    juce::AudioBuffer<float> silence (plugin->getTotalNumOutputChannels(), numSamples);
    silence.clear();
    process (silence);
}

namespace
{
class ComponentOfInstance : public juce::ExtensionsVisitor
{
public:
    void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }

    Steinberg::Vst::IComponent* component = nullptr;
};

struct ReleaseInterface
{
    void operator() (Steinberg::FUnknown* object) const { object->release(); }
};

juce::String fromString128 (const Steinberg::Vst::String128 text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}
} // namespace

std::vector<HostedProgramList> HostedPlugin::programLists() const
{
    ComponentOfInstance visitor;
    plugin->getExtensions (visitor);

    if (visitor.component == nullptr)
        throw std::runtime_error ("the hosted instance is no VST3 component");

    std::vector<HostedProgramList> lists;
    Steinberg::Vst::IUnitInfo* units = nullptr;

    if (visitor.component->queryInterface (Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**> (&units))
            != Steinberg::kResultOk
        || units == nullptr)
        return lists;

    const std::unique_ptr<Steinberg::Vst::IUnitInfo, ReleaseInterface> unitsReference (units);

    for (Steinberg::int32 i = 0; i < units->getProgramListCount(); ++i)
    {
        Steinberg::Vst::ProgramListInfo info {};

        if (units->getProgramListInfo (i, info) != Steinberg::kResultOk)
            throw std::runtime_error ("a program list without information");

        HostedProgramList list { fromString128 (info.name), {} };

        for (Steinberg::int32 k = 0; k < info.programCount; ++k)
        {
            Steinberg::Vst::String128 name {};

            if (units->getProgramName (info.id, k, name) != Steinberg::kResultOk)
                throw std::runtime_error ("a program without a name entry");

            list.programNames.add (fromString128 (name));
        }

        lists.push_back (list);
    }

    return lists;
}

juce::MemoryBlock HostedPlugin::saveState()
{
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    return state;
}

void HostedPlugin::restoreState (const juce::MemoryBlock& state)
{
    plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    letTheHostTakeThePendingRestart (*plugin);
}
} // namespace quillmarsh::testing
