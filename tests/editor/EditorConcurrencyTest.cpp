// The window against a running audio thread, as in a DAW: opened and closed
// again and again while processBlock runs and the host automates parameters
// from its audio thread, and closed while a parameter change is still on its
// way to the window. Run under AddressSanitizer and ThreadSanitizer as well.

#include "EditorFixture.h"
#include "EditorTestSupport.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
using namespace quillmarsh::testing;
using namespace std::chrono_literals;

// A host's audio thread: blocks of noise through processBlock, a parameter
// automated now and then from the same thread, as VST3 hosts deliver it.
class AudioThread
{
public:
    explicit AudioThread (QuillmarshAudioProcessor& p) : processor (p)
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    int blocks() const { return blockCount.load(); }
    bool outputWasFinite() const { return finite.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (11);
        auto* threshold = processor.apvts.getParameter ("threshold");
        auto* drive = processor.apvts.getParameter ("colorDrive");

        while (running.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

            if (blockCount % 8 == 0)
            {
                threshold->setValueNotifyingHost (random.nextFloat());
                drive->setValueNotifyingHost (random.nextFloat());
            }

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        finite = false;

            ++blockCount;
            std::this_thread::sleep_for (1ms);
        }
    }

    QuillmarshAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<int> blockCount { 0 };
    std::atomic<bool> finite { true };
    std::thread thread;
};

class EditorConcurrency : public EditorFixture
{
};

TEST_F (EditorConcurrency, OpensAndClosesTwentyTimesWhileTheAudioThreadRuns)
{
    setPlain ("chartEnable", 1.0f);
    setPlain ("colorEnable", 1.0f);
    AudioThread audio (*processor);

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        // The host's way: the processor makes the editor, the host deletes it.
        std::unique_ptr<juce::AudioProcessorEditor> window (processor->createEditorIfNeeded());
        ASSERT_NE (window, nullptr);
        auto& e = dynamic_cast<QuillmarshAudioProcessorEditor&> (*window);

        for (int t = 0; t < 6; ++t)
        {
            e.timerCallback();
            deliverPendingMessages();
            std::this_thread::sleep_for (2ms);
        }

        if (round % 5 == 0)
            renderComponent (e);

        window.reset();
        EXPECT_EQ (processor->getActiveEditor(), nullptr);
    }

    const auto blocks = audio.blocks();
    audio.stop();
    deliverPendingMessages();

    EXPECT_GT (blocks, 20);
    EXPECT_TRUE (audio.outputWasFinite());
}

// A change from the audio thread reaches the window later, on the message
// thread. When the window closes first, the change must simply not arrive.
TEST_F (EditorConcurrency, ClosingWithAParameterChangeInFlightIsClean)
{
    auto& e = openEditor();
    auto& threshold = parameter ("threshold");

    std::thread ([&] { threshold.setValueNotifyingHost (threshold.convertTo0to1 (-30.0f)); }).join();
    EXPECT_EQ (e.thresholdSlider.getValue(), -15.0) << "the change should still be on its way";
    deliverPendingMessages();
    EXPECT_EQ (e.thresholdSlider.getValue(), -30.0);

    std::thread ([&]
                 {
                     threshold.setValueNotifyingHost (threshold.convertTo0to1 (-45.0f));
                     parameter ("bypass").setValueNotifyingHost (1.0f);
                     parameter ("styleLock").setValueNotifyingHost (1.0f);
                 })
        .join();
    editor.reset();
    deliverPendingMessages();

    EXPECT_EQ (plain ("threshold"), -45.0f);
    EXPECT_EQ (plain ("bypass"), 1.0f);

    // A window opened now shows the changes.
    auto& reopened = openEditor();
    EXPECT_EQ (reopened.thresholdSlider.getValue(), -45.0);
    EXPECT_TRUE (reopened.bypassButton.getToggleState());
    EXPECT_TRUE (reopened.styleModeSwitch.getToggleState());
}
} // namespace
