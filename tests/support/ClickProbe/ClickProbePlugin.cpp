// A test-only VST3 plug-in: its editor reports every left-button press it
// receives through three parameters (how many presses, and where the last one
// was in the editor's own coordinates). A hosted test clicks the plug-in's
// window through the X server and reads through the host whether the click
// arrived, and where: the same road a click on one of Quillmarsh's controls
// takes, proven without depending on any of its controls.

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
class ClickProbeProcessor;

class ClickProbeEditor : public juce::AudioProcessorEditor
{
public:
    explicit ClickProbeEditor (ClickProbeProcessor& p);

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff202830));
        g.setColour (juce::Colour (0xff3a4654));

        for (int x = 0; x < getWidth(); x += 50)
            g.drawVerticalLine (x, 0.0f, static_cast<float> (getHeight()));

        for (int y = 0; y < getHeight(); y += 50)
            g.drawHorizontalLine (y, 0.0f, static_cast<float> (getWidth()));
    }

    void mouseDown (const juce::MouseEvent& event) override;

private:
    ClickProbeProcessor& probe;
};

class ClickProbeProcessor : public juce::AudioProcessor
{
public:
    ClickProbeProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        addParameter (presses = new juce::AudioParameterInt (juce::ParameterID ("presses", 1), "Presses", 0, 1000, 0));
        addParameter (pressX = new juce::AudioParameterInt (juce::ParameterID ("pressX", 1), "Press X", -1, 4000, -1));
        addParameter (pressY = new juce::AudioParameterInt (juce::ParameterID ("pressY", 1), "Press Y", -1, 4000, -1));
    }

    void reportPress (juce::Point<int> position)
    {
        set (*pressX, position.x);
        set (*pressY, position.y);
        set (*presses, presses->get() + 1);
    }

    const juce::String getName() const override { return "QuillmarshClickProbe"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return new ClickProbeEditor (*this); }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    // As a control's attachment writes a parameter: one gesture, host notified.
    static void set (juce::AudioParameterInt& parameter, int value)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (static_cast<float> (value)));
        parameter.endChangeGesture();
    }

    juce::AudioParameterInt* presses = nullptr;
    juce::AudioParameterInt* pressX = nullptr;
    juce::AudioParameterInt* pressY = nullptr;
};

ClickProbeEditor::ClickProbeEditor (ClickProbeProcessor& p)
    : juce::AudioProcessorEditor (p),
      probe (p)
{
    // The size of Quillmarsh's window, so any point of it can be clicked here too.
    setSize (1060, 750);
}

void ClickProbeEditor::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isLeftButtonDown())
        probe.reportPress (event.getPosition());
}
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ClickProbeProcessor();
}
