// Times the built Quillmarsh.vst3 as a DAW runs it, side by side with a peer
// compressor bundle (Debian's ZamCompX2.vst3): both loaded through JUCE's VST3
// hosting, fed the same 48 kHz stereo noise in 512-sample blocks, one run of
// each after the other and repeated, per configuration. Prints each one's CPU
// time (median of the runs), the ratio, and the 99th-percentile and worst
// block times against the block's deadline.
//
//   quillmarsh_hosted_bench [--quillmarsh PATH] [--peer PATH|none] [--seconds N] [--repeats N]
//
// Without --peer the bundle named by $QUILLMARSH_PEER_VST3 is used, else
// /usr/lib/vst3/ZamCompX2.vst3 when it exists (bench/run-hosted-benchmark.sh
// installs it and passes its path).

#include "HostedPlugin.h"
#include "TempHome.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

using Settings = std::vector<std::pair<const char*, float>>;

// One configuration, with the settings for each plug-in in its own parameter
// names and plain units. The peer has no band split or coloration, so it gets
// the same threshold and otherwise its defaults.
struct Configuration
{
    const char* name;
    Settings quillmarsh;
    Settings peer;
};

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
}

struct Run
{
    double cpuSeconds = 0.0;
    std::vector<double> blockSeconds;
};

Run run (juce::AudioPluginInstance& instance, int channels, const juce::AudioBuffer<float>& source)
{
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    Run result;
    result.blockSeconds.reserve (static_cast<size_t> (source.getNumSamples() / blockSize));

    const auto cpuStart = threadCpuSeconds();

    for (int start = 0; start + blockSize <= source.getNumSamples(); start += blockSize)
    {
        block.clear();

        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, source, ch, start, blockSize);

        const auto wallStart = std::chrono::steady_clock::now();
        instance.processBlock (block, midi);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - wallStart;
        result.blockSeconds.push_back (elapsed.count());
    }

    result.cpuSeconds = threadCpuSeconds() - cpuStart;
    return result;
}

// The median run by CPU time, with its block-time statistics.
struct Summary
{
    double cpuSeconds = 0.0;
    double p99BlockSeconds = 0.0;
    double worstBlockSeconds = 0.0;
};

Summary summarise (std::vector<Run> runs)
{
    std::sort (runs.begin(), runs.end(), [] (const Run& a, const Run& b) { return a.cpuSeconds < b.cpuSeconds; });
    auto& median = runs[runs.size() / 2];
    auto times = median.blockSeconds;
    std::sort (times.begin(), times.end());
    const auto p99 = times[std::min (times.size() - 1, static_cast<size_t> (0.99 * static_cast<double> (times.size())))];
    return { median.cpuSeconds, p99, times.back() };
}

// A plug-in of any vendor, loaded through JUCE's VST3 hosting with its main
// buses stereo and any further bus (a side-chain input) as it offers it. Its
// parameters are found by the names the host shows and set through the
// plug-in's own text-to-value conversion.
class Subject
{
public:
    Subject (const juce::File& bundle, const Settings& settings)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle.getFullPathName());

        if (found.isEmpty())
            fail ("no VST3 plug-in class in " + bundle.getFullPathName());

        juce::String error;
        plugin = format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);

        if (plugin == nullptr)
            fail ("cannot create " + bundle.getFullPathName() + ": " + error);

        auto layout = plugin->getBusesLayout();

        if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
            fail (plugin->getName() + " has no main input or output bus");

        layout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
        layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();

        if (! plugin->setBusesLayout (layout))
            fail (plugin->getName() + " refuses stereo main buses");

        plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
        plugin->prepareToPlay (sampleRate, blockSize);

        for (const auto& [name, value] : settings)
            set (name, value);
    }

    ~Subject() { plugin->releaseResources(); }

    juce::AudioPluginInstance& instance() { return *plugin; }

    // Channels of the buffer the plug-in processes: its main pair first, then
    // any side-chain channels (left silent).
    int bufferChannels() const
    {
        return std::max (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    }

private:
    [[noreturn]] static void fail (const juce::String& why)
    {
        std::fprintf (stderr, "%s\n", why.toRawUTF8());
        std::exit (2);
    }

    void set (const juce::String& name, float plainValue)
    {
        for (auto* p : plugin->getParameters())
        {
            if (p->getName (256).equalsIgnoreCase (name))
            {
                p->beginChangeGesture();
                p->setValueNotifyingHost (p->getValueForText (juce::String (plainValue, 6)));
                p->endChangeGesture();
                return;
            }
        }

        std::fprintf (stderr, "%s has no parameter named \"%s\"; its parameters are:\n",
                      plugin->getName().toRawUTF8(), name.toRawUTF8());

        for (auto* p : plugin->getParameters())
            std::fprintf (stderr, "  %s\n", p->getName (256).toRawUTF8());

        std::exit (2);
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

juce::File defaultPeer()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("QUILLMARSH_PEER_VST3", {});

    if (fromEnvironment.isNotEmpty())
        return juce::File (fromEnvironment);

    const juce::File debian ("/usr/lib/vst3/ZamCompX2.vst3");
    return debian.exists() ? debian : juce::File();
}

void printRow (const char* who, const Summary& s, double audioSeconds, double deadline)
{
    std::printf ("  %-11s CPU %7.3f s  %7.1fx real time  p99 block %6.1f us  worst block %7.1f us (%4.1f%% of %.0f us)\n",
                 who, s.cpuSeconds, audioSeconds / s.cpuSeconds, s.p99BlockSeconds * 1.0e6, s.worstBlockSeconds * 1.0e6,
                 100.0 * s.worstBlockSeconds / deadline, deadline * 1.0e6);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    quillmarsh::testing::TempHome home; // keep the real per-user folder untouched

    auto bundle = quillmarsh::testing::builtBundle();
    auto peer = defaultPeer();
    int seconds = 30;
    int repeats = 3;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]), value (argv[i + 1]);

        if (option == "--quillmarsh")
            bundle = juce::File (value);
        else if (option == "--peer")
            peer = value == "none" ? juce::File() : juce::File (value);
        else if (option == "--seconds")
            seconds = std::max (1, value.getIntValue());
        else if (option == "--repeats")
            repeats = std::max (1, value.getIntValue());
        else
        {
            std::fprintf (stderr, "usage: %s [--quillmarsh PATH] [--peer PATH|none] [--seconds N] [--repeats N]\n",
                          argv[0]);
            return 2;
        }
    }

    juce::AudioBuffer<float> noise (2, static_cast<int> (sampleRate) * seconds);
    juce::Random random (2024);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    const std::vector<Configuration> configurations {
        { "defaults", {}, {} },
        { "every stage on (band 200/2000 Hz, coloration on, style 1.5, threshold -30)",
          { { "Threshold", -30.0f }, { "Band Low Limit", 200.0f }, { "Band High Limit", 2000.0f }, { "Color Enable", 1.0f },
            { "Circuit Style", 1.5f } },
          { { "Threshold", -30.0f } } },
        { "coloration off, band inactive (threshold -30)",
          { { "Threshold", -30.0f }, { "Color Enable", 0.0f } },
          { { "Threshold", -30.0f } } },
    };

    const bool withPeer = peer != juce::File();
    const auto deadline = blockSize / sampleRate;
    std::printf ("Quillmarsh: %s\nPeer:       %s\n%d s of %.0f Hz stereo noise in %d-sample blocks, median of %d runs\n",
                 bundle.getFullPathName().toRawUTF8(), withPeer ? peer.getFullPathName().toRawUTF8() : "(none)",
                 seconds, sampleRate, blockSize, repeats);

    for (const auto& configuration : configurations)
    {
        Subject ours (bundle, configuration.quillmarsh);
        std::optional<Subject> theirs;

        if (withPeer)
            theirs.emplace (peer, configuration.peer);

        // Warm-up: caches, lazy set-up, and every smoother settles.
        run (ours.instance(), ours.bufferChannels(), noise);

        if (theirs)
            run (theirs->instance(), theirs->bufferChannels(), noise);

        std::vector<Run> ourRuns, theirRuns;

        // Alternate the two, so that a busy spell on a shared machine hits both.
        for (int r = 0; r < repeats; ++r)
        {
            ourRuns.push_back (run (ours.instance(), ours.bufferChannels(), noise));

            if (theirs)
                theirRuns.push_back (run (theirs->instance(), theirs->bufferChannels(), noise));
        }

        const auto ourSummary = summarise (ourRuns);
        std::printf ("\n%s\n", configuration.name);
        printRow ("Quillmarsh", ourSummary, seconds, deadline);

        if (theirs)
        {
            const auto theirSummary = summarise (theirRuns);
            printRow (theirs->instance().getName().toRawUTF8(), theirSummary, seconds, deadline);
            std::printf ("  ratio (Quillmarsh / %s CPU): %.2f\n", theirs->instance().getName().toRawUTF8(),
                         ourSummary.cpuSeconds / theirSummary.cpuSeconds);
        }
    }

    return 0;
}
