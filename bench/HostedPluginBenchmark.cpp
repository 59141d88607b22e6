// Times the built Quillmarsh.vst3 as a DAW runs it: loaded through JUCE's VST3
// hosting, 60 s of 48 kHz stereo noise in 512-sample blocks, per configuration.
// Prints the CPU time, the real-time factor and the slowest block against the
// block's deadline.
//
//   quillmarsh_hosted_benchmark [path/to/Quillmarsh.vst3]

#include "HostedPlugin.h"
#include "TempHome.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int seconds = 60;
constexpr int repeats = 3;

struct Configuration
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
};

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
}

struct Result
{
    double cpuSeconds = 0.0;
    double worstBlockSeconds = 0.0;
};

Result run (quillmarsh::testing::HostedPlugin& plugin, const juce::AudioBuffer<float>& source)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    auto& instance = plugin.instance();
    Result result;

    const auto cpuStart = threadCpuSeconds();

    for (int start = 0; start + blockSize <= source.getNumSamples(); start += blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, source, ch, start, blockSize);

        const auto wallStart = std::chrono::steady_clock::now();
        instance.processBlock (block, midi);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - wallStart;
        result.worstBlockSeconds = std::max (result.worstBlockSeconds, elapsed.count());
    }

    result.cpuSeconds = threadCpuSeconds() - cpuStart;
    return result;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    quillmarsh::testing::TempHome home; // keep the real per-user folder untouched

    const auto bundle = argc > 1 ? juce::File (juce::String (argv[1])) : quillmarsh::testing::builtBundle();

    juce::AudioBuffer<float> noise (2, static_cast<int> (sampleRate) * seconds);
    juce::Random random (2024);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    const std::vector<Configuration> configurations {
        { "defaults", {} },
        { "every stage on (band 200-2000 Hz, coloration, style 1.5)",
          { { "bandLow", 200.0f }, { "bandHigh", 2000.0f }, { "colorEnable", 1.0f }, { "style", 1.5f } } },
        { "coloration off, band inactive", { { "colorEnable", 0.0f } } },
    };

    const auto deadline = blockSize / sampleRate;
    std::printf ("Quillmarsh.vst3 (%s)\n%d s of %.0f Hz stereo noise in %d-sample blocks, best of %d runs\n\n",
                 bundle.getFullPathName().toRawUTF8(), seconds, sampleRate, blockSize, repeats);
    std::printf ("%-58s %10s %12s %16s\n", "configuration", "CPU s", "x real time", "worst block");

    for (const auto& configuration : configurations)
    {
        auto plugin = quillmarsh::testing::HostedPlugin::load (bundle, sampleRate, blockSize);

        for (const auto& [id, value] : configuration.settings)
            plugin->setPlain (id, value);

        run (*plugin, noise); // warm-up; also lets every smoother settle

        Result best { 1.0e9, 1.0e9 };

        for (int r = 0; r < repeats; ++r)
        {
            const auto result = run (*plugin, noise);
            best.cpuSeconds = std::min (best.cpuSeconds, result.cpuSeconds);
            best.worstBlockSeconds = std::min (best.worstBlockSeconds, result.worstBlockSeconds);
        }

        std::printf ("%-58s %10.3f %12.1f %9.1f us (%4.1f%% of %.0f us)\n", configuration.name, best.cpuSeconds,
                     seconds / best.cpuSeconds, best.worstBlockSeconds * 1.0e6,
                     100.0 * best.worstBlockSeconds / deadline, deadline * 1.0e6);
    }

    return 0;
}
