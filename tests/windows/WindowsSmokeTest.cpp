// Smoke test of the Windows build: loads the built Quillmarsh.vst3 bundle through
// JUCE's VST3 hosting, as a Windows DAW would, and checks what a host sees
// first: the plug-in's identity, its buses and 20 parameters, that it processes
// audio, that its state survives a round trip into a second instance and that
// a new instance reads the user default configuration within its size limit.
// Then it opens the plug-in's window (EditorWindowChecks.h).
//
//   WindowsSmokeTest.exe [bundle]      (default: $QUILLMARSH_VST3, else this build's bundle)
//
// Prints each check and returns non-zero when one fails. Meant to run under
// Wine with a prefix of its own, which keeps the plug-in's per-user folder
// (under the prefix's application-data folder) away from any real one, and
// under the X display agent (x11-agent/), which lets it click the window and
// read back the screen: scripts/windows/run-smoke-test.sh runs it so.

#include "Checks.h"
#include "EditorWindowChecks.h"
#include "ExpectedParameters.h"
#include "HostedPlugin.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <exception>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

using namespace quillmarsh::testing;

namespace
{
// Windows hosts load the module inside the bundle; finding it there also checks
// the bundle's layout.
juce::File moduleInside (const juce::File& bundle)
{
    return bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
}

void checkIdentity (Checks& checks, HostedPlugin& plugin)
{
    std::cout << "Identity and buses\n";
    const auto& description = plugin.description();
    checks.expectEqual (description.name, "Quillmarsh", "name");
    checks.expectEqual (description.manufacturerName, "Kestrune", "vendor");
    checks.expectEqual (description.version, "1.0.0", "version");
    checks.expectEqual (description.pluginFormatName, "VST3", "format");
    checks.expectEqual (description.category, "Fx", "category");
    checks.expect (! description.isInstrument, "is an effect, not an instrument");

    auto& instance = plugin.instance();
    checks.expect (! instance.acceptsMidi() && ! instance.producesMidi(), "no MIDI in or out");
    checks.expect (instance.getBusCount (true) == 1 && instance.getBusCount (false) == 1, "one input and one output bus");

    if (instance.getBusCount (true) == 1 && instance.getBusCount (false) == 1)
    {
        checks.expectEqual (instance.getBus (true, 0)->getName(), "Input", "input bus");
        checks.expectEqual (instance.getBus (false, 0)->getName(), "Output", "output bus");
    }

    checks.expect (instance.getMainBusNumInputChannels() == 2 && instance.getMainBusNumOutputChannels() == 2,
                   "stereo in and out");

    const auto lists = plugin.programLists();
    checks.expect (lists.size() == 1 && lists[0].programNames.size() == 1, "one program list with one program");

    if (lists.size() == 1 && lists[0].programNames.size() == 1)
        checks.expectEqual (lists[0].programNames[0], "Default", "program name");
}

void checkParameters (Checks& checks, HostedPlugin& plugin)
{
    std::cout << "Parameters\n";
    const auto& parameters = plugin.instance().getParameters();
    checks.expect (parameters.size() == static_cast<int> (expectedParameters.size()),
                   "20 parameters (host sees " + juce::String (parameters.size()) + ")");

    for (size_t i = 0; i < expectedParameters.size() && static_cast<int> (i) < parameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        auto* p = parameters[static_cast<int> (i)];
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        const auto idMatches = hosted != nullptr && hosted->getParameterID() == vst3ParameterIdFor (expected.id);
        const auto actual = juce::String (p->getName (128)) + " [" + p->getLabel() + "] = "
                          + p->getText (p->getValue(), 128);
        const auto wanted = juce::String (expected.name) + " [" + expected.label + "] = " + expected.defaultText;

        checks.expect (idMatches && actual == wanted && p->getValue() == p->getDefaultValue() && p->isAutomatable(),
                       juce::String (static_cast<int> (i) + 1) + " " + expected.id + ": " + actual
                           + (actual == wanted ? "" : ", expected " + wanted)
                           + (idMatches ? "" : ", wrong VST3 ID"));
    }
}

void checkProcessing (Checks& checks, HostedPlugin& plugin)
{
    std::cout << "Processing\n";
    juce::AudioBuffer<float> buffer (2, 4 * plugin.getBlockSize());

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto sample = 0.25f * std::sin (0.05f * static_cast<float> (i));
        buffer.setSample (0, i, sample);
        buffer.setSample (1, i, -sample);
    }

    plugin.process (buffer);

    auto allFinite = true;
    double sumOfSquares = 0.0;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto sample = buffer.getSample (ch, i);
            allFinite = allFinite && std::isfinite (sample);
            sumOfSquares += static_cast<double> (sample) * sample;
        }

    const auto rms = std::sqrt (sumOfSquares / (buffer.getNumChannels() * buffer.getNumSamples()));
    checks.expect (allFinite, "4 blocks of a stereo sine come out finite");
    checks.expect (rms > 1.0e-3, "and not silent (RMS " + juce::String (rms, 4) + ")");
}

void checkStateRoundTrip (Checks& checks, HostedPlugin& plugin, const juce::File& module)
{
    std::cout << "State round trip\n";
    const auto& settings = nonDefaultSettings;

    for (const auto& [id, value] : settings)
        plugin.setPlain (id, value);

    plugin.runSilence (plugin.getBlockSize());
    const auto state = plugin.saveState();
    checks.expect (state.getSize() > 0, "the state saves (" + juce::String (static_cast<int> (state.getSize())) + " bytes)");

    auto second = HostedPlugin::load (module);
    second->restoreState (state);

    for (size_t i = 0; i < settings.size(); ++i)
    {
        const auto* id = settings[i].id;
        const auto restored = second->getText (id);
        checks.expect (second->getNormalised (id) == plugin.getNormalised (id)
                           && restored == plugin.getText (id) && restored != expectedParameters[i].defaultText,
                       juce::String (id) + " restored as " + restored + " (saved " + plugin.getText (id) + ")");
    }
}

// The plug-in reads state files of at most 1 MiB, through the Windows file API
// here. A new instance takes the user default within the limit and starts from
// the defaults when the file is one byte larger.
void checkUserDefault (Checks& checks, const juce::File& module)
{
    std::cout << "User default configuration\n";
    const auto file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                          .getChildFile ("Kestrune")
                          .getChildFile ("Quillmarsh")
                          .getChildFile ("default_config.xml");
    file.getParentDirectory().createDirectory();

    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Parameters>\r\n"
                             "  <PARAM id=\"threshold\" value=\"-30\"/>\r\n";
    const std::string tail = "</Parameters>\r\n";
    constexpr size_t limit = 1024 * 1024;

    const struct
    {
        size_t size;
        const char* threshold;
        const char* what;
    } cases[] { { limit, "-30.0", "a default_config.xml of 1 MiB is loaded: threshold" },
                { limit + 1, "-15.0", "one of 1 MiB + 1 byte is refused: threshold" } };

    for (const auto& c : cases)
    {
        const auto bytes = head + std::string (c.size - head.size() - tail.size(), ' ') + tail;
        checks.expect (file.replaceWithData (bytes.data(), bytes.size()), "wrote " + file.getFullPathName());
        const auto plugin = HostedPlugin::load (module);
        checks.expectEqual (plugin->getText ("threshold"), c.threshold, c.what);
    }

    file.deleteFile();
}

int run (const juce::File& bundle)
{
    Checks checks;
    const auto module = moduleInside (bundle);
    std::cout << "Bundle " << bundle.getFullPathName() << '\n';
    checks.expect (module.existsAsFile(), "module at Contents\\x86_64-win\\" + bundle.getFileName());

    if (module.existsAsFile())
    {
        auto plugin = HostedPlugin::load (module);
        checkIdentity (checks, *plugin);
        checkParameters (checks, *plugin);
        checkProcessing (checks, *plugin);
        checkStateRoundTrip (checks, *plugin, module);
        checkUserDefault (checks, module);
        checkEditorWindow (checks, module, juce::File (QUILLMARSH_SNAPSHOT_DIR));
    }

    std::cout << (checks.failedCount() == 0 ? "Windows smoke test passed: " : "Windows smoke test FAILED: ")
              << checks.passedCount() << " of " << checks.passedCount() + checks.failedCount() << " checks\n";
    return checks.failedCount() == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    try
    {
        return run (argc > 1 ? juce::File (juce::String::fromUTF8 (argv[1])) : builtBundle());
    }
    catch (const std::exception& e)
    {
        std::cout << "Windows smoke test FAILED: " << e.what() << '\n';
        return 1;
    }
}
