// What the open editor costs the message thread. The plug-in's own processor and
// editor (its shared code, in this process) with the editor in a window on the X
// display, while a thread feeds processBlock at the real-time pace with stereo
// noise (48 kHz, 512-sample blocks, coloration on). The message thread runs the
// editor's timer, its analysis and its painting; this measures its CPU time as a
// share of one core, first with the chart on, then with the chart off.
//
//   scripts/with-xvfb.sh quillmarsh_editor_bench [seconds per configuration, default 20]

#include "processor/PluginProcessor.h"

#include "TempHome.h"
#include "X11Input.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr auto settleTime = std::chrono::seconds (2);

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
}

// A host's audio thread: one 512-sample block of noise every 512 / 48000 s.
class RealTimeFeeder
{
public:
    explicit RealTimeFeeder (juce::AudioProcessor& p) : processor (p)
    {
        noise.setSize (2, static_cast<int> (sampleRate) * 4);
        juce::Random random (2024);

        for (int ch = 0; ch < noise.getNumChannels(); ++ch)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

        thread = std::thread ([this] { run(); });
    }

    ~RealTimeFeeder()
    {
        running = false;
        thread.join();
    }

    // CPU seconds the audio thread has used so far.
    double cpuSeconds() const { return cpu.load(); }
    int lateBlocks() const { return late.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
            std::chrono::duration<double> (blockSize / sampleRate));
        auto due = std::chrono::steady_clock::now();
        int position = 0;

        while (running.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, noise, ch, position, blockSize);

            position = (position + blockSize) % (noise.getNumSamples() - blockSize);
            processor.processBlock (block, midi);
            cpu = threadCpuSeconds();

            due += period;

            if (std::chrono::steady_clock::now() > due)
                ++late;

            std::this_thread::sleep_until (due);
        }
    }

    juce::AudioProcessor& processor;
    juce::AudioBuffer<float> noise;
    std::atomic<bool> running { true };
    std::atomic<double> cpu { 0.0 };
    std::atomic<int> late { 0 };
    std::thread thread;
};

void setParameter (juce::AudioProcessorValueTreeState& state, const char* id, float plainValue)
{
    auto* parameter = state.getParameter (id);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    parameter->endChangeGesture();
}

struct Measurement
{
    const char* name;
    bool windowOpen;
    bool chartOn;
    double messageCpu = 0.0, audioCpu = 0.0, wall = 0.0;
    int lateBlocks = 0;
};

// Steps through the configurations on the message thread: for each, set it up,
// let the window settle, then measure for the given time. The first runs without
// the window: what the message loop and this schedule cost on their own.
class Schedule : private juce::Timer
{
public:
    Schedule (QuillmarshAudioProcessor& p, const RealTimeFeeder& f, std::chrono::seconds measureFor)
        : processor (p), feeder (f), measureTime (measureFor)
    {
        measurements = { { "no window", false, true }, { "chart on", true, true }, { "chart off", true, false } };
        begin (0);
        startTimer (50);
    }

    ~Schedule() override
    {
        stopTimer();
        editor.reset();
    }

    const std::vector<Measurement>& results() const { return measurements; }

private:
    void begin (size_t index)
    {
        current = index;
        const auto& m = measurements[index];
        setParameter (processor.apvts, "chartEnable", m.chartOn ? 1.0f : 0.0f);

        if (m.windowOpen && editor == nullptr)
        {
            // The window as a host shows it: the editor on the desktop, visible.
            editor.reset (processor.createEditorIfNeeded());
            editor->setTopLeftPosition (60, 60);
            editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            editor->setVisible (true);
        }

        measuring = false;
        phaseStart = std::chrono::steady_clock::now();
    }

    void timerCallback() override
    {
        const auto now = std::chrono::steady_clock::now();
        auto& m = measurements[current];

        if (! measuring)
        {
            if (now - phaseStart < settleTime)
                return;

            measuring = true;
            phaseStart = now;
            messageCpuStart = threadCpuSeconds();
            audioCpuStart = feeder.cpuSeconds();
            lateStart = feeder.lateBlocks();
            return;
        }

        if (now - phaseStart < measureTime)
            return;

        m.messageCpu = threadCpuSeconds() - messageCpuStart;
        m.audioCpu = feeder.cpuSeconds() - audioCpuStart;
        m.wall = std::chrono::duration<double> (now - phaseStart).count();
        m.lateBlocks = feeder.lateBlocks() - lateStart;

        if (current + 1 < measurements.size())
        {
            begin (current + 1);
            return;
        }

        stopTimer();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    QuillmarshAudioProcessor& processor;
    const RealTimeFeeder& feeder;
    const std::chrono::seconds measureTime;
    std::vector<Measurement> measurements;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    size_t current = 0;
    bool measuring = false;
    std::chrono::steady_clock::time_point phaseStart;
    double messageCpuStart = 0.0, audioCpuStart = 0.0;
    int lateStart = 0;
};
} // namespace

int main (int argc, char** argv)
{
    const auto seconds = std::chrono::seconds (argc > 1 ? std::max (1, std::atoi (argv[1])) : 20);

    quillmarsh::testing::keepGoingOnXErrors(); // as a DAW does
    juce::ScopedJuceInitialiser_GUI juce;
    quillmarsh::testing::TempHome home; // keep the real per-user folder untouched

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::fprintf (stderr, "no display: run it under scripts/with-xvfb.sh\n");
        return 1;
    }

    QuillmarshAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    setParameter (processor.apvts, "colorEnable", 1.0f);

    std::vector<Measurement> results;
    {
        RealTimeFeeder feeder (processor);
        Schedule schedule (processor, feeder, seconds);
        juce::MessageManager::getInstance()->runDispatchLoop();
        results = schedule.results();
    }

    processor.releaseResources();

    std::printf ("Quillmarsh editor in a window, %lld s per configuration after %lld s to settle\n"
                 "processBlock fed at the real-time pace: %.0f Hz stereo noise, %d-sample blocks, coloration on\n\n",
                 static_cast<long long> (seconds.count()), static_cast<long long> (settleTime.count()), sampleRate,
                 blockSize);
    std::printf ("%-10s %22s %20s %12s\n", "", "message thread", "audio thread", "late blocks");

    for (const auto& m : results)
        std::printf ("%-10s %6.3f s = %5.2f%% core %6.3f s = %5.2f%% core %12d\n", m.name, m.messageCpu,
                     100.0 * m.messageCpu / m.wall, m.audioCpu, 100.0 * m.audioCpu / m.wall, m.lateBlocks);

    return 0;
}
