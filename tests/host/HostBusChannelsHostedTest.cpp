// The built bundle driven through the bare VST3 interfaces, with the calls a
// host makes and in its order, rather than through JUCE's hosting. Ardour 7.3
// reads each bus's channel count from getBusInfo once, at load (2), agrees a
// mono arrangement for a mono track, and then passes 2 channels on both buses
// in every process call. The output must still be the plug-in's processing of
// the channels the agreed arrangement covers, the same as JUCE's hosting gets
// for that arrangement, with the host's extra output channel cleared.

#include "HostedPlugin.h"
#include "RawVst3Plugin.h"
#include "TempHome.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wzero-as-null-pointer-constant")
#include <pluginterfaces/vst/vstspeaker.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace quillmarsh::testing;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numSamples = 48000;

// What a host's buffers hold where nothing of the plug-in's should be: a
// channel beyond the agreed arrangement, before the plug-in processes.
constexpr float garbage = 1234.5f;

// Both hosts run the same machine code on the same input, so the outputs should
// be identical; this leaves room for nothing but rounding in the last bits
// (the signals peak near 0.9).
constexpr float roundingBound = 1.0e-6f;

struct HostCase
{
    const char* name;
    Steinberg::Vst::SpeakerArrangement arrangement;
    int arrangementChannels;
    int hostChannels; // on both buses, in every process call
};

const HostCase hostCases[] = {
    // Ardour 7.3 on a mono track.
    { "MonoArrangementWithTheBusInfoChannelCount", Steinberg::Vst::SpeakerArr::kMono, 1, 2 },
    // Hosts that keep to the interface.
    { "MonoArrangementWithMatchingChannels", Steinberg::Vst::SpeakerArr::kMono, 1, 1 },
    { "StereoArrangementWithMatchingChannels", Steinberg::Vst::SpeakerArr::kStereo, 2, 2 },
};

// Names a case in the test output.
void PrintTo (const HostCase& c, std::ostream* out) { *out << c.name; }

// Loud noise, different on each channel, so that the compressor works on it
// and a channel mixed up with another would show.
juce::AudioBuffer<float> noise (int numChannels, float amplitude, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

float largestDifference (const float* a, const float* b, int length)
{
    float largest = 0.0f;

    for (int i = 0; i < length; ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));

    return largest;
}

float rms (const float* samples, int length)
{
    double sum = 0.0;

    for (int i = 0; i < length; ++i)
        sum += static_cast<double> (samples[i]) * samples[i];

    return static_cast<float> (std::sqrt (sum / length));
}

// Normalised cross-correlation at lag 0: 1 for signals of one shape, near 0 for
// unrelated noise, 0 when either is silent.
float correlation (const float* a, const float* b, int length)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;

    for (int i = 0; i < length; ++i)
    {
        ab += static_cast<double> (a[i]) * b[i];
        aa += static_cast<double> (a[i]) * a[i];
        bb += static_cast<double> (b[i]) * b[i];
    }

    return aa > 0.0 && bb > 0.0 ? static_cast<float> (ab / std::sqrt (aa * bb)) : 0.0f;
}

class HostBusChannelsHostedTest : public ::testing::TestWithParam<HostCase>
{
protected:
    TempHome home;
};

TEST_P (HostBusChannelsHostedTest, OutputIsThePluginsProcessingOfTheArrangedChannels)
{
    const auto& c = GetParam();

    // The host's input: the arranged channels' signal, and on any further
    // channel a different, louder one that must not reach the output.
    auto input = noise (c.hostChannels, 0.5f, 11);
    for (int ch = c.arrangementChannels; ch < c.hostChannels; ++ch)
        input.copyFrom (ch, 0, noise (1, 0.9f, 23 + ch), 0, 0, numSamples);

    // What JUCE's hosting gets from the plug-in for the arrangement's channels.
    auto reference = HostedPlugin::load (builtBundle(), sampleRate, blockSize);
    ASSERT_TRUE (reference->prepare (sampleRate, blockSize, c.arrangementChannels));
    juce::AudioBuffer<float> expected (c.arrangementChannels, numSamples);
    for (int ch = 0; ch < c.arrangementChannels; ++ch)
        expected.copyFrom (ch, 0, input, ch, 0, numSamples);
    reference->process (expected);

    // The reference carries each channel's processed signal, not silence nor a
    // copy of its input, so equal outputs are the plug-in's work.
    for (int ch = 0; ch < c.arrangementChannels; ++ch)
    {
        SCOPED_TRACE ("reference channel " + std::to_string (ch));
        const auto* processed = expected.getReadPointer (ch);
        const auto* dry = input.getReadPointer (ch);
        EXPECT_GT (rms (processed, numSamples), 0.25f * rms (dry, numSamples)) << "hardly any signal";
        EXPECT_GT (correlation (processed, dry, numSamples), 0.5f) << "not this channel's signal";
        EXPECT_GT (largestDifference (processed, dry, numSamples), 0.05f) << "not processed";
    }
    ASSERT_FALSE (HasFailure());

    RawVst3Module module (builtBundle());
    RawVst3Effect effect (module);

    // Read once, at load.
    ASSERT_EQ (effect.busChannelCount (Steinberg::Vst::kInput), 2);
    ASSERT_EQ (effect.busChannelCount (Steinberg::Vst::kOutput), 2);

    ASSERT_EQ (effect.setupProcessing (sampleRate, blockSize), Steinberg::kResultTrue);
    ASSERT_EQ (effect.setProcessing (false), Steinberg::kResultTrue);
    ASSERT_EQ (effect.setActive (false), Steinberg::kResultOk);
    ASSERT_EQ (effect.component().activateBus (Steinberg::Vst::kAudio, Steinberg::Vst::kInput, 0, true), Steinberg::kResultTrue);
    ASSERT_EQ (effect.component().activateBus (Steinberg::Vst::kAudio, Steinberg::Vst::kOutput, 0, true), Steinberg::kResultTrue);
    auto inputArrangement = c.arrangement;
    auto outputArrangement = c.arrangement;
    ASSERT_EQ (effect.processor().setBusArrangements (&inputArrangement, 1, &outputArrangement, 1), Steinberg::kResultTrue);
    ASSERT_EQ (effect.setActive (true), Steinberg::kResultOk);
    ASSERT_EQ (effect.setProcessing (true), Steinberg::kResultTrue);

    juce::AudioBuffer<float> hostInput (c.hostChannels, blockSize);
    juce::AudioBuffer<float> hostOutput (c.hostChannels, blockSize);
    juce::AudioBuffer<float> output (c.hostChannels, numSamples);
    std::vector<float*> inputChannels, outputChannels;
    for (int ch = 0; ch < c.hostChannels; ++ch)
    {
        inputChannels.push_back (hostInput.getWritePointer (ch));
        outputChannels.push_back (hostOutput.getWritePointer (ch));
    }

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const auto length = std::min (blockSize, numSamples - start);

        for (int ch = 0; ch < c.hostChannels; ++ch)
        {
            hostInput.copyFrom (ch, 0, input, ch, start, length);
            juce::FloatVectorOperations::fill (hostOutput.getWritePointer (ch), garbage, length);
        }

        ASSERT_EQ (effect.process (inputChannels, outputChannels, length), Steinberg::kResultTrue) << "block at " << start;

        for (int ch = 0; ch < c.hostChannels; ++ch)
            output.copyFrom (ch, start, hostOutput, ch, 0, length);
    }

    for (int ch = 0; ch < c.arrangementChannels; ++ch)
    {
        SCOPED_TRACE ("channel " + std::to_string (ch));
        EXPECT_LE (largestDifference (output.getReadPointer (ch), expected.getReadPointer (ch), numSamples), roundingBound);
    }

    for (int ch = c.arrangementChannels; ch < c.hostChannels; ++ch)
    {
        SCOPED_TRACE ("extra channel " + std::to_string (ch));
        const auto range = juce::FloatVectorOperations::findMinAndMax (output.getReadPointer (ch), numSamples);
        EXPECT_EQ (range.getStart(), 0.0f);
        EXPECT_EQ (range.getEnd(), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (Hosts, HostBusChannelsHostedTest, ::testing::ValuesIn (hostCases),
                          [] (const ::testing::TestParamInfo<HostCase>& param) { return std::string (param.param.name); });
} // namespace
