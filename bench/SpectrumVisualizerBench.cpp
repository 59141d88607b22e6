// CPU cost of the spectrum display on the message thread:
//  - analysing one second of 48 kHz audio in all three feeds, drained on 16 ms
//    ticks as the editor's timer drains them (the block reads, the transforms,
//    the held spectra and the harmonic bars; pushing into the feeds is the
//    audio thread's work and is not timed);
//  - one repaint of the display, at its size in the window, into an image;
//  - one repaint of its plot alone, as the window repaints it after a block.
// Goals on this machine: under 5 ms of CPU per second of audio (0.5 % of a
// core), and under 2 ms per repaint.

#include "AnalysisFeeds.h"
#include "editor/SpectrumVisualizer.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace quillmarsh::testing;

constexpr double sampleRate = 48000.0;
constexpr int oneSecond = 48000;
constexpr int samplesPerTick = 768; // 16 ms at 48 kHz

// One second of a programme for each feed, as stereo buffers: a tone and noise
// at the input, harmonics added at the output, the harmonics as the delta. Or
// what the editor benchmark plays: white noise at the input, soft-clipped at the
// output, their difference as the delta, which makes every trace jagged across
// the whole chart, the most expensive picture the display draws.
struct Programme
{
    juce::AudioBuffer<float> input { 2, oneSecond }, output { 2, oneSecond }, delta { 2, oneSecond };

    explicit Programme (bool whiteNoise)
    {
        juce::Random random (99);

        for (int i = 0; i < oneSecond; ++i)
        {
            const auto t = juce::MathConstants<double>::twoPi * i / sampleRate;
            auto dry = static_cast<float> (0.5 * std::sin (220.0 * t) + 0.06 * std::sin (3000.0 * t))
                       + 0.01f * (random.nextFloat() - 0.5f);
            auto harmonics = static_cast<float> (0.08 * std::sin (440.0 * t) + 0.04 * std::sin (660.0 * t)
                                                 + 0.003 * std::sin (6600.0 * t));

            if (whiteNoise)
            {
                dry = 0.5f * (2.0f * random.nextFloat() - 1.0f);
                harmonics = std::tanh (1.5f * dry) / 1.5f - dry;
            }

            for (int ch = 0; ch < 2; ++ch)
            {
                input.setSample (ch, i, dry);
                output.setSample (ch, i, dry + harmonics);
                delta.setSample (ch, i, harmonics);
            }
        }
    }
};

const Programme& programme (bool whiteNoise = false)
{
    static const Programme tones (false), noise (true);
    return whiteNoise ? noise : tones;
}

// Pushes samples [start, start + length) of a buffer, as a host block would.
void pushSlice (AnalysisFifo& fifo, const juce::AudioBuffer<float>& source, int start, int length)
{
    const juce::AudioBuffer<float> slice (const_cast<float* const*> (source.getArrayOfReadPointers()), 2, start, length);
    fifo.push (slice, length);
}

struct Display
{
    AnalysisFifo inputFifo, outputFifo, deltaFifo;
    SpectrumVisualizer spectrum { inputFifo, outputFifo, deltaFifo };

    Display()
    {
        spectrum.setSize (1020, 240);
        spectrum.setSampleRate (sampleRate);
        spectrum.setStyle (1.0f);
        spectrum.setColorationState (true, 60.0f, 120.0f);
        spectrum.setBandLimits (125.0f, 6000.0f);
    }

    // One second of audio through the feeds, drained tick by tick. Only the
    // drains are timed.
    void playOneSecond (benchmark::State* state, bool whiteNoise = false)
    {
        const auto& p = programme (whiteNoise);

        for (int start = 0; start < oneSecond; start += samplesPerTick)
        {
            const auto length = std::min (samplesPerTick, oneSecond - start);

            if (state != nullptr)
                state->PauseTiming();

            pushSlice (inputFifo, p.input, start, length);
            pushSlice (outputFifo, p.output, start, length);
            pushSlice (deltaFifo, p.delta, start, length);

            if (state != nullptr)
                state->ResumeTiming();

            spectrum.drainAnalysisFifos();
        }
    }
};

void analyseOneSecond (benchmark::State& state)
{
    Display display;

    for (auto _ : state)
    {
        display.playOneSecond (&state);
        benchmark::DoNotOptimize (display.spectrum.getHarmonicBars().data());
    }

    state.counters["realtime_x"] = benchmark::Counter (static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
}

void repaint (benchmark::State& state, bool chartOn)
{
    Display display;
    display.playOneSecond (nullptr);
    display.spectrum.setChartEnabled (chartOn);

    juce::Image image (juce::Image::ARGB, 1020, 240, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        display.spectrum.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}

// What the window repaints after an analysed block: the plot alone.
void repaintAnalysis (benchmark::State& state, bool whiteNoise)
{
    Display display;
    display.playOneSecond (nullptr, whiteNoise);

    juce::Image image (juce::Image::ARGB, 1020, 240, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (display.spectrum.getAnalysisArea());
        display.spectrum.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK (analyseOneSecond)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (repaint, chart_on, true)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (repaint, chart_off, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (repaintAnalysis, tones, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (repaintAnalysis, white_noise, true)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
