// CPU cost of CompressorCore::process on 60 s of 48 kHz stereo noise in
// 512-sample blocks, next to the plain sample-by-sample loop it replaces.
// The "realtime_x" counter is audio seconds per CPU second.

#include "CoreDriver.h"
#include "ReferenceCompressor.h"

#include "processor/SignalKernels.h"

#include <benchmark/benchmark.h>

namespace
{
using quillmarsh::testing::CoreSettings;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double audioSeconds = 60.0;
// At 60 s of 48 kHz this is 2,880,000 samples, exactly 5625 blocks of 512, so the block loop below
// covers every sample with no short tail.
constexpr int totalSamples = static_cast<int> (audioSeconds * sampleRate);

const juce::AudioBuffer<float>& noise()
{
    // Built once, on the first call, and shared by every benchmark. Because of the fixed seed,
    // both paths and every run see the same samples.
    static const auto buffer = []
    {
        juce::Random random (1234);
        juce::AudioBuffer<float> b (2, totalSamples);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < totalSamples; ++i)
                b.setSample (ch, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

        return b;
    }();

    return buffer;
}

CoreSettings defaults()
{
    return {};
}

CoreSettings everyStage()
{
    CoreSettings s;
    s.thresholdDb = -30.0f;
    s.bandLowHz = 200.0f;
    s.bandHighHz = 2000.0f;
    s.style = 1.5f;
    return s;
}

CoreSettings colorationOffFullRange()
{
    CoreSettings s;
    s.thresholdDb = -30.0f;
    s.colorEnable = false;
    return s;
}

// Pure TUBE with a reduction of a fraction of a dB, where the envelope's
// release coefficient moves in and out of its ceiling.
CoreSettings tubeShallowReduction()
{
    CoreSettings s;
    s.style = 2.0f;
    s.thresholdDb = -2.0f;
    s.ratio = 1.1f;
    return s;
}

enum class Path { blockPipeline, plainLoop };

// Both paths get a core set up the same way, so only the processing differs between a pipeline
// case and its plain-loop twin.
void processMinute (benchmark::State& state, Path path, CoreSettings settings)
{
    // Flushing denormals keeps slow subnormal arithmetic from skewing either path's timing.
    juce::ScopedNoDenormals noDenormals;
    const auto& source = noise();

    CompressorCore core;
    quillmarsh::testing::setUpCore (core, settings, sampleRate, blockSize);

    // The reference is built from the core only after setUpCore has configured it.
    quillmarsh::testing::ReferenceCompressor reference (core);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::AudioBuffer<float> delta (2, blockSize);

    // Each iteration processes the whole minute. The core and the reference keep their state from
    // one iteration to the next.
    for (auto _ : state)
    {
        for (int start = 0; start + blockSize <= totalSamples; start += blockSize)
        {
            block.copyFrom (0, 0, source, 0, start, blockSize);
            block.copyFrom (1, 0, source, 1, start, blockSize);
            // Clearing delta before each call means both paths start every block from the same
            // zeroed delta.
            delta.clear();

            if (path == Path::blockPipeline)
                core.process (block, &delta);
            else
                reference.process (block, &delta);

            // These calls keep both output buffers observable, so the work that fills them cannot
            // be removed.
            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::DoNotOptimize (delta.getReadPointer (0));
        }
    }

    state.SetLabel (path == Path::blockPipeline ? signal_kernels::instructionSetName() : "plain loop");
    // kIsRate divides by the measured time. For example, 10 iterations in 2 s give 600 s of audio
    // / 2 s = 300x real time.
    state.counters["realtime_x"] = benchmark::Counter (audioSeconds * static_cast<double> (state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
} // namespace

// Each settings set is registered twice, once for the block pipeline and once for the plain loop,
// so each pair can be compared directly.
BENCHMARK_CAPTURE (processMinute, defaults, Path::blockPipeline, defaults())->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (processMinute, defaults_plain_loop, Path::plainLoop, defaults())->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (processMinute, every_stage, Path::blockPipeline, everyStage())->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (processMinute, every_stage_plain_loop, Path::plainLoop, everyStage())->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (processMinute, coloration_off_full_range, Path::blockPipeline, colorationOffFullRange())
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (processMinute, coloration_off_full_range_plain_loop, Path::plainLoop, colorationOffFullRange())
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (processMinute, tube_shallow_reduction, Path::blockPipeline, tubeShallowReduction())
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (processMinute, tube_shallow_reduction_plain_loop, Path::plainLoop, tubeShallowReduction())
    ->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
