// The signal path and host contract as a DAW meets them: the built bundle,
// parameters set through the host's parameter interface in plain units.

#include "HostedPlugin.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quillmarsh::testing;

namespace
{
constexpr double sampleRate = 48000.0;

// A square wave keeps |x| constant, so the detector sees one steady level.
juce::AudioBuffer<float> squareWave (int numSamples, float amplitude)
{
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = (i / 50) % 2 == 0 ? amplitude : -amplitude;
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, x);
    }

    return buffer;
}

juce::AudioBuffer<float> noise (int numSamples, float amplitude, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

float decibels (float gain)
{
    return 20.0f * std::log10 (gain);
}

class ProcessingHostedTest : public ::testing::Test
{
protected:
    TempHome home;
    std::unique_ptr<HostedPlugin> plugin = HostedPlugin::load (builtBundle(), sampleRate, 480);
};
} // namespace

TEST_F (ProcessingHostedTest, SteadyLevelSettlesOnTheStaticCurve)
{
    // 10 dB over a -20 dB threshold at ratio 4, hard knee: FET takes 7.5 dB off;
    // TUBE raises the ratio by 0.25 per dB over, to 6.5, and takes 10 x (1 - 1/6.5).
    struct Case { float style; float reductionDb; };

    for (const auto& c : { Case { 0.0f, 7.5f }, Case { 2.0f, 10.0f * (1.0f - 1.0f / 6.5f) } })
    {
        SCOPED_TRACE (c.style);
        auto fresh = HostedPlugin::load (builtBundle(), sampleRate, 480);
        fresh->setPlain ("threshold", -20.0f);
        fresh->setPlain ("ratio", 4.0f);
        fresh->setPlain ("knee", 0.0f);
        fresh->setPlain ("style", c.style);
        fresh->setPlain ("colorEnable", 0.0f);

        const auto amplitude = std::pow (10.0f, -10.0f / 20.0f);
        auto buffer = squareWave (static_cast<int> (sampleRate), amplitude);
        fresh->process (buffer);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = buffer.getNumSamples() - 480; i < buffer.getNumSamples(); ++i)
                ASSERT_NEAR (decibels (std::abs (buffer.getSample (ch, i)) / amplitude), -c.reductionDb, 0.01)
                    << "channel " << ch << " sample " << i;
    }
}

TEST_F (ProcessingHostedTest, MixZeroGivesBackTheInputExactly)
{
    plugin->setPlain ("threshold", -40.0f);
    plugin->setPlain ("colorDrive", 100.0f);
    plugin->setPlain ("mix", 0.0f);

    auto input = noise (24000, 0.7f, 1);
    auto output = input;
    plugin->process (output);

    // After the 20 ms mix ramp (960 samples) the dry signal comes back untouched.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 960; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

TEST_F (ProcessingHostedTest, BypassCrossfadesToTheInputInFifteenMilliseconds)
{
    plugin->setPlain ("threshold", -40.0f);
    plugin->setPlain ("colorDrive", 80.0f);

    auto warmUp = noise (48000, 0.7f, 2);
    plugin->process (warmUp);

    plugin->setPlain ("bypass", 1.0f);
    auto input = noise (4800, 0.7f, 3);
    auto output = input;
    plugin->process (output);

    constexpr int rampSamples = 720; // 15 ms at 48 kHz
    int differingDuringRamp = 0;

    for (int i = 0; i < rampSamples - 1; ++i)
        differingDuringRamp += output.getSample (0, i) != input.getSample (0, i) ? 1 : 0;

    EXPECT_GT (differingDuringRamp, rampSamples / 2) << "the processed signal fades out, it does not jump";

    for (int ch = 0; ch < 2; ++ch)
        for (int i = rampSamples; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i)) << "channel " << ch << " sample " << i;

    // Switching back fades the processing in again.
    plugin->setPlain ("bypass", 0.0f);
    auto again = noise (4800, 0.7f, 4);
    auto processed = again;
    plugin->process (processed);
    EXPECT_LT (std::abs (processed.getSample (0, 4000)), std::abs (again.getSample (0, 4000)) + 1.0e-6f);
    EXPECT_NE (processed.getSample (0, 4000), again.getSample (0, 4000));
}

TEST_F (ProcessingHostedTest, AnswersTheHostsQuestions)
{
    auto& instance = plugin->instance();
    EXPECT_EQ (instance.getLatencySamples(), 0);
    EXPECT_EQ (instance.getTailLengthSeconds(), 0.0);

    // A single program means no program-change parameter, so JUCE's hosting
    // shows no programs; the plug-in still publishes its one program as a list,
    // which hosts show by name.
    EXPECT_EQ (instance.getNumPrograms(), 0);
    EXPECT_EQ (instance.getProgramName (0), "");

    const auto lists = plugin->programLists();
    ASSERT_EQ (lists.size(), 1u);
    EXPECT_EQ (lists[0].name.toStdString(), "Factory Presets");
    EXPECT_EQ (lists[0].programNames.joinIntoString ("|").toStdString(), "Default");

    auto* bypass = dynamic_cast<juce::HostedAudioProcessorParameter*> (instance.getBypassParameter());
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getParameterID(), vst3ParameterIdFor ("bypass"));
    EXPECT_EQ (bypass->getName (64), "Bypass");
}

TEST_F (ProcessingHostedTest, AcceptsMonoAndStereoOnly)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };

    auto& instance = plugin->instance();
    instance.releaseResources();

    for (const auto& c : { Case { Set::create5point1(), Set::create5point1(), false },
                           Case { Set::mono(), Set::stereo(), false },
                           Case { Set::mono(), Set::mono(), true },
                           Case { Set::stereo(), Set::stereo(), true } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (instance.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    // Mono runs through the same path.
    ASSERT_TRUE (plugin->prepare (sampleRate, 480, 1));
    juce::AudioBuffer<float> mono (1, 4800);
    for (int i = 0; i < mono.getNumSamples(); ++i)
        mono.setSample (0, i, (i / 50) % 2 == 0 ? 0.9f : -0.9f);

    plugin->process (mono);
    EXPECT_LT (std::abs (mono.getSample (0, 4799)), 0.9f);
}
