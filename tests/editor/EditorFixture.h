#pragma once

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace juce
{
// The framework's own message-queue step (JUCE's plug-in client on Linux runs its
// message thread with it): dispatches one pending message, or returns false.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace quillmarsh::testing
{
// Delivers every message waiting on this (the message) thread, as a host's event
// loop would between two of its own events.
inline void deliverPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// Records the areas the framework asks a visible component to repaint: every
// repaint of the component or of a child reaches its cached image first, in the
// component's own coordinates, exactly as it then goes on to the window's peer.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder (std::vector<juce::Rectangle<int>>& areasToFill, juce::Rectangle<int> wholeArea)
        : areas (areasToFill), whole (wholeArea) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { areas.push_back (whole); return false; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return false; }
    void releaseResources() override {}

private:
    std::vector<juce::Rectangle<int>>& areas;
    juce::Rectangle<int> whole;
};

// The real processor, prepared as a host prepares it, with the real editor on it;
// the per-user folder lives in a temporary home. The editor's timer never fires
// by itself here (no message loop runs): tests call timerCallback as the timer would.
class EditorFixture : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    EditorFixture()
    {
        processor = std::make_unique<QuillmarshAudioProcessor>();
        processor->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    ~EditorFixture() override
    {
        editor.reset();

        if (processor != nullptr)
            processor->releaseResources();
    }

    QuillmarshAudioProcessorEditor& openEditor()
    {
        editor = std::make_unique<QuillmarshAudioProcessorEditor> (*processor);
        return *editor;
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor->apvts.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // A change as a host makes it: in a gesture, notifying the listeners.
    void setPlain (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        p.beginChangeGesture();
        p.setValueNotifyingHost (p.convertTo0to1 (value));
        p.endChangeGesture();
    }

    float plain (const juce::String& id) { return processor->apvts.getRawParameterValue (id)->load(); }

    void tick (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            editor->timerCallback();
    }

    // Runs a chord with some noise through the plug-in in host blocks, with the
    // window's timer ticking every 16 ms meanwhile.
    void play (float seconds, float amplitude)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (3);
        const int blocks = static_cast<int> (seconds * sampleRate / blockSize);
        double untilTick = 0.0;

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto t = static_cast<double> (b * blockSize + i) / sampleRate;
                auto value = 0.0;

                for (const auto hz : { 110.0, 220.0, 330.0, 660.0, 1250.0 })
                    value += std::sin (juce::MathConstants<double>::twoPi * hz * t) / 5.0;

                const auto sample = amplitude * static_cast<float> (value) + 0.02f * (random.nextFloat() - 0.5f);
                block.setSample (0, i, sample);
                block.setSample (1, i, sample);
            }

            processor->processBlock (block, midi);
            untilTick -= blockSize / sampleRate;

            if (untilTick <= 0.0)
            {
                tick();
                untilTick += 0.016;
            }
        }
    }

    // Starts recording the editor's repaint requests (it cannot be rendered while
    // it records).
    void recordRepaints()
    {
        editor->setVisible (true);
        editor->setCachedComponentImage (new RepaintRecorder (repaintedAreas, editor->getLocalBounds()));
        repaintedAreas.clear();
    }

    void stopRecordingRepaints() { editor->setCachedComponentImage (nullptr); }

    TempHome home;
    std::unique_ptr<QuillmarshAudioProcessor> processor;
    std::unique_ptr<QuillmarshAudioProcessorEditor> editor;
    std::vector<juce::Rectangle<int>> repaintedAreas;
};

// The child of a component with a component ID, or null.
inline juce::Component* childWithId (juce::Component& parent, const juce::String& componentId)
{
    for (auto* child : parent.getChildren())
        if (child->getComponentID() == componentId)
            return child;

    return nullptr;
}
} // namespace quillmarsh::testing
